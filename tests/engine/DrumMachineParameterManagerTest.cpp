/*
 * Checks the drum machine's parameter manager after the same start-up steps the product runs: the
 * definition document is loaded, then the per-instrument strip copies, output routing,
 * routing-enabled and preset-name parameters are created. The tests read parameters back by index
 * and name. They drive strip templates and their copies to check mirroring in both directions, and
 * run mute/solo clicks and effect reordering on the packed bus order parameters. They also check
 * custom formatters and the MIDI and editor classification. A last group loads hand-written
 * documents with missing or mistyped parameters to show that the typed member pointers stay null
 * and the helpers then do nothing.
 */
#include <gtest/gtest.h>

#include "content/Preset.h"
#include "engine/TamborelParameterManager.h"

#include <thread>

namespace
{
using Manager = DrumMachineParameterManager;

/** The manager as the product has it after start-up: definitions read, dynamic parameters made. */
std::unique_ptr<TamborelParameterManager> startedManager()
{
    // The definitions are loaded before any create call, as at product start-up; the copies
    // checked below take their names and types from the template rows that only exist once the
    // document is in.
    auto manager = std::make_unique<TamborelParameterManager> (nullptr);
    manager->loadDefinitions (manager->getDefinitionData(), manager->getDefinitionSize());
    manager->createStripParameters();
    manager->createOutputRoutingParameters();
    manager->createRoutingEnabledParameters();
    manager->createPresetNameParameters();
    return manager;
}

// Builds a manager from arbitrary document text and creates no dynamic parameters, so a test can
// call the creators itself; the length comes from strlen, so the text must be NUL-terminated.
std::unique_ptr<TamborelParameterManager> managerFromDocument (const char* text)
{
    auto manager = std::make_unique<TamborelParameterManager> (nullptr);
    manager->loadDefinitions (text, (int) std::strlen (text));
    return manager;
}

/** Counts the notifications of one parameter. */
struct ChangeCounter : Parameter::Listener
{
    // Stays registered as a sync listener for its whole lifetime and counts every parameterChanged
    // call, so a test can assert that rejected operations send no notification; it must not
    // outlive the parameter it watches.
    explicit ChangeCounter (Parameter* p) : parameter (p) { parameter->addSyncListener (this); }
    ~ChangeCounter() override { parameter->removeSyncListener (this); }
    void parameterChanged (Parameter*) override { ++count; }
    Parameter* parameter;
    int count = 0;
};
} // namespace

TEST (DrumMachineParameterManager, CreatesTheDynamicParameters)
{
    auto manager = startedManager();
    struct Row
    {
        const char* name;
        int index;
        const char* text;
    };
    // Each row pairs a dynamic parameter's name with its index and its default text after
    // start-up. Output routing starts with Master at 500 and Bus 1 at 501, has Trigger 3 at 505
    // and runs from BD at 506 to CB at 522. Routing-enabled flags fill 550 to 576, and the
    // instrument preset names fill 600 to 616.
    const Row rows[] = {
        { "BD Level", 1170, "0" },
        { "BD Filter/EQ Active", 1145, "On" },
        { "SD Route", 3166, "Master" },
        { "CB Send Amount", 17176, "-320" },
        { "Master Out", 500, "Output 1" },
        { "Bus 1 Out", 501, "Disabled" },
        { "Trigger 3 Out", 505, "Disabled" },
        { "BD Out", 506, "Disabled" },
        { "CB Out", 522, "Disabled" },
        { "Bus 1 Routing Enabled", 550, "On" },
        { "Bus 2 Routing Enabled", 551, "On" },
        { "Trigger 1 Out Routing Enabled", 552, "On" },
        { "Trigger 3 Out Routing Enabled", 554, "On" },
        { "BD Out Routing Enabled", 560, "On" },
        { "CB Out Routing Enabled", 576, "On" },
        { "Bass Drum Preset", 600, "---" },
        { "Cow Bell Preset", 616, "---" },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (manager->getParameterIndexByName (row.name), row.index) << row.name;
        EXPECT_EQ (manager->getText (row.index), row.text) << row.name;
    }
    // Only Master Out starts routed; every other output, from Bus 1 through CB, defaults to
    // Disabled.
    for (int i = 501; i <= 522; ++i)
        EXPECT_EQ (manager->getText (i), "Disabled") << i;
    // outputRoutingParameters holds the 23 routing parameters in index order, so slot i is
    // parameter 500 + i.
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ (manager->outputRoutingParameters[(size_t) i], manager->getParameter (500 + i));
    EXPECT_EQ (dynamic_cast<EnumParameter*> (manager->getParameter (500))->getItems().size(), 17);
    // The routing-enabled arrays are split by kind: instrument t sits at 560 + t (CB, t = 16, at
    // 576), triggers start at 552 and buses at 550.
    EXPECT_EQ (manager->instrumentRoutingEnabled[16], manager->getParameter (576));
    EXPECT_EQ (manager->triggerRoutingEnabled[0], manager->getParameter (552));
    EXPECT_EQ (manager->busRoutingEnabled[1], manager->getParameter (551));
}

TEST (DrumMachineParameterManager, KeepsTheParametersTheEngineReads)
{
    auto manager = startedManager();
    // These typed members point at fixed indices of the loaded definitions, and the engine reads
    // through them rather than looking the parameters up by index.
    EXPECT_EQ (manager->selectedStripInstrument, manager->getParameter (341));
    EXPECT_EQ (manager->selectedDrumMapInstrument, manager->getParameter (342));
    EXPECT_EQ (manager->enableMidiOut, manager->getParameter (333));
    EXPECT_EQ (manager->hostLink, manager->getParameter (336));
    EXPECT_EQ (manager->sequencerMode, manager->getParameter (337));
    EXPECT_EQ (manager->drumMapMidiLearn, manager->getParameter (349));
    EXPECT_EQ (manager->selectedPattern, manager->getParameter (343));
    EXPECT_EQ (manager->bus1FxOrder, manager->getParameter (177));
    EXPECT_EQ (manager->bus2FxOrder, manager->getParameter (182));
    // Only the first and last effect switches are sampled, fxActive[0] at 184 and fxActive[9] at
    // 310.
    EXPECT_EQ (manager->fxActive[0], manager->getParameter (184));
    EXPECT_EQ (manager->fxActive[9], manager->getParameter (310));
    // For each of the 17 instruments, the mute/solo pair must point at exactly the indices the
    // lookup functions return, and the mute must be a meta parameter.
    for (int t = 0; t < 17; ++t)
    {
        EXPECT_EQ (manager->instrumentMuteSolo[(size_t) t].first, manager->getParameter (manager->getMuteParameterIndex (t))) << t;
        EXPECT_EQ (manager->instrumentMuteSolo[(size_t) t].second, manager->getParameter (manager->getSoloParameterIndex (t))) << t;
        EXPECT_TRUE (manager->instrumentMuteSolo[(size_t) t].first->isMeta());
    }
    // Both lists are semicolon-joined in instrument order t = 0 to 16; the WithNone form puts '--'
    // in front as an extra first entry.
    EXPECT_EQ (manager->getInstrumentAbbreviations(), "BD;LG;SD;RS;CP;LC;MC;HC;LT;MT;HT;CH;OH;CY;CL;MA;CB");
    EXPECT_EQ (manager->getInstrumentAbbreviationsWithNone(), "--;BD;LG;SD;RS;CP;LC;MC;HC;LT;MT;HT;CH;OH;CY;CL;MA;CB");
}

TEST (DrumMachineParameterManager, InstrumentListsAndFirstTriggerSources)
{
    auto manager = startedManager();
    struct Row
    {
        int index;
        const char* text;
    };
    // The two selected-instrument parameters and the trigger sources 282, 302 and 316 default to
    // BD, the first instrument, while 283 defaults to '--'.
    const Row rows[] = { { 341, "BD" }, { 342, "BD" }, { 282, "BD" }, { 302, "BD" }, { 316, "BD" }, { 283, "--" } };
    for (const auto& row : rows)
        EXPECT_EQ (manager->getText (row.index), row.text) << row.index;
}

TEST (DrumMachineParameterManager, OnlyTheCopiesAreAutomatableOnceTheyExist)
{
    auto manager = startedManager();
    // Rows 145 to 176 are the 32 strip template rows. Once the copies exist, no template is
    // automatable. Each copy has its template's type and the instrument abbreviation prefixed to
    // its name, and it is automatable unless the document marks the row otherwise, which here
    // happens only for row 160.
    for (int row = 145; row <= 176; ++row)
    {
        const auto* stripTemplate = manager->getParameter (row);
        EXPECT_FALSE (stripTemplate->isAutomatable()) << row;
        const bool documentAutomatable = row != 160; // "Compressor Look Ahead" is not automatable
        for (int t = 0; t < 17; ++t)
        {
            const auto* copy = manager->getParameter (Manager::stripCopyIndex (t, row));
            ASSERT_NE (copy, nullptr);
            EXPECT_EQ (copy, manager->getStripCopy (t, row));
            EXPECT_EQ (copy->getName(), TAMBOREL::instrumentTypeAbbreviation (t) + " " + stripTemplate->getName());
            EXPECT_EQ (typeid (*copy), typeid (*stripTemplate));
            EXPECT_EQ (copy->isAutomatable(), documentAutomatable) << copy->getName();
        }
    }
}

TEST (DrumMachineParameterManager, TheStripTemplatesMirrorTheSelectedInstrument)
{
    auto manager = startedManager();
    // SD's copies of Level and Route are changed before SD is selected, so the test can check that
    // the selection pulls the copy's values into the templates 170 and 166.
    manager->getParameter (3170)->setNormalisedValue (0.3f, true); // SD Level
    manager->getParameter (3166)->setIntValue (1, true);          // SD Route: Bus 1
    manager->getParameter (341)->setIntValue (2, true);           // select SD
    // After instrument 2 is selected, every template row 145 to 176 shows the same text as that
    // instrument's copy.
    EXPECT_EQ (manager->getParameter (170)->getValue(), manager->getParameter (3170)->getValue());
    EXPECT_EQ (manager->getText (166), "Bus 1");
    for (int row = 145; row <= 176; ++row)
        EXPECT_EQ (manager->getText (row), manager->getText (Manager::stripCopyIndex (2, row))) << row;

    // Turning the template's Level changes the SD copy and nothing else.
    const float bdLevel = manager->getParameter (1170)->getValue();
    // Writing the template pushes the value into the selected instrument's copy only; BD's copy at
    // 1170 and every other instrument's level keep bdLevel.
    manager->getParameter (170)->setNormalisedValue (0.7f, true);
    EXPECT_EQ (manager->getParameter (3170)->getValue(), manager->getParameter (170)->getValue());
    EXPECT_EQ (manager->getParameter (1170)->getValue(), bdLevel);
    for (int t = 0; t < 17; ++t)
        if (t != 2)
        {
            EXPECT_EQ (manager->getParameter (Manager::stripCopyIndex (t, 170))->getValue(), bdLevel) << t;
        }

    // Another instrument's copy leaves the templates alone; the selected one's moves them.
    const float templateLevel = manager->getParameter (170)->getValue();
    // In the other direction, BD's copy (unselected) leaves template 170 alone, while the selected
    // SD copy at 3170 carries the template with it.
    manager->getParameter (1170)->setNormalisedValue (0.1f, true);
    EXPECT_EQ (manager->getParameter (170)->getValue(), templateLevel);
    manager->getParameter (3170)->setNormalisedValue (0.2f, true);
    EXPECT_EQ (manager->getParameter (170)->getValue(), manager->getParameter (3170)->getValue());
}

TEST (DrumMachineParameterManager, MirroringRunsFromAnyThread)
{
    auto manager = startedManager();
    // Selecting CP (t = 4) binds template 170 to copy 5170. The worker thread writes the copy 200
    // times, up to 200/400 = 0.5, then writes the template 0.9 once. Right after join, with
    // nothing else run, copy and template must agree, so the mirroring has to complete inside the
    // setter calls made on that thread.
    manager->getParameter (341)->setIntValue (4, true); // CP
    auto* templateLevel = manager->getParameter (170);
    auto* copyLevel = manager->getParameter (5170);
    std::thread automation ([&]
    {
        for (int i = 1; i <= 200; ++i)
            copyLevel->setNormalisedValue ((float) i / 400.0f, true);
        templateLevel->setNormalisedValue (0.9f, true);
    });
    automation.join();
    EXPECT_EQ (templateLevel->getNormalisedValue(), 0.9f);
    EXPECT_EQ (copyLevel->getValue(), templateLevel->getValue());
    EXPECT_NEAR (copyLevel->getNormalisedValue(), 0.9f, 1e-6f);
}

TEST (DrumMachineParameterManager, AssignmentsOfTemplatesGoToTheSelectedInstrument)
{
    auto manager = startedManager();
    // With CB (t = 16) selected, a template resolves to CB's copy (170 to 17170, 145 to 17145) for
    // both assignment and storage; a copy or a non-strip parameter such as 100 resolves to itself,
    // and nullptr passes through unchanged.
    manager->getParameter (341)->setIntValue (16, true); // CB
    EXPECT_EQ (manager->getAssignableParameter (manager->getParameter (170)), manager->getParameter (17170));
    EXPECT_EQ (manager->getStoredParameter (manager->getParameter (145)), manager->getParameter (17145));
    EXPECT_EQ (manager->getAssignableParameter (manager->getParameter (1170)), manager->getParameter (1170));
    EXPECT_EQ (manager->getAssignableParameter (manager->getParameter (100)), manager->getParameter (100));
    EXPECT_EQ (manager->getAssignableParameter (nullptr), nullptr);
}

// Turning on 331 locks 330 but not the padlock itself. applyPresetValues then skips the locked
// index, so 330 keeps its default On despite the preset's Off, and once it is unlocked the same
// preset applies.
TEST (DrumMachineParameterManager, IntSeqPadlockKeepsIntSeqWhilePresetsApply)
{
    auto manager = startedManager();
    Preset preset;
    preset.addValue (330, "Off");
    // A juce::Range excludes its end, so this range covers index 330 only.
    const ParameterManager::IndexRanges ranges { juce::Range<int> (330, 331) };

    manager->setBoolValue (331, true);
    EXPECT_TRUE (manager->getIntSeqPadlock().isLocked());
    EXPECT_TRUE (manager->isParameterLocked (330));
    EXPECT_FALSE (manager->isParameterLocked (331));
    manager->applyPresetValues (preset, ranges, false);
    EXPECT_EQ (manager->getText (330), "On");

    manager->setBoolValue (331, false);
    EXPECT_FALSE (manager->isParameterLocked (330));
    manager->applyPresetValues (preset, ranges, false);
    EXPECT_EQ (manager->getText (330), "Off");
}

// Each row switches on the solo and mute flags it lists, makes one click and names the instruments
// expected on afterwards. Without the modifier, a solo click makes the instrument the only one
// soloed, or clears it if it already was. With the modifier, the click just inverts that
// instrument. A mute click inverts; with the modifier it mutes only that instrument, or clears all
// mutes if it alone was muted. Solo clicks never touch mutes.
TEST (DrumMachineParameterManager, SoloAndMuteClicks)
{
    struct Row
    {
        const char* what;
        std::vector<int> soloBefore, muteBefore;
        bool solo; // else mute
        int instrument;
        bool modifier;
        std::vector<int> soloAfter, muteAfter;
    };
    const Row rows[] = {
        { "solo LG of BD+LG", { 0, 1 }, {}, true, 1, false, { 1 }, {} },
        { "solo LG alone", { 1 }, {}, true, 1, false, {}, {} },
        { "solo with Ctrl inverts", { 0 }, {}, true, 1, true, { 0, 1 }, {} },
        { "solo with Ctrl off", { 0, 1 }, {}, true, 1, true, { 0 }, {} },
        { "mute inverts", {}, { 16 }, false, 3, false, {}, { 3, 16 } },
        { "mute with Ctrl, only CB", {}, { 16 }, false, 16, true, {}, {} },
        { "mute with Ctrl, others", {}, { 2, 5 }, false, 16, true, {}, { 16 } },
        { "solo leaves mutes", { 0 }, { 4 }, true, 2, false, { 2 }, { 4 } },
    };
    for (const auto& row : rows)
    {
        // A fresh manager per row keeps one row's flags from leaking into the next.
        auto manager = startedManager();
        for (const int t : row.soloBefore)
            manager->setBoolValue (manager->getSoloParameterIndex (t), true);
        for (const int t : row.muteBefore)
            manager->setBoolValue (manager->getMuteParameterIndex (t), true);
        if (row.solo)
            manager->toggleSolo (row.instrument, row.modifier);
        else
            manager->toggleMute (row.instrument, row.modifier);
        // All 17 instruments are checked, not just the listed ones, so a click that also sets an
        // unrelated flag fails the row.
        for (int t = 0; t < 17; ++t)
        {
            const bool soloed = std::find (row.soloAfter.begin(), row.soloAfter.end(), t) != row.soloAfter.end();
            const bool muted = std::find (row.muteAfter.begin(), row.muteAfter.end(), t) != row.muteAfter.end();
            EXPECT_EQ (manager->getBoolValue (manager->getSoloParameterIndex (t)), soloed) << row.what << " solo " << t;
            EXPECT_EQ (manager->getBoolValue (manager->getMuteParameterIndex (t)), muted) << row.what << " mute " << t;
        }
    }
}

// -1, 17 and 1000 lie outside instruments 0 to 16, so every toggle form must leave all 34 flags
// off.
TEST (DrumMachineParameterManager, TogglesOutsideTheInstrumentsDoNothing)
{
    auto manager = startedManager();
    for (const int t : { -1, 17, 1000 })
    {
        manager->toggleMute (t, false);
        manager->toggleSolo (t, true);
        manager->toggleSolo (t, false);
    }
    for (int t = 0; t < 17; ++t)
    {
        EXPECT_FALSE (manager->getBoolValue (manager->getSoloParameterIndex (t)));
        EXPECT_FALSE (manager->getBoolValue (manager->getMuteParameterIndex (t)));
    }
}

// The order parameters 177 (Bus 1) and 182 (Bus 2) pack five effect numbers as decimal digits,
// slot 0 most significant, and they default to 0,1,2,3,4 and 5,6,7,8,9. Both lookups return -1 for
// a bus other than 0 or 1, a slot outside 0 to 4, or an effect that is not in that bus.
TEST (DrumMachineParameterManager, EffectOrderOperations)
{
    auto manager = startedManager();
    EXPECT_EQ (manager->getFxAtSlot (0, 0), 0);
    EXPECT_EQ (manager->getFxAtSlot (1, 4), 9);
    EXPECT_EQ (manager->findFxSlot (1, 7), 2);
    struct Row
    {
        int bus, slot, fx;
    };
    for (const auto& row : { Row { -1, 0, -1 }, Row { 2, 0, -1 }, Row { 0, -1, -1 }, Row { 0, 5, -1 } })
        EXPECT_EQ (manager->getFxAtSlot (row.bus, row.slot), row.fx);
    EXPECT_EQ (manager->findFxSlot (0, 7), -1);
    EXPECT_EQ (manager->findFxSlot (-1, 0), -1);

    // The counter shows that none of the four rejected moves below changes Bus 1's order or
    // notifies its listeners.
    ChangeCounter changes (manager->getParameter (177));
    manager->moveFxToSlot (0, 2, 2); // onto its own slot
    manager->moveFxToSlot (0, 7, 0); // not in Bus 1
    manager->moveFxToSlot (0, 0, 7); // no such slot
    manager->moveFxToSlot (3, 0, 1); // no such bus
    EXPECT_EQ (changes.count, 0);

    // Moving effect 0 from slot 0 to slot 3 shifts 1, 2 and 3 one slot left: 1,2,3,0,4 reads
    // 12304, after exactly one notification.
    manager->moveFxToSlot (0, 0, 3);
    EXPECT_EQ (manager->getIntValue (177), 12304);
    EXPECT_EQ (changes.count, 1);
    // Moving it back restores 0,1,2,3,4, stored as 1234 because the leading zero drops out.
    manager->moveFxToSlot (0, 0, 0);
    EXPECT_EQ (manager->getIntValue (177), 1234);
    // In Bus 2, effect 9 moves from slot 4 to slot 1 and the others shift right: 5,9,6,7,8 gives
    // 59678.
    manager->moveFxToSlot (1, 9, 1);
    EXPECT_EQ (manager->getIntValue (182), 59678);
}

TEST (DrumMachineParameterManager, SwappingEffectsBetweenBuses)
{
    auto manager = startedManager();
    // Swapping slot 0 of each bus exchanges effects 0 and 5. Bus 1 becomes 5,1,2,3,4 (51234) and
    // Bus 2 becomes 0,6,7,8,9, stored as 6789. Parameters 339 and 340 then name the effects in
    // those slots, Chorus (5) and Distortion (0).
    manager->swapFxBetweenBuses (0, 0);
    EXPECT_EQ (manager->getIntValue (177), 51234);
    EXPECT_EQ (manager->getIntValue (182), 6789);
    EXPECT_EQ (manager->getFxAtSlot (1, 0), 0);
    EXPECT_EQ (manager->getText (339), "Chorus");
    EXPECT_EQ (manager->getText (340), "Distortion");

    // Each pair has a slot that is negative or above 4, so both orders stay as the first swap left
    // them.
    for (const auto& [a, b] : { std::pair { -1, 0 }, std::pair { 0, 5 }, std::pair { 5, 0 } })
    {
        manager->swapFxBetweenBuses (a, b);
        EXPECT_EQ (manager->getIntValue (177), 51234);
        EXPECT_EQ (manager->getIntValue (182), 6789);
    }
}

// splitFxOrder yields five digits with the most significant first, so a four-digit value such as
// 6789 gets 0 in slot 0.
TEST (DrumMachineParameterManager, SplitsAnOrderIntoFiveDigits)
{
    struct Row
    {
        int value;
        int digits[5];
    };
    const Row rows[] = { { 1234, { 0, 1, 2, 3, 4 } }, { 56789, { 5, 6, 7, 8, 9 } }, { 98765, { 9, 8, 7, 6, 5 } }, { 6789, { 0, 6, 7, 8, 9 } } };
    for (const auto& row : rows)
    {
        int digits[5];
        splitFxOrder (row.value, digits);
        for (int s = 0; s < 5; ++s)
            EXPECT_EQ (digits[s], row.digits[s]) << row.value << " slot " << s;
    }
}

// Crusher frequency 265 and split gap 189 use the manager itself as their formatter, and the split
// gap runs linearly from -3 to 3 octaves, with 0.5 reading 0.0. Parameters without a custom
// formatter report nullptr, yet formatValue still renders them, as the 50% of 79 shows.
TEST (DrumMachineParameterManager, FormatsSplitGapAndCrusherFrequency)
{
    auto manager = startedManager();
    struct Row
    {
        int index;
        float normalised;
        const char* text;
    };
    const Row rows[] = {
        { 265, 0.0f, "44Hz" },          { 265, 0.2f, "2756Hz" },         { 265, 1.0f, "44100Hz" },
        { 189, 0.0f, "-3.0 Octaves" },  { 189, 0.5f, "0.0 Octaves" },    { 189, 1.0f, "3.0 Octaves" },
    };
    for (const auto& row : rows)
    {
        auto* p = manager->getParameter (row.index);
        EXPECT_EQ (p->getFormatter(), manager.get());
        p->setNormalisedValue (row.normalised, false);
        EXPECT_EQ (manager->formatValue (p), row.text) << row.index << ' ' << row.normalised;
    }
    EXPECT_EQ (manager->getParameter (170)->getFormatter(), nullptr);
    EXPECT_EQ (manager->getFormatterForIndex (190), nullptr);
    EXPECT_EQ (manager->formatValue (manager->getParameter (79)), "50%");
}

TEST (DrumMachineParameterManager, ClassifiesParametersForTheEditorAndMidi)
{
    auto manager = startedManager();
    // createCommonParameters adds the parameters from 100000 up, and none of those sampled here
    // accepts MIDI.
    manager->createCommonParameters();
    const auto midi = [&] (int index) { return manager->canBeMidiControlled (manager->getParameter (index)); };
    for (const int index : { 330, 331, 338, 348, 349, 351, 354, 384, 392, 399, 400, 408, 441, 100001, 100008 })
        EXPECT_FALSE (midi (index)) << index;
    for (const int index : { 0, 170, 1170, 350, 355, 372, 383, 393, 401, 407 })
        EXPECT_TRUE (midi (index)) << index;

    // Pattern and bank selection: only in Live mode.
    for (const int index : { 356, 367, 371 })
    {
        // 337 is Sequencer Mode: at 0 (Live, per the comment above) pattern and bank selection at
        // 356, 367 and 371 accept MIDI, and at 1 they do not.
        manager->setIntValue (337, 0);
        EXPECT_TRUE (midi (index)) << index;
        manager->setIntValue (337, 1);
        EXPECT_FALSE (midi (index)) << index;
    }

    const auto value = [&] (int index) { return manager->isValueParameter (manager->getParameter (index)); };
    for (const int index : { 355, 360, 371, 393, 397, 100003, 100004, 100008 })
        EXPECT_FALSE (value (index)) << index;
    for (const int index : { 354, 372, 392, 398, 170, 100000 })
        EXPECT_TRUE (value (index)) << index;

    // Among the template rows, 170 shows a value tooltip while 145 does not, so the tooltip
    // depends on the row and not on the template range.
    const auto tooltip = [&] (int index) { return manager->showsValueTooltip (manager->getParameter (index)); };
    EXPECT_FALSE (tooltip (123));
    EXPECT_FALSE (tooltip (131));
    EXPECT_TRUE (tooltip (170));
    EXPECT_TRUE (tooltip (2));
    EXPECT_FALSE (tooltip (145));
}

// For each instrument, the per-instrument tables give parameters named after its abbreviation, and
// getVoiceParameterRange returns exactly the start and end of the group named after the
// instrument. Out-of-range instruments give -1 or (0, 0), except that random amount also accepts
// 17, which maps to 398.
TEST (TamborelParameterManager, PerInstrumentTables)
{
    auto manager = startedManager();
    for (int t = 0; t < 17; ++t)
    {
        const auto abbreviation = TAMBOREL::instrumentTypeAbbreviation (t);
        EXPECT_EQ (manager->getParameterName (manager->getSoloParameterIndex (t)), abbreviation + " Solo");
        EXPECT_EQ (manager->getParameterName (manager->getMuteParameterIndex (t)), abbreviation + " Mute");
        EXPECT_EQ (manager->getParameterName (manager->getRandomAmountParameterIndex (t)), abbreviation + " Random Amount");
        // The range is the instrument's whole group.
        const auto range = manager->getVoiceParameterRange (t);
        const auto& group = manager->getGroup (manager->findGroupIndex (range.first));
        EXPECT_EQ (group.name, TAMBOREL::instrumentTypeName (t));
        EXPECT_EQ (group.range.getStart(), range.first) << t;
        EXPECT_EQ (group.range.getEnd(), range.second) << t;
    }
    EXPECT_EQ (manager->getRandomAmountParameterIndex (9), 88);
    EXPECT_EQ (manager->getRandomAmountParameterIndex (17), 398);
    EXPECT_EQ (manager->getRandomAmountParameterIndex (-1), -1);
    EXPECT_EQ (manager->getRandomAmountParameterIndex (18), -1);
    EXPECT_EQ (manager->getMuteParameterIndex (17), -1);
    EXPECT_EQ (manager->getSoloParameterIndex (-1), -1);
    EXPECT_EQ (manager->getVoiceParameterRange (17), std::make_pair (0, 0));
    EXPECT_EQ (manager->getVoiceParameterRange (-1), std::make_pair (0, 0));
    EXPECT_EQ (manager->getVoiceParameterRange (16), std::make_pair (72, 76));
}

// A second call to every creator must find the existing parameters: the count stays the same and
// BD's Level copy keeps its address, so pointers taken earlier remain valid.
TEST (DrumMachineParameterManager, CreatorsCalledTwiceRegisterNothingTwice)
{
    auto manager = startedManager();
    const int count = manager->getNumParameters();
    auto* bdLevel = manager->getParameter (1170);
    manager->createStripParameters();
    manager->createOutputRoutingParameters();
    manager->createRoutingEnabledParameters();
    manager->createPresetNameParameters();
    EXPECT_EQ (manager->getNumParameters(), count);
    EXPECT_EQ (manager->getStripCopy (0, 170), bdLevel);
}

// The first document has no parameters. The second places parameters at the indices the manager
// reads, but with other types or item lists (float, int, state, string, a two-item enum) and with
// the strip Level row declared without a range. In both cases the typed members stay null.
TEST (DrumMachineParameterManager, DocumentsLackingOrMistypingItsParametersLeaveMembersNull)
{
    const char* documents[] = {
        "<PluginParameters application='Tamborel'/>",
        "<PluginParameters application='Tamborel'><group name='Misc'>"
        "<param index='331' name='Int Seq Padlock' type='float' min='0' max='1' value='0'/>"
        "<param index='333' name='Enable Midi Out' type='enum' enum='a;b'/>"
        "<param index='336' name='Host Link' type='int' min='0' max='1'/>"
        "<param index='337' name='Sequencer Mode' type='state' value='on'/>"
        "<param index='341' name='Selected Instrument Strip' type='float' min='0' max='16' value='0'/>"
        "<param index='342' name='Selected Instrument Drum Map' type='bool'/>"
        "<param index='343' name='Selected Pattern' type='string' value='x'/>"
        "<param index='349' name='Drum Map Midi Learn' type='float' min='0' max='1' value='0'/>"
        "<param index='177' name='Bus 1 FX Chain Order' type='float' min='0' max='1' value='0'/>"
        "<param index='170' name='Level' type='float' value='0' subtype='StripLevel'/>"
        "<param index='1' name='BD Mute' type='float' min='0' max='1' value='0'/>"
        "</group></PluginParameters>",
    };
    for (const char* document : documents)
    {
        auto manager = managerFromDocument (document);
        EXPECT_EQ (manager->selectedStripInstrument, nullptr);
        EXPECT_EQ (manager->selectedDrumMapInstrument, nullptr);
        EXPECT_EQ (manager->enableMidiOut, nullptr);
        EXPECT_EQ (manager->hostLink, nullptr);
        EXPECT_EQ (manager->sequencerMode, nullptr);
        EXPECT_EQ (manager->drumMapMidiLearn, nullptr);
        EXPECT_EQ (manager->selectedPattern, nullptr);
        EXPECT_EQ (manager->bus1FxOrder, nullptr);
        EXPECT_EQ (manager->instrumentMuteSolo[0].first, nullptr);

        manager->createStripParameters();
        manager->createOutputRoutingParameters();
        manager->createRoutingEnabledParameters();
        manager->createPresetNameParameters();
        // Output routing is still created without those parameters, so 500 reads Output 1.
        EXPECT_EQ (manager->getText (500), "Output 1");

        // Nothing to mirror with, nothing to move, nobody to toggle: and nothing crashes.
        if (auto* level = manager->getParameter (1170))
            level->setNormalisedValue (0.2f, true);
        if (auto* padlock = manager->getParameter (331))
            padlock->setNormalisedValue (1.0f, true);
        // The padlock follows the truth of whatever holds its index.
        EXPECT_EQ (manager->isParameterLocked (330), manager->getParameter (331) != nullptr);
        manager->toggleMute (0, true);
        manager->toggleSolo (0, false);
        manager->moveFxToSlot (0, 0, 3);
        manager->swapFxBetweenBuses (0, 0);
        // With no Bus 1 order parameter, effect lookups give -1 and a template's assignment target
        // falls back to the template itself.
        EXPECT_EQ (manager->getFxAtSlot (0, 0), -1);
        EXPECT_EQ (manager->getAssignableParameter (manager->getParameter (170)), manager->getParameter (170));
        // With no usable Sequencer Mode, pattern selection at 356 does not accept MIDI.
        EXPECT_FALSE (manager->canBeMidiControlled (manager->getParameter (356)));
    }
}
