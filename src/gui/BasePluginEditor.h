#pragma once

#include "core/PluginEditorInterface.h"
#include "core/SaveFileChooser.h"
#include "gui/AlertWindow.h"
#include "gui/DefaultLookAndFeel.h"
#include "gui/FrontWindow.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/ParameterInfo.h"
#include "gui/SkinEntry.h"
#include "gui/StandaloneWindowLook.h"
#include "parameters/Parameter.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/Panel.h"
#include "skin/PresetNameDisplay.h"
#include "skin/ParameterController.h"
#include "skin/Skin.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class AboutWindow;
class BasePlugin;
class BrowserSnapshot;
class ContentBrowser;
class HostAutomationWindow;
class ParameterManager;
class ParameterTooltip;
class Preset;

/** The framework's editor: one component per plug-in instance, created once by the plug-in and
    shown by every editor window the host opens. It owns what the framework shows around the
    skin (main panel and skin loading, settings menu, window stack, alerts, parameter popup and
    value tooltip, About and summary windows, the main content browser), listens to every
    parameter to keep the host informed, turns mouse gestures on skin widgets into popups,
    tooltips and resets, and saves its part of the state as the "Editor" element.

    Message thread; the skin loader's thread reaches it only under the message-manager lock.
    Its members are spread over BasePluginEditor*.cpp by concern (skins, menu, state). */
class BasePluginEditor : public PluginEditorInterface,
                         public juce::Component,
                         public FrontWindow,
                         public FrontWindow::Callback,
                         public juce::AsyncUpdater,
                         public Parameter::Listener,
                         public ParameterController::Listener,
                         public juce::Timer,
                         public Orvo::AlertWindow::Caller,
                         public ParameterInfo::Listener,
                         public juce::Button::Listener,
                         public PresetNameDisplay::Listener
{
public:
    static constexpr int defaultWidth = 800;
    static constexpr int defaultHeight = 600;
    static constexpr int timerPeriodMs = 25;
    static constexpr int tooltipDelayMs = 1000;
    /** The settings menu's ids leave room for this many themes and sizes. */
    static constexpr int maxMenuThemes = 10;
    static constexpr int maxMenuSizes = 40;

    explicit BasePluginEditor (BasePlugin& plugin);
    ~BasePluginEditor() override;

    /** Second set-up step, run by the plug-in right after creating the editor: scans the skins,
        creates the main content browser, requests the default skin or reports that none is
        installed. */
    void initialise();

    /** The plug-in's editor as the framework's editor; null when it has none or another kind. */
    static BasePluginEditor* of (const BasePlugin& plugin);

    /** The plug-in's start: reports host-display changes through the function, initialises,
        takes the look-and-feel and starts the 25 ms tick. */
    void startEditor (HostDisplayChange hostDisplayChange) override;
    /** The plug-in's stop before deleting the editor: the tick stops. */
    void stopEditor() override;

    //==============================================================================================
    // Hooks and overridable behaviour, in the framework's order.

    /** Message thread: reaction to a parameter change. An override must call the base. */
    virtual void handleParameterChange (Parameter& parameter);
    virtual juce::String getParameterValueText (Parameter& parameter) { return parameter.getDisplayText(); }
    virtual void skinsInitialised() {}
    /** Every 25 ms tick while no skin loads, and when the visibility changes. */
    virtual void refreshGui (bool /*visible*/) {}
    virtual void skinApplied() {}
    juce::String getStateElementName() override { return "Editor"; }
    virtual bool isStateElement (const juce::XmlElement& element);
    /** A new "Editor" element; editorFlags 1 when it goes to the default-state file. */
    std::unique_ptr<juce::XmlElement> createStateXml (int editorFlags) override;
    /** Applies an "Editor" element; false (and nothing changed) for any other element. */
    bool restoreState (const juce::XmlElement& element) override;
    virtual juce::ValueTree getBrowsersState();
    virtual void setBrowsersState (const juce::ValueTree& tree);
    virtual void stateRestored() {}
    virtual bool allowsSkinChoice() { return true; }
    /** Width in pixels of a skin at 100 %. */
    virtual int getReferenceWidth() { return 1200; }
    virtual juce::String getDefaultTheme() { return "Default"; }
    /** Children whose "pluginThemes" ("|"-separated) name skin themes; the child's type is the
        colour scheme for them. */
    virtual juce::ValueTree getThemeMap() { return {}; }
    virtual void skinLoadingStarted() {}
    /** After the main panel of a skin was installed: derived editors build their part. */
    virtual void createGuiFromSkin (Skin& /*skin*/, const juce::String& /*name*/, const juce::String& /*theme*/) {}
    virtual void parameterReverted (Parameter& /*parameter*/) {}
    virtual ContentBrowser* getContentBrowser (int contentKind);
    virtual juce::String getTooltipText (Parameter& parameter) { return parameter.getDisplayText(); }
    virtual juce::Colour getTooltipBackgroundColour() { return juce::Colour (0xff000000); }
    virtual juce::Colour getTooltipTextColour() { return juce::Colour (0xffffffff); }
    virtual juce::Colour getTooltipOutlineColour() { return juce::Colour (0xff808080); }
    virtual juce::Justification getTooltipJustification (int /*parameterIndex*/) { return juce::Justification (12); }
    virtual juce::Point<int> getTooltipOffset (int /*parameterIndex*/) { return {}; }
    virtual std::unique_ptr<AboutWindow> createAboutWindow();
    virtual juce::Rectangle<int> getAboutWindowArea() { return aboutWindowArea; }
    virtual std::unique_ptr<juce::Drawable> createLogo() { return nullptr; }

    //==============================================================================================
    // Skins (BasePluginEditorSkins.cpp, BasePluginEditorSkinLoading.cpp)

    /** The overlay that hides the editor while a skin package is read and its widgets are built,
        and the thread that does it: the package is read and its images decoded while the message
        thread runs on, the widgets are built under the message-manager lock. A 50 ms timer starts
        the thread, polls for its end and hands the result to the editor; when no thread can be
        started, its first tick loads the skin on the message thread. */
    class SkinLoader : public juce::Component,
                       public juce::Thread,
                       public juce::Timer
    {
    public:
        explicit SkinLoader (BasePluginEditor& editor);
        ~SkinLoader() override;

        /** Reads the entry's package and builds its main panel, all at once on the message
            thread. */
        void loadSkin();
        /** Message thread: takes what a load needs of the editor, the package's path and the
            skin object (which opens nothing yet). */
        void beginLoad();
        /** Opens the package, checks its description and decodes every image it names: neither
            the editor nor any component is touched, so the loader thread runs it without a lock.
            False when the thread was asked to stop meanwhile. */
        bool readSkin();
        /** Builds the main panel from the description read (message thread, or under the
            message-manager lock) and flags the load finished. */
        void buildPanel();
        /** Message thread: hands the result to the editor and takes the overlay away. When the
            load failed and no skin is on screen yet, the default skin is loaded in its place
            first, so the error box stands over it. */
        void finish();
        /** Whether a load is under way: between the start and the installed result. */
        bool isBusy() const;

        /** Runs a part of a load. What it throws (memory that a package or an image asks for
            and cannot have) ends the load as a refused one: the reason is kept for the error
            box, and the load counts as finished. False when it threw. */
        bool guarded (const std::function<void()>& part);
        /** Hands what was loaded to the editor; a load that threw gives no panel and the skin
            notes why. */
        void install();

        void run() override;
        void timerCallback() override;
        void paint (juce::Graphics&) override;
        void parentSizeChanged() override;

        BasePluginEditor& editor;
        SkinEntry entry;
        juce::String path;
        std::unique_ptr<Skin> skin;
        juce::ValueTree description;
        std::unique_ptr<Panel> panel;
        juce::String caption;
        /** Why the load threw; empty unless it did. */
        juce::String failure;
        /** 1 from the first tick of a load until its result is installed. */
        std::atomic<int> loading { 0 };
        /** Set by the thread when the package is read and the panel built. */
        std::atomic<int> finished { 0 };
        bool loadingSynchronously = false;

        JUCE_DECLARE_NON_COPYABLE (SkinLoader)
    };

    /** Asks, once the changed skin shows, whether to keep it. */
    class SkinSizeChangedAlertAsync : public juce::AsyncUpdater
    {
    public:
        explicit SkinSizeChangedAlertAsync (BasePluginEditor& owner) : editor (owner) {}
        ~SkinSizeChangedAlertAsync() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override;

    private:
        BasePluginEditor& editor;
    };

    /** Installs a loaded skin, or reports why it failed; deletes the skin in every case and a
        panel that was not installed. */
    void applySkin (const SkinEntry& entry, const juce::String& path, std::unique_ptr<Skin> skin, std::unique_ptr<Panel> panel);
    SkinLoader& getSkinLoader() noexcept { return *skinLoader; }
    /** The skin object of one load, for the package and its key (message thread, as the load
        begins; the loader's thread then uses the skin alone). */
    virtual std::unique_ptr<Skin> createSkin (const juce::File& package, const juce::String& publicKey);

    /** Lists the packages of "Skins" and of its direct sub-folders and picks the default. */
    void scanSkins();
    /** Index of the entry in the list (ignoring case), -1 when absent. */
    int findSkinEntry (const SkinEntry& entry) const;
    /** Asks for a skin; loads it now when the editor was opened once, else on its first opening.
        The newest request wins: one made while another waits or loads follows that load, even
        when it names the skin shown. */
    void requestSkin (const SkinEntry& entry, bool confirmAfterLoad, bool restoring);
    /** Starts loading the requested skin: asynchronously behind the overlay, or (false) at once on
        the calling thread. */
    void loadRequestedSkin (bool asynchronous);
    /** Sets the system scale (clamped to 1..4; not finite reads as 1); either flag suppresses
        the confirmation. */
    void onSystemScaleChanged (float scale, bool silent, bool silentToo);
    /** The folder the skins are installed in. */
    juce::File getSkinsFolder() const;
    /** The package file of an entry of the list. */
    juce::File getSkinFile (const SkinEntry& entry) const;

    const juce::Array<SkinEntry>& getSkinList() const noexcept { return skinList; }
    const SkinEntry& getDefaultSkin() const noexcept { return defaultSkin; }
    const SkinEntry& getPreviousSkin() const noexcept { return previousSkin; }
    float getSystemScale() const noexcept { return systemScale; }
    float getPreviousSystemScale() const noexcept { return previousSystemScale; }
    /** The editor's main panel of the current skin; null without a skin. */
    juce::Component* getMainPanel() const noexcept { return mainPanel.get(); }

    //==============================================================================================
    // Settings menu (BasePluginEditorMenu.cpp)

    /** Builds the settings menu from the current state (it also refreshes the theme and size
        lists the result handler reads). */
    juce::PopupMenu createSettingsMenu();
    /** Shows the settings menu at the skin's "Settings" widget. */
    void showSettingsMenu();
    /** The menu's completion: a dismissed menu (0) does nothing, any other id is run. */
    void settingsMenuFinished (int id);
    /** Runs the menu item with that id. */
    void handleSettingsMenuResult (int id);
    void addSystemScaleItem (juce::PopupMenu& menu, float value, int& id);
    void addQualitySubmenu (juce::PopupMenu& menu, Parameter* parameter, const juce::String& title, int firstId);
    /** Renders the editor and asks where to save the picture. */
    void saveSnapshot();

    /** The file actions of the menu, apart from choosing the file: the two saves take the name
        the user confirmed (saveChosenFile; true only when the file was written now). */
    void loadMidiMap (const juce::File& file);
    bool saveMidiMap (const juce::File& chosen);
    void loadAutomationTemplate (const juce::File& file);
    bool saveAutomationTemplate (const juce::File& chosen);
    /** Writes the picture as PNG into the file; nothing when the file cannot be opened. */
    static bool writeSnapshot (const juce::Image& image, const juce::File& file);
    /** Shows a save dialog whose chooser does not warn before overwriting and hands the confirmed
        name to saveChosen, which is to save it through saveChosenFile. */
    void chooseFileToSave (const juce::String& title, const juce::String& extension,
                           std::function<void (const juce::File& chosen)> saveChosen);
    /** Saves the chosen name with the extension added (SaveFileChooser): when that file exists,
        the user is asked once, here, and only Overwrite saves; a write that fails is told under
        the dialog's title. True only when the file was written now. */
    bool saveChosenFile (const juce::String& title, const juce::String& extension, const juce::File& chosen,
                         const SaveFileChooser::Save& write);
    /** Asks, under the save dialog's title, whether the existing file may be overwritten; only
        Overwrite calls the save. A question still open is replaced by this one. */
    void askBeforeOverwriting (const juce::String& title, const juce::File& existing, std::function<void()> save);
    /** Tells, under the save dialog's title, that the file could not be written; a message still
        open is replaced by this one. */
    void tellSaveFailed (const juce::String& title, const juce::File& target);
    /** Tells, under the title, that a file command failed; a message still open is replaced. */
    void tellFailure (const juce::String& title, const juce::String& message);
    juce::String getMidiMapExtension() const;
    juce::String getAutomationTemplateExtension() const;

    const juce::StringArray& getMenuThemes() const noexcept { return menuThemes; }
    const juce::StringArray& getMenuSizes() const noexcept { return menuSizes; }
    /** The size label of a skin name: "150%" for 1800 at a reference width of 1200, else the name. */
    juce::String getSizeLabel (const juce::String& name);

    // Menu extension points of derived editors (empty by default).
    std::function<void (juce::PopupMenu&)> addMainMenuItems, addGuiMenuItems, addMidiMenuItems, addSuperPowersMenuItems;
    std::function<void (int)> onMainMenuItem, onGuiMenuItem, onMidiMenuItem, onSuperPowersMenuItem;

    //==============================================================================================
    // Windows and widgets

    void showAboutWindow();
    /** Opens the parameter popup beside a widget; nothing for a null widget. */
    void showParameterInfo (Parameter& parameter, juce::Component* widget);
    /** Resets the parameter of the widget under the mouse to its current preset's value. */
    void revertParameterOfWidget (const juce::MouseEvent& event, bool forced);
    void handleParameterChangeByIndex (int index);
    /** Tells the host that the plug-in state changed (never under Ableton Live). */
    void sendHostDisplayUpdate();
    /** Runs a preset-name command (1 previous, 2 next, 4 browse, 8 save, 16 init, 32 reload) of
        the display, which must be the skin's preset-name display (null matches its absence). */
    void presetNameCommand (PresetNameDisplay* display, int command) override;

    AboutWindow* getAboutWindow() const noexcept { return aboutWindow.get(); }
    HostAutomationWindow* getAutomationWindow() const noexcept { return automationWindow.get(); }
    ParameterInfo* getParameterInfo() const noexcept { return parameterInfo.get(); }
    ParameterTooltip* getValueTooltip() const noexcept { return valueTooltip.get(); }
    juce::TooltipWindow& getTooltipWindow() noexcept { return tooltipWindow; }
    Orvo::AlertWindow* getErrorAlert() const noexcept { return errorAlert.get(); }
    Orvo::AlertWindow* getSkinConfirmation() const noexcept { return skinConfirmation.get(); }
    Orvo::AlertWindow* getScaleConfirmation() const noexcept { return scaleConfirmation.get(); }
    Orvo::AlertWindow* getRestoreFactoryQuestion() const noexcept { return restoreFactoryQuestion.get(); }
    Orvo::AlertWindow* getSaveCurrentQuestion() const noexcept { return saveCurrentQuestion.get(); }
    Orvo::AlertWindow* getOverwriteQuestion() const noexcept { return overwriteQuestion.get(); }
    Orvo::AlertWindow* getSaveFailureAlert() const noexcept { return saveFailureAlert.get(); }
    DefaultLookAndFeel& getDefaultLookAndFeel() noexcept { return lookAndFeel; }
    BasePlugin& getPlugin() const noexcept { return plugin; }
    bool runsUnderAax() const;
    /** The host as the editor read it at construction; tests pose as another host. */
    juce::PluginHostType::HostType getHostType() const noexcept { return hostType; }
    void setHostType (juce::PluginHostType::HostType type) noexcept { hostType = type; }

    //==============================================================================================
    // Component, interfaces

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    /** The release of the press that made the value tooltip takes it away. */
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void frontWindowClosed (juce::Component* window, juce::Component* cause) override;
    void handleAsyncUpdate() override;
    void parameterChanged (Parameter* parameter) override;
    void controllerValueChanged (ParameterController*) override {}
    void timerCallback() override;
    /** Whether the editor and every component above it are visible and the topmost is on the
        desktop: what isShowing() tells, without asking the window system about minimising. */
    bool isVisibleUpToTheDesktop() const;
    void alertClosed (Orvo::AlertWindow* alert, int result) override;
    void parameterInfoResized (ParameterInfo* popup) override;
    void parameterInfoClosed (ParameterInfo* popup) override;
    void buttonClicked (juce::Button*) override {}

    // Both bases answer "contains": a point (the component) and a window (the stack).
    using juce::Component::contains;
    using FrontWindow::contains;

    //==============================================================================================
    // Shared with the host adapter's editor wrapper.

    /** Set by the editor wrapper the first time it shows the editor. */
    bool openedOnce = false;
    /** Held by the editor wrapper while it reads currentSkin; the editor writes it only on the
        message thread. */
    juce::CriticalSection skinLock;
    SkinEntry currentSkin;
    SkinEntry requestedSkin;
    float systemScale = 1.0f;

    /** Forwards host-display changes to the processor; empty means none is sent. */
    std::function<void (const juce::AudioProcessorListener::ChangeDetails&)> onHostDisplayChange;

protected:
    /** Whether the mouse event's component lies inside the main panel. */
    bool isInsidePanel (const juce::Component* component) const;
    /** The widget of an event as a parameter-bound widget with a first parameter, or null. */
    static ParameterController* boundControllerOf (juce::Component* widget);
    void setSystemScaleSilently (double scale);
    /** Chooses a file and hands it to the action (not called when the dialog is cancelled);
        tests replace the dialog. */
    virtual void chooseFile (const juce::String& title, const juce::String& wildcard, bool forSaving,
                             std::function<void (const juce::File&)> action);

    BasePlugin& plugin;
    ParameterManager& parameterManager;
    juce::SharedResourcePointer<GlobalGuiTheme> colourScheme;

    juce::StringArray menuThemes, menuSizes;

    std::unique_ptr<Orvo::AlertWindow> restoreFactoryQuestion, saveCurrentQuestion, skinConfirmation,
        scaleConfirmation, errorAlert, overwriteQuestion, saveFailureAlert;
    /** The save the overwrite question holds back until it is answered. */
    std::function<void()> pendingSave;

    juce::TooltipWindow tooltipWindow { this, tooltipDelayMs };
    juce::PluginHostType::HostType hostType;
    float previousSystemScale = 1.0f;

    // Named widgets of the current skin; null when it has none.
    ImgAnim* settingsAnim = nullptr;
    ImgButton* settingsButton = nullptr;
    PresetNameDisplay* presetNameDisplay = nullptr;
    ImgButton* presetPreviousButton = nullptr;
    ImgButton* presetNextButton = nullptr;
    ImgButton* presetSaveButton = nullptr;

    juce::Array<SkinEntry> skinList;
    SkinEntry defaultSkin, previousSkin;
    bool confirmAfterLoad = false;
    bool restoringSkin = false;
    /** A request arrived while a load ran: it follows once that load is installed. */
    bool newerRequestWaiting = false;
    std::unique_ptr<SkinLoader> skinLoader;
    std::unique_ptr<SkinSizeChangedAlertAsync> skinSizeChangedAlert;

    std::unique_ptr<juce::Component> mainPanel;

    struct ContentBrowserDeleter
    {
        void operator() (ContentBrowser*) const;
    };
    std::unique_ptr<ContentBrowser, ContentBrowserDeleter> contentBrowser;
    /** Kind 0 as it was when the browser opened; Cancel puts it back. */
    std::shared_ptr<BrowserSnapshot> presetSnapshot;
    ContentBrowserLAF contentBrowserLookAndFeel;

    std::unique_ptr<ParameterInfo> parameterInfo;
    std::unique_ptr<ParameterTooltip> valueTooltip;
    juce::Component::SafePointer<juce::Component> popupWidget;
    bool parameterInfoExpanded = false;

    std::unique_ptr<AboutWindow> aboutWindow;
    std::unique_ptr<HostAutomationWindow> automationWindow;
    juce::Rectangle<int> aboutWindowArea { 0, 0, 950, 320 };

    DefaultLookAndFeel lookAndFeel;

private:
    /** JUCE asks only its default look-and-feel for typefaces: while any editor exists, a
        framework look-and-feel is the default, so every text uses the embedded faces. */
    struct DefaultLookAndFeelInstaller
    {
        DefaultLookAndFeelInstaller();
        ~DefaultLookAndFeelInstaller();
        DefaultLookAndFeel lookAndFeel;
    };

    void createContentBrowser();
    /** Keeps the main browser at 90 % of the editor once a skin has given the editor its size. */
    void fitContentBrowser();
    void closeContentBrowser (bool accepted);
    /** Deletes a job window the browser runs (waiting for its job), before anything else goes. */
    void deleteContentBrowserJob();
    void openContentBrowser();

    /** Whether a skin load is under way (the editor ignores parameters and ticks meanwhile). */
    bool isSkinLoading() const;
    /** Whether a requested skin waits for its load to start or is being loaded. */
    bool isSkinRequestPending() const;
    /** Shows the hover (true) or rest frame of the "Settings" animation. */
    void showSettingsFrame (bool hover);
    /** Whether a double click on the widget may reset its parameter. */
    static bool allowsDoubleClickRevert (juce::Component* widget);
    void destroySkinMachinery();
    /** Finds the skin's "Settings", "PresetName" and preset button widgets. */
    void lookUpNamedWidgets (Skin& skin);

    juce::SharedResourcePointer<DefaultLookAndFeelInstaller> defaultLookAndFeelInstaller;
    std::unique_ptr<juce::FileChooser> fileChooser;
    /** Whether a save dialog chooseFile shows warns before replacing the file named in it; off
        while chooseFileToSave shows one, which asks about the completed name itself. */
    bool saveDialogWarns = true;
    /** Whether the editor showed at the last tick (the plug-in's snapshot of its state is taken
        while it shows). */
    bool shownAtLastTick = false;
    StandaloneWindowLook standaloneWindowLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BasePluginEditor)
};
