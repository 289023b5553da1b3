/*
 * Tests ScenePreset: its defaults; a file round trip of values, author and all 48 patterns; the
 * Int Seq flag read from the text of value 330; header-only reads; and reads that lack a Sequencer
 * element. It then tests the folder and signed-package scene sources, which load a scene by name
 * without applying it. ScenePlugin gives a framework test plug-in the drum machine's parameter
 * manager, and the flag is taken only with that manager. fillBank and bankText let two banks be
 * compared through their XML text.
 */
#include <gtest/gtest.h>

#include "engine/SceneContent.h"
#include "engine/ScenePreset.h"
#include "engine/TamborelParameterManager.h"
#include "support/PackageTestKeys.h"
#include "support/PluginTestFixtures.h"

namespace
{
using PluginTests::TemporaryRoot;

/** A plug-in of the framework carrying the drum machine's parameter manager. */
class ScenePlugin : public PluginTests::TestPlugin
{
public:
    // The drum machine's parameter manager, built with nullptr, replaces the test plug-in's own.
    explicit ScenePlugin (const juce::File& root)
        : TestPlugin (root, "Scene Test", std::make_unique<TamborelParameterManager> (nullptr))
    {
    }

    // A pointer, for the ScenePreset calls that take a ParameterManager*.
    ParameterManager* manager() { return &getParameterManager(); }
};

/** Gives every one of the 48 patterns its own name, settings and steps. */
void fillBank (PatternBank& bank)
{
    // Every pattern gets distinct values: pattern 0 gets length 1, pattern 9 gets 1 + 63 = 64, and
    // pattern 10 gets 1 + 70 % 64 = 7.
    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        auto& pattern = bank.getPattern (i);
        pattern.setLength (1 + (i * 7) % 64);
        pattern.setShuffle (i % 101);
        pattern.setRate (i % 5);
        pattern.setModifier (i % 3);
        ContentItemInfo info;
        info.author = "Author " + juce::String (i);
        pattern.setItemInfo (info);
        // Each track sets one step at (i + t) modulo its length, with an accent where i + t is
        // even.
        for (int t = 0; t < Pattern::numInstrumentTracks; ++t)
            pattern.getTrack (t)->setStep ((i + t) % pattern.getTrack (t)->getLength(), StepOn | ((i + t) % 2 == 0 ? StepAccent : 0));
        pattern.globalAccentTrack.setStep (0, StepOn);
        // Last: the setters above mark the pattern modified ("*").
        pattern.setName ("Pattern " + juce::String (i + 1));
    }
}

// Whole-bank comparison through its XML text, so any pattern, track or name that differs shows up.
juce::String bankText (const PatternBank& bank)
{
    return bank.createValueTree().toXmlString();
}

// A minimal preset with an Int Seq value and one BD Decay value; extraData comes after Parameters,
// where the bank is read from.
juce::String sceneText (const juce::String& intSeqValue, const juce::String& extraData)
{
    return "<Preset name=\"S\" version=\"2.0.3\"><Parameters>"
           "<param name=\"Int Seq\" value=\"" + intSeqValue + "\"/>"
           "<param name=\"BD Decay\" value=\"0.5\"/>"
           "</Parameters>" + extraData + "</Preset>";
}
} // namespace

TEST (ScenePreset, ANewSceneHas48EmptyPatternsInItsSequencerBankAndIntSeqOff)
{
    const ScenePreset scene;
    EXPECT_EQ (scene.getBank().getName(), "Sequencer");
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        EXPECT_TRUE (scene.getBank().getPattern (i).isEmpty());
    // Each of the 48 patterns of a new scene is empty, and the last one carries the empty name
    // shown here.
    EXPECT_EQ (scene.getBank().getPattern (47).getName(), "- Empty -");
    EXPECT_FALSE (scene.isIntSeqOn());
    EXPECT_EQ (scene.getNumValues(), 0);
}

TEST (ScenePreset, ASavedSceneReadsBackWithTheSameValuesAndAll48Patterns)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);

    ScenePreset scene;
    scene.addValue (2, "0.25");
    scene.addValue (330, "On");
    scene.addValue (4, "40");
    scene.setAuthor ("Someone");
    fillBank (scene.getBank());

    const auto file = root.folder.getChildFile ("Round Trip.tb2scn");
    ASSERT_TRUE (scene.saveToFile (file, plugin.manager()));

    // false asks for a full read. The name is taken from the file name, and values come back in
    // the order they were added.
    const ScenePreset read (file, plugin.manager(), false);
    EXPECT_EQ (read.getName(), "Round Trip");
    EXPECT_EQ (read.getAuthor(), "Someone");
    ASSERT_EQ (read.getNumValues(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (read.getValueAt (i).index, scene.getValueAt (i).index);
        EXPECT_EQ (read.getValueAt (i).value, scene.getValueAt (i).value);
    }
    // Value 330 was "On", so reading sets the flag.
    EXPECT_TRUE (read.isIntSeqOn());
    EXPECT_EQ (bankText (read.getBank()), bankText (scene.getBank()));
    EXPECT_EQ (read.getBank().getPattern (46).getName(), "Pattern 47");

    // The file holds the bank as the element "Sequencer" under ExtraData.
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    const auto* extra = xml->getChildByName ("ExtraData");
    ASSERT_NE (extra, nullptr);
    const auto* sequencer = extra->getChildByName ("Sequencer");
    ASSERT_NE (sequencer, nullptr);
    ASSERT_NE (sequencer->getChildByName ("Patterns"), nullptr);
    EXPECT_EQ (sequencer->getChildByName ("Patterns")->getNumChildElements(), 48);
}

TEST (ScenePreset, AnEmptySceneStillWritesItsBank)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);
    const ScenePreset scene;
    // Even with nothing in the scene, the written XML has ExtraData with a Sequencer child.
    const auto xml = scene.createXml (plugin.manager(), true);
    ASSERT_NE (xml->getChildByName ("ExtraData"), nullptr);
    EXPECT_NE (xml->getChildByName ("ExtraData")->getChildByName ("Sequencer"), nullptr);
}

TEST (ScenePreset, TheIntSeqFlagFollowsTheScenesValueInAnyLetterCase)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);

    struct Case
    {
        const char* text;
        bool on;
    };
    // Whole words only, in any letter case: "onn" and "" read as off.
    const Case cases[] = { { "ON", true }, { "on", true }, { "On", true }, { "TRUE", true }, { "1", true }, { "Yes", true },
                           { "off", false }, { "OFF", false }, { "0", false }, { "false", false }, { "", false }, { "onn", false } };

    for (const auto& c : cases)
    {
        ScenePreset scene;
        scene.setIntSeq (! c.on); // the read must set it either way
        ASSERT_TRUE (scene.readFromText (sceneText (c.text, {}), plugin.manager(), false)) << c.text;
        EXPECT_EQ (scene.isIntSeqOn(), c.on) << c.text;
    }
}

TEST (ScenePreset, WithoutAnIntSeqValueOrWithAnotherManagerTheFlagIsNotTaken)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);

    // No value of Int Seq: the flag stays as it was.
    ScenePreset kept;
    kept.setIntSeq (true);
    ASSERT_TRUE (kept.readFromText ("<Preset><Parameters><param name=\"BD Decay\" value=\"0.5\"/></Parameters></Preset>",
                                    plugin.manager(), false));
    EXPECT_TRUE (kept.isIntSeqOn());

    // A manager other than the drum machine's knows "Int Seq" by name, but the flag stays 0.
    PluginTests::TestPlugin plain (root.folder.getChildFile ("plain"));
    ScenePreset other;
    ASSERT_TRUE (other.readFromText (sceneText ("On", {}), &plain.getParameterManager(), false));
    // The value is stored under index 330, found by its name, yet the flag is not taken.
    ASSERT_NE (other.findValue (330), nullptr);
    EXPECT_FALSE (other.isIntSeqOn());
}

TEST (ScenePreset, AHeaderOnlyReadTakesNoPatternsAndLeavesIntSeqOff)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);

    ScenePreset full;
    full.addValue (330, "On");
    fillBank (full.getBank());
    const auto file = root.folder.getChildFile ("Header.tb2scn");
    ASSERT_TRUE (full.saveToFile (file, plugin.manager()));

    // true asks for a header read: the name comes from the file, but no values, flag or patterns
    // are read.
    const ScenePreset header (file, plugin.manager(), true);
    EXPECT_EQ (header.getName(), "Header");
    EXPECT_EQ (header.getNumValues(), 0);
    EXPECT_FALSE (header.isIntSeqOn());
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        EXPECT_TRUE (header.getBank().getPattern (i).isEmpty()) << i;
}

TEST (ScenePreset, WithoutASequencerElementTheBankStaysAsItWas)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);

    // No ExtraData, an empty one, a lowercase "sequencer", or another child: the bank is left as
    // fillBank made it.
    const juce::String extras[] = { {}, "<ExtraData/>", "<ExtraData><sequencer/></ExtraData>", "<ExtraData><Other/></ExtraData>" };
    for (const auto& extra : extras)
    {
        ScenePreset scene;
        fillBank (scene.getBank());
        const auto before = bankText (scene.getBank());
        ASSERT_TRUE (scene.readFromText (sceneText ("On", extra), plugin.manager(), false)) << extra;
        EXPECT_EQ (bankText (scene.getBank()), before) << extra;
        // Index 3 is where the "BD Decay" value of sceneText is read.
        EXPECT_NE (scene.findValue (3), nullptr) << "values are still read";
    }
}

//==================================================================================================
// Scene sources

namespace
{
// Pattern 5 gets a name and a step, so it is not empty after a read.
juce::String savedSceneText (ScenePlugin& plugin, const juce::String& patternName)
{
    ScenePreset scene;
    scene.addValue (330, "On");
    scene.addValue (3, "0.75");
    scene.getBank().getPattern (5).setName (patternName);
    scene.getBank().getPattern (5).getTrack (0)->setStep (0, StepOn);
    return scene.createFileText (plugin.manager());
}
} // namespace

TEST (SceneContent, AFolderSceneLoadsByNameWithoutBeingApplied)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);
    const auto folder = root.folder.getChildFile ("Scenes");
    folder.createDirectory();
    ASSERT_TRUE (folder.getChildFile ("Groove.tb2scn").replaceWithText (savedSceneText (plugin, "Verse")));

    SceneDirectoryContent source (plugin, "User", 0, folder, ".tb2scn");
    SceneContent& scenes = source;

    // Taken before loading, to show that loadScene changes no parameter.
    const auto levelBefore = plugin.getParameterManager().getText (3);
    ScenePreset scene;
    scenes.loadScene (scene, "Groove");
    EXPECT_EQ (scene.getName(), "Groove");
    EXPECT_TRUE (scene.isIntSeqOn());
    ASSERT_NE (scene.findValue (3), nullptr);
    EXPECT_EQ (scene.getBank().getPattern (5).getName(), "Verse");
    EXPECT_EQ (plugin.getParameterManager().getText (3), levelBefore) << "nothing is applied";

    // A missing file: the scene is named after it, with no values and empty patterns.
    scenes.loadScene (scene, "Missing");
    EXPECT_EQ (scene.getName(), "Missing");
    EXPECT_EQ (scene.getNumValues(), 0);
    EXPECT_FALSE (scene.isIntSeqOn());
    EXPECT_TRUE (scene.getBank().getPattern (5).isEmpty());

    // A name that would leave the folder reads nothing.
    ASSERT_TRUE (root.folder.getChildFile ("Outside.tb2scn").replaceWithText (savedSceneText (plugin, "Out")));
    // The file exists one level above the folder, yet nothing is read from it.
    scenes.loadScene (scene, "../Outside");
    EXPECT_EQ (scene.getNumValues(), 0);
}

TEST (SceneContent, APackageSceneLoadsByNameUnnamedWithItsValuesAndPatterns)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);
    const auto package = root.folder.getChildFile ("Scene Presets.orvopkg");
    const auto& keys = ContentTests::getOtherKeys();
    ASSERT_TRUE (ContentTests::writeSignedPackage (
        package,
        ContentTests::makeZip ({ { "Groove.tb2scn", savedSceneText (plugin, "Chorus") }, { "Broken.tb2scn", "<Preset><Param" } }),
        keys.privateKey));

    ScenePackageContent source (plugin, 0, package, ".tb2scn", keys.publicKey);
    source.scanItems (false);
    // The broken entry is counted as well: both entries are listed.
    EXPECT_EQ (source.getNumItems(), 2);

    ScenePreset scene;
    source.loadScene (scene, "Groove");
    // A scene loaded from a package carries no name, unlike one loaded from a folder.
    EXPECT_EQ (scene.getName(), "");
    EXPECT_TRUE (scene.isIntSeqOn());
    ASSERT_NE (scene.findValue (3), nullptr);
    EXPECT_EQ (scene.findValue (3)->value, "0.75");
    EXPECT_EQ (scene.getBank().getPattern (5).getName(), "Chorus");
    EXPECT_FALSE (scene.getBank().getPattern (5).isEmpty());

    // No such entry, or one that is no scene: an empty scene.
    for (const auto* name : { "Nothing", "Broken" })
    {
        source.loadScene (scene, name);
        EXPECT_EQ (scene.getName(), "") << name;
        EXPECT_EQ (scene.getNumValues(), 0) << name;
        EXPECT_TRUE (scene.getBank().getPattern (5).isEmpty()) << name;
    }
}

TEST (SceneContent, ScenesAreDeletedThroughTheirContentSourceBase)
{
    TemporaryRoot root;
    ScenePlugin plugin (root.folder);
    // The folder source is owned through ContentSource, and the cast shows it is also a
    // SceneContent.
    std::unique_ptr<ContentSource> owned = std::make_unique<SceneDirectoryContent> (plugin, "User", 0, root.folder, ".tb2scn");
    EXPECT_NE (dynamic_cast<SceneContent*> (owned.get()), nullptr);
    owned.reset(); // leak detector and sanitizers watch this
}
