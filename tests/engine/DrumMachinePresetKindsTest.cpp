/*
 * Checks the product's preset kinds on a temporary data root: which parameter indices each kind
 * covers, its name, file extension, folder and init name, and what a load of each kind changes and
 * keeps. TestProduct sets the user and common roots before setUp, optionally creates content
 * sources, and answers package checks with the tests' own public key so that test-signed packages
 * verify. Every load goes through begin, apply and end in that order via the local load helper.
 * Further tests cover scenes carrying the sequencer bank, the drum map and import maps read from a
 * state document, and user and factory content sources.
 */
#include <gtest/gtest.h>

#include "content/ContentSource.h"
#include "content/Preset.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/ScenePreset.h"
#include "engine/Tamborel.h"
#include "support/PackageTestKeys.h"
#include "support/PluginTestFixtures.h"

#include <map>

namespace
{
using PluginTests::TemporaryRoot;

/** The product over a temporary data root, set up with its content sources, checking factory
    packages with the tests' own key. */
class TestProduct : public Tamborel
{
public:
    // The roots are set before setUp so the instance works inside the temporary folder;
    // withSources false skips content sources for tests that need none or create them themselves.
    explicit TestProduct (const juce::File& root, bool withSources = true)
    {
        setUserDataRoot (root.getChildFile ("user"));
        setCommonDataRoot (root.getChildFile ("common"));
        setUp();
        if (withSources)
            createContentSources();
    }

    // Returns the tests' other public key, so packages signed with the matching private key pass
    // the product's check.
    juce::String getPackagePublicKey() override { return ContentTests::getOtherKeys().publicKey; }

    ParameterManager& manager() { return getParameterManager(); }
};

// Sums the lengths of a kind's index ranges, which gives the per-kind counts asserted below.
int countIndices (const PresetKind& kind)
{
    int count = 0;
    for (const auto& range : kind.ranges)
        count += range.getLength();
    return count;
}

// Builds a named plain preset from index/text pairs, in the order given.
std::unique_ptr<Preset> presetOf (std::initializer_list<std::pair<int, const char*>> values, const juce::String& name)
{
    auto preset = std::make_unique<Preset>();
    preset->setName (name);
    for (const auto& [index, text] : values)
        preset->addValue (index, text);
    return preset;
}

/** The text a parameter has in a fresh instance. */
juce::String freshText (int index)
{
    // Built once, on the first call: a throwaway instance under its own temporary root supplies
    // the default texts of 144 and 1170, and any other index throws from at().
    static const auto texts = [] {
        TemporaryRoot root;
        Tamborel fresh;
        std::map<int, juce::String> map;
        for (int i : { 144, 1170 })
            map[i] = fresh.getParameterManager().getText (i);
        return map;
    }();
    return texts.at (index);
}

// The same kind goes to all three calls, and the preset passed to end is the one just applied.
void load (Tamborel& product, const Preset& preset, int kind)
{
    product.beginPresetLoad (kind);
    product.applyPreset (&preset, kind);
    product.endPresetLoad (&preset, kind, true);
}
} // namespace

//==================================================================================================
// Kinds

TEST (DrumMachinePresetKinds, IndexSetsOfEveryKind)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);

    struct Case
    {
        int kind, count, nameIndex;
        const char* version;
    };
    // Instruments: voice parameters less solo and mute, 21 + 3 strip rows. A kit: every voice
    // parameter, all 32 rows of 17 strips, chokes, triggers, master, buses and effects, the
    // master-bus and 17 instrument preset names. A scene adds Int Seq and the kit's name.
    const Case cases[] = { { 0, 808, 327, "2.0.3" }, { 1, 806, 328, "2.0.3" }, { 2, 31, 329, "2.0.3" },
                           { 4, 27, 600, "2.0.3" }, { 7, 26, 603, "2.0.3" }, { 19, 25, 615, "2.0.3" },
                           { 20, 26, 616, "2.0.3" }, { 21, 45, -1, "2.0.3" }, { 29, 82, -1, "1.0" },
                           { 30, 14, -1, "1.0" }, { 3, 0, -1, "" }, { 22, 0, -1, "" } };
    // The scene kind (0) is the kit's 806 indices plus 2. Instrument kinds 4 to 20 keep their name
    // at 596 + kind, so BD is at 600 and CB at 616. Kinds 21, 29 and 30 have index sets but no
    // name parameter, and kinds 3 and 22 cover no index.
    for (const auto& c : cases)
    {
        const auto* kind = product.getPresetKind (c.kind);
        ASSERT_NE (kind, nullptr);
        EXPECT_EQ (countIndices (*kind), c.count) << c.kind;
        EXPECT_EQ (kind->presetNameIndex, c.nameIndex) << c.kind;
        EXPECT_EQ (kind->version, c.version) << c.kind;
    }

    // BD Solo and Mute (0, 1), BD Random Amount (79), Int Seq and its padlock (330, 331), the
    // scene and kit names and the routing parameters are outside a kit. The copy rows from 1145 up
    // to 17176 and the master-bus and instrument preset names are inside it.
    const auto* kit = product.getPresetKind (1);
    for (int excluded : { 0, 1, 5, 6, 72, 73, 79, 95, 327, 328, 330, 331, 500, 550 })
        EXPECT_FALSE (kit->containsIndex (excluded)) << excluded;
    for (int included : { 2, 75, 76, 78, 96, 113, 114, 144, 177, 326, 329, 600, 616, 1145, 1166, 1176, 17176 })
        EXPECT_TRUE (kit->containsIndex (included)) << included;

    // A BD preset holds its voice parameters and strip rows such as 1145, 1165, 1168 and 1170, but
    // not the route, bus slot and send rows 1166, 1167, 1171 and 1176, nor another instrument's
    // copy such as 2170.
    const auto* bassDrum = product.getPresetKind (4);
    for (int excluded : { 0, 1, 1166, 1167, 1171, 1176, 2170 })
        EXPECT_FALSE (bassDrum->containsIndex (excluded)) << excluded;
    for (int included : { 2, 4, 1145, 1165, 1168, 1170 })
        EXPECT_TRUE (bassDrum->containsIndex (included)) << included;
}

TEST (DrumMachinePresetKinds, AParameterReportsTheNarrowestKind)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);
    // Each index reports the kind with the fewest indices that contains it. BD's Level copy 1170
    // gives BD (4), its route 1166 only the kit (1), 120 the master bus (2) and 330 only the scene
    // (0); an index in no kind gives -1.
    const std::pair<int, int> cases[] = { { 1170, 4 }, { 1166, 1 }, { 120, 2 }, { 330, 0 }, { 328, 0 }, { 331, -1 },
                                          { 79, -1 }, { 2, 4 }, { 17170, 20 }, { 76, 1 }, { 616, 1 }, { 329, 1 },
                                          { 0, -1 }, { 500, -1 }, { 100000, -1 } };
    for (const auto& [index, kind] : cases)
        EXPECT_EQ (product.findPresetKindOfParameter (index), kind) << index;
}

TEST (DrumMachinePresetKinds, NamesExtensionsFoldersAndInitNames)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);

    const char* const extensions[] = { ".tb2scn", ".tb2dmk", ".tb2msb", ".tb2seq", ".tb2bd", ".tb2lg", ".tb2sd",
                                       ".tb2rs", ".tb2cp", ".tb2lc", ".tb2mc", ".tb2hc", ".tb2lt", ".tb2mt",
                                       ".tb2ht", ".tb2ch", ".tb2oh", ".tb2cy", ".tb2cl", ".tb2ma", ".tb2cb" };
    // For kinds 0 to 20, the name round-trips through findPresetKind and the user folder is the
    // kind name under UserStore; only the sequencer kind 3 uses '- Empty -' as its init name.
    for (int kind = 0; kind < 21; ++kind)
    {
        EXPECT_EQ (product.getPresetFileExtension (kind), extensions[kind]) << kind;
        EXPECT_EQ (product.findPresetKind (product.getPresetKindName (kind)), kind) << kind;
        EXPECT_EQ (product.getUserPresetsFolder (kind),
                   product.getNamedFolder ("UserStore").getChildFile (product.getPresetKindName (kind)));
        EXPECT_EQ (product.getInitPresetName (kind), kind == 3 ? "- Empty -" : "- Init -") << kind;
    }
    EXPECT_EQ (product.getPresetKindName (0), "Scene Presets");
    EXPECT_EQ (product.getPresetKindName (3), "Sequencer Patterns");
    EXPECT_EQ (product.getPresetKindName (4), "Bass Drum Presets");
    EXPECT_EQ (product.getPresetKindName (20), "Cow Bell Presets");
    EXPECT_EQ (product.getPresetNameParameterIndex (3), 372);
    EXPECT_EQ (product.getPresetNameParameterIndex (12), 608);

    // These are not user-facing kinds, so every per-kind lookup gives an empty string or null,
    // even for 29 and 30, which do have index sets.
    for (int kind : { -1, 21, 29, 30, 31, 32 })
    {
        EXPECT_EQ (product.getPresetKindName (kind), "") << kind;
        EXPECT_EQ (product.getPresetFileExtension (kind), "") << kind;
        EXPECT_EQ (product.getPresetChangeDetector (kind), nullptr) << kind;
        EXPECT_EQ (product.getCurrentPreset (kind), nullptr) << kind;
        EXPECT_EQ (product.getUserContentSource (kind), nullptr) << kind;
    }
    // The name lookup is case-sensitive, so the lower-case name is not found.
    EXPECT_EQ (product.findPresetKind ("scene presets"), -1);
    // Patterns have neither a change detector nor a current preset, while the scene kind's current
    // preset is the product's current scene object.
    EXPECT_EQ (product.getPresetChangeDetector (3), nullptr);
    EXPECT_EQ (product.getCurrentPreset (3), nullptr);
    EXPECT_EQ (product.getCurrentPreset (0), &product.getCurrentScene());
    EXPECT_NE (product.getPresetChangeDetector (0), nullptr);
}

//==================================================================================================
// Loads

TEST (DrumMachinePresetKinds, AKitLoadSetsTheMasterBusAndItsNameButNotTheRandomAmounts)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);
    auto& manager = product.manager();

    manager.setText (79, "10");        // BD Random Amount: outside every kit
    manager.setText (144, "-6");       // Master Output Volume: the kit does not list it
    manager.setText (329, "Old Master");
    manager.setText (0, "On");         // BD Solo stays too

    // The kit lists 120, 329 and 2. After the load, the listed values are applied, kit indices it
    // leaves out such as 144 return to their defaults, indices outside the kit (79, 0) keep their
    // values, and the kit name 328 takes the preset's name.
    load (product, *presetOf ({ { 120, "8" }, { 329, "Kit Master" }, { 2, "70" } }, "My Kit"), 1);

    EXPECT_EQ (manager.getText (120), "8");
    EXPECT_EQ (manager.getText (329), "Kit Master");
    EXPECT_EQ (manager.getText (144), freshText (144)) << "unlisted values return to defaults";
    EXPECT_EQ (manager.getText (79), "10");
    EXPECT_EQ (manager.getText (0), "On");
    EXPECT_EQ (manager.getText (328), "My Kit");
    EXPECT_EQ (manager.getText (2), "70");
}

TEST (DrumMachinePresetKinds, AnInstrumentPresetKeepsTheStripsRouteBusSlotAndSend)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);
    auto& manager = product.manager();

    // BD's route, bus slot and send rows get non-default values, and keptTexts records them as
    // getText renders them, so the comparison does not depend on how the input was typed.
    const std::pair<int, const char*> kept[] = { { 1166, "Bus 1" }, { 1167, "3" }, { 1171, "Bus 2" }, { 1172, "2" },
                                                 { 1173, "-40" }, { 1174, "1.5" }, { 1175, "On" }, { 1176, "-10" } };
    for (const auto& [index, text] : kept)
        manager.setText (index, text);
    const auto keptTexts = [&] {
        juce::StringArray texts;
        for (const auto& value : kept)
            texts.add (manager.getText (value.first));
        return texts;
    }();
    // 1170 is in the BD kind but not in this preset, so the load must reset it to the fresh
    // default.
    manager.setText (1170, "-12");

    // Even a preset that lists them cannot move them: they are outside the kind.
    load (product, *presetOf ({ { 2, "80" }, { 1166, "Bus 2" }, { 1176, "0" }, { 1168, "-30" } }, "Deep"), 4);

    for (size_t i = 0; i < std::size (kept); ++i)
        EXPECT_EQ (manager.getText (kept[i].first), keptTexts[(int) i]) << kept[i].first;
    EXPECT_EQ (manager.getText (2), "80");
    EXPECT_EQ (manager.getText (1168), "-30");
    EXPECT_EQ (manager.getText (1170), freshText (1170));
    // The BD preset name parameter 600 takes the preset's name.
    EXPECT_EQ (manager.getText (600), "Deep");
}

TEST (DrumMachinePresetKinds, ASelectedInsertOutsideItsBusSurvivesKitAndSceneLoads)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);
    auto& manager = product.manager();

    // Filter sits in Bus 2's chain, so Bus 1's selection has no slot to follow.
    manager.setText (DrumMachineParameterManager::selectedInsertBus1Index, "Filter");
    ASSERT_EQ (manager.getText (DrumMachineParameterManager::selectedInsertBus1Index), "Filter");

    // A kit that leaves the Bus 1 order alone keeps the selection at Filter, and no slot is
    // remembered for Bus 1 (-1).
    load (product, *presetOf ({ { 2, "60" } }, "Kit"), 1);
    EXPECT_EQ (manager.getText (DrumMachineParameterManager::selectedInsertBus1Index), "Filter");
    EXPECT_EQ (product.getRememberedInsertSlot (0), -1);

    ScenePreset scene;
    scene.setName ("Scene");
    scene.addValue (2, "40");
    // A scene load leaves the out-of-bus selection in place as well.
    load (product, scene, 0);
    EXPECT_EQ (manager.getText (DrumMachineParameterManager::selectedInsertBus1Index), "Filter");

    // One that is in its bus follows its slot: Bus 2's slot 5 now holds Chorus after a reorder.
    manager.setText (DrumMachineParameterManager::selectedInsertBus2Index, "Filter");
    // Reordering Bus 2 to 9,8,7,6,5 puts Chorus in the slot Filter held, so Bus 2's selection
    // follows the slot and not the effect.
    load (product, *presetOf ({ { 182, "98765" } }, "Reordered"), 1);
    EXPECT_EQ (manager.getText (DrumMachineParameterManager::selectedInsertBus2Index), "Chorus");
}

//==================================================================================================
// Scenes in the plug-in

TEST (DrumMachineScenes, AStoredSceneCarriesTheSequencersBankAndAppliesItBack)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);
    // Step 3 of pattern 0's first track, the names of the first and last patterns (0 and 47) and
    // BD's Level copy are all changed, so both the bank and the parameter values show after the
    // round trip.
    auto& bank = product.getSequencer().getBank();
    bank.getPattern (0).getTrack (0)->setStep (3, StepOn | StepAccent);
    bank.getPattern (0).setName ("Verse");
    bank.getPattern (47).setName ("Last");
    product.manager().setText (1170, "-3");

    ScenePreset stored;
    // Storing a scene copies the whole bank, first and last patterns included, together with all
    // 808 scene values.
    product.storePreset (&stored, 0);
    EXPECT_EQ (stored.getBank().getPattern (0).getName(), "Verse");
    EXPECT_EQ (stored.getBank().getPattern (47).getName(), "Last");
    EXPECT_EQ (stored.getNumValues(), 808);

    // Another instance gets the same patterns and values through the state document.
    const auto state = product.createStateXml (0);
    TemporaryRoot otherRoot;
    TestProduct other (otherRoot.folder, false);
    other.setStateFromXml (state.get());
    EXPECT_EQ (other.getSequencer().getBank().createValueTree().toXmlString(), bank.createValueTree().toXmlString());
    EXPECT_EQ (other.manager().getText (1170), "-3");
    EXPECT_EQ (other.getCurrentScene().getBank().getPattern (0).getName(), "Verse");
}

TEST (DrumMachineScenes, ASceneLoadTakesTheStarOffPatternNamesAndOffItsOwnName)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);

    ScenePreset scene;
    scene.setName ("*Modified Scene");
    scene.getBank().getPattern (2).setName ("*Edited");
    scene.getBank().getPattern (3).setName ("**Twice");
    scene.getBank().getPattern (4).setName ("Clean");
    // The load strips a single leading '*' from each pattern name and from the scene's own name,
    // and names without one are unchanged.
    load (product, scene, 0);

    auto& bank = product.getSequencer().getBank();
    EXPECT_EQ (bank.getPattern (2).getName(), "Edited");
    EXPECT_EQ (bank.getPattern (3).getName(), "*Twice") << "one character, once";
    EXPECT_EQ (bank.getPattern (4).getName(), "Clean");
    EXPECT_EQ (product.getPresetName (0), "Modified Scene");
}

//==================================================================================================
// The drum machine's own children of the state document

TEST (DrumMachineStateDocument, TheDrumMapAndImportMapsAreReadEvenFromADocumentTheCommonPartRefuses)
{
    // A document of this product turns the tracks' order, gives note 30 to the cow bell and
    // feeds the Mirovan bass drum from the snare; another root or another application makes the
    // common part refuse it, while the drum map and the import maps check their own elements.
    struct Case
    {
        const char* name;
        juce::String tag, application;
        bool commonPartApplies;
    };
    const Case cases[] = {
        { "this product's state", "PluginState", "Tamborel 2", true },
        { "another product's state", "PluginState", "Kestrune 2", false },
        { "another root", "UserSettings", "Tamborel 2", false },
    };

    // Each case flips Tracks Order (334) in the NotPresetableParams block, adds a drum-map entry
    // giving note 30 to CB, points the MV import map's BD at SD and then loads the edited
    // document.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryRoot root;
        TestProduct product (root.folder, false);
        auto& manager = product.getDrumMachineManager();
        constexpr int tracksOrderIndex = 334;
        const auto orderBefore = manager.getText (tracksOrderIndex);
        // Flipping between the two values guarantees a visible change whatever the current value
        // is.
        const juce::String otherOrder (orderBefore == "BD-OnTop" ? "BD-OnBottom" : "BD-OnTop");

        auto document = product.createStateXml (0);
        ASSERT_NE (document, nullptr);
        document->setTagName (c.tag);
        document->setAttribute ("application", c.application);
        auto* notPresetable = document->getChildByName ("NotPresetableParams");
        ASSERT_NE (notPresetable, nullptr);
        for (auto* param : notPresetable->getChildByName ("Preset")->getChildByName ("Parameters")->getChildIterator())
            if (param->getStringAttribute ("name") == manager.getParameter (tracksOrderIndex)->getName())
                param->setAttribute ("value", otherOrder);
        auto* drumMap = document->getChildByName ("DrumMap");
        ASSERT_NE (drumMap, nullptr);
        auto* assign = drumMap->createNewChildElement ("assign");
        assign->setAttribute ("midiNote", 30);
        assign->setAttribute ("instrument", "CB");
        auto* mirovan = document->getChildByName ("PatternImport")->getChildByAttribute ("from", "MV");
        ASSERT_NE (mirovan, nullptr);
        mirovan->getChildByName ("BD")->setAttribute ("from", "SD");

        // These preconditions make sure the later assertions can only pass because of
        // setStateFromXml: note 30 is not yet CB (16) and MV's BD still comes from BD.
        ASSERT_NE (product.getDrumMap().getInstrumentForNote (30), 16) << "the change must show";
        ASSERT_EQ (product.getPatternImportMap (1).getSourceFor ("BD"), juce::String ("BD"));
        product.setStateFromXml (document.get());

        // Only the document of this product with the PluginState root changes Tracks Order, while
        // all three cases apply the drum map and the import map.
        EXPECT_EQ (manager.getText (tracksOrderIndex), c.commonPartApplies ? otherOrder : orderBefore);
        EXPECT_EQ (product.getDrumMap().getInstrumentForNote (30), 16);
        EXPECT_EQ (product.getPatternImportMap (1).getSourceFor ("BD"), juce::String ("SD"));
    }
}

//==================================================================================================
// Content sources

TEST (DrumMachineContent, WithoutPackagesOnlyUserSourcesExistAndImportMarkersAreGone)
{
    TemporaryRoot root;
    TestProduct product (root.folder, false);
    const auto userData = product.getUserDataFolder();
    // The three import markers are written before any content source exists, and
    // createContentSources must delete all of them.
    for (const auto* marker : { ".ksimport", ".mvimport", ".tbimport" })
        ASSERT_TRUE (userData.getChildFile (marker).replaceWithText ("x"));

    product.createContentSources();

    for (const auto* marker : { ".ksimport", ".mvimport", ".tbimport" })
        EXPECT_FALSE (userData.getChildFile (marker).exists()) << marker;
    // With no packages under common, each kind 0 to 20 has no factory source but gets a user
    // source named User over a folder that exists and is also registered under the kind name.
    for (int kind = 0; kind < 21; ++kind)
    {
        EXPECT_EQ (product.getFactoryContentSource (kind), nullptr) << kind;
        EXPECT_TRUE (product.getUserPresetsFolder (kind).isDirectory()) << kind;
        EXPECT_EQ (product.getNamedFolder (product.getPresetKindName (kind)), product.getUserPresetsFolder (kind));
        auto* user = product.getUserContentSource (kind);
        ASSERT_NE (user, nullptr) << kind;
        EXPECT_EQ (user->getName(), "User");
        EXPECT_EQ (user->getKind(), kind);
    }
}

TEST (DrumMachineContent, FactoryPackagesAreFoundByKindNameAndOnlyAsFiles)
{
    TemporaryRoot root;
    // Packages sit under common/Presets, named after a kind name with the .orvopkg extension and
    // signed with the private key matching what TestProduct reports.
    const auto presets = root.folder.getChildFile ("common").getChildFile ("Presets");
    ASSERT_TRUE (presets.createDirectory());
    const auto& keys = ContentTests::getOtherKeys();
    const auto kit = "<Preset tags=\"Classic\"><Parameters><param name=\"BD Tone\" value=\"70\"/></Parameters></Preset>";
    ASSERT_TRUE (ContentTests::writeSignedPackage (presets.getChildFile ("Drum Kit Presets.orvopkg"),
                                                   ContentTests::makeZip ({ { "Punchy.tb2dmk", kit }, { "__desc__", "<Package/>" } }),
                                                   keys.privateKey));
    ASSERT_TRUE (ContentTests::writeSignedPackage (presets.getChildFile ("Scene Presets.orvopkg"),
                                                   ContentTests::makeZip ({ { "Groove.tb2scn", "<Preset><Parameters/></Preset>" } }),
                                                   keys.privateKey));
    // A directory bearing a package name is not read, so the master bus (2) gets no factory
    // source.
    ASSERT_TRUE (presets.getChildFile ("Master Bus Presets.orvopkg").createDirectory()) << "a folder is no package";

    TestProduct product (root.folder);
    // Items are listed by file name without extension, so Punchy.tb2dmk appears as Punchy and the
    // __desc__ entry is not listed.
    auto* kits = product.getFactoryContentSource (1);
    ASSERT_NE (kits, nullptr);
    EXPECT_EQ (kits->getName(), "Factory");
    EXPECT_EQ (kits->getItemNames(), juce::StringArray ("Punchy"));
    ASSERT_NE (product.getFactoryContentSource (0), nullptr);
    EXPECT_EQ (product.getFactoryContentSource (0)->getNumItems(), 1);
    EXPECT_EQ (product.getFactoryContentSource (2), nullptr);
    EXPECT_EQ (product.getFactoryContentSource (4), nullptr);

    // Loading the item goes through the kit's load: the content path is the factory's.
    ASSERT_TRUE (product.loadContentItem ("Punchy", 1));
    EXPECT_EQ (product.manager().getText (2), "70");
    EXPECT_EQ (product.getPresetName (1), "Punchy");
    EXPECT_EQ (product.getCurrentItemInfo (1).path, "Factory/Punchy");
}
