// Preset kinds of the plug-in base: the main kind's set-up, storing and applying, the load
// bracket, the modified marker and its detector, skipping loaded presets and reverting.

#include <gtest/gtest.h>

#include "content/Preset.h"
#include "core/PresetChangeDetector.h"
#include "core/PresetTestPlugin.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <thread>

using namespace PluginTests;

namespace
{
constexpr int presetName = ParameterManager::presetNameIndex;

// Builds the IndexRanges in the order given, without sorting, so tests can check that
// setPresetKind does the sorting itself.
BasePlugin::IndexRanges ranges (std::initializer_list<juce::Range<int>> list)
{
    BasePlugin::IndexRanges result;
    for (const auto& range : list)
        result.add (range);
    return result;
}

// Each test gets a fresh data folder and plug-in. SetUp runs setUp, so kind 0, its change
// detector, its current preset and its folders exist before the test body runs.
class PresetKindTest : public ::testing::Test
{
protected:
    void SetUp() override { plugin.setUp(); }

    ParameterManager& manager() { return plugin.getParameterManager(); }

    /** A preset of kind 0 named as given, with one value. */
    std::unique_ptr<Preset> presetNamed (const juce::String& name, const juce::String& path = {})
    {
        // Index of the parameter the main kind names its presets with. The checks below show it
        // lies outside the main kind's ranges, so no preset stores or applies it as a value.
        auto preset = std::make_unique<Preset>();
        preset->setName (name);
        // The content path is one of the things compared when a load of the already-loaded preset
        // may be skipped.
        preset->setContentPath (path);
        // Parameter 2 lies in the main kind's range. Tests look for "70" on it after loading,
        // reloading or reverting.
        preset->addValue (2, "70");
        return preset;
    }

    // root is declared before plugin, and members are built in declaration order, so its folder
    // exists when plugin is constructed from it.
    TemporaryRoot root;
    MainKindPlugin plugin { root.folder };
};
} // namespace

TEST_F (PresetKindTest, SetUpFillsTheMainKindItsDetectorCurrentPresetAndFolder)
{
    const auto* kind = plugin.getPresetKind (0);
    ASSERT_NE (kind, nullptr);
    EXPECT_EQ (kind->presetNameIndex, presetName);
    ASSERT_EQ (kind->ranges.size(), 1);
    // mainCount defaults to noteIndex + 1 = 443, so the one range is [0, 443) with an exclusive
    // end. It covers indices 0 to 442, the note parameter included.
    EXPECT_EQ (kind->ranges[0], juce::Range<int> (0, MainKindPlugin::noteIndex + 1));
    EXPECT_EQ (kind->version, "2.0.3");

    ASSERT_NE (plugin.getPresetChangeDetector (0), nullptr);
    // Only kind 0 is set up, as getNumPresetKinds confirms below, so slot 1 has neither a detector
    // nor a current preset.
    EXPECT_EQ (plugin.getPresetChangeDetector (1), nullptr);

    const auto* current = plugin.getCurrentPreset (0);
    ASSERT_NE (current, nullptr);
    // The current preset holds one value per index in that range, 443 in all, and starts under the
    // name "---".
    EXPECT_EQ (current->getNumValues(), MainKindPlugin::noteIndex + 1);
    EXPECT_EQ (current->getName(), "---");
    EXPECT_EQ (current->getVersion(), "2.0.3");
    EXPECT_EQ (plugin.getCurrentPreset (1), nullptr);

    // The user presets folder is the "Presets" child of the named "UserStore" folder and exists on
    // disk after setUp. Kind 1 has no folders and gets the default File.
    const auto folder = plugin.getNamedFolder ("UserStore").getChildFile ("Presets");
    EXPECT_EQ (plugin.getNamedFolder ("UserPresets"), folder);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (plugin.getUserPresetsFolder (0), folder);
    EXPECT_EQ (plugin.getContentSettingsFolder (0), folder.getChildFile ("settings"));
    EXPECT_EQ (plugin.getUserPresetsFolder (1), juce::File());
    EXPECT_EQ (plugin.getContentSettingsFolder (1), juce::File());

    EXPECT_EQ (plugin.getNumPresetKinds(), 1);
    // Kinds are looked up by name with case counting, so "presets" matches none and gives -1.
    EXPECT_EQ (plugin.findPresetKind ("Presets"), 0);
    EXPECT_EQ (plugin.findPresetKind ("presets"), -1);
    EXPECT_EQ (plugin.findPresetKindOfParameter (2), 0);
    // Parameter 2 lies in kind 0's range and the name parameter does not, so the name parameter
    // maps to no kind.
    EXPECT_EQ (plugin.findPresetKindOfParameter (presetName), -1);
}

TEST (PresetKinds, WithoutAMainKindTheBaseKeepsNothing)
{
    // Builds its own plug-in rather than using the fixture, so that mainKind can be cleared before
    // setUp runs.
    TemporaryRoot root;
    MainKindPlugin plugin (root.folder);
    plugin.mainKind = false;
    plugin.setUp();

    EXPECT_EQ (plugin.getPresetChangeDetector (0), nullptr);
    EXPECT_EQ (plugin.getCurrentPreset (0), nullptr);
    // Slot 0 still exists but holds an empty kind: no ranges and a name index of -1. No folder,
    // detector or current preset is made for it.
    EXPECT_TRUE (plugin.getPresetKind (0)->ranges.isEmpty());
    EXPECT_EQ (plugin.getPresetKind (0)->presetNameIndex, -1);
    EXPECT_EQ (plugin.getNamedFolder ("UserPresets"), juce::File());
    EXPECT_EQ (plugin.getUserPresetsFolder (0), juce::File());
    EXPECT_EQ (plugin.getNumPresetKinds(), 0);

    // A count below 1 gives no range at all.
    plugin.mainCount = 0;
    EXPECT_TRUE (plugin.getMainPresetParameterRanges().isEmpty());
}

TEST_F (PresetKindTest, RangesAreSortedWhenSetAndKindsOutsideTheTableAreIgnored)
{
    // Ranges are ordered by start and then by end, so (5, 7) comes before (5, 10). The name index
    // -1 gives kind 4 no name parameter.
    plugin.setPresetKind (ranges ({ { 20, 30 }, { 5, 10 }, { 5, 7 } }), -1, 4, "1.0");
    const auto* kind = plugin.getPresetKind (4);
    ASSERT_EQ (kind->ranges.size(), 3);
    EXPECT_EQ (kind->ranges[0], juce::Range<int> (5, 7));
    EXPECT_EQ (kind->ranges[1], juce::Range<int> (5, 10));
    EXPECT_EQ (kind->ranges[2], juce::Range<int> (20, 30));

    // Each index lies outside the kind table, 32 already being past its end. Setting the kind is
    // dropped, and every later call for that index reads nothing back and changes nothing.
    for (const int kindIndex : { -1, 32, 1000 })
    {
        plugin.setPresetKind (ranges ({ { 0, 5 } }), presetName, kindIndex, "x");
        EXPECT_EQ (plugin.getPresetKind (kindIndex), nullptr);
        Preset preset;
        plugin.storePreset (&preset, kindIndex);
        EXPECT_EQ (preset.getNumValues(), 0);
        plugin.loadPreset (presetNamed ("X").get(), kindIndex, false);
        plugin.applyPresetXml (presetNamed ("X")->createXml (&manager(), true).get(), kindIndex);
        EXPECT_EQ (plugin.createPresetXml (kindIndex), nullptr);
        EXPECT_EQ (plugin.clearModifiedMark (kindIndex), nullptr);
        EXPECT_TRUE (plugin.getPresetName (kindIndex).isEmpty());
        plugin.setPresetName ("X", kindIndex);
    }
    // Presets carrying "70" for parameter 2 were loaded and a name was set, yet the plug-in's
    // values stay as setUp left them.
    EXPECT_EQ (manager().getText (presetName), "---");
    EXPECT_EQ (manager().getText (2), manager().getDefinitionText (2));

    // Null presets change nothing either.
    plugin.storePreset (nullptr, 0);
    plugin.applyPreset (nullptr, 0);
    plugin.loadPreset (nullptr, 0, false);
    plugin.endPresetLoad (nullptr, 0, true);
    plugin.applyPresetXml (nullptr, 0);
    // No load bracket was entered for a null preset, not even by endPresetLoad.
    EXPECT_EQ (plugin.core.presetLoadsBegun, 0);
}

TEST_F (PresetKindTest, StoringTakesPlainTextsNameVersionAndItemInformation)
{
    // Information set for kind 0 is copied into a stored preset along with its values.
    ContentItemInfo info;
    info.author = "A";
    info.tags = { "t" };
    info.path = "User/Kit";
    plugin.setCurrentItemInfo (0, info);
    // The leading asterisk is the modified marker. Storing keeps the name text exactly as it
    // stands.
    manager().setText (presetName, "*Kit");
    // Parameter 199 displays in kilohertz, the first format case below. The check further down
    // shows its unit is absent from the stored plain text.
    manager().getParameter (199)->setNormalisedValue (0.9f, false);

    Preset preset;
    // The "old" version is overwritten with the kind's "2.0.3".
    preset.setVersion ("old");
    plugin.storePreset (&preset, 0);

    EXPECT_EQ (preset.getName(), "*Kit"); // the marker is stored too
    EXPECT_EQ (preset.getVersion(), "2.0.3");
    EXPECT_EQ (preset.getItemInfo(), info);
    const auto* stored = preset.findValue (199);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->value, manager().getParameter (199)->getText());
    EXPECT_FALSE (stored->value.containsIgnoreCase ("Hz"));

    // Values come sorted by index.
    for (int i = 1; i < preset.getNumValues(); ++i)
        EXPECT_LT (preset.getValueAt (i - 1).index, preset.getValueAt (i).index);

    // An empty kind version leaves the preset's own.
    plugin.setPresetKind (ranges ({ { 0, 3 } }), -1, 5, {});
    // Kind 5 covers [0, 3), so three values, indices 0 to 2, are stored. With name index -1 the
    // name stays empty.
    Preset other;
    other.setVersion ("mine");
    plugin.storePreset (&other, 5);
    EXPECT_EQ (other.getVersion(), "mine");
    EXPECT_EQ (other.getNumValues(), 3);
    EXPECT_TRUE (other.getName().isEmpty());
}

TEST_F (PresetKindTest, EveryDisplayFormatSurvivesStoreSaveAndLoadIntoAFreshPlugin)
{
    // Kilo-Hz, panning, crossfade, decimal.1-inf at its floor, enumeration, note and string.
    struct Case
    {
        int index;
        float normalised;
        const char* text;
    };
    // A null text means the case is set by its normalised value. The note and string cases are set
    // by text instead; the string carries a comma, quotes, an ampersand and angle brackets that
    // the saved file must keep intact.
    const Case cases[] = { { 199, 0.73f, nullptr }, { 100, 0.21f, nullptr }, { 195, 0.37f, nullptr },
                           { 101, 0.0f, nullptr },  { 230, 1.0f, nullptr },  { MainKindPlugin::noteIndex, 0.0f, "F#3" },
                           { 372, 0.0f, "A name, with \"quotes\" & <marks>" } };

    for (const auto& c : cases)
    {
        if (c.text != nullptr)
            manager().setText (c.index, c.text);
        else
            manager().getParameter (c.index)->setNormalisedValue (c.normalised, false);
    }

    Preset stored;
    plugin.storePreset (&stored, 0);
    const auto file = root.folder.getChildFile ("Formats.preset");
    // The preset is written with this plug-in's manager and read back with the fresh plug-in's, so
    // nothing passes between the two except the file.
    ASSERT_TRUE (stored.saveToFile (file, &manager()));

    TemporaryRoot otherRoot;
    // A second plug-in in its own folder starts from definition values, so any match below comes
    // from the file.
    MainKindPlugin fresh (otherRoot.folder);
    fresh.setUp();
    Preset loaded (file, &fresh.getParameterManager(), false);
    fresh.loadPreset (&loaded, 0, false);

    for (const auto& c : cases)
    {
        const auto* mine = manager().getParameter (c.index);
        const auto* theirs = fresh.getParameterManager().getParameter (c.index);
        // Text, display text, value and normalised value are all compared. Streaming the index
        // names the failing case.
        EXPECT_EQ (theirs->getText(), mine->getText()) << c.index;
        EXPECT_EQ (theirs->getDisplayText(), mine->getDisplayText()) << c.index;
        EXPECT_EQ (theirs->getValue(), mine->getValue()) << c.index;
        EXPECT_NEAR (theirs->getNormalisedValue(), mine->getNormalisedValue(), 1.0e-6f) << c.index;
    }
}

TEST_F (PresetKindTest, OneChangeGivesExactlyOneMarker)
{
    manager().setText (presetName, "Kit");
    // Five changes before any message is handled still give one marker: the name reads "*Kit", not
    // a run of asterisks.
    for (int i = 0; i < 5; ++i)
        manager().getParameter (2)->setNormalisedValue (0.1f * (float) i, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getPresetName (0), "*Kit");

    // A further change while the name already carries the marker adds none.
    manager().getParameter (3)->setNormalisedValue (0.9f, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getPresetName (0), "*Kit");

    // Changing a value back keeps the marker; the next load removes it and names the kind.
    manager().getParameter (3)->setFromText (manager().getDefinitionText (3), true);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getPresetName (0), "*Kit");

    // The name differs, so the load goes ahead even with the third argument true. The changes the
    // load itself makes do not mark the new name once the queue is pumped.
    plugin.loadPreset (presetNamed ("Other").get(), 0, true);
    EXPECT_EQ (plugin.getPresetName (0), "Other");
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getPresetName (0), "Other");
}

TEST_F (PresetKindTest, AChangeFromTheAudioThreadMarksThroughTheSweeperAndPostsNothing)
{
    plugin.postInitialise();
    // The name is set and the queue pumped first, so no marker is pending when counting starts.
    manager().setText (presetName, "Kit");
    TestSupport::pumpMessages();
    auto* detector = plugin.getPresetChangeDetector (0);
    ASSERT_NE (detector, nullptr);

    // Starts at 99 so that a count never written cannot pass as zero.
    size_t allocations = 99;
    // The changes run on a separate thread under allocation counting, standing in for the audio
    // thread. join makes the results visible to the checks below.
    std::thread ([&]
    {
        const TestSupport::AllocationCounter::Scope counting;
        for (int i = 0; i < 5; ++i)
            manager().getParameter (2)->setNormalisedValue (0.1f * (float) i, true);
        allocations = counting.getCount();
    }).join();

    EXPECT_EQ (allocations, 0u) << "raising the marker allocates nothing (a post would)";
    // The marker is pending but not written. The name changes only when the sweeper's sweep()
    // runs, which also clears the pending state.
    EXPECT_TRUE (detector->isMarkPending());
    EXPECT_EQ (plugin.getPresetName (0), "Kit");
    plugin.getSweeper().sweep();
    EXPECT_EQ (plugin.getPresetName (0), "*Kit");
    EXPECT_FALSE (detector->isMarkPending());
}

TEST_F (PresetKindTest, LockedParametersAndChangesDuringALoadMarkNothing)
{
    manager().setText (presetName, "Kit");
    // The detector ignores a change to a locked parameter, so the name stays plain after pumping.
    plugin.getLockingManager().lock (4);
    manager().getParameter (4)->setNormalisedValue (0.9f, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getPresetName (0), "Kit");

    // A change inside the bracket, and a marker that is still pending when it ends, are dropped.
    auto preset = presetNamed ("Loaded");
    // This change before the bracket leaves a marker pending, and the bracket's end drops it. The
    // change to 2 inside the bracket is ignored too. After pumping, the name is the loaded
    // preset's, unmarked.
    manager().getParameter (3)->setNormalisedValue (0.8f, true);
    plugin.beginPresetLoad (0);
    manager().getParameter (2)->setNormalisedValue (0.3f, true);
    plugin.applyPreset (preset.get(), 0);
    plugin.endPresetLoad (preset.get(), 0, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getPresetName (0), "Loaded");
    // One begin and one end were recorded, both for kind 0.
    EXPECT_EQ (plugin.core.presetLoadsBegun, 1);
    EXPECT_EQ (plugin.core.presetLoadsEnded, 1);
    EXPECT_EQ (plugin.core.lastPresetLoadKind, 0);

    // Parameters outside the kind's ranges mark nothing either.
    manager().getParameter (ParameterManager::settingsIndex)->setBoolValue (true, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getPresetName (0), "Loaded");
}

TEST_F (PresetKindTest, ApplyingKeepsLockedValuesAndResetsUnlistedOnes)
{
    // Parameters 3 and 4 are moved off their definition values first, so both a reset and a kept
    // value can be seen.
    manager().getParameter (3)->setNormalisedValue (0.9f, false);
    manager().getParameter (4)->setNormalisedValue (0.9f, false);
    plugin.getLockingManager().lock (4);
    const auto lockedText = manager().getText (4);

    Preset preset;
    preset.setName ("P");
    preset.addValue (2, "70");
    preset.addValue (4, "1");
    preset.addValue (presetName, "ignored: outside the ranges");
    plugin.loadPreset (&preset, 0, false);

    // Listed parameter 2 is applied and unlisted 3 returns to its definition text. Locked 4 keeps
    // its earlier text despite the preset's "1". The name parameter takes the preset's name, not
    // its listed value.
    EXPECT_EQ (manager().getText (2), "70");
    EXPECT_EQ (manager().getText (3), manager().getDefinitionText (3));
    EXPECT_EQ (manager().getText (4), lockedText);
    EXPECT_EQ (manager().getText (presetName), "P");
}

TEST_F (PresetKindTest, SkippingALoadedPresetDependsOnNamePathAndMarker)
{
    // The reference preset whose name and path every case is compared with.
    auto loaded = presetNamed ("Kit", "User/Kit");
    plugin.loadPreset (loaded.get(), 0, false);
    EXPECT_EQ (plugin.core.presetLoadsBegun, 1);

    struct Case
    {
        const char* name;
        const char* path;
        bool changeFirst;
        bool reloads;
    };
    // reloads expects one new load bracket when true, and none when the load is skipped.
    const Case cases[] = {
        { "Kit", "User/Kit", false, false },    // clean, same name and path: skipped
        { "Kit", "Factory/Kit", false, true },  // another path
        { "kit", "User/Kit", false, true },     // names compare exactly
        { "Kit", "User/Kit", true, true },      // after a change (marker written)
    };

    for (const auto& c : cases)
    {
        // Reloaded each round so that a marker or value from the previous case cannot carry over.
        plugin.loadPreset (loaded.get(), 0, false); // back to the clean state
        const int before = plugin.core.presetLoadsBegun;
        if (c.changeFirst)
        {
            // Moves parameter 3 away from whatever it holds: to 0.1 when above 0.5, to 0.9
            // otherwise. The change is therefore real and gets marked by the pump.
            manager().getParameter (3)->setNormalisedValue (manager().getParameter (3)->getNormalisedValue() > 0.5f ? 0.1f : 0.9f, true);
            TestSupport::pumpMessages();
        }
        plugin.loadPreset (presetNamed (c.name, c.path).get(), 0, true);
        EXPECT_EQ (plugin.core.presetLoadsBegun - before, c.reloads ? 1 : 0) << c.name << " " << c.path;
    }

    // A marker still pending (not yet written) also reloads.
    plugin.loadPreset (loaded.get(), 0, false);
    const int before = plugin.core.presetLoadsBegun;
    manager().getParameter (3)->setNormalisedValue (0.42f, true);
    // Without pumping, the change to 0.42 has only a pending marker. That alone makes the same
    // name and path load again.
    plugin.loadPreset (loaded.get(), 0, true);
    EXPECT_EQ (plugin.core.presetLoadsBegun - before, 1);
}

TEST_F (PresetKindTest, EndOfALoadTakesTheItemInformationAndNotifiesTheKind)
{
    std::vector<int> kinds;
    // Records each kind the plug-in reports as changed.
    plugin.onContentChanged = [&kinds] (int kind) { kinds.push_back (kind); };

    auto preset = presetNamed ("Kit", "Factory/Kit");
    preset->setAuthor ("Someone");
    plugin.loadPreset (preset.get(), 0, false);
    // At the end of the load, the kind's item information equals the preset's, author included,
    // and the current preset holds the loaded value.
    EXPECT_EQ (plugin.getCurrentItemInfo (0), preset->getItemInfo());
    EXPECT_EQ (plugin.getCurrentPreset (0)->findValue (2)->value, "70");

    TestSupport::pumpMessages();
    // Once the queue is pumped, exactly one notification, for kind 0, has arrived.
    EXPECT_EQ (kinds, std::vector<int> { 0 });
}

TEST_F (PresetKindTest, RevertingUsesTheCurrentPresetOfTheKind)
{
    auto preset = presetNamed ("Kit");
    plugin.loadPreset (preset.get(), 0, false);

    manager().getParameter (2)->setNormalisedValue (0.05f, true);
    // Reverting takes the value the current preset holds for 2, which is "70", not the definition
    // value.
    plugin.revertParameterToCurrentPreset (2);
    EXPECT_EQ (manager().getText (2), "70");

    // A locked parameter and one in no kind stay as they are.
    manager().getParameter (2)->setNormalisedValue (0.05f, true);
    const auto moved = manager().getText (2);
    // Locking after the move keeps the moved text through the revert.
    plugin.getLockingManager().lock (2);
    plugin.revertParameterToCurrentPreset (2);
    EXPECT_EQ (manager().getText (2), moved);

    manager().setText (ParameterManager::settingsIndex, "true");
    // The settings parameter is in no kind, so reverting leaves "true".
    plugin.revertParameterToCurrentPreset (ParameterManager::settingsIndex);
    EXPECT_EQ (manager().getText (ParameterManager::settingsIndex), "true");
}

TEST_F (PresetKindTest, RevertingAParameterTheCurrentPresetDoesNotListLeavesIt)
{
    plugin.setPresetKind (ranges ({ { 0, 10 } }), presetName, 0, {});
    auto preset = presetNamed ("Kit");
    plugin.getLockingManager().lock (3);
    plugin.loadPreset (preset.get(), 0, false);

    // The current preset is what the plug-in held after the load: it lists 0-9. Point the
    // kind at a wider range so that 20 lies in it but not in the current preset.
    plugin.setPresetKind (ranges ({ { 0, 30 } }), presetName, 0, {});
    manager().getParameter (20)->setNormalisedValue (0.77f, true);
    const auto text = manager().getText (20);
    // Parameter 20 lies in kind 0's new range but has no value in the current preset, so the
    // revert has nothing to take and leaves the text.
    plugin.revertParameterToCurrentPreset (20);
    EXPECT_EQ (manager().getText (20), text);
}

TEST_F (PresetKindTest, ReloadingTheCurrentPresetAppliesItAgain)
{
    auto preset = presetNamed ("Kit");
    plugin.loadPreset (preset.get(), 0, false);
    manager().getParameter (2)->setNormalisedValue (0.05f, true);
    TestSupport::pumpMessages();
    ASSERT_EQ (plugin.getPresetName (0), "*Kit");

    // Reloading applies the current preset again, setting 2 back to "70" and removing the marker
    // from the name.
    plugin.reloadCurrentPreset (0);
    EXPECT_EQ (manager().getText (2), "70");
    EXPECT_EQ (plugin.getPresetName (0), "Kit");
}

TEST_F (PresetKindTest, ANameParameterOfAnotherKindMarksAndNamesNothing)
{
    // Kind 6 names its presets with a float parameter: no text to mark or set.
    plugin.setPresetKind (ranges ({ { 20, 30 } }), 2, 6, {});
    // The text of parameter 2 is kept so the checks below can show that nothing wrote into it.
    const auto before = manager().getText (2);
    plugin.setPresetName ("Kit", 6);
    EXPECT_EQ (manager().getText (2), before);
    EXPECT_TRUE (plugin.getPresetName (6).isEmpty());

    // A detector built directly for kind 6 finds no text name parameter.
    PresetChangeDetector detector (*plugin.getPresetKind (6), manager());
    EXPECT_EQ (detector.getNameParameter(), nullptr);
    manager().getParameter (21)->setNormalisedValue (0.9f, true);
    TestSupport::pumpMessages();
    // Neither a change inside kind 6's range nor a direct markNameChanged call writes anything
    // into parameter 2.
    detector.markNameChanged();
    EXPECT_EQ (manager().getText (2), before);
}

TEST_F (PresetKindTest, ADetectorListensOnlyInsideItsRangesAndLeavesWhenDestroyed)
{
    PresetKind kind;
    kind.presetNameIndex = 372;
    kind.ranges = ranges ({ { 0, 5 }, { 3, 8 } }); // overlapping: still one registration per parameter
    manager().setText (372, "Pattern");

    {
        // Scoped so the detector is destroyed before the final checks.
        PresetChangeDetector detector (kind, manager());
        ASSERT_NE (detector.getNameParameter(), nullptr);
        manager().getParameter (4)->setNormalisedValue (0.9f, true);
        // The detector raises its marker at once on the changing thread. Writing "*Pattern" into
        // 372 waits for the message queue.
        EXPECT_TRUE (detector.isMarkPending());
        TestSupport::pumpMessages();
        EXPECT_EQ (manager().getText (372), "*Pattern");

        // The name is reset by hand. Parameter 9 lies past the end of [3, 8), so it raises
        // nothing.
        manager().setText (372, "Pattern");
        manager().getParameter (9)->setNormalisedValue (0.9f, true);
        EXPECT_FALSE (detector.isMarkPending());

        // While suspended, changes inside the ranges raise nothing. Unsuspending restores marking.
        detector.setSuspended (true);
        manager().getParameter (4)->setNormalisedValue (0.1f, true);
        EXPECT_FALSE (detector.isMarkPending());
        detector.setSuspended (false);

        manager().getParameter (4)->setNormalisedValue (0.5f, true);
        EXPECT_TRUE (detector.isMarkPending());
    }

    // Destroyed with a marker pending: it never arrives, and later changes reach nobody.
    manager().getParameter (4)->setNormalisedValue (0.6f, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (manager().getText (372), "Pattern");
}
