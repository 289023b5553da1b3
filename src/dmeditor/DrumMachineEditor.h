#pragma once

#include "content/Preset.h"
#include "dmeditor/AudioOutputsSetup.h"
#include "dmeditor/AudioOutputsSetupFiles.h"
#include "dmeditor/PatternEditorComp.h"
#include "dmeditor/PatternImportSetup.h"
#include "dmeditor/PatternLoader.h"
#include "dmeditor/VUMeterComp.h"
#include "engine/ScenePreset.h"
#include "gui/AlertWindow.h"
#include "gui/BasePluginEditor.h"
#include "gui/ScaledGUI.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

class BrowserSnapshot;
class ContentBrowser;
class ContentItem;
class DrumMachine;
class DrumMachineParameterManager;
class ImgAnim;
class ImgButton;
class ImgKnob;
class ImgSwitch;
class NumericDisplay;
class Pattern;
class PresetNameDisplay;
class SceneBrowser;
class Sequencer;
class SequencerBrowser;

/** The editor of the drum machine: the framework's editor plus everything the drum-machine
    surface shows besides the framework's own widgets. It binds the skin's widgets by name at every
    skin load, keeps them in step with the engine (a 25 ms refresh of activity lights and meters)
    and with the parameters, runs the effect-bus view, the drum-map keyboard and the pattern
    selection, and owns the pattern editor, the drag layers over the sequencer and the owned
    controls it places into the skin.

    Files, by concern:
      DrumMachineEditor.cpp           members, construction, lifecycle reactions, resizer
      DrumMachineEditorBinding.cpp    the skin binding (createGuiFromSkin)
      DrumMachineEditorReactions.cpp  refresh, parameter, mouse and button reactions
      DrumMachineEditorBuses.cpp      the effect-bus view
      DrumMachineEditorDrumMap.cpp    the drum-map keyboard
      DrumMachineEditorSequencer.cpp  pattern selection and the sequencer controls
      DrumMachineEditorSettings.cpp   the settings menu's sections and setup windows
      DrumMachineEditorBrowsers.cpp   the content browsers and the preset-name commands

    Message thread. Skin widget pointers are not owned (the skin's panel owns them), null when the
    skin lacks the widget, and replaced at every binding; every use checks them. */
class DrumMachineEditor : public BasePluginEditor,
                          public juce::Slider::Listener
{
public:
    static constexpr int numInstruments = 17;
    static constexpr int numFx = 10;
    static constexpr int numSlots = 5;
    static constexpr int numContentKinds = 21;

    class AsyncEditorResizer;
    class PatternSelectorDrag;
    class PatternEditorDrag;

    /** Resizes the editor on the message loop: several requests before it runs give one resize,
        to the last size asked for. */
    class AsyncEditorResizer : public juce::AsyncUpdater
    {
    public:
        explicit AsyncEditorResizer (DrumMachineEditor& owner) : editor (owner) {}
        ~AsyncEditorResizer() override { cancelPendingUpdate(); }

        /** Stores the size and asks for one update. */
        void requestSize (int newWidth, int newHeight);
        void handleAsyncUpdate() override;

        DrumMachineEditor& editor;
        int width = 0, height = 0;
    };

    /** A meter of a master-bus compressor band's gain reduction with the band's solo light. */
    struct BandMeter
    {
        ImgAnim* soloLed = nullptr;
        VUMeterComp reductionMeter;
    };

    /** The export layer over the pattern editor. */
    struct ExportOverlay
    {
        juce::Component* dragPanel = nullptr;
        ImgAnim* dragMidi = nullptr;
        ImgAnim* dragPattern = nullptr;
        juce::DrawableButton closeButton { "CloseDrag", juce::DrawableButton::ImageFitted };
    };

    /** The skin widgets of one instrument. */
    struct InstrumentControls
    {
        ImgKnob* levelKnob = nullptr;
        ImgAnim* soloLed = nullptr;
        ImgAnim* stripSoloLed = nullptr;
        ImgAnim* stripSoloAltLed = nullptr;
        ImgAnim* muteLed = nullptr;
        ImgAnim* stripMuteLed = nullptr;
        ImgAnim* stripMuteAltLed = nullptr;
        ImgAnim* activityLed = nullptr;
        ImgAnim* stripActivityAltLed = nullptr;
        juce::Component* stripPanel = nullptr;
        ImgButton* stripSelectButton = nullptr;
        ImgButton* drumMapSelectButton = nullptr;
    };

    /** One effect bus: its skin widgets, its owned meters and FX-swap button, and the state of a
        reordering drag on its selector. */
    struct BusControls
    {
        BusControls();

        juce::Component* panel = nullptr;
        juce::Component* panelAlt = nullptr;
        ImgButton* moreButton = nullptr;
        ImgButton* configButton = nullptr;
        std::array<ImgAnim*, numSlots> slotType {}, slotTypeAlt {};
        std::array<ImgButton*, numSlots> slotActive {}, slotActiveAlt {};
        std::array<ImgAnim*, numSlots> slotMeterL {}, slotMeterR {}, slotMeterAltL {}, slotMeterAltR {};
        ImgSwitch* selector = nullptr;
        ImgSwitch* selectorAlt = nullptr;
        std::array<VUMeterComp, 2> levelMeters;
        int draggedFx = -1;
        bool reorderEnabled = false;
        juce::Point<int> panelPosition, panelAltPosition;
        juce::DrawableButton fxSwapButton { "FxSwap", juce::DrawableButton::ImageFitted };
    };

    /** The drum-map keyboard: the skin's keys and buttons with the owned labels and octave
        controls. */
    struct DrumMapKeyboard
    {
        DrumMapKeyboard();

        juce::Component* notesPanel = nullptr;
        juce::Array<ImgButton*> noteButtons;
        juce::OwnedArray<juce::Label> noteLabels;
        ImgButton* restoreButton = nullptr;
        ImgButton* loadButton = nullptr;
        ImgButton* saveButton = nullptr;
        ImgButton* learnButton = nullptr;
        juce::Label lowOctaveLabel, highOctaveLabel;
        juce::DrawableButton octaveDownButton { {}, juce::DrawableButton::ImageFitted };
        juce::DrawableButton octaveUpButton { {}, juce::DrawableButton::ImageFitted };
        std::unique_ptr<Orvo::AlertWindow> restoreAlert;
    };

    explicit DrumMachineEditor (DrumMachine& plugin);
    ~DrumMachineEditor() override;

    DrumMachine& getDrumMachine() const noexcept { return *plugin; }

    //==============================================================================================
    // Theme values of the product's look (recomputed on every call)
    virtual juce::Colour getFxSwapIconColour() { return juce::Colour (0xffffffff); }
    virtual juce::Colour getFxSwapIconOverColour() { return juce::Colour (0xffffa500); }
    virtual juce::Rectangle<float> getFxSwapButtonBounds() { return { 0.0f, 0.0f, 20.0f, 20.0f }; }
    virtual juce::Point<float> getFxChainMarkerOffset() { return {}; }
    virtual juce::Point<float> getFxChainMarkerOffsetAlt() { return {}; }
    virtual juce::Colour getNaturalNoteLabelColour() { return juce::Colour (0xff000000); }
    virtual juce::Colour getSharpNoteLabelColour() { return juce::Colour (0xffffffff); }
    virtual juce::Colour getOctaveLabelColour() { return juce::Colour (0xffffffff); }
    virtual float getKeyboardLabelFontHeight() { return 15.0f; }
    virtual float getNoteLabelOffset() { return 30.0f; }
    virtual juce::Colour getOctaveButtonIconColour() { return juce::Colour (0xffffffff); }
    virtual juce::Colour getOctaveButtonIconOverColour() { return juce::Colour (0xffffa500); }
    virtual float getOctaveButtonSize() { return 20.0f; }
    virtual juce::Point<float> getOctaveButtonGap() { return {}; }
    virtual juce::Point<float> getLowOctaveLabelOffset() { return {}; }
    virtual juce::Point<float> getHighOctaveLabelOffset() { return {}; }
    virtual float getPatternEditorFontHeight() { return 15.0f; }
    virtual int getPlaceholderColumnCount() { return 4; }
    virtual bool hasPatternImportMenu() { return true; }

    //==============================================================================================
    // BasePluginEditor
    void handleParameterChange (Parameter& parameter) override;
    void skinsInitialised() override;
    void refreshGui (bool visible) override;
    void stateRestored() override;
    void createGuiFromSkin (Skin& skin, const juce::String& name, const juce::String& theme) override;

    // juce::Component and listeners
    void mouseDown (const juce::MouseEvent& event) override;
    void controllerValueChanged (ParameterController* controller) override;
    void buttonClicked (juce::Button* button) override;
    void alertClosed (Orvo::AlertWindow* alert, int result) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    //==============================================================================================
    // Lifecycle reactions
    /** A content kind's load ended (0 scene, 3 pattern; the others are not this editor's). */
    void contentChanged (int kind);
    /** A pattern of the sequencer's bank changed. */
    void patternBankChanged (int index);

    //==============================================================================================
    // Settings menu (DrumMachineEditorSettings.cpp)
    using BasePluginEditor::showSettingsMenu;
    /** Appends the drum machine's sections, "Audio Outputs" and "Sequencer", between separators;
        the base editor runs it after its "Quality" sub-menu. */
    void showSettingsMenu (juce::PopupMenu& menu);
    /** Runs the items of those sections (1000-1002, 1004-1008) and ignores every other id. The
        base editor hands it the ids it does not know; the base's own items are reached through
        BasePluginEditor::handleSettingsMenuResult. */
    void handleSettingsMenuResult (int id);
    /** What "Save Setup" does with the name the user confirmed (saveChosenFile): true only when
        the setup was written now. */
    bool saveSetupFile (const juce::File& chosen);

    AudioOutputsSetup& getAudioOutputsSetup() noexcept { return audioOutputsSetup; }
    /** The pattern-import window of the last command; null before the first. */
    PatternImportSetup* getPatternImportSetup() const noexcept { return patternImportSetup.get(); }
    AudioOutputsSetupFiles& getSetupFiles() noexcept { return setupFiles; }

    // Content browsers (DrumMachineEditorBrowsers.cpp): one per content kind, shown one at a time
    // in the editor's own area
    /** The browser of a kind 0..20; any other kind gives the scene browser. */
    ContentBrowser* getContentBrowser (int kind) override;
    /** Wires the kind's browser to the editor: look, place among the children, callbacks, frame. */
    void installBrowserCallbacks (int kind);
    /** A preset-name display's command, for the kind the display shows. */
    void presetNameCommand (PresetNameDisplay* display, int command) override;
    /** Previous (1), next (2), browse (4), save (8), init (16) or reload (32) for a kind. */
    void handlePresetCommand (int kind, int command);
    /** The area in editor pixels the browser of a kind covers. */
    juce::Rectangle<int> getBrowserArea (int kind) const;
    /** Asks for the editor height the open browser and the bottom panel need. */
    void fitHeightToBrowser();
    /** The kind's snapshot of values taken when its browser opened; null for kind 3. */
    BrowserSnapshot* getBrowserSnapshot (int kind) const noexcept;
    SceneBrowser& getSceneBrowser() noexcept { return *sceneBrowser; }
    SequencerBrowser& getSequencerBrowser() noexcept { return *sequencerBrowser; }

    //==============================================================================================
    // Effect-bus view (bus 1 or 2)
    void updateBusView (int bus);
    void updateBusSlotTypes (int bus);
    void updateFxActiveButtons (int fxId);
    void placeBusFxPanels (int bus);

    // Drum-map keyboard
    void updateDrumMapNotes();
    void shiftDrumMapOctave (int direction);
    void showDrumMapRestoreQuestion();

    // Pattern selection and the sequencer
    void updateSequencerControls();
    void followPlayingPattern();
    void updateCurrentPattern();
    void loadPatternParameters();
    void updatePatternButtons();
    void selectPattern (int index);
    /** Loads the files into consecutive slots from the current bank's position; the files that
        did not read as patterns keep their slots and are named in one alert. */
    void loadPatternFilesAt (const juce::StringArray& filePaths, int position);
    /** Loads the items selected in the pattern browser's result list into consecutive slots from
        the current bank's position, then the list shows what the selected slot holds; nothing
        without that browser. */
    void loadBrowserPatternsAt (int position);
    /** Loads pattern items into consecutive slots from the current bank's position; the items
        that do not read as patterns keep their slots and are named in one alert. Returns the item
        the selected slot holds afterwards; null when that slot took none of them. */
    ContentItem* loadPatternItemsAt (const juce::Array<ContentItem*>& items, int position);
    /** Patterns were loaded into the bank (dropped files or items, pasted text): as for a pattern
        the browser loads, the scene takes its modified mark and the pattern's content reaction
        follows (which tells the host). */
    void patternsLoaded();
    void showLiveModeMenu();
    /** The menu "Seq Live Mode Settings" opens, as shown. */
    juce::PopupMenu createLiveModeMenu();
    void liveModeMenuFinished (int result);

    /** The selected pattern of the sequencer's bank; null when "Selected Pattern" is 48 or more
        (the bank has 48), so nothing then shows, loads or saves a pattern. */
    Pattern* getSelectedBankPattern() const;

    // Sequencer notifications
    void sequencerStarted();
    void sequencerStopped();
    void sequencerPatternSwitched();
    void sequencerStepAdvanced();

    // Strip clipboards
    void copyFilterEq();
    void pasteFilterEq();
    void copyCompressor();
    void pasteCompressor();
    /** The rule of the randomizer's option buttons (401..407): toggles unless that would leave
        the option's group empty. */
    void toggleRandomizeOption (int parameterIndex);

    //==============================================================================================
    // Read by tests and the other parts of the drum-machine editor
    PatternEditorComp& getPatternEditor() noexcept { return patternEditor; }
    PatternLoader& getPatternLoader() noexcept { return patternLoader; }
    AsyncEditorResizer& getResizer() noexcept { return resizer; }
    const std::array<InstrumentControls, numInstruments>& getInstruments() const noexcept { return instruments; }
    std::array<BusControls, 2>& getBuses() noexcept { return buses; }
    DrumMapKeyboard& getDrumMapKeyboard() noexcept { return drumMapKeyboard; }
    ExportOverlay& getExportOverlay() noexcept { return exportOverlay; }
    VUMeterComp& getStripMeter() noexcept { return stripMeter; }
    VUMeterComp& getStripBusMeter() noexcept { return stripBusMeter; }
    std::array<VUMeterComp, 2>& getMasterMeters() noexcept { return masterMeters; }
    std::array<BandMeter, 3>& getBandMeters() noexcept { return bandMeters; }
    float getFxSlotLevel (int bus, int slot, int channel) const noexcept { return fxSlotLevels[bus][slot][channel]; }
    /** The level a bus-slot meter shows until the next tick (for tests of its fall-off). */
    void setFxSlotLevel (int bus, int slot, int channel, float level) noexcept { fxSlotLevels[bus][slot][channel] = level; }
    PatternSelectorDrag& getPatternSelectorDrag() noexcept { return *patternSelectorDrag; }
    PatternEditorDrag& getPatternEditorDrag() noexcept { return *patternEditorDrag; }
    bool isSequencerRunning() const noexcept { return sequencerRunning; }
    int getCurrentBank() const noexcept { return currentBank; }
    bool isInternalSequencerOn() const noexcept { return internalSequencerOn; }
    int getInternalPanelBottom() const noexcept { return internalPanelBottom; }
    int getExternalPanelBottom() const noexcept { return externalPanelBottom; }
    juce::Component* getInternalBottomPanel() const noexcept { return internalBottomPanel; }
    juce::Component* getExternalBottomPanel() const noexcept { return externalBottomPanel; }
    /** The alert naming dropped files that did not load; null when none is open. */
    Orvo::AlertWindow* getDropFailureAlert() const noexcept { return dropFailureAlert.get(); }
    /** The live-mode menu's anchor while it is being shown. */
    juce::Component* getLiveModeMenuTarget() const noexcept { return liveModeMenuTarget.get(); }

    std::atomic<int> stateRestoredPending { 0 };
    std::atomic<bool> contentRewriteRunning { false };
    int openBrowserKind = -1;

protected:
    // The plug-in (not owned), in the order they are taken.
    DrumMachine* plugin;
    Sequencer* sequencer;
    DrumMachineParameterManager* parameterManager;

private:
    void createBrowsers();
    void destroyBrowsers();
    void placeBrowsers();
    void browserShown (ContentBrowser& browser);
    void browserClosed (ContentBrowser& browser, bool accepted);
    void browseKind (int kind);
    void installPluginCallbacks();
    /** Takes back what installPluginCallbacks and the constructor gave the plug-in, its sequencer
        and its drum map. */
    void uninstallPluginCallbacks();
    void installMenuHooks();
    void setThemeColours();
    void prepareExportCloseButton();
    void prepareOwnedButton (juce::DrawableButton& button, std::unique_ptr<juce::Drawable> icon, juce::Colour normal,
                             juce::Colour over);
    void clearSkinPointers();

    // Binding steps (DrumMachineEditorBinding.cpp)
    void bindPanelsAndStrip (Skin& skin);
    void bindInstruments (Skin& skin);
    void bindFxPanels (Skin& skin);
    void bindBuses (Skin& skin);
    void bindMeters (Skin& skin);
    void bindDrumMapKeyboard (Skin& skin);
    void bindPatternArea (Skin& skin);
    void bindSequencerControls (Skin& skin);
    void placeKnobsAndPads();
    void placeExportOverlay();
    void placeDragLayers();
    void placePatternEditor();
    void synchroniseWithParameters();

    // Refresh and reactions (DrumMachineEditorReactions.cpp)
    bool handleTableReaction (Parameter& parameter, int index);
    void showOneOf (const std::array<juce::Component*, 4>& panels, int count, int visibleIndex);
    void setPanelPair (juce::Component* a, juce::Component* aAlt, juce::Component* b, juce::Component* bAlt, bool firstVisible);
    void toggleBandSolo (int band, bool modifier);
    void selectorPressed (int bus, ImgSwitch& selector, const juce::MouseEvent& event);
    void hideExportOverlay();
    /** Names the dropped files or items that did not load, in one alert. */
    void showDropFailures (const juce::String& what, const juce::StringArray& names);
    void showExportOverlay();
    float readCoreLevel (int what, int index, int channel) const;

    // Helpers
    int valueOf (int index, int fallback = 0) const;
    bool isOn (int index) const;
    void setParameter (int index, int value);
    /** The two selectors' bus (0 or 1) and whether it is an Alt one; -1 when not a selector. */
    int busOfSelector (const juce::Slider* slider) const;
    static void setDisplayState (ImgButton* button, int state);
    static void setToggle (juce::Button* button, bool on);
    static void setVisibleIfBound (juce::Component* component, bool visible);

    //==============================================================================================
    // Members, in the order they are built
    AudioOutputsSetup audioOutputsSetup;
    std::unique_ptr<PatternImportSetup> patternImportSetup;
    AudioOutputsSetupFiles setupFiles;
    PatternEditorComp patternEditor;
    int internalPanelBottom = 0, externalPanelBottom = 0;
    bool internalSequencerOn = false;
    int sequencerMode = 0;
    bool sequencerRunning = false;
    bool patternFollowOn = true;

    // Skin widgets the editor drives.
    juce::Component* internalBottomPanel = nullptr;
    juce::Component* externalBottomPanel = nullptr;
    ImgButton* drumKitSaveButton = nullptr;
    PresetNameDisplay* drumKitPresetDisplay = nullptr;
    PresetNameDisplay* masterBusPresetDisplay = nullptr;
    PresetNameDisplay* patternNameDisplay = nullptr;
    PresetNameDisplay* instrumentPresetDisplay = nullptr;
    std::array<ImgButton*, 4> viewButtons {};
    std::array<juce::Component*, 4> viewPanels {};
    juce::Component* bus1SetupPanel = nullptr;
    juce::Component *delayFreePanel = nullptr, *delaySyncPanel = nullptr, *delayFreePanelAlt = nullptr,
                    *delaySyncPanelAlt = nullptr;
    std::array<juce::Component*, 2> compressorPanels {}, vcaPanels {}, compressorPanelsAlt {}, vcaPanelsAlt {};
    juce::Component *filterLfoPanel = nullptr, *filterEnvPanel = nullptr, *filterLfoTimePanel = nullptr,
                    *filterLfoSyncPanel = nullptr, *filterLfoPanelAlt = nullptr, *filterEnvPanelAlt = nullptr,
                    *filterLfoTimePanelAlt = nullptr, *filterLfoSyncPanelAlt = nullptr;
    ImgAnim* insertTypeLight = nullptr;
    ImgAnim* insertTypeDark = nullptr;
    ImgAnim* stripInstrumentActivity = nullptr;
    ImgAnim* stripInstrumentName = nullptr;
    ImgButton *stripFilterEqCopy = nullptr, *stripFilterEqPaste = nullptr, *stripCompressorCopy = nullptr,
              *stripCompressorPaste = nullptr;
    NumericDisplay* stripBusSlot = nullptr;
    std::array<NumericDisplay*, 3> triggerBusSlots {};
    std::array<juce::Component*, numFx> fxPanels {}, fxPanelsAlt {};
    ImgButton* bus1Config = nullptr;

    // Pattern area
    ImgButton *copyTrackButton = nullptr, *pasteTrackButton = nullptr, *clearTrackButton = nullptr,
              *shiftTrackLeftButton = nullptr, *shiftTrackRightButton = nullptr;
    std::array<ImgButton*, 3> editModeButtons {};
    std::array<ImgButton*, 2> drawVelocityButtons {};
    std::array<ImgButton*, 5> drawArticulationButtons {};
    std::array<ImgButton*, 7> randomizeOptionButtons {};
    ImgButton* randomizePrevButton = nullptr;
    std::array<juce::Component*, 3> editModePanels {};
    std::array<juce::Component*, 3> attributePanels {};
    ImgSwitch* sequencerModeSwitch = nullptr;
    juce::Component* patternLivePanel = nullptr;
    juce::Component* patternHostPanel = nullptr;
    ImgButton* startStopButton = nullptr;
    std::array<ImgButton*, 12> numberButtons {};
    std::array<ImgButton*, 4> bankButtons {};
    std::array<ImgButton*, 12> noteButtons {};
    std::array<ImgButton*, 4> octaveButtons {};
    ImgButton* liveModeSettingsButton = nullptr;
    juce::Component *randomizeAmountsPlaceholder = nullptr, *tapButtonsPlaceholder = nullptr,
                    *patternDragPlaceholder = nullptr, *patternEditPanel = nullptr,
                    *patternEditorPlaceholder = nullptr, *patternEditorTracksPlaceholder = nullptr;

    VUMeterComp stripMeter, stripBusMeter;
    std::array<VUMeterComp, 2> masterMeters;
    std::array<BandMeter, 3> bandMeters;
    DrumMapKeyboard drumMapKeyboard;
    ExportOverlay exportOverlay;
    std::array<InstrumentControls, numInstruments> instruments;
    std::array<BusControls, 2> buses;
    float fxSlotLevels[2][numSlots][2] = {};
    std::unique_ptr<PatternSelectorDrag> patternSelectorDrag;
    std::unique_ptr<PatternEditorDrag> patternEditorDrag;
    Preset filterEqClipboard, compressorClipboard;
    int currentBank = 0;
    // Values of a kind as its browser found them: Cancel puts them back (none for patterns).
    std::unique_ptr<BrowserSnapshot> sceneSnapshot;
    std::array<std::unique_ptr<BrowserSnapshot>, numContentKinds> kindSnapshots;
    std::unique_ptr<SceneBrowser> sceneBrowser;
    std::unique_ptr<ContentBrowser> drumKitBrowser, masterBusBrowser;
    std::unique_ptr<SequencerBrowser> sequencerBrowser;
    std::array<std::unique_ptr<ContentBrowser>, numInstruments> instrumentBrowsers;
    PatternLoader patternLoader;
    std::unique_ptr<Orvo::AlertWindow> dropFailureAlert;
    std::unique_ptr<ScaledGUI::PopupMenuTargetComponent> liveModeMenuTarget;
    AsyncEditorResizer resizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumMachineEditor)
};
