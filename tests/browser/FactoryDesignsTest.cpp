/*
 * Checks the factory packages a build produced. For each kind folder name, it opens that kind's
 * package under the build folder and reads the package's ".filter" entry as a filter design. It
 * then parses the "tags" attribute of every other entry and requires each tag to lie in a group
 * with a name. It also checks the reverse: each group is non-empty and holds only tags that some
 * item uses. Across all kinds, groups named "Genre" and "Character" must occur. A missing package
 * skips the test instead of failing it.
 */
#include "content/FilterDesign.h"
#include "content/PackageFile.h"
#include "content/TagsText.h"
#include "engine/FactoryContentBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Path of a kind's built package: the folder named by TAMBOREL_BUILD_DIR, then "packages", then
// the kind name plus ".orvopkg".
juce::File buildPackage (const juce::String& kindName)
{
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    return juce::File (buildDir != nullptr ? buildDir : "").getChildFile ("packages").getChildFile (kindName + ".orvopkg");
}

// Reads one archive entry whole as text; an entry with no stream yields an empty string, which
// juce::parseXML below does not accept, so the item's assertion fails.
juce::String entryText (juce::ZipFile& archive, int index)
{
    std::unique_ptr<juce::InputStream> stream (archive.createStreamForEntry (index));
    return stream != nullptr ? stream->readEntireStreamAsString() : juce::String();
}
} // namespace

// Every factory package ships its tag groups, and every tag of its items lies in a named group of
// them, so the filter pane never shows a factory tag as unassigned.
TEST (FactoryDesignsTest, EveryTagOfEveryKindLiesInANamedGroup)
{
    const auto kinds = FactoryContentBuilder::getPackageFolderNames();
    // The count pins the set of kinds, so adding or dropping a package folder must change this
    // number.
    ASSERT_EQ (kinds.size(), 21);
    juce::StringArray groupNames;
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind);
        const auto file = buildPackage (kind);
        // GTEST_SKIP ends the whole test body, so one missing package skips the check for every
        // kind, including those already checked.
        if (! file.existsAsFile())
            GTEST_SKIP() << "the build's packages are not there (TAMBOREL_BUILD_DIR)";
        PackageFile package (file);
        ASSERT_TRUE (package.isValid());
        auto* archive = package.getContentArchive();

        auto stream = package.openContentEntry (".filter");
        ASSERT_NE (stream, nullptr);
        const auto design = readFilterDesignText (stream->readEntireStreamAsString());
        ASSERT_FALSE (design.groups.isEmpty());
        EXPECT_EQ (design.name, "Factory");

        juce::StringArray itemTags;
        int items = 0;
        for (int i = 0; i < archive->getNumEntries(); ++i)
        {
            const auto name = archive->getEntry (i)->filename;
            // The description entry and the design itself are not items; every other entry is
            // parsed as one item's XML.
            if (name == "__desc__" || name == ".filter")
                continue;
            ++items;
            const auto xml = juce::parseXML (entryText (*archive, i));
            ASSERT_NE (xml, nullptr) << name;
            for (const auto& tag : parseTagsText (xml->getStringAttribute ("tags")))
            {
                const auto* group = design.findGroupWithTag (tag);
                ASSERT_NE (group, nullptr) << name << ": " << tag;
                // A tag in the group with the empty name would show as unassigned in the filter
                // pane, which is what this forbids.
                EXPECT_TRUE (group->name.isNotEmpty()) << tag;
                itemTags.addIfNotAlreadyThere (tag);
            }
        }
        EXPECT_GT (items, 0);
        // The package's design holds no tag its items lack, and no empty group.
        for (const auto& group : design.groups)
        {
            EXPECT_FALSE (group.tags.isEmpty()) << group.name;
            for (const auto& tag : group.tags)
                EXPECT_TRUE (itemTags.contains (tag)) << tag;
            // Group names are gathered across all kinds, so the checks after the loop pass if any
            // one package has each group.
            groupNames.addIfNotAlreadyThere (group.name);
        }
    }
    EXPECT_TRUE (groupNames.contains ("Genre"));
    EXPECT_TRUE (groupNames.contains ("Character"));
}
