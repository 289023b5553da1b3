// The editor's 25 ms refresh (activity lights and meters from the engine) and its reactions to
// parameters, the mouse and the buttons no parameter binding covers.

#include "dmeditor/DrumMachineEditor.h"

#include "browser/ContentBrowser.h"
#include "dmeditor/DrumMachineEditorIndices.h"
#include "dmeditor/PatternDragLayers.h"
#include "engine/DrumMachine.h"
#include "engine/DrumMachineCore.h"
#include "engine/DrumMachineParameterManager.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgSwitch.h"
#include "skin/NumericDisplay.h"
#include "skin/PresetNameDisplay.h"

using namespace DrumMachineEditorIndices;

namespace
{
// How long one activity flash lasts, for both the instrument LEDs and the drum-map keys.
constexpr int flashPeriodMs = 175;
// Blink period of the drum-map learn button while learning is on.
constexpr int learnBlinkPeriodMs = 150;
/** Below this a released bus-slot meter shows nothing; above it it falls by decayFactor a tick. */
constexpr float slotMeterFloor = 0.01f;
// Worked example: a released meter at 1.0 falls to about 0.0133 after 11 ticks and 0.00895 after
// 12. It is shown once at that level and then set to zero.
constexpr float slotMeterDecay = 0.675f;
/** The strip's "Level" row: each instrument's copy of it selects the instrument too. */
constexpr int stripLevelIndex = 170;
} // namespace

//==================================================================================================
// Refresh

void DrumMachineEditor::refreshGui (bool)
{
    // Without an engine core there is nothing to read, so the whole refresh is skipped.
    auto* core = plugin->getEngineCore();
    if (core == nullptr)
        return;
    // Decides whether the slot meters take live engine values or decay from the levels held in
    // fxSlotLevels.
    const bool live = plugin->isPrepared();
    // The fallback -1 matches no instrument number. With it, no strip LED flashes and the strip
    // meters are not read.
    const int selectedStrip = valueOf (selectedStripIndex, -1);

    // Instrument activity: several notes between two ticks give one flash.
    for (int t = 0; t < numInstruments; ++t)
    {
        auto* instrument = core->getInstrumentSlot (t);
        // exchange reads and clears the flag in one atomic step, so a note arriving after it is
        // kept for the next tick. Any value other than 1 means no new note since the last tick.
        if (instrument == nullptr || instrument->activityFlag.exchange (0, std::memory_order_relaxed) != 1)
            continue;
        const auto& record = instruments[(size_t) t];
        // Both the mixer LED and the strip's alternate LED flash. Either one may be null.
        for (auto* led : { record.activityLed, record.stripActivityAltLed })
            if (led != nullptr)
                led->flashFrame (1, flashPeriodMs);
        if (t == selectedStrip && stripInstrumentActivity != nullptr)
            stripInstrumentActivity->flashFrame (1, flashPeriodMs);
    }

    // Bus-slot meters: live values while prepared, a decay of the last ones otherwise.
    for (int b = 0; b < 2; ++b)
    {
        // Zero-initialised before splitFxOrder writes one FX number per slot.
        int digits[numSlots] {};
        splitFxOrder (valueOf (b == 0 ? bus1FxOrderIndex : bus2FxOrderIndex), digits);
        auto& bus = buses[(size_t) b];
        for (int k = 0; k < numSlots; ++k)
        {
            for (int c = 0; c < 2; ++c)
            {
                // Kept between ticks so that, while the engine is not prepared, the meter decays
                // from its last live value.
                float& value = fxSlotLevels[b][k][c];
                if (live)
                    value = (float) core->getFxMeterValue (2 * digits[k] + c);
                auto* meter = c == 0 ? bus.slotMeterL[(size_t) k] : bus.slotMeterR[(size_t) k];
                auto* meterAlt = c == 0 ? bus.slotMeterAltL[(size_t) k] : bus.slotMeterAltR[(size_t) k];
                for (auto* led : { meter, meterAlt })
                    if (led != nullptr)
                        led->setFrameFromProportion (value);
                // The decay runs after drawing, so a released meter first shows its last level and
                // then falls.
                if (! live && value > 0.0f)
                    value = value <= slotMeterFloor ? 0.0f : value * slotMeterDecay;
            }
        }
        // The two bus level meters read the engine every tick, whether or not it is prepared.
        for (int c = 0; c < 2; ++c)
            bus.levelMeters[(size_t) c].setLevel ((float) core->getBus (b).getMeterValue (c));
    }

    // Strip, master and band meters: each changes its LEDs only when its value changed.
    if (auto* strip = selectedStrip >= 0 ? core->getInstrumentSlot (selectedStrip) : nullptr)
    {
        // Only the selected instrument is metered. With no selection, the strip meters keep their
        // last level.
        stripMeter.setLevel ((float) strip->strip.getMainMeter());
        stripBusMeter.setLevel ((float) strip->strip.getSendMeter());
    }
    auto& master = core->getMasterBus();
    masterMeters[0].setLevel ((float) master.getMeterValue (MasterBusProcessor::outputLeftMeter));
    masterMeters[1].setLevel ((float) master.getMeterValue (MasterBusProcessor::outputRightMeter));
    // Band j reads meter band1ReductionMeter + j, which relies on the three band ids being
    // consecutive.
    for (int j = 0; j < 3; ++j)
        bandMeters[(size_t) j].reductionMeter.setLevel ((float) master.getMeterValue (MasterBusProcessor::band1ReductionMeter + j));

    // Incoming notes flash their keys.
    auto& map = plugin->getDrumMap();
    // Key i stands for note first + i, clamped to 0 ... 127. For example, with first 120, key 10
    // reads note 127's flag.
    const int first = valueOf (drumMapFirstNoteIndex, 0);
    const auto& keys = drumMapKeyboard.noteButtons;
    for (int i = 0; i < plugin->getDrumMapKeyCount(); ++i)
    {
        const int note = juce::jlimit (0, 127, first + i);
        if (map.noteActivity[(size_t) note].exchange (0, std::memory_order_relaxed) != 1)
            continue;
        // Keys past the built buttons are skipped. A key with a nonzero frameOffset flashes frame
        // 0; any other key flashes frame 1.
        if (auto* key = i < keys.size() ? keys.getUnchecked (i) : nullptr)
            key->flashFrame (key->frameOffset == 0 ? 1 : 0, flashPeriodMs);
    }
}

//==================================================================================================
// Parameters

void DrumMachineEditor::handleParameterChange (Parameter& parameter)
{
    // While content is being rewritten, every notification is dropped, including the ones the base
    // editor would handle.
    if (contentRewriteRunning.load())
        return;

    const int index = parameter.getIndex();
    // The momentary commands act on a switch-on, which a quick click's release may already have
    // undone by the time the editor is told; switches and selectors follow the value.
    if (index >= firstSelectStripIndex && index <= lastSelectStripIndex)
    {
        // A selector acts only on a switch-on. For example, index 410 selects strip 410 - 408 = 2.
        if (parameter.wasSwitchedOn())
            setParameter (selectedStripIndex, index - firstSelectStripIndex);
        return;
    }
    if (index >= firstSelectDrumMapIndex && index <= lastSelectDrumMapIndex)
    {
        if (parameter.wasSwitchedOn())
            setParameter (selectedDrumMapIndex, index - firstSelectDrumMapIndex);
        return;
    }
    if (index >= firstPresetNameIndex && index <= lastPresetNameIndex)
    {
        // Only the selected instrument's name is shown. Other names are read again from the
        // parameter manager when the selection changes.
        if (index - firstPresetNameIndex == valueOf (selectedStripIndex, -1) && instrumentPresetDisplay != nullptr)
            instrumentPresetDisplay->setText (parameter.getText());
        return;
    }
    if (index == seqTracksOrderIndex)
    {
        patternEditor.setTracksOrder (parameter.getBoolValue());
        return;
    }
    // Whatever the table does not claim goes on to the base editor.
    if (handleTableReaction (parameter, index))
        return;

    BasePluginEditor::handleParameterChange (parameter);
}

// Shows only the panel at visibleIndex among the first count panels. An index outside 0 ... count
// - 1 hides them all.
void DrumMachineEditor::showOneOf (const std::array<juce::Component*, 4>& panels, int count, int visibleIndex)
{
    for (int i = 0; i < count; ++i)
        setVisibleIfBound (panels[(size_t) i], i == visibleIndex);
}

// Shows a and its alternate-view copy when firstVisible is true, otherwise b and its copy, so the
// two pairs swap places.
void DrumMachineEditor::setPanelPair (juce::Component* a, juce::Component* aAlt, juce::Component* b, juce::Component* bAlt,
                                      bool firstVisible)
{
    setVisibleIfBound (a, firstVisible);
    setVisibleIfBound (aAlt, firstVisible);
    setVisibleIfBound (b, ! firstVisible);
    setVisibleIfBound (bAlt, ! firstVisible);
}

// Returns true when the index has a reaction of its own, so the caller stops there. The value is
// read in three forms because selectors use v, switches use on, and momentary commands use
// switchedOn.
bool DrumMachineEditor::handleTableReaction (Parameter& parameter, int index)
{
    const int v = parameter.getIntValue();
    const bool on = parameter.getBoolValue();
    const bool switchedOn = parameter.wasSwitchedOn();

    switch (index)
    {
        case trigger1RouteIndex:
        case trigger2RouteIndex:
        case trigger3RouteIndex:
            // The slot number is the route's distance from the first route divided by 6; for
            // example, (103 - 97) / 6 = 1. Route value 2 hides that slot.
            setVisibleIfBound (triggerBusSlots[(size_t) ((index - trigger1RouteIndex) / 6)], v != 2);
            return true;
        case stripRouteIndex:
            setVisibleIfBound (stripBusSlot, v != 2);
            return true;
        case bus1FxOrderIndex:
        case bus2FxOrderIndex:
        {
            // Buses are numbered from 1 here, as placeBusFxPanels and updateBusView expect.
            const int bus = index == bus1FxOrderIndex ? 1 : 2;
            placeBusFxPanels (bus);
            updateBusView (bus);
            return true;
        }
        case delayRateSyncIndex:
            // Value 3 shows the free pair (delayFreePanel and its copy). Every other value shows
            // the sync pair.
            setPanelPair (delayFreePanel, delayFreePanelAlt, delaySyncPanel, delaySyncPanelAlt, v == 3);
            return true;
        case dyn1ModeIndex:
        case dyn2ModeIndex:
        {
            const size_t d = index == dyn1ModeIndex ? 0 : 1;
            // d selects dynamics unit 1 or 2. Mode 0 shows its VCA panels; any other mode shows
            // its compressor panels.
            setPanelPair (vcaPanels[d], vcaPanelsAlt[d], compressorPanels[d], compressorPanelsAlt[d], v == 0);
            return true;
        }
        case filterModTypeIndex:
            setPanelPair (filterEnvPanel, filterEnvPanelAlt, filterLfoPanel, filterLfoPanelAlt, v == 0);
            return true;
        case filterLfoRateSyncIndex:
            setPanelPair (filterLfoTimePanel, filterLfoTimePanelAlt, filterLfoSyncPanel, filterLfoSyncPanelAlt, v == 3);
            return true;
        case intSeqIndex:
            // The flag is set before the updates below, because each of them returns early while
            // it is false.
            internalSequencerOn = on;
            setVisibleIfBound (internalBottomPanel, on);
            setVisibleIfBound (externalBottomPanel, ! on);
            fitHeightToBrowser();
            if (on)
            {
                updateSequencerControls();
                updateCurrentPattern();
            }
            // The export overlay is hidden whichever way the switch goes.
            hideExportOverlay();
            return true;
        case viewModeIndex:
            // A value outside 0 ... 3 hides every view and lights no view button.
            showOneOf (viewPanels, 4, v);
            for (int i = 0; i < 4; ++i)
                setDisplayState (viewButtons[(size_t) i], i == v ? 2 : 0);
            return true;
        case sequencerModeIndex:
            sequencerMode = v;
            // While stopped, or in mode 0, the selected pattern is queued at once. A host-mode
            // change while running leaves the queue as it is.
            if (! sequencerRunning || v == 0)
                if (const int selected = valueOf (selectedPatternIndex); selected >= 0 && selected < PatternBank::numPatterns)
                    sequencer->setQueuedPattern (selected);
            updateSequencerControls();
            return true;
        case patternFollowIndex:
            patternFollowOn = on;
            if (on)
                followPlayingPattern();
            return true;
        case selectedInsertBus1Index:
        case selectedInsertBus2Index:
            updateBusView (index == selectedInsertBus1Index ? 1 : 2);
            return true;
        case selectedStripIndex:
            if (stripInstrumentName != nullptr)
                stripInstrumentName->setFrame (v);
            for (int t = 0; t < numInstruments; ++t)
            {
                const auto& record = instruments[(size_t) t];
                setVisibleIfBound (record.stripPanel, t == v);
                setDisplayState (record.stripSelectButton, t == v ? 2 : 0);
            }
            if (instrumentPresetDisplay != nullptr)
                instrumentPresetDisplay->setText (parameterManager->getText (firstPresetNameIndex + v));
            // An open instrument browser follows the selection. While the host's window is closed
            // the open one cannot close (a browser closes only while it shows): it stays rather
            // than be joined by a second.
            if (openBrowserKind >= firstInstrumentKind && openBrowserKind < numContentKinds && openBrowserKind != firstInstrumentKind + v
                && getContentBrowser (openBrowserKind)->isShowing())
                handlePresetCommand (firstInstrumentKind + v, PresetNameDisplay::browse);
            return true;
        case selectedDrumMapIndex:
            for (int t = 0; t < numInstruments; ++t)
                setDisplayState (instruments[(size_t) t].drumMapSelectButton, t == v ? 2 : 0);
            return true;
        case selectedPatternIndex:
            // The editor switches to the new pattern first. The queue follows only while stopped
            // or in mode 0, and only for numbers 0 ... numPatterns - 1.
            updateCurrentPattern();
            if (! sequencerRunning || sequencerMode == 0)
                if (v >= 0 && v < PatternBank::numPatterns)
                    sequencer->setQueuedPattern (v);
            return true;
        case patternEditModeIndex:
            for (int i = 0; i < 3; ++i)
                setVisibleIfBound (editModePanels[(size_t) i], i == v);
            // v is range-checked before it indexes the buttons. A value outside 0 ... 2 hides
            // every panel and toggles nothing.
            if (v >= 0 && v < 3)
                setToggle (editModeButtons[(size_t) v], true);
            // Tap mode is on only in edit mode 1.
            sequencer->setTapMode (v == 1);
            return true;
        case attributesEditModeIndex:
            for (int i = 0; i < 3; ++i)
                setVisibleIfBound (attributePanels[(size_t) i], i == v);
            return true;
        case drawVelocityModeIndex:
            if (v >= 0 && v < 2)
                setToggle (drawVelocityButtons[(size_t) v], true);
            return true;
        case drawArticulationModeIndex:
            if (v >= 0 && v < 5)
                setToggle (drawArticulationButtons[(size_t) v], true);
            return true;
        case bus1SetupActiveIndex:
            if (bus1SetupPanel != nullptr)
            {
                // Brought to the front before it is shown, so it covers the bus view.
                bus1SetupPanel->toFront (false);
                bus1SetupPanel->setVisible (on);
            }
            updateBusView (1);
            updateBusSlotTypes (1);
            return true;
        case drumMapLearnIndex:
            if (auto* learn = drumMapKeyboard.learnButton)
            {
                // Turning learning off stops the blink and restores the button's own frame.
                // Turning it on starts a blink only when no animation runs, so repeated
                // notifications don't restart it.
                if (! on)
                {
                    learn->stopAnimation();
                    learn->updateFrame();
                }
                else if (learn->mode == AnimatedComponent::none)
                {
                    learn->startBlinking (0, learnBlinkPeriodMs);
                }
            }
            return true;
        case drumMapFirstNoteIndex:
            // For example, v = 36 gives "C3" here and "C7" on the high label, which is always four
            // octaves up.
            drumMapKeyboard.lowOctaveLabel.setText ("C" + juce::String (v / 12), juce::dontSendNotification);
            drumMapKeyboard.highOctaveLabel.setText ("C" + juce::String (v / 12 + 4), juce::dontSendNotification);
            updateDrumMapNotes();
            return true;
        case exportPatternIndex:
            // Export, save, previous and next act only on a switch-on, so a release does nothing.
            if (switchedOn)
                showExportOverlay();
            return true;
        case savePatternIndex:
            if (switchedOn)
                handlePresetCommand (patternKind, PresetNameDisplay::save);
            return true;
        case prevPatternIndex:
        case nextPatternIndex:
            if (auto* browser = getContentBrowser (patternKind); switchedOn && browser != nullptr)
            {
                if (index == prevPatternIndex)
                    browser->selectPreviousResult();
                else
                    browser->selectNextResult();
            }
            return true;
        default:
            break;
    }

    // Searches the ten Active switches for this index and refreshes only the matching effect.
    for (int f = 0; f < numFx; ++f)
    {
        if (index == fxActiveIndices[f])
        {
            updateFxActiveButtons (f);
            return true;
        }
    }
    if (index >= firstSelectViewIndex && index <= lastSelectViewIndex)
    {
        // Unlike the pattern commands, this does not check for a switch-on. For example, index 353
        // sets view 2.
        setParameter (viewModeIndex, index - firstSelectViewIndex);
        return true;
    }
    if (index >= firstSelectPatternIndex && index <= lastSelectPatternIndex)
    {
        if (switchedOn)
            selectPattern (currentBank * 12 + index - firstSelectPatternIndex);
        return true;
    }
    if (index >= firstSelectBankIndex && index <= lastSelectBankIndex)
    {
        const int bank = index - firstSelectBankIndex;
        // The bank is held while the sequencer runs in host mode with follow on. Pressing the bank
        // already shown does nothing.
        if (switchedOn && (! sequencerRunning || sequencerMode == 0 || ! patternFollowOn) && bank != currentBank)
        {
            currentBank = bank;
            updatePatternButtons();
        }
        return true;
    }
    if (index >= firstRandomizeOptionIndex && index <= lastRandomizeOptionIndex)
    {
        // The button follows the switch's value in both directions.
        setToggle (randomizeOptionButtons[(size_t) (index - firstRandomizeOptionIndex)], on);
        return true;
    }
    return false;
}

void DrumMachineEditor::showExportOverlay()
{
    patternEditorDrag->showExportPanel();
}

void DrumMachineEditor::hideExportOverlay()
{
    patternEditorDrag->hideExportPanel();
}

// Touching any control of an instrument selects that instrument's strip.
void DrumMachineEditor::controllerValueChanged (ParameterController* controller)
{
    if (controller == nullptr || controller->getFirstParameter() == nullptr)
        return;
    const int index = controller->getFirstParameter()->getIndex();
    for (int t = 0; t < numInstruments; ++t)
    {
        const auto range = parameterManager->getVoiceParameterRange (t);
        // The first two parameters of each voice range don't select. end is raised to at least
        // start, so a range this leaves empty matches nothing; for example, range (40, 60) matches
        // 42 ... 59.
        const int start = range.first + 2;
        const int end = juce::jmax (range.second, start);
        // The instrument's copy of the strip Level row also selects it.
        if ((index >= start && index < end) || index == DrumMachineParameterManager::stripCopyIndex (t, stripLevelIndex))
        {
            setParameter (selectedStripIndex, t);
            return;
        }
    }
}

//==================================================================================================
// Mouse and buttons

void DrumMachineEditor::mouseDown (const juce::MouseEvent& event)
{
    // The base editor sees every press before the checks below.
    BasePluginEditor::mouseDown (event);
    // Only left and right presses are handled here.
    if (! event.mods.isLeftButtonDown() && ! event.mods.isRightButtonDown())
        return;

    auto* target = event.originalComponent;
    const bool ctrl = event.mods.isCtrlDown();

    if (event.mods.isLeftButtonDown())
    {
        for (int t = 0; t < numInstruments; ++t)
        {
            const auto& record = instruments[(size_t) t];
            if (target != nullptr && (target == record.soloLed || target == record.stripSoloLed || target == record.stripSoloAltLed))
            {
                // Ctrl is passed on as the modifier for solo and mute alike.
                parameterManager->toggleSolo (t, ctrl);
                return;
            }
            if (target != nullptr && (target == record.muteLed || target == record.stripMuteLed || target == record.stripMuteAltLed))
            {
                parameterManager->toggleMute (t, ctrl);
                return;
            }
        }
        for (int j = 0; j < 3; ++j)
        {
            if (target != nullptr && target == bandMeters[(size_t) j].soloLed)
            {
                toggleBandSolo (j, ctrl);
                return;
            }
        }
        for (int b = 0; b < 2; ++b)
        {
            auto& bus = buses[(size_t) b];
            for (auto* selector : { bus.selector, bus.selectorAlt })
            {
                if (selector != nullptr && target == selector)
                {
                    selectorPressed (b, *selector, event);
                    return;
                }
            }
        }
        // A left press never reaches the right-click slot code below.
        return;
    }

    // A right press on a slot's Active button shows the info for the effect in that slot. A slot
    // with no valid effect shows nothing.
    for (int b = 0; b < 2; ++b)
    {
        const auto& bus = buses[(size_t) b];
        for (int k = 0; k < numSlots; ++k)
        {
            auto* button = target;
            if (button == nullptr || (button != bus.slotActive[(size_t) k] && button != bus.slotActiveAlt[(size_t) k]))
                continue;
            const int fx = parameterManager->getFxAtSlot (b, k);
            if (fx < 0 || fx >= numFx)
                return;
            if (auto* active = parameterManager->getParameter (fxActiveIndices[fx]))
                showParameterInfo (*active, button);
            return;
        }
    }
}

// With the modifier, only this band's solo flips. Without it, solo is exclusive: clicking the only
// soloed band clears all three, and any other click leaves just this band soloed. For example,
// with {on, off, off}, clicking band 0 clears all, and clicking band 1 gives {off, on, off}.
void DrumMachineEditor::toggleBandSolo (int band, bool modifier)
{
    if (modifier)
    {
        parameterManager->toggleBoolValue (bandSoloIndices[band]);
        return;
    }
    int soloed = 0;
    for (const int index : bandSoloIndices)
        soloed += isOn (index) ? 1 : 0;
    const bool onlyThis = isOn (bandSoloIndices[band]) && soloed == 1;
    for (int j = 0; j < 3; ++j)
        parameterManager->setBoolValue (bandSoloIndices[j], ! onlyThis && j == band);
}

void DrumMachineEditor::selectorPressed (int busIndex, ImgSwitch& selector, const juce::MouseEvent& event)
{
    int slot = 0;
    const auto* parent = selector.getParentComponent();
    if (! selector.isEnabled() || (parent != nullptr && ! parent->isEnabled()))
    {
        // While the selector or its parent is disabled, the slot comes from where the press
        // landed. Width is kept at least 1 so the division is defined; for example, width 100 and
        // x = 63 give slot 3.
        const int width = juce::jmax (1, selector.getWidth());
        const auto x = event.getEventRelativeTo (&selector).position.x;
        slot = juce::jlimit (0, numSlots - 1, (int) (5.0f * x / (float) width));
    }
    else
    {
        // Otherwise the slot is the selector's own value, clamped to the slot range.
        slot = juce::jlimit (0, numSlots - 1, (int) selector.getValue());
    }

    const int fx = parameterManager->getFxAtSlot (busIndex, slot);
    auto& bus = buses[(size_t) busIndex];
    // Bus index 0 is bus 1, whose setup panel closes on a press. Reordering is allowed only if
    // that panel was not open.
    bus.draggedFx = fx;
    if (busIndex == 0)
    {
        bus.reorderEnabled = ! isOn (bus1SetupActiveIndex);
        setParameter (selectedInsertBus1Index, fx);
        parameterManager->setBoolValue (bus1SetupActiveIndex, false);
    }
    else
    {
        bus.reorderEnabled = true;
        setParameter (selectedInsertBus2Index, fx);
    }
}

void DrumMachineEditor::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    for (int b = 0; b < 2; ++b)
    {
        auto& bus = buses[(size_t) b];
        // The more button swaps the bus's panel for its alternate view. The view is then rebuilt
        // for the 1-based bus number.
        if (button == bus.moreButton)
        {
            const bool on = button->getToggleState();
            setVisibleIfBound (bus.panelAlt, on);
            setVisibleIfBound (bus.panel, ! on);
            updateBusView (b + 1);
            return;
        }
        for (int k = 0; k < numSlots; ++k)
        {
            if (button != bus.slotActive[(size_t) k] && button != bus.slotActiveAlt[(size_t) k])
                continue;
            const int fx = parameterManager->getFxAtSlot (b, k);
            if (fx >= 0 && fx < numFx)
            {
                if (auto* active = parameterManager->getParameter (fxActiveIndices[fx]))
                {
                    // The gesture brackets the write, so it is recorded as a single change.
                    active->beginChangeGesture();
                    active->setBoolValue (button->getToggleState(), true);
                    active->endChangeGesture();
                }
            }
            return;
        }
    }

    const int first = valueOf (drumMapFirstNoteIndex, 0);
    const int key = drumMapKeyboard.noteButtons.indexOf (dynamic_cast<ImgButton*> (button));
    if (key >= 0)
    {
        // The clicked key learns note first + key.
        plugin->learnDrumMapNote (first + key, true);
        return;
    }

    if (button == drumKitSaveButton)
    {
        if (auto* browser = getContentBrowser (drumKitKind))
        {
            browser->showSaveDialog (plugin->getPresetName (drumKitKind));
            // The height is refitted after the save dialog opens in the browser.
            fitHeightToBrowser();
        }
    }
}

//==================================================================================================
// Strip clipboards and the randomizer's options

void DrumMachineEditor::copyFilterEq()
{
    // Copy and paste use the same ranges, so a paste writes exactly the parameters a copy read.
    parameterManager->storeValues (filterEqClipboard, { juce::Range<int> (firstFilterEqIndex, firstCompressorIndex) });
}

void DrumMachineEditor::pasteFilterEq()
{
    parameterManager->applyPresetValues (filterEqClipboard, { juce::Range<int> (firstFilterEqIndex, firstCompressorIndex) }, true);
}

void DrumMachineEditor::copyCompressor()
{
    parameterManager->storeValues (compressorClipboard, { juce::Range<int> (firstCompressorIndex, endCompressorIndex) });
}

void DrumMachineEditor::pasteCompressor()
{
    parameterManager->applyPresetValues (compressorClipboard, { juce::Range<int> (firstCompressorIndex, endCompressorIndex) }, true);
}

void DrumMachineEditor::toggleRandomizeOption (int index)
{
    auto& randomizer = patternEditor.randomizer;
    // Options up to and including the accent option are velocity options; later ones are
    // articulation options.
    if (index <= Randomizer::accentOptionIndex)
        randomizer.toggleVelocityOption (index);
    else
        randomizer.toggleArticulationOption (index);
}
