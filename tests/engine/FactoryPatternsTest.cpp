/*
 * Tests the read-only source that lists and loads sequencer patterns from a signed package. The
 * fixture zips the given entries and signs them with the test private key. It then builds the
 * source with the matching public key and refreshes it before any test reads items. The tests
 * check which entries are listed, what item info is read from them, and that loading replaces the
 * current pattern and its backup only when the entry parses as a pattern.
 */
#include "engine/PatternSourcesFixture.h"

#include "engine/FactoryPatterns.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "support/PackageTestKeys.h"

using namespace PatternSourceTests;

namespace
{
class FactoryPatternsTest : public PatternSourcesFixture
{
protected:
    // Writes the package into the Presets folder under the common data root, creating the folder
    // first. A failed signing is reported, but the file is still returned.
    juce::File writePackage (const ContentTests::Entries& entries) const
    {
        const auto file = root.folder.getChildFile ("common").getChildFile ("Presets").getChildFile ("Sequencer Patterns.orvopkg");
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (ContentTests::writeSignedPackage (file, ContentTests::makeZip (entries),
                                                       ContentTests::getTestKeys().privateKey));
        return file;
    }

    // The refresh runs before the source is returned, so item names and counts can be read at
    // once.
    std::unique_ptr<FactoryPatterns> makeSource (const juce::File& package)
    {
        auto source = std::make_unique<FactoryPatterns> (plugin, package, ContentTests::getTestKeys().publicKey);
        source->refresh (true);
        return source;
    }
};
} // namespace

TEST_F (FactoryPatternsTest, ListsEntriesNamedAfterThemWithTheirInformation)
{
    // Only .tb2seq entries are listed, each under its base name with the folder dropped, so
    // "Grooves/Funk 01" becomes "Funk 01". The unparsable "Broken" is still listed; the text file
    // and __desc__ are not.
    const auto package = writePackage ({ { "Grooves/Funk 01.tb2seq", patternText ("o.o.", " name=\"Inner\" tags=\"Funk|Live\" author=\"Orvo\"") },
                                         { "Broken.tb2seq", "no document" },
                                         { "Readme.txt", "not an item" },
                                         { "__desc__", "Sequencer Patterns" } });
    auto factory = makeSource (package);
    EXPECT_EQ (factory->getName(), "Factory");
    EXPECT_EQ (factory->getKind(), 3);
    EXPECT_TRUE (factory->isReadOnly());

    auto names = factory->getItemNames();
    // The order of the names is not relied on, so they are sorted before the comparison.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Broken", "Funk 01" }));

    const auto funk = factory->getItemCopy ("Funk 01", true);
    ASSERT_TRUE (funk.has_value());
    EXPECT_EQ (funk->info.tags, juce::StringArray ({ "Funk", "Live" }));
    EXPECT_EQ (funk->info.author, "Orvo");
    // The path joins the source's name and the entry's name, not the name attribute "Inner" inside
    // the pattern.
    EXPECT_EQ (funk->info.path, "Factory/Funk 01");
}

TEST_F (FactoryPatternsTest, SelectingAnEntryReplacesTheCurrentPatternNamedAfterTheEntry)
{
    const auto package = writePackage ({ { "Funk 01.tb2seq", patternText ("o..O", " name=\"Inner\" tags=\"Funk\"") },
                                         { "__desc__", "Sequencer Patterns" } });
    auto factory = makeSource (package);

    ASSERT_TRUE (factory->loadItemByName ("Funk 01"));
    EXPECT_EQ (plugin.patternsLoaded, 1);
    // Both the live pattern and the backup at the selected slot must hold the loaded content,
    // named after the entry.
    for (auto* pattern : { &plugin.current(), &plugin.backup.getPattern (plugin.selected) })
    {
        EXPECT_EQ (pattern->getName(), "Funk 01");
        EXPECT_EQ (pattern->getTrack (TAMBOREL::BassDrum)->getStepsText(), "o..O");
        EXPECT_EQ (pattern->rate.load(), 3);
        EXPECT_EQ (pattern->modifier.load(), 1);
        EXPECT_EQ (pattern->normalVelocity.load(), 70);
        EXPECT_EQ (pattern->getItemInfo().tags, juce::StringArray ({ "Funk" }));
        EXPECT_EQ (pattern->getItemInfo().path, "Factory/Funk 01");
    }
}

TEST_F (FactoryPatternsTest, AnEntryThatIsNoPatternIsListedButNeverLoaded)
{
    const auto package = writePackage ({ { "Broken.tb2seq", "<Pattern><Tracks>" },
                                         { "Other.tb2seq", "<Scene name=\"x\"/>" },
                                         { "__desc__", "Sequencer Patterns" } });
    auto factory = makeSource (package);
    EXPECT_EQ (factory->getNumItems(), 2);

    // The current pattern is marked first, so a refused load can be seen to have left it as it
    // was.
    plugin.current().setName ("Mine");
    plugin.current().getTrack (0)->setStep (0, StepOn);
    for (const auto* name : { "Broken", "Other" })
        EXPECT_FALSE (factory->loadItemByName (name)) << name;
    EXPECT_EQ (plugin.patternsLoaded, 0);
    EXPECT_EQ (plugin.current().getName(), "Mine");
    EXPECT_EQ (plugin.current().getTrack (0)->getStep (0), StepOn);
}

TEST_F (FactoryPatternsTest, TheFactoryPackageLiesInThePresetsFolderOfTheAppData)
{
    // The plugin is set up before the package file is looked up; the path found must equal the one
    // the fixture wrote.
    plugin.setUp();
    const auto package = writePackage ({ { "Funk 01.tb2seq", patternText ("o...") }, { "__desc__", "x" } });
    EXPECT_EQ (FactoryPatterns::findPackageFile (plugin), package);
}
