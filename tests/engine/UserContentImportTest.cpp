// Files brought into the product's user folders: names taken by listed items in other letters,
// and every factory init item dragged out of its browser and dropped back in.

#include <gtest/gtest.h>

#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "engine/FactoryContentBuilder.h"
#include "engine/ScenePreset.h"
#include "engine/Tamborel.h"
#include "parameters/ParameterManager.h"
#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"

#include <cstdlib>

namespace
{
constexpr int numKinds = 21;
constexpr int bassDrumKind = 4;

juce::File buildPackage (const juce::String& kindName)
{
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    return juce::File (buildDir != nullptr ? buildDir : "").getChildFile ("packages").getChildFile (kindName + ".orvopkg");
}

/** The kind's values (for scenes with the pattern bank, for patterns the current pattern) as
    the text of a preset document. */
juce::String kindText (Tamborel& product, int kind)
{
    ScenePreset preset;
    product.storePreset (&preset, kind);
    return preset.createFileText (&product.getParameterManager());
}

/** The product as installed: the build's factory packages in its data folders, its content
    sources made as the host adapter makes them. */
struct UserContentImportTest : ::testing::Test
{
    void SetUp() override
    {
        const auto presets = root.folder.getChildFile ("common").getChildFile ("Presets");
        ASSERT_TRUE (presets.createDirectory());
        for (const auto& name : FactoryContentBuilder::getPackageFolderNames())
            ASSERT_TRUE (buildPackage (name).copyFileTo (presets.getChildFile (name + ".orvopkg"))) << name;

        product.setUserDataRoot (root.folder.getChildFile ("user"));
        product.setCommonDataRoot (root.folder.getChildFile ("common"));
        product.setUp();
        product.createContentSources();
    }

    ContentSource& user (int kind)
    {
        auto* source = product.getUserContentSource (kind);
        EXPECT_NE (source, nullptr) << kind;
        return *source;
    }

    PluginTests::TemporaryRoot root;
    PluginTests::TemporaryRoot outside;
    Tamborel product;
};
} // namespace

TEST_F (UserContentImportTest, AnImportedNameTakenInOtherLettersIsNumberedIgnoringLetterCase)
{
    auto& presets = user (bassDrumKind);
    const auto extension = product.getPresetFileExtension (bassDrumKind);
    ASSERT_TRUE (presets.saveItem ("Kick"));
    TestSupport::pumpMessages();
    ASSERT_EQ (presets.getItemNames(), juce::StringArray ({ "Kick" }));

    const auto folder = product.getUserPresetsFolder (bassDrumKind);
    const auto file = folder.getChildFile ("Kick" + extension);
    ASSERT_TRUE (file.existsAsFile());
    const auto lower = outside.folder.getChildFile ("kick" + extension);
    ASSERT_TRUE (file.copyFileTo (lower));
    const auto numbered = outside.folder.getChildFile ("KICK (1)" + extension);
    ASSERT_TRUE (file.copyFileTo (numbered));

    // Each import lands beside the listed items under a name none of them has in any letters.
    struct Case
    {
        juce::File file;
        const char* expected;
    };
    const Case cases[] = { { lower, "kick (1)" }, { lower, "kick (2)" }, { numbered, "KICK (1) (1)" }, { numbered, "KICK (1) (2)" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (presets.importFile (c.file), juce::String (c.expected)) << c.file.getFileName();
        TestSupport::pumpMessages();
    }
    EXPECT_EQ (presets.getNumItems(), 5);
    for (const auto& c : cases)
        EXPECT_TRUE (folder.getChildFile (c.expected + extension).existsAsFile()) << c.expected;
    EXPECT_TRUE (file.existsAsFile()) << "the listed item keeps its file";
}

TEST_F (UserContentImportTest, EveryFactoryInitItemDraggedOutComesBackAsAUserItem)
{
    for (int kind = 0; kind < numKinds; ++kind)
    {
        const auto kindName = product.getPresetKindName (kind);
        const auto initName = product.getInitPresetName (kind);
        auto* factory = product.getFactoryContentSource (kind);
        ASSERT_NE (factory, nullptr) << kindName;
        ASSERT_NE (factory->findItem (initName), nullptr) << kindName;

        // Dragged out of the browser: the item's file, written where the drag puts it.
        const auto exported = factory->exportItemTo (initName, outside.folder.getChildFile (juce::String (kind)));
        ASSERT_TRUE (exported.isNotEmpty()) << kindName;
        ASSERT_TRUE (juce::File (exported).existsAsFile()) << kindName;

        // Dropped back on the browser: imported into the kind's user folder.
        auto& folder = user (kind);
        const auto name = folder.importFile (juce::File (exported));
        TestSupport::pumpMessages();
        ASSERT_TRUE (name.isNotEmpty()) << kindName << ": " << juce::File (exported).getFileName() << " is refused";
        ASSERT_NE (folder.findItem (name), nullptr) << kindName;

        // The item brought back gives what the factory item gives.
        ASSERT_TRUE (factory->loadItemByName (initName)) << kindName;
        const auto fromFactory = kindText (product, kind);
        ASSERT_TRUE (folder.loadItemByName (name)) << kindName;
        EXPECT_EQ (kindText (product, kind), fromFactory) << kindName;
    }
}

TEST_F (UserContentImportTest, APatternFileWithoutStepsIsTakenOnlyAsTheEmptyPatternsExport)
{
    auto& patterns = user (3);
    const auto extension = product.getPresetFileExtension (3);
    const juce::String blank ("<Pattern rate=\"1/16\"><Tracks><BD steps=\"....\"/></Tracks></Pattern>");
    struct Case
    {
        const char* fileName;
        juce::String text;
        bool imported;
    };
    const Case cases[] = {
        { "- Empty -", blank, true },
        { "- EMPTY -", blank, true },
        { "Blank", blank, false },
        { "- Empty -", "<Preset name=\"Other\"/>", false },
        { "- Empty -", "no document", false },
    };
    for (const auto& c : cases)
    {
        const auto file = outside.folder.getChildFile (c.fileName + extension);
        ASSERT_TRUE (file.replaceWithText (c.text));
        const auto name = patterns.importFile (file);
        EXPECT_EQ (name.isNotEmpty(), c.imported) << c.fileName << ": " << c.text;
        if (name.isNotEmpty())
        {
            EXPECT_TRUE (product.getUserPresetsFolder (3).getChildFile (name + extension).existsAsFile()) << name;
        }
        TestSupport::pumpMessages();
    }
    EXPECT_EQ (patterns.getNumItems(), 2);
}
