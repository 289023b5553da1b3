/*
 * Builds the drum-machine editor and handles its lifecycle. The constructor wires the callbacks of
 * the plug-in, sequencer and drum map, plus the hooks of the pattern editor and loader, to this
 * editor; the destructor takes them back before the browsers are destroyed. skinsInitialised
 * prepares the owned FX-swap buttons, note labels and octave controls. Content and bank notices
 * reload the selected pattern's fields and tell the host, and a scene load resets the selection
 * unless stateRestored flagged it first. The browser areas drive the editor's height through an
 * async resizer that merges requests. Small helpers read and write parameters by index, with
 * fallbacks for absent ones.
 */
#include "dmeditor/DrumMachineEditor.h"

#include "browser/BrowserSnapshot.h"
#include "browser/ContentBrowser.h"
#include "dmeditor/DrumMachineEditorIcons.h"
#include "dmeditor/PatternDragLayers.h"
#include "dmeditor/SceneBrowser.h"
#include "dmeditor/SequencerBrowser.h"
#include "engine/DrumMachine.h"
#include "core/PresetChangeDetector.h"
#include "engine/DrumMachineParameterManager.h"
#include "gui/GuiDrawing.h"
#include "gui/GuiIcons.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgSwitch.h"

#include "dmeditor/DrumMachineEditorIndices.h"

using namespace DrumMachineEditorIndices;

//==================================================================================================
// Records

DrumMachineEditor::BusControls::BusControls() = default;

// Only the two octave labels exist from construction, with fixed text; the note labels are added
// in skinsInitialised.
DrumMachineEditor::DrumMapKeyboard::DrumMapKeyboard()
{
    lowOctaveLabel.setText ("C1", juce::dontSendNotification);
    highOctaveLabel.setText ("C5", juce::dontSendNotification);
}

//==================================================================================================
// The resizer

void DrumMachineEditor::AsyncEditorResizer::requestSize (int newWidth, int newHeight)
{
    // Only the last size before the update runs counts: two calls in a row give one setBounds,
    // with the second size.
    width = newWidth;
    height = newHeight;
    triggerAsyncUpdate();
}

void DrumMachineEditor::AsyncEditorResizer::handleAsyncUpdate()
{
    // A request equal to the current size makes no setBounds call. The position is always kept.
    if (width != editor.getWidth() || height != editor.getHeight())
        editor.setBounds (editor.getX(), editor.getY(), width, height);
}

//==================================================================================================
// Construction

DrumMachineEditor::DrumMachineEditor (DrumMachine& editedPlugin)
    : BasePluginEditor (editedPlugin),
      plugin (&editedPlugin),
      sequencer (&editedPlugin.getSequencer()),
      parameterManager (&editedPlugin.getDrumMachineManager()),
      audioOutputsSetup (editedPlugin),
      setupFiles (editedPlugin, *this),
      patternEditor (*this),
      patternSelectorDrag (std::make_unique<PatternSelectorDrag> (*this)),
      patternEditorDrag (std::make_unique<PatternEditorDrag> (*this)),
      patternLoader (*this, editedPlugin),
      resizer (*this)
{
    // Every lambda captures this. uninstallPluginCallbacks clears each one in the destructor,
    // including the three drum-map hooks set just below.
    installPluginCallbacks();
    installMenuHooks();
    plugin->getDrumMap().onChange = [this] { updateDrumMapNotes(); };
    // The drum map passes the existing file and the action that replaces it; both go to the
    // editor's overwrite question under the "Save Drum Map" title.
    plugin->getDrumMap().askBeforeReplacing = [this] (const juce::File& existing, std::function<void()> replace) {
        askBeforeOverwriting ("Save Drum Map", existing, std::move (replace));
    };
    plugin->getDrumMap().tellSaveFailed = [this] (const juce::File& target) { tellSaveFailed ("Save Drum Map", target); };
    // addChildComponent adds the window hidden; fitToContent sizes it now, ready for when it is
    // shown.
    addChildComponent (audioOutputsSetup);
    audioOutputsSetup.fitToContent();

    // All five track buttons follow whether any track is selected. An unbound button (null) is
    // skipped.
    patternEditor.onTrackSelectionChanged = [this] {
        const bool any = patternEditor.hasTrackSelection();
        for (auto* button : { clearTrackButton, copyTrackButton, pasteTrackButton, shiftTrackLeftButton, shiftTrackRightButton })
            if (button != nullptr)
                button->setEnabled (any);
    };
    patternEditor.onRandomized = [this] {
        // The button is enabled only while the randomizer holds an earlier seed to go back to.
        if (randomizePrevButton != nullptr)
            randomizePrevButton->setEnabled (patternEditor.randomizer.hasEarlierSeed());
    };
    // After the loader finishes, the selected pattern's fields are read again into the parameters.
    patternLoader.onLoaded = [this] { loadPatternParameters(); };

    setThemeColours();
    prepareExportCloseButton();
    createBrowsers();
}

DrumMachineEditor::~DrumMachineEditor()
{
    // The plug-in, its sequencer and its drum map outlive this editor, and their owner may run
    // the message loop between the two deletions: whatever they tell from then on must not reach
    // it.
    uninstallPluginCallbacks();
    // These may be called by objects that are not destroyed with it.
    if (liveModeMenuTarget != nullptr)
        liveModeMenuTarget.reset();
    // First, while everything they use is still there: a browser's job window waits for its job.
    destroyBrowsers();
}

void DrumMachineEditor::installPluginCallbacks()
{
    // The plug-in reports the kind as an int; contentChanged acts only on the scene and pattern
    // kinds.
    plugin->onContentChanged = [this] (int kind) { contentChanged (kind); };

    sequencer->onStarted = [this] { sequencerStarted(); };
    sequencer->onStopped = [this] { sequencerStopped(); };
    sequencer->onPatternChanged = [this] { sequencerPatternSwitched(); };
    sequencer->onStep = [this] { sequencerStepAdvanced(); };

    // The bank reference is dropped; the reaction needs only the pattern's index.
    plugin->onPatternBankChanged = [this] (PatternBank&, int index) { patternBankChanged (index); };
}

void DrumMachineEditor::uninstallPluginCallbacks()
{
    plugin->onContentChanged = nullptr;
    plugin->onPatternBankChanged = nullptr;
    sequencer->onStarted = nullptr;
    sequencer->onStopped = nullptr;
    sequencer->onPatternChanged = nullptr;
    sequencer->onStep = nullptr;
    // These three drum-map hooks are the ones the constructor set, not installPluginCallbacks.
    auto& drumMap = plugin->getDrumMap();
    drumMap.onChange = nullptr;
    drumMap.askBeforeReplacing = nullptr;
    drumMap.tellSaveFailed = nullptr;
}

void DrumMachineEditor::installMenuHooks()
{
    // The MIDI menu gets one checkable item, named after the parameter and ticked while it is on;
    // onMidiMenuItem matches its id.
    addMidiMenuItems = [this] (juce::PopupMenu& menu) {
        menu.addSeparator();
        menu.addItem (midiOutMenuId, parameterManager->getParameterName (enableMidiOutIndex), true, isOn (enableMidiOutIndex));
    };
    addMainMenuItems = [this] (juce::PopupMenu& menu) { showSettingsMenu (menu); };
    onMainMenuItem = [this] (int id) { handleSettingsMenuResult (id); };
    onMidiMenuItem = [this] (int id) {
        // Flips the MIDI-out parameter from its current state; any other id is ignored.
        if (id == midiOutMenuId)
            parameterManager->setBoolValue (enableMidiOutIndex, ! isOn (enableMidiOutIndex));
    };
}

void DrumMachineEditor::setThemeColours()
{
    // Some entries copy earlier ones through findColour, so an entry that reads another must come
    // after the one it reads.
    auto& laf = getLookAndFeel();
    laf.setColour (0xff00a000, juce::Colour (0xffa4a19a));
    laf.setColour (0xff00a001, juce::Colour (0xff242626));
    laf.setColour (0xff00a002, juce::Colour (0xff242626));
    laf.setColour (0xff00a003, juce::Colour (0xffa4a19a));
    laf.setColour (0xff00a004, juce::Colour (0xffe77f39));
    laf.setColour (0xff00a005, juce::Colours::green.brighter (0.5f).withAlpha (0.2f));
    laf.setColour (0xff00a006, juce::Colour (0xff8e8b83));
    laf.setColour (0xff00a007, laf.findColour (0xff00a001));
    laf.setColour (0xff00a008, juce::Colour (0xff846f61));
    laf.setColour (0xff00a009, juce::Colour (0xff402e2b));
    laf.setColour (0xff00a00a, laf.findColour (0xff00a001));
    laf.setColour (0xff00a00b, laf.findColour (0xff00a004));
    laf.setColour (0xff00a00c, juce::Colour (0xff884130));
    laf.setColour (0xff00a00d, juce::Colour (0xff884130));
    laf.setColour (0xff00a00e, juce::Colour (0xff4e0f00));
    laf.setColour (0xff00a00f, juce::Colour (0xfff9a042));
    laf.setColour (0xff00a012, juce::Colours::red.withAlpha (0.5f));
}

void DrumMachineEditor::prepareOwnedButton (juce::DrawableButton& button, std::unique_ptr<juce::Drawable> icon,
                                            juce::Colour normal, juce::Colour over)
{
    // Without an icon, the button keeps whatever images and colours it had.
    if (icon == nullptr)
        return;
    // Two copies of the icon are made, each with black replaced by one colour. JUCE's setImages
    // copies the drawables, so these locals may go out of scope.
    auto normalImage = icon->createCopy();
    normalImage->replaceColour (juce::Colours::black, normal);
    auto overImage = icon->createCopy();
    overImage->replaceColour (juce::Colours::black, over);
    button.setImages (normalImage.get(), overImage.get());
    // The button never takes keyboard focus away from the editor.
    button.setWantsKeyboardFocus (false);
    // Both backgrounds and outlines are transparent, so only the recoloured icon shows.
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    button.setColour (GuiColourIds::buttonOutlineOff, juce::Colours::transparentBlack);
    button.setColour (GuiColourIds::buttonOutlineOn, juce::Colours::transparentBlack);
}

void DrumMachineEditor::prepareExportCloseButton()
{
    auto& button = exportOverlay.closeButton;
    prepareOwnedButton (button, GuiIcons::cross(), juce::Colour (0xffe6e6e6), juce::Colour (0xffff6c00));
    button.onClick = [this] { hideExportOverlay(); };
}

void DrumMachineEditor::skinsInitialised()
{
    // Each of the two buses gets its own swap button, and both buttons run the same swap.
    for (int b = 0; b < 2; ++b)
    {
        auto& button = buses[(size_t) b].fxSwapButton;
        prepareOwnedButton (button, DrumMachineEditorIcons::exchangeArrows(), getFxSwapIconColour(), getFxSwapIconOverColour());
        button.setTooltip ("Swaps selected FXes between buses");
        button.onClick = [this] {
            // Bus-1 setup is switched off before the FX at the two selectors' positions are
            // swapped. A bus without a bound selector uses slot 0.
            parameterManager->setBoolValue (bus1SetupActiveIndex, false);
            const int slot1 = buses[0].selector != nullptr ? (int) buses[0].selector->getValue() : 0;
            const int slot2 = buses[1].selector != nullptr ? (int) buses[1].selector->getValue() : 0;
            parameterManager->swapFxBetweenBuses (slot1, slot2);
        };
    }

    auto& keyboard = drumMapKeyboard;
    // One label is made per drum-map key the plug-in reports. This loop only appends to noteLabels
    // and never clears it.
    for (int i = 0; i < plugin->getDrumMapKeyCount(); ++i)
    {
        auto* label = keyboard.noteLabels.add (new juce::Label());
        label->setBorderSize ({});
        // The label takes no mouse clicks, and neither do its children.
        label->setInterceptsMouseClicks (false, false);
        label->setJustificationType (juce::Justification::centred);
        // A sharp key is narrow: a wide name ("MA") is squeezed rather than cut to "...".
        label->setMinimumHorizontalScale (0.6f);
    }
    // The two octave labels get no border and the theme's octave-label colour.
    for (auto* label : { &keyboard.lowOctaveLabel, &keyboard.highOctaveLabel })
    {
        label->setBorderSize ({});
        label->setColour (juce::Label::textColourId, getOctaveLabelColour());
    }

    prepareOwnedButton (keyboard.octaveDownButton, DrumMachineEditorIcons::chevronLeft(), getOctaveButtonIconColour(),
                        getOctaveButtonIconOverColour());
    prepareOwnedButton (keyboard.octaveUpButton, DrumMachineEditorIcons::chevronRight(), getOctaveButtonIconColour(),
                        getOctaveButtonIconOverColour());
    keyboard.octaveDownButton.setTooltip ("Go One Octave Down");
    keyboard.octaveUpButton.setTooltip ("Go One Octave Up");
    // The direction -1 or 1 moves the drum map one octave down or up.
    keyboard.octaveDownButton.onClick = [this] { shiftDrumMapOctave (-1); };
    keyboard.octaveUpButton.onClick = [this] { shiftDrumMapOctave (1); };
}

//==================================================================================================
// Lifecycle reactions

void DrumMachineEditor::stateRestored()
{
    // Sets the flag that contentChanged consumes. The scene notice that follows the restore then
    // keeps the stored pattern selection instead of selecting pattern 0.
    stateRestoredPending.exchange (1);
    updateCurrentPattern();
}

void DrumMachineEditor::contentChanged (int kind)
{
    // While a content rewrite runs, notices are dropped entirely: no reload and no host update.
    if (contentRewriteRunning.load())
        return;
    // exchange(0) reads and clears the flag together. After one restore, one scene notice keeps
    // the selection, and the next scene notice selects pattern 0.
    if (kind == sceneKind)
    {
        // A scene loaded as part of a state restore keeps the stored selection.
        if (stateRestoredPending.exchange (0) != 1)
            selectPattern (0);
        // The reload comes after any reselection, so the fields show the pattern now selected.
        loadPatternParameters();
    }
    else if (kind == patternKind)
    {
        loadPatternParameters();
        // The loaded pattern is part of the plug-in's state: a host that saves on this notice
        // keeps it.
        sendHostDisplayUpdate();
    }
}

void DrumMachineEditor::patternBankChanged (int index)
{
    // Only a change to the selected pattern reloads the fields. With the parameter absent, the
    // fallback -1 matches no non-negative index.
    if (index == valueOf (selectedPatternIndex, -1))
    {
        // The pattern editor writes the fields into the pattern when their notifications reach it.
        // A field set after the change this reaction follows (a drag's next value, a host's next
        // automation point) may still wait for its notification: it goes into the pattern first,
        // or the copy below would put the older value back and the newer one would be lost.
        for (int field = patternRateIndex; field <= patternSubEndIndex; ++field)
            if (auto* parameter = parameterManager->getParameter (field))
                parameter->deliverPendingNotifications();
        loadPatternParameters();
    }
    // This runs for every changed pattern, selected or not.
    sendHostDisplayUpdate();
    // The scene holds the bank: a changed pattern changes the scene.
    if (auto* detector = plugin->getPresetChangeDetector (sceneKind); detector != nullptr && ! detector->isSuspended())
        detector->markNameChanged();
}

//==================================================================================================
// Browser areas and the editor's height

juce::Rectangle<int> DrumMachineEditor::getBrowserArea (int kind) const
{
    // The pattern browser covers the editor from the top down to the external bottom panel's top.
    // For example, a panel at y 300 gives {0, 0, width, 300}; an absent panel or one above 0 gives
    // height 0.
    if (kind == patternKind)
    {
        const int top = externalBottomPanel != nullptr ? juce::jmax (0, externalBottomPanel->getY()) : 0;
        return { 0, 0, getWidth(), top };
    }
    // The other kinds cover the internal bottom panel's band; without that panel the area is
    // empty.
    if (internalBottomPanel == nullptr)
        return { 0, 0, getWidth(), 0 };
    return { 0, internalBottomPanel->getY(), getWidth(), juce::jmax (0, internalBottomPanel->getHeight()) };
}

void DrumMachineEditor::fitHeightToBrowser()
{
    // Takes the first showing browser in kind order and scales its bottom by the GUI factor. For
    // example, a bottom of 400 at scale 1.25 needs 500.
    int needed = 0;
    for (int kind = 0; kind < numContentKinds; ++kind)
    {
        if (const juce::Component* browser = getContentBrowser (kind); browser != nullptr && browser->isShowing())
        {
            needed = juce::roundToInt ((float) browser->getBottom() * ScaledGUI::getInstance().scale);
            break;
        }
    }
    // Without a bound skin there is no height to fit: the framework's size stays.
    const auto* panel = internalSequencerOn ? internalBottomPanel : externalBottomPanel;
    if (panel == nullptr && needed == 0)
        return;
    const int panelBottom = internalSequencerOn ? internalPanelBottom : externalPanelBottom;
    // The height asked for is the larger of the active panel's bottom and the browser's need. For
    // example, a panel bottom of 620 with a need of 500 asks for 620.
    resizer.requestSize (getWidth(), juce::jmax (panelBottom, needed));
}

//==================================================================================================
// Helpers

int DrumMachineEditor::valueOf (int index, int fallback) const
{
    // An absent parameter gives the fallback, which is 0 unless the caller passes another.
    if (auto* parameter = parameterManager->getParameter (index))
        return parameter->getIntValue();
    return fallback;
}

bool DrumMachineEditor::isOn (int index) const
{
    // An absent parameter counts as off.
    if (auto* parameter = parameterManager->getParameter (index))
        return parameter->getBoolValue();
    return false;
}

void DrumMachineEditor::setParameter (int index, int value)
{
    parameterManager->setIntValue (index, value);
}

void DrumMachineEditor::setDisplayState (ImgButton* button, int state)
{
    // If the button is null or already at this frame offset, the method returns without calling
    // updateFrame.
    if (button == nullptr || button->frameOffset == state)
        return;
    button->frameOffset = state;
    button->updateFrame();
}

void DrumMachineEditor::setToggle (juce::Button* button, bool on)
{
    // dontSendNotification keeps the button's listeners from running when the editor itself sets
    // the state.
    if (button != nullptr && button->getToggleState() != on)
        button->setToggleState (on, juce::dontSendNotification);
}

void DrumMachineEditor::setVisibleIfBound (juce::Component* component, bool visible)
{
    // Ignores null and calls setVisible only when the visibility actually changes.
    if (component != nullptr && component->isVisible() != visible)
        component->setVisible (visible);
}

Pattern* DrumMachineEditor::getSelectedBankPattern() const
{
    // With the parameter absent, the fallback 0 picks the first pattern. A negative value, or
    // numPatterns or more, gives null.
    const int index = valueOf (selectedPatternIndex, 0);
    if (index < 0 || index >= PatternBank::numPatterns)
        return nullptr;
    return &sequencer->getBank().getPattern (index);
}
