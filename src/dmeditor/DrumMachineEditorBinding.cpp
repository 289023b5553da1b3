// The skin binding: after every skin load, the widgets the editor drives are looked up by name,
// given what a description cannot express (listeners, tooltips, radio groups, click actions), the
// editor's own components are moved into the skin's panels, and every view is synchronised with
// the parameters. A widget the skin lacks (or has under another type) stays null; the steps that
// need it are skipped.

#include "dmeditor/DrumMachineEditor.h"

#include "dmeditor/DrumMachineEditorIndices.h"
#include "dmeditor/PatternDragLayers.h"
#include "engine/Bus.h"
#include "engine/DrumMachine.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"
#include "gui/GuiFonts.h"
#include "gui/ScaledGUI.h"
#include "parameters/NoteNames.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgKnob.h"
#include "skin/ImgSwitch.h"
#include "skin/NumericDisplay.h"
#include "skin/Panel.h"
#include "skin/PresetNameDisplay.h"

#include <cmath>
#include <type_traits>

using namespace DrumMachineEditorIndices;

namespace
{
/** Rounds to the nearest integer, ties to even. */
int roundEven (double value)
{
    // std::nearbyint follows the current rounding mode, which by default rounds to nearest with
    // ties to even. For example, 2.5 gives 2 and 3.5 gives 4, where plain rounding would give 3
    // and 4.
    return (int) std::nearbyint (value);
}

// Each of the four fields is rounded on its own, so the size is not derived from rounded corners.
// For example, (1.5, 2.5, 10.5, 3.5) becomes (2, 2, 10, 4).
juce::Rectangle<int> roundEven (juce::Rectangle<double> area)
{
    return { roundEven (area.getX()), roundEven (area.getY()), roundEven (area.getWidth()), roundEven (area.getHeight()) };
}

/** The editor hears a display's commands once the framework's editor is a display listener. */
template <typename Editor>
void listenToPresetDisplay (PresetNameDisplay& display, Editor& editor)
{
    // Chosen at compile time: when Editor does not derive from the display's Listener, no listener
    // is registered and the arguments are only marked as used.
    if constexpr (std::is_base_of_v<PresetNameDisplay::Listener, Editor>)
        display.addListener (&editor);
    else
        juce::ignoreUnused (display, editor);
}

/** A button of the pattern area: frames by mouse state and a tooltip. */
ImgButton* prepareCommandButton (ImgButton* button, const juce::String& tooltip)
{
    // A null button passes straight through, so callers can wrap a findComponent result without
    // checking it first and still store the null.
    if (button != nullptr)
    {
        button->useMouseStateFrames();
        button->setTooltip (tooltip);
    }
    return button;
}

/** Moves a component into another parent keeping its place on screen. */
void moveKeepingPlace (juce::Component& component, juce::Component& newParent)
{
    // The bounds are read before reparenting, because addAndMakeVisible takes the component out of
    // its old parent. They are then converted from the old parent's space into the new one's. For
    // example, a button at (10, 5) in a parent placed at (100, 50) inside newParent ends up at
    // (110, 55). A component without a parent keeps its bounds unchanged.
    auto bounds = component.getBounds();
    if (auto* parent = component.getParentComponent())
        bounds = newParent.getLocalArea (parent, bounds);
    newParent.addAndMakeVisible (component);
    component.setBounds (bounds);
}

juce::Array<ImgAnim*> findLeds (Skin& skin, const juce::StringArray& names)
{
    // Missing LEDs are added as null entries, so the result always has one entry per name, in the
    // same order. A meter's LED index therefore matches its position in names.
    juce::Array<ImgAnim*> leds;
    for (const auto& name : names)
        leds.add (skin.findComponent<ImgAnim> (name));
    return leds;
}
} // namespace

// The two String arguments are ignored. The order of the steps matters: pointers are cleared
// first, then every bind step fills them, and the placement steps read what binding found. For
// example, placeDragLayers needs the bottom panel, the export overlay and the pattern buttons from
// earlier steps.
void DrumMachineEditor::createGuiFromSkin (Skin& skin, const juce::String&, const juce::String&)
{
    // Runs before any lookup, so every widget this skin lacks is left null rather than pointing
    // into the previous skin.
    clearSkinPointers();

    bindPanelsAndStrip (skin);
    bindInstruments (skin);
    bindFxPanels (skin);
    bindBuses (skin);
    bindMeters (skin);
    bindDrumMapKeyboard (skin);
    bindPatternArea (skin);
    bindSequencerControls (skin);
    // Must follow bindPatternArea, which finds the randomize-amounts and tap-buttons placeholders
    // this fills.
    placeKnobsAndPads();

    // Unlike the other pattern-area buttons, this one gets its click action here rather than in
    // bindPatternArea, and it gets no tooltip or mouse-state frames.
    if (liveModeSettingsButton != nullptr)
        liveModeSettingsButton->onClick = [this] { showLiveModeMenu(); };

    // Runs before placeDragLayers. The close button is therefore already inside the drag panel
    // when that panel is moved into the editor drag layer.
    placeExportOverlay();
    placeDragLayers();

    // Each bus's More button is passed to the editor's click handler as if it had been clicked. A
    // bus whose skin has no More button is skipped.
    for (int b = 0; b < 2; ++b)
        if (auto* more = buses[(size_t) b].moreButton)
            buttonClicked (more);
    // toFront(false) raises each button without taking keyboard focus. The order is bus 1's More,
    // then Bus 1 Config, then bus 2's More, and the last one raised ends up above the others.
    for (auto* button : { buses[0].moreButton, bus1Config, buses[1].moreButton })
        if (button != nullptr)
            button->toFront (false);

    // Runs after the placement steps and before the parameter sync, so the pattern editor already
    // has its bounds when views are updated.
    placePatternEditor();
    placeBrowsers();
    // Must follow bindDrumMapKeyboard, which rebuilt the note button list this update works on.
    updateDrumMapNotes();
    // Runs after every widget is bound, so each view the parameters drive already exists or is
    // known to be missing.
    synchroniseWithParameters();
    // The skin's panel gave the editor the height of its tallest layout, and "Int Seq" has just
    // asked for the height of the one it shows. The editor takes it now, not on the message loop:
    // a host's window made for the editor before then (the Standalone's, as it starts) would be
    // made at the panel's height and shrink a moment later, seconds later on a loaded machine.
    resizer.handleUpdateNowIfNeeded();

    // Both callbacks are std::function members. Calling an empty one throws
    // std::bad_function_call, so each one runs only when it is set.
    if (patternEditor.onTrackSelectionChanged)
        patternEditor.onTrackSelectionChanged();
    if (patternEditor.onRandomized)
        patternEditor.onRandomized();
}

void DrumMachineEditor::clearSkinPointers()
{
    // The previous skin's widgets are gone: nothing may point at them from here on.
    internalBottomPanel = externalBottomPanel = nullptr;
    // A skin without the panels has no bottoms: an earlier skin's would size the editor.
    internalPanelBottom = externalPanelBottom = 0;
    // The editor's Save listener is added in bindPanelsAndStrip only, so a null here means a skin
    // without this button gets none.
    drumKitSaveButton = nullptr;
    drumKitPresetDisplay = masterBusPresetDisplay = patternNameDisplay = instrumentPresetDisplay = nullptr;
    // Assigning {} to these fixed arrays sets every slot to null, not only the ones the previous
    // skin filled.
    viewButtons = {};
    viewPanels = {};
    bus1SetupPanel = nullptr;
    delayFreePanel = delaySyncPanel = delayFreePanelAlt = delaySyncPanelAlt = nullptr;
    compressorPanels = vcaPanels = compressorPanelsAlt = vcaPanelsAlt = {};
    filterLfoPanel = filterEnvPanel = filterLfoTimePanel = filterLfoSyncPanel = nullptr;
    filterLfoPanelAlt = filterEnvPanelAlt = filterLfoTimePanelAlt = filterLfoSyncPanelAlt = nullptr;
    insertTypeLight = insertTypeDark = stripInstrumentActivity = stripInstrumentName = nullptr;
    stripFilterEqCopy = stripFilterEqPaste = stripCompressorCopy = stripCompressorPaste = nullptr;
    stripBusSlot = nullptr;
    triggerBusSlots = {};
    fxPanels = fxPanelsAlt = {};
    bus1Config = nullptr;
    copyTrackButton = pasteTrackButton = clearTrackButton = shiftTrackLeftButton = shiftTrackRightButton = nullptr;
    editModeButtons = {};
    drawVelocityButtons = {};
    drawArticulationButtons = {};
    randomizeOptionButtons = {};
    randomizePrevButton = nullptr;
    editModePanels = attributePanels = {};
    sequencerModeSwitch = nullptr;
    patternLivePanel = patternHostPanel = nullptr;
    startStopButton = nullptr;
    numberButtons = noteButtons = {};
    bankButtons = octaveButtons = {};
    liveModeSettingsButton = nullptr;
    randomizeAmountsPlaceholder = tapButtonsPlaceholder = patternDragPlaceholder = patternEditPanel = nullptr;
    patternEditorPlaceholder = patternEditorTracksPlaceholder = nullptr;
    // Resets every per-instrument record, including its knob, LEDs, strip panel and select
    // buttons, to its default.
    for (auto& record : instruments)
        record = {};
    for (auto& bus : buses)
    {
        bus.panel = bus.panelAlt = nullptr;
        bus.moreButton = bus.configButton = nullptr;
        bus.slotType = bus.slotTypeAlt = bus.slotMeterL = bus.slotMeterR = bus.slotMeterAltL = bus.slotMeterAltR = {};
        bus.slotActive = bus.slotActiveAlt = {};
        bus.selector = bus.selectorAlt = nullptr;
        // Also resets drag state: the dragged effect goes back to -1 and reordering is switched
        // off, so a drag begun on the old skin does not carry over.
        bus.draggedFx = -1;
        bus.reorderEnabled = false;
    }
    // The meter objects belong to the editor and survive the skin change. Only their LED pointers
    // into the old skin are dropped.
    for (auto& bus : buses)
        for (auto& meter : bus.levelMeters)
            meter.clearLeds();
    for (auto* meter : { &stripMeter, &stripBusMeter, &masterMeters[0], &masterMeters[1] })
        meter->clearLeds();
    for (auto& band : bandMeters)
    {
        band.soloLed = nullptr;
        band.reductionMeter.clearLeds();
    }
    // The labels and octave controls are the editor's own and stay. Only the skin's notes panel
    // and note buttons are forgotten, and bindDrumMapKeyboard refills the list.
    drumMapKeyboard.notesPanel = nullptr;
    drumMapKeyboard.noteButtons.clearQuick();
    drumMapKeyboard.restoreButton = drumMapKeyboard.loadButton = drumMapKeyboard.saveButton = nullptr;
    drumMapKeyboard.learnButton = nullptr;
    exportOverlay.dragPanel = nullptr;
    exportOverlay.dragMidi = exportOverlay.dragPattern = nullptr;
    // The editor drag layer is reached through a pointer and outlives the skin. Its drag panel and
    // both drag sources are cleared here, and placeDragLayers sets them again.
    patternEditorDrag->dragPanel = nullptr;
    patternEditorDrag->setDragSources (nullptr, nullptr);
}

//==================================================================================================
// 1. Bottom panels, preset displays, views, effect sub-panels, strip and trigger widgets

void DrumMachineEditor::bindPanelsAndStrip (Skin& skin)
{
    // The bottom edge is captured right after lookup, while it is still the position the skin's
    // layout gave it.
    internalBottomPanel = skin.findComponent<Panel> ("Internal Bottom Panel");
    if (internalBottomPanel != nullptr)
        internalPanelBottom = internalBottomPanel->getBottom();
    externalBottomPanel = skin.findComponent<Panel> ("External Bottom Panel");
    if (externalBottomPanel != nullptr)
        externalPanelBottom = externalBottomPanel->getBottom();

    // The editor listens through juce::Button's listener list, named explicitly, with this editor
    // as the listener.
    drumKitSaveButton = skin.findComponent<ImgButton> ("Drum Kit Save");
    if (drumKitSaveButton != nullptr)
        drumKitSaveButton->juce::Button::addListener (this);

    // Each entry pairs the address of a member with the widget name and the command mask passed to
    // enableCommands. Writing through the address lets one loop fill all four members.
    const std::pair<PresetNameDisplay**, std::pair<const char*, int>> displays[] {
        { &drumKitPresetDisplay, { "Drum Kit Preset", PresetNameDisplay::init | PresetNameDisplay::reload } },
        { &masterBusPresetDisplay, { "Master Bus Preset Name", 1 | 2 | 4 | 8 | 16 | 32 } },
        { &patternNameDisplay, { "Pattern Name", PresetNameDisplay::init | PresetNameDisplay::reload } },
        { &instrumentPresetDisplay, { "Instrument Preset Name", 1 | 2 | 4 | 8 | 16 | 32 } },
    };
    // A display that is found is listened to and gets its commands. A missing one only leaves its
    // member null.
    for (const auto& [member, entry] : displays)
    {
        *member = skin.findComponent<PresetNameDisplay> (entry.first);
        if (*member != nullptr)
        {
            listenToPresetDisplay (**member, *this);
            (*member)->enableCommands (entry.second);
        }
    }

    // The scene is the main preset: the base editor found its name display and its Save button,
    // and the scene's save command is this editor's (the base one saves a browser it does not make
    // for the drum machine).
    if (presetNameDisplay != nullptr)
        presetNameDisplay->enableCommands (PresetNameDisplay::save);
    // The scene's Save click is routed to handlePresetCommand with sceneKind and the save command,
    // the same command the scene's name display enables.
    if (presetSaveButton != nullptr)
        presetSaveButton->onClick = [this] { handlePresetCommand (sceneKind, PresetNameDisplay::save); };

    // The two arrays are parallel: view button v selects view panel v. For example, "Select Strip
    // View" at index 1 goes with "StripPanel".
    const char* const viewButtonNames[] { "Select Synth View", "Select Strip View", "Select Triggers View", "Select Master Bus View" };
    const char* const viewPanelNames[] { "Synthesis Panel", "StripPanel", "Triggers Panel", "Master Bus Panel" };
    for (size_t v = 0; v < 4; ++v)
    {
        viewButtons[v] = skin.findComponent<ImgButton> (viewButtonNames[v]);
        viewPanels[v] = skin.findComponent<Panel> (viewPanelNames[v]);
    }
    bus1SetupPanel = skin.findComponent<Panel> ("Bus 1 Setup Panel");

    // The helper looks up a Panel but returns it as a plain Component, the type these members are
    // stored under.
    auto panel = [&skin] (const juce::String& name) -> juce::Component* { return skin.findComponent<Panel> (name); };
    delayFreePanel = panel ("Delay Free Panel");
    delaySyncPanel = panel ("Delay Sync Panel");
    delayFreePanelAlt = panel ("Delay Free Panel Alt");
    delaySyncPanelAlt = panel ("Delay Sync Panel Alt");
    // d = 0 builds "Compressor 1 Panel", "VCA 1 Panel" and their Alt names; d = 1 builds the "2"
    // names.
    for (size_t d = 0; d < 2; ++d)
    {
        const juce::String number (d + 1);
        compressorPanels[d] = panel ("Compressor " + number + " Panel");
        vcaPanels[d] = panel ("VCA " + number + " Panel");
        compressorPanelsAlt[d] = panel ("Compressor " + number + " Panel Alt");
        vcaPanelsAlt[d] = panel ("VCA " + number + " Panel Alt");
    }
    filterLfoPanel = panel ("Filter LFO Panel");
    filterEnvPanel = panel ("Filter ENV Panel");
    filterLfoTimePanel = panel ("Filter LFO Time Panel");
    filterLfoSyncPanel = panel ("Filter LFO Sync Panel");
    filterLfoPanelAlt = panel ("Filter LFO Panel Alt");
    filterEnvPanelAlt = panel ("Filter ENV Panel Alt");
    filterLfoTimePanelAlt = panel ("Filter LFO Time Panel Alt");
    filterLfoSyncPanelAlt = panel ("Filter LFO Sync Panel Alt");

    insertTypeLight = skin.findComponent<ImgAnim> ("Insert Type Light");
    insertTypeDark = skin.findComponent<ImgAnim> ("Insert Type Dark");
    // Both insert type strips are hidden as soon as they are found, whichever one the skin
    // contains.
    for (auto* templateStrip : { insertTypeLight, insertTypeDark })
        if (templateStrip != nullptr)
            templateStrip->setVisible (false);
    stripInstrumentActivity = skin.findComponent<ImgAnim> ("Strip Instrument Activity");
    stripInstrumentName = skin.findComponent<ImgAnim> ("Strip Instrument Name");

    // Each row binds a member, a widget name, a tooltip and a pointer to the editor method that a
    // click runs.
    struct StripButton
    {
        ImgButton** member;
        const char* name;
        const char* tooltip;
        void (DrumMachineEditor::*action)();
    };
    const StripButton stripButtons[] {
        { &stripFilterEqCopy, "Strip FilterEQ Copy", "Copy Filter/EQ Parameters", &DrumMachineEditor::copyFilterEq },
        { &stripFilterEqPaste, "Strip FilterEQ Paste", "Paste Filter/EQ Parameters", &DrumMachineEditor::pasteFilterEq },
        { &stripCompressorCopy, "Strip Compressor Copy", "Copy Compressor Parameters", &DrumMachineEditor::copyCompressor },
        { &stripCompressorPaste, "Strip Compressor Paste", "Paste Compressor Parameters", &DrumMachineEditor::pasteCompressor },
    };
    for (const auto& entry : stripButtons)
    {
        // The member is assigned before the null check, so a missing button still overwrites any
        // stale value with null.
        auto* button = skin.findComponent<ImgButton> (entry.name);
        *entry.member = button;
        if (button == nullptr)
            continue;
        // The button gets both treatments: the editor is added as a listener, and onClick runs the
        // row's action.
        button->juce::Button::addListener (this);
        prepareCommandButton (button, entry.tooltip);
        // The method pointer is copied into the lambda. The table is local and ends with this
        // function, while the lambda lives as long as the button.
        const auto action = entry.action;
        button->onClick = [this, action] { (this->*action)(); };
    }

    stripBusSlot = skin.findComponent<NumericDisplay> ("Strip Bus Slot");
    // t runs from 0 to 2, so the names are "Trigger 1 Bus Slot" to "Trigger 3 Bus Slot".
    for (size_t t = 0; t < 3; ++t)
        triggerBusSlots[t] = skin.findComponent<NumericDisplay> ("Trigger " + juce::String (t + 1) + " Bus Slot");
}

//==================================================================================================
// 2. Instruments

void DrumMachineEditor::bindInstruments (Skin& skin)
{
    for (int t = 0; t < numInstruments; ++t)
    {
        auto& record = instruments[(size_t) t];
        // Widget names are built from the abbreviation (for example "<a> Level", "Strip <a> Solo
        // Alt"), while the strip panel and strip select button use the full name.
        const auto a = TAMBOREL::instrumentTypeAbbreviation (t);
        const auto n = TAMBOREL::instrumentTypeName (t);

        // The knob is tied to the parameter of the same name. Nothing is attached unless both the
        // knob and that parameter exist.
        record.levelKnob = skin.findComponent<ImgKnob> (a + " Level");
        if (record.levelKnob != nullptr)
            if (auto* level = parameterManager->findParameterByName (a + " Level"))
                record.levelKnob->addParameter (level);

        record.soloLed = skin.findComponent<ImgAnim> (a + " Solo");
        record.stripSoloLed = skin.findComponent<ImgAnim> ("Strip " + a + " Solo");
        record.stripSoloAltLed = skin.findComponent<ImgAnim> ("Strip " + a + " Solo Alt");
        record.muteLed = skin.findComponent<ImgAnim> (a + " Mute");
        record.stripMuteLed = skin.findComponent<ImgAnim> ("Strip " + a + " Mute");
        record.stripMuteAltLed = skin.findComponent<ImgAnim> ("Strip " + a + " Mute Alt");
        record.activityLed = skin.findComponent<ImgAnim> (a + " Activity");
        record.stripActivityAltLed = skin.findComponent<ImgAnim> ("Strip " + a + " Activity Alt");
        record.stripPanel = skin.findComponent<Panel> (n + " Strip Panel");
        record.stripSelectButton = skin.findComponent<ImgButton> (n + " Strip Select");
        record.drumMapSelectButton = skin.findComponent<ImgButton> ("Drum Map " + a + " Select");
    }
}

//==================================================================================================
// 3. Effect panels

void DrumMachineEditor::bindFxPanels (Skin& skin)
{
    for (int f = 0; f < numFx; ++f)
    {
        // Each effect index f has a main panel and an Alt panel, named from Bus::fxName(f).
        fxPanels[(size_t) f] = skin.findComponent<Panel> (Bus::fxName (f) + " Panel");
        fxPanelsAlt[(size_t) f] = skin.findComponent<Panel> (Bus::fxName (f) + " Panel Alt");
    }
}

//==================================================================================================
// 4. Effect buses

void DrumMachineEditor::bindBuses (Skin& skin)
{
    // The GUI scale is read once and applies to both buses' swap buttons.
    const float s = ScaledGUI::getInstance().scale;
    for (int b = 0; b < 2; ++b)
    {
        auto& bus = buses[(size_t) b];
        // b = 0 gives the prefix "Bus 1 ", so slot 1's widgets are named "Bus 1 Slot 1 Type", "Bus
        // 1 Slot 1 VU L Alt" and so on.
        const auto prefix = "Bus " + juce::String (b + 1) + " ";

        bus.panel = skin.findComponent<Panel> (prefix + "Panel");
        bus.panelAlt = skin.findComponent<Panel> (prefix + "Panel Alt");
        bus.moreButton = skin.findComponent<ImgButton> (prefix + "More");
        if (bus.moreButton != nullptr)
            bus.moreButton->juce::Button::addListener (this);

        for (int k = 0; k < numSlots; ++k)
        {
            const auto slot = prefix + "Slot " + juce::String (k + 1) + " ";
            const auto index = (size_t) k;
            bus.slotType[index] = skin.findComponent<ImgAnim> (slot + "Type");
            bus.slotTypeAlt[index] = skin.findComponent<ImgAnim> (slot + "Type Alt");
            bus.slotActive[index] = skin.findComponent<ImgButton> (slot + "Active");
            bus.slotActiveAlt[index] = skin.findComponent<ImgButton> (slot + "Active Alt");
            bus.slotMeterL[index] = skin.findComponent<ImgAnim> (slot + "VU L");
            bus.slotMeterR[index] = skin.findComponent<ImgAnim> (slot + "VU R");
            bus.slotMeterAltL[index] = skin.findComponent<ImgAnim> (slot + "VU L Alt");
            bus.slotMeterAltR[index] = skin.findComponent<ImgAnim> (slot + "VU R Alt");

            // The type displays and meters ignore the mouse, so clicks on them go to whatever lies
            // beneath in the slot.
            for (auto* passive : { bus.slotType[index], bus.slotTypeAlt[index], bus.slotMeterL[index], bus.slotMeterR[index],
                                   bus.slotMeterAltL[index], bus.slotMeterAltR[index] })
                if (passive != nullptr)
                    passive->setInterceptsMouseClicks (false, false);
            // Only the Active buttons of a slot report clicks to the editor.
            for (auto* active : { bus.slotActive[index], bus.slotActiveAlt[index] })
                if (active != nullptr)
                    active->juce::Button::addListener (this);
        }

        bus.selector = skin.findComponent<ImgSwitch> (prefix + "Selector");
        bus.selectorAlt = skin.findComponent<ImgSwitch> (prefix + "Selector Alt");
        // Both selectors of a bus are set up the same way. A null one is skipped without affecting
        // the other.
        for (auto* selector : { bus.selector, bus.selectorAlt })
        {
            if (selector == nullptr)
                continue;
            selector->juce::Slider::addListener (this);
            // The range 0 to 4 with step 1 gives exactly five positions, and the wheel is off so
            // scrolling over the panel cannot change the selection.
            selector->setRange (0.0, 4.0, 1.0);
            selector->setScrollWheelEnabled (false);
        }

        // Bus 1 reads the position of the Distortion panels and bus 2 that of the Chorus panels. A
        // missing panel leaves the stored position as it was.
        const auto first = juce::String (b == 0 ? "Distortion" : "Chorus");
        if (auto* shown = skin.findComponent<Panel> (first + " Panel"))
            bus.panelPosition = shown->getPosition();
        if (auto* shown = skin.findComponent<Panel> (first + " Panel Alt"))
            bus.panelAltPosition = shown->getPosition();

        // c = 0 builds the left names "Bus 1 VU Led 1L" to "Bus 1 VU Led 5L", and c = 1 builds the
        // "R" names.
        for (int c = 0; c < 2; ++c)
        {
            juce::StringArray names;
            for (int led = 1; led <= 5; ++led)
                names.add (prefix + "VU Led " + juce::String (led) + (c == 0 ? "L" : "R"));
            bus.levelMeters[(size_t) c].setLeds (findLeds (skin, names));
        }

        // The swap button's unscaled bounds are multiplied by the scale and rounded ties-to-even.
        // For example, x = 10 at scale 1.25 gives 12.5, which rounds to 12.
        const auto swapBounds = getFxSwapButtonBounds();
        ScaledGUI::setScaledBounds (bus.fxSwapButton,
                                    roundEven (juce::Rectangle<double> (swapBounds.getX() * s, swapBounds.getY() * s,
                                                                        swapBounds.getWidth() * s, swapBounds.getHeight() * s)));
    }
}

//==================================================================================================
// 5. Bus 1 configuration and the meters

void DrumMachineEditor::bindMeters (Skin& skin)
{
    bus1Config = skin.findComponent<ImgButton> ("Bus 1 Config");
    // The same Bus 1 Config widget is stored twice, as bus1Config and as bus 1's configButton, so
    // both names refer to one button.
    buses[0].configButton = bus1Config;
    bus1SetupPanel = skin.findComponent<Panel> ("Bus 1 Setup Panel");

    // For example, ("Master VU Led ", "L", 7) yields "Master VU Led 1L" to "Master VU Led 7L". An
    // empty suffix gives plain numbered names.
    auto ledNames = [] (const juce::String& prefix, const juce::String& suffix, int count) {
        juce::StringArray names;
        for (int i = 1; i <= count; ++i)
            names.add (prefix + juce::String (i) + suffix);
        return names;
    };
    stripMeter.setLeds (findLeds (skin, ledNames ("Strip VU Led ", {}, 6)));
    stripBusMeter.setLeds (findLeds (skin, ledNames ("Strip Bus VU Led ", {}, 6)));
    masterMeters[0].setLeds (findLeds (skin, ledNames ("Master VU Led ", "L", 7)));
    masterMeters[1].setLeds (findLeds (skin, ledNames ("Master VU Led ", "R", 7)));
    for (int b = 1; b <= 3; ++b)
    {
        juce::StringArray names;
        // The names are listed from Led 7 down to Led 1, so a reduction meter's first LED is the
        // skin's "Led 7".
        for (int j = 7; j >= 1; --j)
            names.add ("Band " + juce::String (b) + " Reduction Led " + juce::String (j));
        // Bands are numbered from 1 in the skin but stored from 0, so "Band 1" goes to
        // bandMeters[0].
        auto& band = bandMeters[(size_t) (b - 1)];
        band.reductionMeter.setLeds (findLeds (skin, names));
        band.soloLed = skin.findComponent<ImgAnim> ("Band " + juce::String (b) + " Solo");
    }
}

//==================================================================================================
// 6. The drum-map keyboard

void DrumMachineEditor::bindDrumMapKeyboard (Skin& skin)
{
    auto& keyboard = drumMapKeyboard;
    const float s = ScaledGUI::getInstance().scale;
    const float h = getKeyboardLabelFontHeight();
    const float o = getNoteLabelOffset();

    keyboard.notesPanel = skin.findComponent<Panel> ("Notes");
    keyboard.noteButtons.clearQuick();
    // One entry is added per drum-map key, even a null one. This keeps index i of noteButtons
    // matched to key i, which the label placement below relies on.
    for (int i = 0; i < plugin->getDrumMapKeyCount(); ++i)
    {
        auto* button = skin.findComponent<ImgButton> ("Note_" + noteNumberToName (i).removeCharacters ("-"));
        keyboard.noteButtons.add (button);
        if (button != nullptr)
            button->juce::Button::addListener (this);
    }

    if (auto* notes = keyboard.notesPanel)
    {
        for (int i = 0; i < keyboard.noteLabels.size(); ++i)
        {
            auto* label = keyboard.noteLabels.getUnchecked (i);
            notes->addAndMakeVisible (label);
            label->setFont (juce::Font (GuiFonts::get().classicTypeface).withHeight (h * s));
            // The pitch class i % 12 decides the colour. Classes 1, 3, 6, 8 and 10 take the sharp
            // colour. For example, i = 13 gives 1, which is sharp, and i = 16 gives 4, which is
            // natural.
            const auto pitch = i % 12;
            const bool sharp = pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
            label->setColour (juce::Label::textColourId, sharp ? getSharpNoteLabelColour() : getNaturalNoteLabelColour());
            // A label past the end of the button list, or whose key is missing, is still added and
            // coloured, but keeps its previous bounds.
            auto* key = i < keyboard.noteButtons.size() ? keyboard.noteButtons.getUnchecked (i) : nullptr;
            if (key == nullptr)
                continue;
            const auto b = key->getBounds().toDouble();
            // The label spans the key's width and is h·s tall, with its top o·s above the key's
            // bottom edge. For example, a key bottom of 100 with o = 12 and s = 1 puts the top at
            // 88.
            label->setBounds (roundEven (juce::Rectangle<double> (b.getX(), b.getBottom() - o * s, b.getWidth(), h * s)));
        }

        if (auto* parent = notes->getParentComponent())
        {
            // The octave labels and buttons go into the notes panel's parent, not the panel
            // itself, so they can sit outside the panel's edges.
            for (juce::Component* owned : { static_cast<juce::Component*> (&keyboard.lowOctaveLabel), static_cast<juce::Component*> (&keyboard.highOctaveLabel),
                                            static_cast<juce::Component*> (&keyboard.octaveDownButton), static_cast<juce::Component*> (&keyboard.octaveUpButton) })
                parent->addAndMakeVisible (owned);

            const double width = notes->getWidth(), height = notes->getHeight();
            // Positions below are worked out in the notes panel's own coordinates, with (0, 0) at
            // its top-left, and then converted into the parent's space.
            auto toParent = [notes, parent] (juce::Rectangle<int> area) { return parent->getLocalArea (notes, area); };
            for (auto* label : { &keyboard.lowOctaveLabel, &keyboard.highOctaveLabel })
                label->setFont (juce::Font (GuiFonts::get().classicTypeface).withHeight (h * s));

            // Each octave label starts as a 40 by h box, is shifted by its offset, and is then
            // scaled. The high label is also moved right by the notes panel's width, so its offset
            // is measured from the right edge.
            const auto low = juce::Rectangle<double> (0.0, 0.0, 40.0, h) + getLowOctaveLabelOffset().toDouble();
            keyboard.lowOctaveLabel.setBounds (toParent (roundEven (juce::Rectangle<double> (low.getX() * s, low.getY() * s, low.getWidth() * s, low.getHeight() * s))));
            const auto high = juce::Rectangle<double> (0.0, 0.0, 40.0, h) + getHighOctaveLabelOffset().toDouble();
            keyboard.highOctaveLabel.setBounds (toParent (roundEven (juce::Rectangle<double> (high.getX() * s + width, high.getY() * s, high.getWidth() * s, high.getHeight() * s))));

            const double side = getOctaveButtonSize() * s;
            const auto gap = getOctaveButtonGap().toDouble();
            // This centres the buttons vertically and then shifts them by gap.y. For example,
            // height 60, side 20 and gap.y 0 give y = 20.
            const double y = height / 2.0 - side / 2.0 + gap.y;
            // The Down button sits side + gap.x to the left of the panel's left edge, and the Up
            // button sits gap.x to the right of its right edge.
            ScaledGUI::setScaledBounds (keyboard.octaveDownButton, toParent (roundEven (juce::Rectangle<double> (-side - gap.x, y, side, side))));
            ScaledGUI::setScaledBounds (keyboard.octaveUpButton, toParent (roundEven (juce::Rectangle<double> (width + gap.x, y, side, side))));
        }
    }

    struct MapButton
    {
        ImgButton** member;
        const char* name;
        const char* tooltip;
    };
    const MapButton mapButtons[] {
        { &keyboard.restoreButton, "Drum Map Restore", "Restore Factory Drum Map" },
        { &keyboard.loadButton, "Drum Map Load", "Load Drum Map" },
        { &keyboard.saveButton, "Drum Map Save", "Save Drum Map" },
    };
    // Each row's member receives the wrapped lookup, so a missing button is stored as null and
    // gets no click action below.
    for (const auto& entry : mapButtons)
        *entry.member = prepareCommandButton (skin.findComponent<ImgButton> (entry.name), entry.tooltip);
    if (keyboard.restoreButton != nullptr)
        keyboard.restoreButton->onClick = [this] { showDrumMapRestoreQuestion(); };
    if (keyboard.loadButton != nullptr)
        keyboard.loadButton->onClick = [this] { plugin->getDrumMap().chooseAndLoadFile(); };
    if (keyboard.saveButton != nullptr)
        keyboard.saveButton->onClick = [this] { plugin->getDrumMap().chooseAndSaveFile(); };
    keyboard.learnButton = skin.findComponent<ImgButton> ("Drum Map Learn");
}

//==================================================================================================
// 7. The pattern area's buttons

void DrumMachineEditor::bindPatternArea (Skin& skin)
{
    // Every call applies mouse-state frames and a tooltip to the widget found. Calls whose result
    // is ignored are made only for that setup.
    auto button = [&skin] (const char* name, const char* tooltip) {
        return prepareCommandButton (skin.findComponent<ImgButton> (name), tooltip);
    };
    copyTrackButton = button ("Copy Track", "Copy Selected Tracks");
    pasteTrackButton = button ("Paste Track", "Paste Selected Tracks");
    clearTrackButton = button ("Clear Track", "Clear Selected Tracks");
    shiftTrackLeftButton = button ("Shift Track Left", "Shift Selected Tracks Left");
    shiftTrackRightButton = button ("Shift Track Right", "Shift Selected Tracks Right");
    button ("Shift Pattern Left", "Shift Pattern Left");
    button ("Shift Pattern Right", "Shift Pattern Right");
    button ("Export Pattern", "Export Pattern");
    button ("Save Pattern", "Save Pattern");
    button ("Prev Pattern", "Select Previous Pattern");
    button ("Next Pattern", "Select Next Pattern ");

    struct Choice
    {
        const char* name;
        const char* tooltip;
        int group;
        int parameter;
        int value;
    };
    // Rows sharing a group number form one radio group, and a row's value is both its slot in the
    // matching button array and the value written to its parameter. For example, "Pattern Tap
    // Mode" goes to editModeButtons[1], and clicking it sets patternEditModeIndex to 1.
    const Choice editModes[] {
        { "Pattern Draw Mode", "Draw Mode", 1000, patternEditModeIndex, 0 },
        { "Pattern Tap Mode", "Tap Mode", 1000, patternEditModeIndex, 1 },
        { "Pattern Randomize Mode", "Randomize Mode", 1000, patternEditModeIndex, 2 },
        { "Pattern Draw Step Normal", "Normal Velocity", 2000, drawVelocityModeIndex, 0 },
        { "Pattern Draw Step Accent", "Accented Velocity", 2000, drawVelocityModeIndex, 1 },
        { "Pattern Draw Step No Articulation", "No Articulation", 3000, drawArticulationModeIndex, 0 },
        { "Pattern Draw Step Flam", "Flam", 3000, drawArticulationModeIndex, 1 },
        { "Pattern Draw Step Sub Step 2", "Sub Step 2", 3000, drawArticulationModeIndex, 2 },
        { "Pattern Draw Step Sub Step 3", "Sub Step 3", 3000, drawArticulationModeIndex, 3 },
        { "Pattern Draw Step Sub Step 4", "Sub Step 4", 3000, drawArticulationModeIndex, 4 },
    };
    for (const auto& choice : editModes)
    {
        auto* found = button (choice.name, choice.tooltip);
        // Any parameter other than the two named ones is taken to be the articulation mode.
        if (choice.parameter == patternEditModeIndex)
            editModeButtons[(size_t) choice.value] = found;
        else if (choice.parameter == drawVelocityModeIndex)
            drawVelocityButtons[(size_t) choice.value] = found;
        else
            drawArticulationButtons[(size_t) choice.value] = found;
        if (found == nullptr)
            continue;
        // The radio group is set without sending a notification, so joining a group triggers no
        // change callbacks while the skin is being bound.
        found->setRadioGroupId (choice.group, juce::dontSendNotification);
        const int parameter = choice.parameter, value = choice.value;
        found->onClick = [this, parameter, value] { setParameter (parameter, value); };
    }

    const char* const optionNames[] { "Randomize Step Normal", "Randomize Step Accent", "Randomize Step No Articulation",
                                      "Randomize Step Flam", "Randomize Step Sub Step 2", "Randomize Step Sub Step 3",
                                      "Randomize Step Sub Step 4" };
    const char* const optionTooltips[] { "Normal Velocity Allowed", "Accented Velocity Allowed", "No Articulation Allowed",
                                         "Flam Allowed", "Sub Step 2 Allowed", "Sub Step 3 Allowed", "Sub Step 4 Allowed" };
    for (size_t i = 0; i < randomizeOptionButtons.size(); ++i)
    {
        auto* found = button (optionNames[i], optionTooltips[i]);
        randomizeOptionButtons[i] = found;
        if (found != nullptr)
        {
            // The option parameters are consecutive. Option i toggles firstRandomizeOptionIndex +
            // i, so "Randomize Step Flam" at i = 3 toggles the fourth of them.
            const int parameter = firstRandomizeOptionIndex + (int) i;
            found->onClick = [this, parameter] { toggleRandomizeOption (parameter); };
        }
    }
    randomizePrevButton = button ("Randomize Prev", "Randomize Previous Sequence");
    button ("Randomize Next", "Randomize Next Sequence");

    const char* const modePanelNames[] { "Pattern Draw Mode Panel", "Pattern Tap Mode Panel", "Pattern Randomize Mode Panel" };
    const char* const attributePanelNames[] { "Dynamics Panel", "Flam Panel", "Sub Panel" };
    // The edit mode panels follow the edit mode values: index 0 is Draw, 1 is Tap and 2 is
    // Randomize.
    for (size_t i = 0; i < 3; ++i)
    {
        editModePanels[i] = skin.findComponent<Panel> (modePanelNames[i]);
        attributePanels[i] = skin.findComponent<Panel> (attributePanelNames[i]);
    }

    liveModeSettingsButton = skin.findComponent<ImgButton> ("Seq Live Mode Settings");
    exportOverlay.dragPanel = skin.findComponent<Panel> ("Seq Drag Panel");
    exportOverlay.dragMidi = skin.findComponent<ImgAnim> ("Seq Drag Midi");
    exportOverlay.dragPattern = skin.findComponent<ImgAnim> ("Seq Drag Pattern");
    randomizeAmountsPlaceholder = skin.findComponent<Panel> ("Randomize Amounts Placeholder");
    tapButtonsPlaceholder = skin.findComponent<Panel> ("Tap Buttons Placeholder");
    patternDragPlaceholder = skin.findComponent<Panel> ("Pattern Drag Placeholder");
    patternEditPanel = skin.findComponent<Panel> ("Pattern Edit Panel");
    patternEditorPlaceholder = skin.findComponent<Panel> ("Pattern Editor Placeholder");
    patternEditorTracksPlaceholder = skin.findComponent<Panel> ("Pattern Editor Tracks Placeholder");
}

//==================================================================================================
// 8. The sequencer controls

void DrumMachineEditor::bindSequencerControls (Skin& skin)
{
    sequencerModeSwitch = skin.findComponent<ImgSwitch> ("Sequencer Mode");
    patternLivePanel = skin.findComponent<Panel> ("Pattern Live Panel");
    patternHostPanel = skin.findComponent<Panel> ("Pattern Host Panel");
    startStopButton = skin.findComponent<ImgButton> ("Start Stop");

    for (size_t i = 0; i < numberButtons.size(); ++i)
        numberButtons[i] = skin.findComponent<ImgButton> ("Select Pattern " + juce::String (i + 1).paddedLeft ('0', 2));
    for (size_t i = 0; i < bankButtons.size(); ++i)
        bankButtons[i] = skin.findComponent<ImgButton> (juce::String ("Select Bank ") + (char) ('A' + i));
    const char* const notes[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (size_t i = 0; i < noteButtons.size(); ++i)
        noteButtons[i] = skin.findComponent<ImgButton> (juce::String ("Select Pattern ") + notes[i]);
    // Octaves are numbered from 0, unlike pattern numbers, so the first name is "Select Octave 0".
    for (size_t i = 0; i < octaveButtons.size(); ++i)
        octaveButtons[i] = skin.findComponent<ImgButton> ("Select Octave " + juce::String (i));
}

//==================================================================================================
// 9.-16. The editor's own components in the skin

void DrumMachineEditor::placeKnobsAndPads()
{
    // The column count is forced to at least 1, which keeps the width division below from dividing
    // by zero.
    const int n = juce::jmax (1, getPlaceholderColumnCount());
    // Global accent first, then the instruments.
    auto trackAt = [] (int position) { return position == 0 ? PatternEditorComp::numTracks - 1 : position - 1; };

    // Only a placeholder that really is a Panel is filled here, since its border is cleared before
    // the knobs are laid out.
    if (auto* placeholder = dynamic_cast<Panel*> (randomizeAmountsPlaceholder))
    {
        if (! placeholder->border.isEmpty())
        {
            placeholder->border = {};
            placeholder->updateInsets();
        }
        const double width = placeholder->getWidth();
        // Columns are separated by 10 px gaps. For example, width 300 with 4 columns gives w =
        // (300 − 30) / 4 = 67.5, so x runs 0, 77.5, 155 and 232.5, and the next x of 310 wraps to
        // a new row.
        const double w = (width - (n - 1) * 10.0) / n;
        double x = 0.0, y = 0.0;
        for (int position = 0; position < PatternEditorComp::numTracks; ++position)
        {
            // The first position holds the last track (the global accent), and each later position
            // p holds track p − 1.
            auto& knob = patternEditor.randomizerKnobs[(size_t) trackAt (position)];
            placeholder->addAndMakeVisible (knob);
            knob.setBounds (roundEven (juce::Rectangle<double> (x, y, w, w)));
            x += w + 10.0;
            if (x >= width)
            {
                x = 0.0;
                y += w + 10.0;
            }
        }
    }

    if (auto* placeholder = tapButtonsPlaceholder)
    {
        const double width = placeholder->getWidth();
        const double w = (width - (n - 1) * 10.0) / n;
        // The pads are 1.4 times as tall as they are wide. For example, w = 67.5 gives a height of
        // 94.5, rounded to 94 when set.
        const double h = 1.4 * w;
        double x = 0.0, y = 0.0;
        for (int position = 0; position < PatternEditorComp::numTracks; ++position)
        {
            auto& pad = patternEditor.tapButtons[(size_t) trackAt (position)];
            placeholder->addAndMakeVisible (pad);
            pad.setBounds (roundEven (juce::Rectangle<double> (x, y, w, h)));
            x += w + 10.0;
            if (x >= width)
            {
                x = 0.0;
                y += h + 10.0;
            }
        }
    }
}

void DrumMachineEditor::placeExportOverlay()
{
    auto* panel = exportOverlay.dragPanel;
    if (panel == nullptr)
        return;
    // The panel lets clicks through its empty area, but its children, including the close button,
    // still receive them.
    panel->setInterceptsMouseClicks (false, true);
    const double s = ScaledGUI::getInstance().scale;
    auto& close = exportOverlay.closeButton;
    // The side and the indent are scaled and rounded ties-to-even. For example, scale 1.5 gives
    // 37.5 → 38 for the side and 7.5 → 8 for the indent.
    const int side = roundEven (25.0 * s);
    close.setSize (side, side);
    close.setEdgeIndent (roundEven (5.0 * s));
    // The close button is pinned to the panel's top-right corner.
    close.setTopLeftPosition (panel->getWidth() - close.getWidth(), 0);
    panel->addAndMakeVisible (close);
}

void DrumMachineEditor::placeDragLayers()
{
    // Both layers are children of the internal bottom panel, so nothing is placed when the skin
    // has no such panel.
    auto* bottom = internalBottomPanel;
    if (bottom == nullptr)
        return;

    if (auto* placeholder = patternDragPlaceholder)
    {
        auto& layer = *patternSelectorDrag;
        // The layer takes the placeholder's area converted into the bottom panel's coordinates,
        // which keeps it in the same place on screen.
        auto area = placeholder->getBounds();
        if (auto* parent = placeholder->getParentComponent())
            area = bottom->getLocalArea (parent, area);
        layer.setBounds (area);
        bottom->addAndMakeVisible (layer);
        // The pattern number and note buttons become children of the drag layer and keep their
        // on-screen positions. The placeholder is then hidden.
        for (auto* patternButton : numberButtons)
            if (patternButton != nullptr)
                moveKeepingPlace (*patternButton, layer);
        for (auto* patternButton : noteButtons)
            if (patternButton != nullptr)
                moveKeepingPlace (*patternButton, layer);
        layer.toFront (false);
        placeholder->setVisible (false);
    }

    if (auto* editPanel = patternEditPanel)
    {
        auto& layer = *patternEditorDrag;
        auto area = editPanel->getBounds();
        if (auto* parent = editPanel->getParentComponent())
            area = bottom->getLocalArea (parent, area);
        layer.setBounds (area);
        bottom->addAndMakeVisible (layer);
        // The export drag panel is moved into the layer and hidden. The layer keeps a pointer to
        // it along with the two drag sources.
        if (auto* dragPanel = exportOverlay.dragPanel)
        {
            moveKeepingPlace (*dragPanel, layer);
            dragPanel->setVisible (false);
        }
        layer.dragPanel = exportOverlay.dragPanel;
        layer.setDragSources (exportOverlay.dragMidi, exportOverlay.dragPattern);
        // The edit panel is moved before the drop zone is set, so the zone is read in the layer's
        // own coordinates.
        moveKeepingPlace (*editPanel, layer);
        layer.toFront (false);
        layer.setDropZone (editPanel->getBounds());
    }
}

void DrumMachineEditor::placePatternEditor()
{
    auto* placeholder = patternEditorPlaceholder;
    // The editor is added to the placeholder's parent, so a placeholder with no parent leaves the
    // pattern editor unplaced.
    if (placeholder == nullptr || placeholder->getParentComponent() == nullptr)
        return;
    if (patternEditorTracksPlaceholder != nullptr)
        patternEditor.tracksAreaHeight = (float) patternEditorTracksPlaceholder->getHeight();
    // The pattern editor's font is reset to the classic typeface on every skin load.
    patternEditor.font = juce::Font (GuiFonts::get().classicTypeface);
    // The layout reads the tracks' height and the scale: it runs even when the bounds stay.
    const auto bounds = placeholder->getBounds();
    if (patternEditor.getBounds() == bounds)
        patternEditor.resized();
    else
        patternEditor.setBounds (bounds);
    // The pattern editor takes the placeholder's place in the same parent, and the placeholder is
    // hidden.
    placeholder->getParentComponent()->addAndMakeVisible (patternEditor);
    placeholder->setVisible (false);
}

//==================================================================================================
// 19. Every view in step with the parameters

void DrumMachineEditor::synchroniseWithParameters()
{
    // Each instrument's solo parameter is passed to the change handler first, which brings the
    // solo views in line with the current values.
    for (int t = 0; t < numInstruments; ++t)
        if (auto* solo = parameterManager->getParameter (parameterManager->getSoloParameterIndex (t)))
            handleParameterChange (*solo);

    // 348 too: every skin builds "Bus 1 Setup Panel" visible, and with the setup off it would
    // cover bus 1's effect panel until the parameter first changed.
    for (const int index : { 233, 271, 291, 177, 182, 339, 340, 348, 341, 342, 166, 97, 103, 109, 335, 330, 337, 314, 323,
                             344, 346, 347, 345, 401, 402, 403, 404, 405, 406, 407, 350 })
        if (auto* parameter = parameterManager->getParameter (index))
            handleParameterChange (*parameter);
}
