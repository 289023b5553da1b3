/*
 * Drives the drum machine editor's controls as a user would, and checks the parameters, sequencer,
 * drum map and pattern bank they reach. Covered areas are effect bus selectors and swapping, the
 * drum-map keyboard and its restore question, pattern selection by bank and mode, and the sample
 * where a clicked pattern takes over in live mode. It also covers pattern files dropped onto the
 * bank. Parameters go through the fixture's set and value, and pumpMessages lets posted reactions
 * run before the checks. Effect orders are numbers whose digits name the effect in each slot, with
 * a leading 0 not written: 1234 means slots holding 0, 1, 2, 3, 4. Dropped file i is expected
 * either to load into slot start + i or to leave that slot as it was and be named in a single
 * failure alert.
 */
#include "DmEditorTestSupport.h"

#include "core/XmlDocumentReader.h"
#include "engine/Pattern.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgSwitch.h"
#include "support/ComponentSearch.h"
#include "support/LargeFiles.h"
#include "support/UnreadableFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
// Builds one left-button press at `at` on target. It uses the desktop's main mouse source, the
// current time as both event time and press time, one click and full pressure.
juce::MouseEvent pressOn (juce::Component& target, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target,
                             &target, now, at, now, 1, false);
}

/** A temporary folder for dropped files, gone with the test. */
struct DropFolder
{
    // Each instance gets its own folder under the temp directory, named with a new UUID. The
    // destructor removes it with everything inside.
    DropFolder() { folder.createDirectory(); }
    ~DropFolder() { folder.deleteRecursively(); }

    // The pattern's length is the step string's length, and track 0 has a step on at each 'x'. For
    // example, "x..x" gives 4 steps with 0 and 3 on. The file's full path is returned.
    juce::String pattern (const juce::String& fileName, const juce::String& patternName, const char* bdSteps)
    {
        Pattern p;
        p.setName (patternName);
        p.setLength ((int) std::strlen (bdSteps));
        for (int i = 0; bdSteps[i] != 0; ++i)
            p.tracks[0].setStep (i, bdSteps[i] == 'x' ? 1 : 0);
        const auto file = folder.getChildFile (fileName);
        file.replaceWithText (p.toXmlText (true));
        return file.getFullPathName();
    }

    // Writes body exactly as given, for files that may or may not parse as patterns.
    juce::String text (const juce::String& fileName, const juce::String& body)
    {
        const auto file = folder.getChildFile (fileName);
        file.replaceWithText (body);
        return file.getFullPathName();
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dm-drops-" + juce::Uuid().toDashedString()) };
};
} // namespace

//==================================================================================================
// Effect buses

TEST_F (DmEditorTest, DraggingOnBusOnesSelectorCarriesTheEffectToTheFront)
{
    // Bus 1's order 1234 reads as slots 0 to 4 holding effects 0 to 4.
    set (348, 0);
    set (177, 1234);
    set (182, 56789);
    auto* selector = editor->getBuses()[0].selector;
    ASSERT_NE (selector, nullptr);
    // The selector is moved to slot 3 without notification. The press then has to select the
    // effect in that slot, 3, into 339.
    selector->setValue (3, juce::dontSendNotification);
    editor->mouseDown (pressOn (*selector, { 70.0f, 8.0f }));
    TestSupport::pumpMessages();
    EXPECT_EQ (value (339), 3) << "the pressed slot's effect (Delay) is selected";

    // Each move carries effect 3 to the slot under the selector. Slot 2 gives 0,1,3,2,4 = 1324;
    // slot 1 gives 0,3,1,2,4 = 3124; slot 0 gives 3,0,1,2,4 = 30124.
    for (const auto& [slot, order] : { std::pair { 2, 1324 }, std::pair { 1, 3124 }, std::pair { 0, 30124 } })
    {
        selector->setValue (slot, juce::sendNotificationSync);
        TestSupport::pumpMessages();
        EXPECT_EQ (value (177), order) << slot;
    }
    // Once the drag has ended, moving the selector no longer changes the order.
    editor->sliderDragEnded (selector);
    selector->setValue (4, juce::sendNotificationSync);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (177), 30124) << "the drag has ended";
}

TEST_F (DmEditorTest, ClickingADisabledSelectorSelectsByThePointerAndTheRightEdgeIsSlotFive)
{
    set (177, 1234);
    set (348, 1);
    auto* selector = editor->getBuses()[0].selector;
    ASSERT_NE (selector, nullptr);
    EXPECT_FALSE (selector->isEnabled()) << "the setup panel disables bus 1's selectors";
    EXPECT_TRUE (TestSupport::findById (*editor->getMainPanel(), "Bus 1 Setup Panel")->isVisible());
    // Half a pixel inside the right edge falls in the fifth slot, index 4, even though the
    // selector is disabled.
    editor->mouseDown (pressOn (*selector, { (float) selector->getWidth() - 0.5f, 8.0f }));
    TestSupport::pumpMessages();
    EXPECT_EQ (value (339), 4);
    // The click also leaves setup mode, bringing 348 back to 0.
    EXPECT_EQ (value (348), 0);
    EXPECT_FALSE (editor->getBuses()[0].reorderEnabled) << "a click in setup mode starts no reordering";
}

TEST_F (DmEditorTest, SwappingExchangesTheSelectedEffectsOfTheBuses)
{
    set (177, 1234);
    set (182, 56789);
    set (339, 0);
    set (340, 7);
    // Bus 2's order 56789 has effect 7 in slot 2, so its selector reads 2.
    EXPECT_EQ ((int) editor->getBuses()[1].selector->getValue(), 2);
    // The swap exchanges the selected effects. Bus 1's slot 0 goes from 0 to 7, so 01234 becomes
    // 71234. Bus 2's slot 2 takes 0, so 56789 becomes 56089. 339 and 340 trade to 7 and 0, and
    // each selector stays on the slot that changed.
    editor->getBuses()[0].fxSwapButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (value (177), 71234);
    EXPECT_EQ (value (182), 56089);
    EXPECT_EQ (value (339), 7);
    EXPECT_EQ (value (340), 0);
    EXPECT_EQ ((int) editor->getBuses()[0].selector->getValue(), 0);
    EXPECT_EQ ((int) editor->getBuses()[1].selector->getValue(), 2);
}

// A skin builds every panel visible: bus 1's setup panel shows what its parameter says as soon
// as the skin is bound, before the parameter ever changes.
TEST_F (DmEditorTest, BusOnesSetupPanelFollowsItsParameterFromTheBinding)
{
    // The skin is rebound after each value, for 0, 1, 0. This shows the panel's visibility comes
    // from the binding, not from a change notification.
    for (const int setup : { 0, 1, 0 })
    {
        set (348, setup);
        skin();
        auto* panel = TestSupport::findById (*editor->getMainPanel(), "Bus 1 Setup Panel");
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->isVisible(), setup == 1) << "setup " << setup;
    }
}

TEST_F (DmEditorTest, TheSelectedEffectsSlotReadsLightAndItsPanelShows)
{
    set (348, 0);
    set (177, 1234);
    set (182, 56789);
    set (340, 7);
    auto* main = editor->getMainPanel();
    auto& bus = editor->getBuses()[1];
    auto* light = dynamic_cast<ImgAnim*> (TestSupport::findById (*main, "Insert Type Light"));
    ASSERT_NE (light, nullptr);
    // Each slot's frame equals the effect digit it holds (5 + k for 56789). Only slot 2, holding
    // the selected effect 7, uses the light's image strip.
    for (int k = 0; k < 5; ++k)
    {
        auto* type = bus.slotType[(size_t) k];
        EXPECT_EQ (type->strip.getImage() == light->strip.getImage(), k == 2) << k;
        EXPECT_EQ (type->getFrame(), 5 + k);
    }
    auto* dynamics = TestSupport::findById (*main, "Dynamics 1 Panel");
    EXPECT_TRUE (dynamics->isVisible());
    EXPECT_EQ (dynamics->getPosition(), bus.panelPosition);
    EXPECT_FALSE (TestSupport::findById (*main, "Chorus Panel")->isVisible());

    // The Active buttons follow their effect's switch.
    set (270, 0);
    // Parameter 270 drives slot 2's Active buttons, both the normal one and the Alt one.
    EXPECT_FALSE (bus.slotActive[2]->getToggleState());
    set (270, 1);
    EXPECT_TRUE (bus.slotActive[2]->getToggleState() && bus.slotActiveAlt[2]->getToggleState());
    // The button is set off before buttonClicked is called, so the handler reads the off state and
    // writes 0 to 270.
    bus.slotActive[2]->setToggleState (false, juce::dontSendNotification);
    editor->buttonClicked (bus.slotActive[2]);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (270), 0) << "a click sets the slot's effect";

    // Expanding bus 1: the Alt panel with the selected effect's Alt panel and the swap button.
    set (339, 0);
    // With effect 0 selected on bus 1, the Distortion Alt panel is expected to show when the bus
    // is expanded.
    auto& first = editor->getBuses()[0];
    first.moreButton->setToggleState (true, juce::dontSendNotification);
    editor->buttonClicked (first.moreButton);
    EXPECT_FALSE (TestSupport::findById (*main, "Bus 1 Panel")->isVisible());
    EXPECT_TRUE (TestSupport::findById (*main, "Bus 1 Panel Alt")->isVisible());
    EXPECT_TRUE (TestSupport::findById (*main, "Distortion Panel Alt")->isVisible());
    EXPECT_EQ (first.fxSwapButton.getParentComponent(), first.panelAlt);
    EXPECT_EQ (first.fxSwapButton.getPosition(), juce::Point<int> (25, 21));
}

TEST_F (DmEditorTest, EffectOrdersLeavingAnEffectOutShowWhatTheyHold)
{
    // A stored state or preset can hold an order of repeated digits: effect 0 is then in neither.
    set (182, 56789);
    // Collects every Active button's toggle state across both buses, bus by bus and slot by slot,
    // for a before/after comparison.
    auto states = [this] {
        std::vector<bool> toggles;
        for (const auto& bus : editor->getBuses())
            for (auto* button : bus.slotActive)
                toggles.push_back (button->getToggleState());
        return toggles;
    };
    for (const int order : { 11111, 22222 })
    {
        // 11111 puts effect 1 in all five of bus 1's slots, and 22222 puts effect 2 in them.
        set (177, order);
        // The slot that holds effect 1 (EQ 1, "Active" 196) or 2 (EQ 2, 211) follows its switch.
        const int activeIndex = order == 11111 ? 196 : 211;
        for (const int on : { 1, 0, 1 })
        {
            set (activeIndex, on);
            EXPECT_EQ (editor->getBuses()[0].slotActive[0]->getToggleState(), on != 0) << order;
        }
        // Effect 0 has no slot: its switch changes no button.
        const auto before = states();
        // 1 − value flips 184 between 0 and 1, whatever its current value.
        set (184, 1 - value (184));
        EXPECT_EQ (states(), before) << order;
    }

    // Through a state: the restored order reaches the editor without fault.
    set (177, 11111);
    // The state is saved with the repeated-digit order, then the order is changed, so the restore
    // has to bring 11111 back.
    const auto state = rig.getState();
    set (177, 1234);
    rig.setState (state);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (177), 11111);
    // A refresh with the restored order must run through.
    editor->refreshGui (true);
}

//==================================================================================================
// Drum-map keyboard

TEST_F (DmEditorTest, OctaveLabelsShiftsAndLimits)
{
    // With the first note at 24, the low label reads C2 and the high label reads C6, 48 keys
    // above.
    set (350, 24);
    auto& keyboard = editor->getDrumMapKeyboard();
    EXPECT_EQ (keyboard.lowOctaveLabel.getText(), "C2");
    EXPECT_EQ (keyboard.highOctaveLabel.getText(), "C6");
    struct Row
    {
        int first, direction, expected;
    };
    // Shifts land on whole octaves within 0 to 72. From 30, up gives 36 and down gives 12. 0 down
    // stays at 0 and 72 up stays at 72.
    for (const auto& row : { Row { 0, -1, 0 }, Row { 72, 1, 72 }, Row { 30, 1, 36 }, Row { 30, -1, 12 }, Row { 24, 1, 36 } })
    {
        set (350, row.first);
        (row.direction < 0 ? keyboard.octaveDownButton : keyboard.octaveUpButton).triggerClick();
        TestSupport::pumpMessages();
        EXPECT_EQ (value (350), row.expected) << row.first << " " << row.direction;
    }
    // The top key of the highest window is note 120: mapped keys light, labels name the instrument.
    set (350, 72);
    // Note 120 is 72 + 48, the last key. Mapping it to instrument 16 must light key 48 and label
    // it CB.
    rig.plugin().getDrumMap().noteToInstrument[120].store (16);
    editor->updateDrumMapNotes();
    EXPECT_EQ (keyboard.noteButtons[48]->frameOffset, 1);
    EXPECT_EQ (keyboard.noteLabels[48]->getText(), "CB");
}

TEST_F (DmEditorTest, AKeyAssignsItsNoteToTheDrumMapsInstrumentWhichPlaysInTheNextBlock)
{
    // With the first note at 24, key 5 is note 29. 342 is set to 2, the instrument the key is
    // expected to assign.
    set (350, 24);
    set (342, 2);
    auto& keyboard = editor->getDrumMapKeyboard();
    rig.render (512);
    keyboard.noteButtons[5]->triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (rig.plugin().getDrumMap().getInstrumentForNote (29), 2);
    const auto out = rig.render (2048);
    // A non-negative index from firstAbove is taken to mean that output 0 carries sound.
    EXPECT_EQ (TestSupport::InstrumentOutput::firstAbove (out.output (0), 1e-5f) >= 0, true) << "the snare sounds";
    // The label changes later on the message thread, so the loop pumps until it reads SD.
    TestSupport::pumpMessagesUntil ([&] { return keyboard.noteLabels[5]->getText() == "SD"; });
    EXPECT_EQ (keyboard.noteLabels[5]->getText(), "SD");
    EXPECT_EQ (keyboard.noteButtons[5]->frameOffset, 1);
}

TEST_F (DmEditorTest, TheRestoreQuestionRestoresOnOkOnly)
{
    auto& map = rig.plugin().getDrumMap();
    auto& keyboard = editor->getDrumMapKeyboard();
    const int factory = map.getInstrumentForNote (30);
    // The question is closed with result 0 twice, then with 3. Only 3 must restore note 30's
    // factory instrument, and every close must clear the alert.
    for (const int result : { 0, 0, 3 })
    {
        // Each round first moves note 30 off its factory instrument, using 6 when the factory one
        // is 5, so that the value really differs.
        map.noteToInstrument[30].store (factory == 5 ? 6 : 5);
        keyboard.restoreButton->triggerClick();
        TestSupport::pumpMessages();
        auto* alert = keyboard.restoreAlert.get();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "Restore Drum Map");
        editor->alertClosed (alert, result);
        TestSupport::pumpMessages();
        EXPECT_EQ (keyboard.restoreAlert, nullptr);
        EXPECT_EQ (map.getInstrumentForNote (30) == factory, result == 3) << result;
    }
}

TEST (DrumMachineEditorLifetime, TheEditorGoesWithItsRestoreQuestionAndMenuOpen)
{
    auto rig = std::make_unique<TestSupport::InstrumentRig>();
    auto* editor = dynamic_cast<TamborelEditor*> (rig->plugin().getEditor());
    ASSERT_NE (editor, nullptr);
    rig->plugin().getParameterManager().setIntValue (330, 1);
    TestSupport::pumpMessages();
    DrumMachineSkin::apply (*editor);
    TestSupport::pumpMessages();
    editor->getDrumMapKeyboard().restoreButton->triggerClick();
    TestSupport::pumpMessages();
    EXPECT_NE (editor->getDrumMapKeyboard().restoreAlert, nullptr);
    // Destroyed at once: a menu whose process holds no keyboard focus closes itself within
    // milliseconds (JUCE's menu timer), and X delivers focus when it likes.
    editor->showLiveModeMenu();
    EXPECT_NE (editor->getLiveModeMenuTarget(), nullptr);
    // The rig, and the editor with it, is destroyed while the alert and the menu are still open.
    // Dismissing the menus and pumping afterwards lets any pending menu work run with the editor
    // gone.
    rig.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    TestSupport::pumpMessages();
}

//==================================================================================================
// Pattern selection and the sequencer

TEST_F (DmEditorTest, ClickingAPatternByModeRunningAndFollow)
{
    auto& sequencer = rig.plugin().getSequencer();
    struct Row
    {
        int mode;
        bool running, follow;
        int requested, selected;
    };
    // Bank A shown, number button 4 (index 3) clicked; before: requested and selected 1.
    for (const auto& row : { Row { 0, false, true, 3, 3 }, Row { 0, true, false, 3, 3 }, Row { 1, false, true, 3, 1 },
                             Row { 1, false, false, 3, 3 }, Row { 1, true, true, 1, 1 }, Row { 1, true, false, 1, 3 } })
    {
        // Each row starts stopped, with pattern 1 both queued and selected. In mode 0 both become
        // 3 in every case. In mode 1, running with follow leaves both at 1, and running without
        // follow moves only the selection. Stopped with follow keeps the selection at 1 while the
        // queue takes 3, and stopped without follow moves both.
        editor->sequencerStopped();
        set (337, row.mode);
        set (338, row.follow ? 1 : 0);
        set (343, 1);
        sequencer.setQueuedPattern (1);
        if (row.running)
            editor->sequencerStarted();
        // The number button's parameter is set to 1 and then back to 0, as a click would press and
        // release it.
        set (356 + 3, 1);
        set (356 + 3, 0);
        EXPECT_EQ (sequencer.getQueuedPattern(), row.requested) << row.mode << row.running << row.follow;
        EXPECT_EQ (value (343), row.selected) << row.mode << row.running << row.follow;
    }
    editor->sequencerStopped();
}

TEST_F (DmEditorTest, ButtonsShowThePlayingAndTheSelectedPattern)
{
    set (337, 0);
    set (343, 5);
    auto& sequencer = rig.plugin().getSequencer();
    // Pattern 17 is 12 + 5, the sixth of bank B, while the selected pattern 5 is the sixth of bank
    // A.
    sequencer.setQueuedPattern (17);
    rig.render (256);
    ASSERT_EQ (sequencer.getCurrentPattern(), 17);
    TestSupport::pumpMessagesUntil ([&] { return editor->getCurrentBank() == 0; });
    editor->updatePatternButtons();
    auto* main = editor->getMainPanel();
    auto state = [main] (const juce::String& name) { return dynamic_cast<ImgButton*> (TestSupport::findById (*main, name))->frameOffset; };
    // Bank A's button 06 shows the selected pattern. No button from 01 to 12 may show frame 2,
    // because the playing pattern is in bank B, and the bank buttons show 2 for B and 4 for A.
    EXPECT_EQ (state ("Select Pattern 06"), 4);
    for (int i = 1; i <= 12; ++i)
        EXPECT_NE (state ("Select Pattern " + juce::String (i).paddedLeft ('0', 2)), 2) << i;
    EXPECT_EQ (state ("Select Bank A"), 4);
    EXPECT_EQ (state ("Select Bank B"), 2);
}

TEST_F (DmEditorTest, InHostModeAPlayingPatternSwitchLightsItsNoteAndOctave)
{
    set (337, 1);
    set (338, 1);
    auto* main = editor->getMainPanel();
    EXPECT_TRUE (TestSupport::findById (*main, "Pattern Host Panel")->isVisible());
    EXPECT_FALSE (TestSupport::findById (*main, "Select Pattern 01")->isVisible());
    EXPECT_TRUE (TestSupport::findById (*main, "Select Pattern C")->isVisible());

    auto& sequencer = rig.plugin().getSequencer();
    // Pattern 30 lies in bank 2 (30 / 12) at position 6. The host panel shows it as F# in octave
    // 2.
    sequencer.setQueuedPattern (30);
    rig.render (256);
    ASSERT_EQ (sequencer.getCurrentPattern(), 30);
    TestSupport::pumpMessagesUntil ([&] { return value (343) == 30; });
    EXPECT_EQ (value (343), 30);
    EXPECT_EQ (editor->getCurrentBank(), 2);
    auto state = [main] (const juce::String& name) { return dynamic_cast<ImgButton*> (TestSupport::findById (*main, name))->frameOffset; };
    EXPECT_EQ (state ("Select Pattern F#"), 2);
    EXPECT_EQ (state ("Select Octave 2"), 2);
    EXPECT_EQ (state ("Select Pattern C"), 0);
}

TEST_F (DmEditorTest, TheStepColumnShowsOnlyWhileTheSelectedPatternPlays)
{
    set (337, 0);
    set (343, 0);
    auto& sequencer = rig.plugin().getSequencer();
    // The sequencer is started directly, and 48000 samples are rendered so that a step is playing
    // before the column is checked.
    sequencer.requestStartStop();
    rig.render (48000);
    ASSERT_TRUE (sequencer.isRunning());
    TestSupport::pumpMessagesUntil ([&] { return editor->isSequencerRunning() && editor->getPatternEditor().playStep >= 0; });
    EXPECT_GE (editor->getPatternEditor().playStep, 0);
    EXPECT_EQ (dynamic_cast<ImgButton*> (TestSupport::findById (*editor->getMainPanel(), "Start Stop"))->frameOffset, 2);

    // Once selection moves to 9, which is not the pattern that is playing, the step column must
    // clear to −1.
    rig.plugin().getParameterManager().setIntValue (343, 9);
    TestSupport::pumpMessages();
    rig.render (12000);
    TestSupport::pumpMessagesUntil ([&] { return editor->getPatternEditor().playStep == -1; });
    EXPECT_EQ (editor->getPatternEditor().playStep, -1);
}

TEST_F (DmEditorTest, APatternClickedInLiveModeTakesOverTheMidiOutToTheSampleWhereThePlayingOneEnds)
{
    // Pattern 0 plays the bass drum on the beats, pattern 3 the snare on steps 0 and 8.
    auto& sequencer = rig.plugin().getSequencer();
    auto& first = sequencer.getBank().getPattern (0);
    auto& next = sequencer.getBank().getPattern (3);
    for (auto* pattern : { &first, &next })
    {
        pattern->copyFrom (Pattern());
        pattern->setLength (16);
    }
    // Pattern 0 has notes on steps 0, 4, 8 and 12 of track 0. Pattern 3 has notes on steps 0 and 8
    // of track 1.
    first.getTrack (0)->parseStepsText ("o...o...o...o...");
    next.getTrack (1)->parseStepsText ("o.......o.......");
    set (337, 0);
    set (343, 0);
    sequencer.setQueuedPattern (0);

    // At 48 kHz a step is 48000 × 60 / 120 / 4 = 6000 samples, so the 16-step pattern is 96000
    // samples.
    const double step = rig.getSampleRate() * 60.0 / 120.0 / 4.0; // a sixteenth at 120 BPM
    const auto patternEnd = (std::int64_t) std::llround (16.0 * step);
    rig.playHead().playing = true;
    rig.playHead().ppq = 0.0;
    std::vector<TestSupport::TimedMidi> noteOns;
    auto keepNoteOns = [&] (const TestSupport::InstrumentOutput& out, std::int64_t offset)
    {
        for (const auto& event : out.midiOut)
            if (event.message.isNoteOn())
                noteOns.push_back ({ offset + event.sample, event.message });
    };
    // Half a pattern is rendered first, so the click comes while pattern 0 is playing. Its first
    // note fixes the note number that pattern 0 sends.
    const int before = (int) (patternEnd / 2);
    keepNoteOns (rig.render (before), 0);
    TestSupport::pumpMessages();
    ASSERT_TRUE (sequencer.isRunning());
    ASSERT_FALSE (noteOns.empty());
    const int firstNote = noteOns.front().message.getNoteNumber();

    // "Select Pattern 04" clicked while pattern 0 plays.
    set (356 + 3, 1);
    set (356 + 3, 0);
    EXPECT_EQ (sequencer.getQueuedPattern(), 3);
    EXPECT_EQ (value (343), 3);
    // A further full pattern length is rendered, offset by the samples already played, so pattern
    // 0's end and pattern 3's start both fall in the collected notes.
    keepNoteOns (rig.render ((int) patternEnd), before);

    // Pattern 3 takes over at the first step start after pattern 0's last step. Its notes come two
    // samples after that end: the sub-step clocks hold one sample at the end of the last step and
    // one more where the switch restarts every clock, and keep that offset while pattern 3 plays.
    const auto takeOver = patternEnd + 2;
    int secondNote = -1;
    for (const auto& event : noteOns)
    {
        const int note = event.message.getNoteNumber();
        if (event.sample < patternEnd)
        {
            EXPECT_EQ (note, firstNote) << "pattern 0 plays to its end: " << event.sample;
            continue;
        }
        if (secondNote < 0)
        {
            secondNote = note;
            EXPECT_EQ (event.sample, takeOver);
        }
        EXPECT_EQ (note, secondNote) << event.sample;
        // Pattern 3's notes are 8 steps apart and keep the two-sample offset, so each lies a whole
        // multiple of 8 steps after takeOver.
        EXPECT_EQ ((event.sample - takeOver) % (std::int64_t) std::llround (8.0 * step), 0) << event.sample;
    }
    EXPECT_NE (secondNote, -1) << "pattern 3 took over";
    EXPECT_NE (secondNote, firstNote);
    // Exactly four notes come before the end, one on each of pattern 0's steps 0, 4, 8 and 12.
    EXPECT_EQ (std::count_if (noteOns.begin(), noteOns.end(), [&] (const auto& e) { return e.sample < patternEnd; }), 4);
    EXPECT_EQ (sequencer.getCurrentPattern(), 3);
}

TEST_F (DmEditorTest, TheLiveModeMenuTogglesHostLink)
{
    set (336, 1);
    // The menu has one item only. Its ID is the parameter index 336, and it is ticked because 336
    // is 1.
    auto menu = editor->createLiveModeMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().itemID, 336);
    EXPECT_EQ (items.getItem().text, "Host Link Active");
    EXPECT_TRUE (items.getItem().isTicked);
    EXPECT_FALSE (items.next());

    editor->showLiveModeMenu();
    auto* target = editor->getLiveModeMenuTarget();
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->getParentComponent(), editor);
    juce::PopupMenu::dismissAllActiveMenus();
    // The target component is cleared only once the menu has closed, so the loop pumps until it is
    // gone.
    TestSupport::pumpMessagesUntil ([&] { return editor->getLiveModeMenuTarget() == nullptr; });
    EXPECT_EQ (value (336), 1) << "a dismissed menu changes nothing";

    // Finishing with item 336 flips that parameter from 1 to 0.
    editor->liveModeMenuFinished (336);
    EXPECT_EQ (value (336), 0);
    auto unticked = editor->createLiveModeMenu();
    juce::PopupMenu::MenuItemIterator again (unticked);
    ASSERT_TRUE (again.next());
    EXPECT_FALSE (again.getItem().isTicked);
}

TEST_F (DmEditorTest, SelectedPatternsBeyondTheBankShowNoPatternAndWriteNothing)
{
    set (343, 3);
    manager().setText (372, "Kept");
    TestSupport::pumpMessages();
    // 48 and 64 lie past the 48 patterns of the four 12-pattern banks.
    for (const int index : { 48, 64 })
    {
        // Text 372 is reset to "Kept" each round, so any write into it by the editor would show.
        manager().setText (372, "Kept");
        set (343, index);
        EXPECT_EQ (editor->getPatternEditor().pattern, nullptr) << index;
        EXPECT_FALSE (editor->getPatternEditor().isEnabled());
        EXPECT_EQ (manager().getText (372), "Kept") << index;
        EXPECT_LT (rig.plugin().getSequencer().getQueuedPattern(), 48);
        // An explicit reload must leave the text untouched as well.
        editor->loadPatternParameters();
        EXPECT_EQ (manager().getText (372), "Kept");
        EXPECT_LE (editor->getCurrentBank(), 3);
    }
    auto& bank = rig.plugin().getSequencer().getBank();
    // Back in range, the editor shows pattern 3 again and writes its name into 372.
    bank.getPattern (3).setName ("Three");
    set (343, 3);
    EXPECT_EQ (editor->getPatternEditor().pattern, &bank.getPattern (3));
    EXPECT_TRUE (editor->getPatternEditor().isEnabled());
    EXPECT_EQ (manager().getText (372), "Three");
}

//==================================================================================================
// Dropped pattern files

TEST_F (DmEditorTest, DroppedFilesThatAreNoPatternsKeepTheirSlotsAndAreNamedInOneAlert)
{
    DropFolder drops;
    auto& bank = rig.plugin().getSequencer().getBank();
    for (int i = 0; i < 4; ++i)
        bank.getPattern (i).setName ("Before " + juce::String (i));
    // Good and Sibling are real patterns. Broken and Notes are text that must not load as one.
    const juce::StringArray files {
        drops.pattern ("Good.tb2seq", "Own Name", "x..x"),
        drops.text ("Broken.mv2seq", "\x01\x02<Pattern<<"),
        drops.text ("Notes.txt", "<Pattern length=\"4\"/>"),
        drops.pattern ("Sibling.ks2seq", "Their Name", "x.x."),
    };
    editor->loadPatternFilesAt (files, 0);
    TestSupport::pumpMessages();
    // The slot takes the file's name, not the name stored inside the file.
    EXPECT_EQ (bank.getPattern (0).getName(), "Good");
    EXPECT_EQ (bank.getPattern (1).getName(), "Before 1");
    EXPECT_EQ (bank.getPattern (2).getName(), "Before 2");
    EXPECT_EQ (bank.getPattern (3).getName(), "Sibling") << "a sibling's pattern is named after its file";
    // "x..x" set step 3, which shows the steps loaded along with the name.
    EXPECT_EQ (bank.getPattern (0).tracks[0].getStep (3) != 0, true);
    auto* alert = editor->getDropFailureAlert();
    ASSERT_NE (alert, nullptr);
    const auto message = alert->getMessage().getText();
    EXPECT_TRUE (message.contains ("Broken.mv2seq") && message.contains ("Notes.txt"));
    EXPECT_FALSE (message.contains ("Good.tb2seq") || message.contains ("Sibling.ks2seq"));
    EXPECT_EQ (value (343), 0) << "stopped: the first loaded slot is selected";
    editor->alertClosed (alert, 3);
    EXPECT_EQ (editor->getDropFailureAlert(), nullptr);
}

TEST_F (DmEditorTest, DroppedFilesTooLongToEverLoadOrNoRegularFilesKeepTheirSlotsWithoutBeingRead)
{
    // Whole documents followed by zeros: JUCE's text of such a file ends at the first zero, so a
    // file read whole would load. A pipe would hold the message thread until someone writes into
    // it, a link to a device would read without end: they are refused as a file too long is.
    auto& bank = rig.plugin().getSequencer().getBank();
    // Each slot's whole XML is kept, so a partial overwrite would show, not only a rename.
    std::vector<juce::String> before;
    for (int i = 0; i < 3; ++i)
    {
        bank.getPattern (i).setName ("Before " + juce::String (i));
        before.push_back (bank.getPattern (i).toXmlText (true));
    }
    Pattern own;
    own.setLength (4);
    own.tracks[0].setStep (0, 1);
    const std::pair<const char*, juce::String> contents[] {
        { "Own.tb2seq", own.toXmlText (false) },
        { "Sibling.ks2seq", "<Pattern><Tracks><GA steps=\"....\"/><BD steps=\"o.o.\"/></Tracks></Pattern>" },
        { "Old.tbptrH", "<Pattern length=\"4\"><BD>o.o.</BD></Pattern>" },
    };
    // One byte past the reader's text limit.
    const auto tooLong = (juce::int64) XmlDocumentReader::maximumTextBytes + 1;

    // Each kind of file, written by its maker, begins with a valid document but is expected to be
    // refused without being read.
    for (const auto& [kind, make] : TestSupport::filesNeverRead (tooLong))
    {
        SCOPED_TRACE (kind);
        DropFolder drops;
        juce::StringArray files;
        for (const auto& [fileName, start] : contents)
        {
            const auto file = drops.folder.getChildFile (fileName);
            ASSERT_TRUE (make (file, start)) << fileName;
            files.add (file.getFullPathName());
        }

        // The load gets 3 seconds. The second callback opens each path's write end, which would
        // release a load stuck on a pipe. The load must also read less than a mebibyte in total.
        const auto finished = TestSupport::finishesWithin (3.0, [&] {
            EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { editor->loadPatternFilesAt (files, 0); })) << "the files were read";
        }, [&] {
            for (const auto& path : files)
                TestSupport::openWriteEndOf (juce::File (path));
        });
        EXPECT_TRUE (finished);
        TestSupport::pumpMessages();

        // Slot i gets file i, so each of the first three slots must still match the XML saved for
        // it.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (bank.getPattern (i).toXmlText (true), before[(size_t) i]) << files[i];
        auto* alert = editor->getDropFailureAlert();
        ASSERT_NE (alert, nullptr);
        for (const auto& [fileName, start] : contents)
            EXPECT_TRUE (alert->getMessage().getText().contains (fileName)) << fileName;
        editor->alertClosed (alert, 3);
    }
}

TEST_F (DmEditorTest, ThreeFilesDroppedAtTheLastButOneSlotFillTheLastTwo)
{
    DropFolder drops;
    // Pressing and releasing the bank D button shows bank 3, whose slots are 36 to 47.
    set (371, 1); // bank D
    set (371, 0);
    ASSERT_EQ (editor->getCurrentBank(), 3);
    auto& bank = rig.plugin().getSequencer().getBank();
    // Offset 10 in bank D is slot 46. A and B fill 46 and 47, and C would go to 48, so it is
    // dropped without an alert.
    editor->loadPatternFilesAt ({ drops.pattern ("A.tb2seq", "A", "x"), drops.pattern ("B.tb2seq", "B", "x"), drops.pattern ("C.tb2seq", "C", "x") }, 10);
    TestSupport::pumpMessages();
    EXPECT_EQ (bank.getPattern (46).getName(), "A");
    EXPECT_EQ (bank.getPattern (47).getName(), "B");
    EXPECT_EQ (editor->getDropFailureAlert(), nullptr) << "ignored files beyond the bank are no failures";
    EXPECT_EQ (value (343), 46);
}

TEST_F (DmEditorTest, SeededDamagedDropsLeaveUnreadableSlotsAsTheyWere)
{
    DropFolder drops;
    // A fixed seed means every run damages the files in the same way.
    juce::Random random (20261212);
    auto& bank = rig.plugin().getSequencer().getBank();
    const juce::StringArray extensions { ".tb2seq", ".ks2seq", ".mv2seq", ".tbptrH", ".txt", "" };
    Pattern reference;
    reference.setLength (8);
    for (int i = 0; i < 8; i += 2)
        reference.tracks[2].setStep (i, 1);
    const auto good = reference.toXmlText (true);
    for (int round = 0; round < 6; ++round)
    {
        juce::StringArray files;
        std::vector<bool> readable;
        for (int i = 0; i < 8; ++i)
        {
            auto body = good;
            // Damage 0 leaves the file whole, 1 cuts it at a random length, 2 misspells every
            // "Pattern", and 3 overwrites 20 random characters with printable ASCII from 33 to
            // 122.
            const int damage = random.nextInt (4);
            if (damage == 1)
                body = body.substring (0, random.nextInt (body.length()));
            else if (damage == 2)
                body = body.replace ("Pattern", "Patern");
            else if (damage == 3)
                for (int j = 0; j < 20; ++j)
                    body = body.replaceSection (random.nextInt (body.length()), 1, juce::String::charToString ((juce::juce_wchar) (33 + random.nextInt (90))));
            // Extensions are drawn at random, including none, so whether each file loads is not
            // known in advance and is read from the alert.
            files.add (drops.text ("f" + juce::String (round) + "_" + juce::String (i) + extensions[random.nextInt (extensions.size())], body));
        }
        std::vector<juce::String> before;
        // Twelve slots are named and saved, although only eight files are dropped.
        for (int i = 0; i < 12; ++i)
        {
            bank.getPattern (i).setName ("Slot " + juce::String (i));
            before.push_back (bank.getPattern (i).toXmlText (true));
        }
        editor->loadPatternFilesAt (files, 0);
        TestSupport::pumpMessages();
        auto* alert = editor->getDropFailureAlert();
        for (int i = 0; i < files.size(); ++i)
        {
            const auto name = juce::File (files[i]).getFileName();
            // A file counts as failed exactly when its name appears in the alert. Otherwise it
            // must have loaded into slot i under its own file name.
            const bool failed = alert != nullptr && alert->getMessage().getText().contains (name);
            if (failed)
                EXPECT_EQ (bank.getPattern (i).toXmlText (true), before[(size_t) i]) << name;
            else
                EXPECT_EQ (bank.getPattern (i).getName(), juce::File (files[i]).getFileNameWithoutExtension()) << name;
        }
        // The alert is closed only when one was shown, so the next round starts with none.
        if (alert != nullptr)
            editor->alertClosed (alert, 3);
    }
}
