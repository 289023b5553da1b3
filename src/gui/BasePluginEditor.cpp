#include "gui/BasePluginEditor.h"

#include "content/Preset.h"
#include "core/BasePlugin.h"
#include "gui/AboutWindow.h"
#include "gui/HostAutomationWindow.h"
#include "gui/ParameterTooltip.h"
#include "gui/ScaledGUI.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

#include <utility>

namespace
{
constexpr int aboutIndex = 100002;

// Preset commands of the preset parameters 100003-100008, as the preset-name display numbers them.
int presetCommandOf (int index)
{
    switch (index)
    {
        case 100003: return 1;  // Preset Previous
        case 100004: return 2;  // Preset Next
        case 100005: return 4;  // Preset Browse
        case 100006: return 16; // Preset Init
        case 100007: return 32; // Preset Reload
        case 100008: return 8;  // Preset Save
        default: return 0;
    }
}

bool inRangesOfKind (BasePlugin& plugin, int kind, int index)
{
    const auto* presetKind = plugin.getPresetKind (kind);
    return presetKind != nullptr && presetKind->containsIndex (index);
}
} // namespace

//==================================================================================================
BasePluginEditor::DefaultLookAndFeelInstaller::DefaultLookAndFeelInstaller()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

BasePluginEditor::DefaultLookAndFeelInstaller::~DefaultLookAndFeelInstaller()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==================================================================================================
BasePluginEditor::BasePluginEditor (BasePlugin& pluginToUse)
    : FrontWindow (static_cast<juce::Component&> (*this)),
      plugin (pluginToUse),
      parameterManager (pluginToUse.getParameterManager()),
      hostType (juce::PluginHostType().type)
{
    skinSizeChangedAlert = std::make_unique<SkinSizeChangedAlertAsync> (*this);
    skinLoader = std::make_unique<SkinLoader> (*this);

    setLookAndFeel (&lookAndFeel);
    tooltipWindow.setOpaque (false);

    for (int i = 0; i < parameterManager.getNumParameters(); ++i)
        if (auto* parameter = parameterManager.getParameterAt (i))
            parameter->addAsyncListener (this);

    if (getWidth() != defaultWidth || getHeight() != defaultHeight)
        setSize (defaultWidth, defaultHeight);
}

BasePluginEditor::~BasePluginEditor()
{
    // The Standalone's window outlives its editor: it takes its own look back while the editor is
    // still whole, as the change reaches every component inside it.
    standaloneWindowLook.release();

    // A browser job uses the panes and the sources; it ends before any of them goes.
    deleteContentBrowserJob();

    // A load that has not installed its result stops here: a thread waiting for the
    // message-manager lock gives up, a result already built is deleted with the loader.
    if (skinLoader != nullptr)
    {
        skinLoader->stopTimer();
        skinLoader->stopThread (10000);
    }

    // The windows' openers are told while the editor is still whole.
    closeAll();
    stopTimer();
    cancelPendingUpdate();
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);

    for (int i = 0; i < parameterManager.getNumParameters(); ++i)
        if (auto* parameter = parameterManager.getParameterAt (i))
            parameter->removeAsyncListener (this);

    contentBrowser.reset();
    setLookAndFeel (nullptr);

    automationWindow.reset();
    aboutWindow.reset();
    valueTooltip.reset();
    parameterInfo.reset();
    restoreFactoryQuestion.reset();
    saveCurrentQuestion.reset();
    skinConfirmation.reset();
    scaleConfirmation.reset();
    errorAlert.reset();
    overwriteQuestion.reset();
    saveFailureAlert.reset();
    destroySkinMachinery();
}

void BasePluginEditor::initialise()
{
    scanSkins();
    if (plugin.hasMainPresetKind())
        createContentBrowser();

    if (findSkinEntry (defaultSkin) < 0)
        errorAlert = Orvo::AlertWindow::showOk (*this, "Skin error",
                                                "Plugin skins not found in directory:\n" + getSkinsFolder().getFullPathName()
                                                    + "\nPlease reinstall to repair.");
    else
        requestSkin (defaultSkin, false, false);

    skinsInitialised();
}

// The plug-in's default editor is made here, beside the editor, so that the plug-in base knows
// its editor only through PluginEditorInterface.
std::unique_ptr<PluginEditorInterface> BasePlugin::createEditor()
{
    return std::make_unique<BasePluginEditor> (*this);
}

BasePluginEditor* BasePluginEditor::of (const BasePlugin& plugin)
{
    return dynamic_cast<BasePluginEditor*> (plugin.getEditor());
}

void BasePluginEditor::startEditor (HostDisplayChange hostDisplayChange)
{
    onHostDisplayChange = std::move (hostDisplayChange);
    initialise();
    sendLookAndFeelChange();
    startTimer (timerPeriodMs);
}

void BasePluginEditor::stopEditor()
{
    stopTimer();
}

void BasePluginEditor::parentHierarchyChanged()
{
    const auto* processor = plugin.getProcessor();
    if (processor == nullptr || processor->wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    // Later, not inside the move: a window taking a new look makes its peer again, and the
    // wrapper places its window only after it has put the editor in.
    juce::MessageManager::callAsync ([editor = juce::Component::SafePointer<BasePluginEditor> (this)]
    {
        if (editor != nullptr)
            editor->standaloneWindowLook.attachTo (*editor);
    });
}

bool BasePluginEditor::runsUnderAax() const
{
    const auto* processor = plugin.getProcessor();
    return processor != nullptr && processor->wrapperType == juce::AudioProcessor::wrapperType_AAX;
}

//==================================================================================================
// Parameters

void BasePluginEditor::parameterChanged (Parameter* parameter)
{
    if (parameter == nullptr || isSkinLoading())
        return;
    handleParameterChange (*parameter);
}

void BasePluginEditor::handleParameterChange (Parameter& parameter)
{
    const int index = parameter.getIndex();

    if (inRangesOfKind (plugin, 0, index))
        sendHostDisplayUpdate();
    if (inRangesOfKind (plugin, 29, index) || inRangesOfKind (plugin, 30, index))
        sendHostDisplayUpdate();

    // Commands of momentary buttons: they act on a switch-on even when a quick click's release
    // came before the notice.
    if (index == aboutIndex && parameter.wasSwitchedOn())
    {
        parameter.setBoolValue (false, true);
        showAboutWindow();
    }

    if (index == BasePlugin::realtimeQualityIndex || index == BasePlugin::offlineQualityIndex)
        sendHostDisplayUpdate();

    if (const int command = presetCommandOf (index); command != 0 && parameter.wasSwitchedOn())
        presetNameCommand (presetNameDisplay, command);
}

void BasePluginEditor::handleParameterChangeByIndex (int index)
{
    if (auto* parameter = parameterManager.getParameter (index))
        handleParameterChange (*parameter);
}

void BasePluginEditor::sendHostDisplayUpdate()
{
    using Host = juce::PluginHostType;
    // Live re-reads the whole plug-in on every such notice; it gets none.
    if (hostType == Host::AbletonLive6 || hostType == Host::AbletonLive7 || hostType == Host::AbletonLive8
        || hostType == Host::AbletonLive9 || hostType == Host::AbletonLive10 || hostType == Host::AbletonLive11
        || hostType == Host::AbletonLiveGeneric)
        return;
    if (onHostDisplayChange)
        onHostDisplayChange (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

//==================================================================================================
// Mouse

bool BasePluginEditor::isInsidePanel (const juce::Component* component) const
{
    return mainPanel != nullptr && component != nullptr && mainPanel->isParentOf (component);
}

ParameterController* BasePluginEditor::boundControllerOf (juce::Component* widget)
{
    auto* controller = dynamic_cast<ParameterController*> (widget);
    return controller != nullptr && controller->getFirstParameter() != nullptr ? controller : nullptr;
}

void BasePluginEditor::mouseEnter (const juce::MouseEvent& event)
{
    if (settingsAnim != nullptr && event.eventComponent == settingsAnim)
        showSettingsFrame (true);
}

void BasePluginEditor::mouseExit (const juce::MouseEvent& event)
{
    if (settingsAnim != nullptr && event.eventComponent == settingsAnim)
        showSettingsFrame (false);
}

void BasePluginEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* widget = event.eventComponent;
    if (settingsAnim != nullptr && widget == settingsAnim)
    {
        showSettingsMenu();
        return;
    }
    if (! isInsidePanel (widget))
        return;

    if (event.mods.isLeftButtonDown())
    {
        if (event.mods.isShiftDown())
        {
            revertParameterOfWidget (event, true);
            return;
        }
        auto* controller = boundControllerOf (widget);
        if (controller == nullptr || ! parameterManager.showsValueTooltip (controller->getFirstParameter()))
            return;

        popupWidget = widget;
        valueTooltip.reset();
        valueTooltip = std::make_unique<ParameterTooltip> (*this, *controller->getFirstParameter(), *widget);
        auto* shown = valueTooltip.get();
        // Deleted after its own callback has returned.
        valueTooltip->onClose = [safeThis = juce::Component::SafePointer<BasePluginEditor> (this), shown]
        {
            juce::MessageManager::callAsync ([safeThis, shown]
            {
                if (safeThis != nullptr && safeThis->valueTooltip.get() == shown)
                    safeThis->valueTooltip.reset();
            });
        };
    }
    else if (event.mods.isRightButtonDown())
    {
        auto* controller = boundControllerOf (widget);
        if (controller == nullptr)
            return;
        auto* parameter = controller->getFirstParameter();
        if (parameterInfo != nullptr && contains (parameterInfo.get()) && parameterInfo->getFirstParameter() == parameter)
            return;
        if (dynamic_cast<StringParameter*> (parameter) != nullptr)
            return;
        if (parameterManager.canBeMidiControlled (parameter))
            if (auto* assignable = parameterManager.getAssignableParameter (parameter))
                showParameterInfo (*assignable, widget);
    }
}

void BasePluginEditor::mouseUp (const juce::MouseEvent& event)
{
    // A press that began no change gesture (on a text, an animation, a disabled control) would
    // leave the tooltip waiting for a gesture end, to pop up at every later change of its
    // parameter. The widget has had the release first and ended its own gesture.
    if (valueTooltip == nullptr || event.eventComponent == nullptr || event.eventComponent != valueTooltip->getWidget())
        return;
    removeWindow (valueTooltip.get());
    valueTooltip.reset();
}

void BasePluginEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    auto* widget = event.eventComponent;
    if (! event.mods.isLeftButtonDown() || ! isInsidePanel (widget) || ! allowsDoubleClickRevert (widget))
        return;
    revertParameterOfWidget (event, false);
}

void BasePluginEditor::revertParameterOfWidget (const juce::MouseEvent& event, bool forced)
{
    auto* controller = dynamic_cast<ParameterController*> (event.eventComponent);
    if (controller == nullptr || (! forced && ! controller->allowsRevert))
        return;
    auto* parameter = controller->getFirstParameter();
    if (parameter == nullptr)
        return;
    if (auto* stored = parameterManager.getStoredParameter (parameter))
    {
        plugin.revertParameterToCurrentPreset (stored->getIndex());
        parameterReverted (*stored);
    }
}

//==================================================================================================
// Parameter popup

void BasePluginEditor::showParameterInfo (Parameter& parameter, juce::Component* widget)
{
    if (widget == nullptr)
        return;
    popupWidget = widget;
    plugin.getMidiControlMap().cancelLearn();
    if (parameterInfo != nullptr)
        parameterInfoExpanded = parameterInfo->isExpanded();

    parameterInfo.reset();
    parameterInfo = std::make_unique<ParameterInfo> (plugin, parameter, parameterInfoExpanded);
    ScaledGUI::applyScale (*parameterInfo);
    parameterInfo->addListener (this);
    parameterInfoResized (parameterInfo.get());
    // The keys go to the popup itself, as to any window that opens: Tab then reaches its
    // host-automation switch, while Return and Space press nothing. Left where they were, they
    // would stay with the window behind it, where Tab never reaches the popup.
    if (parameterInfo->isShowing())
        parameterInfo->grabKeyboardFocus();
}

void BasePluginEditor::parameterInfoResized (ParameterInfo* popup)
{
    if (popup == nullptr || popupWidget == nullptr)
        return;

    const int panelWidth = mainPanel != nullptr ? mainPanel->getWidth() : getWidth();
    const auto widgetArea = getLocalArea (popupWidget.getComponent(), popupWidget->getLocalBounds());
    const int scaledWidth = (int) std::ceil ((float) popup->getWidth() * ScaledGUI::getInstance().scale);

    if (scaledWidth + widgetArea.getRight() < panelWidth)
        showWindow (*this, popup, popupWidget.getComponent(), juce::Justification::centredLeft,
                    juce::Justification::centredRight, { 5, 0 }, FrontWindow::transient);
    else
        showWindow (*this, popup, popupWidget.getComponent(), juce::Justification::centredRight,
                    juce::Justification::centredLeft, { -5, 0 }, FrontWindow::transient);
}

void BasePluginEditor::parameterInfoClosed (ParameterInfo* popup)
{
    removeWindow (popup);
}

void BasePluginEditor::frontWindowClosed (juce::Component* window, juce::Component*)
{
    if (window == nullptr)
        return;
    if (window == parameterInfo.get())
    {
        parameterInfoExpanded = parameterInfo->isExpanded();
        parameterInfo.reset();
        plugin.getMidiControlMap().cancelLearn();
    }
    else if (window == aboutWindow.get())
    {
        aboutWindow.reset();
    }
    else if (window == automationWindow.get())
    {
        automationWindow.reset();
    }
}

//==================================================================================================
// About window

std::unique_ptr<AboutWindow> BasePluginEditor::createAboutWindow()
{
    return std::make_unique<AboutWindow> (*this);
}

void BasePluginEditor::showAboutWindow()
{
    aboutWindow.reset();
    aboutWindow = createAboutWindow();
    if (aboutWindow == nullptr)
        return;

    aboutWindow->sendLookAndFeelChange();
    addChildComponent (aboutWindow.get());
    ScaledGUI::setScaledBounds (*aboutWindow, getAboutWindowArea());
    showWindow (*this, aboutWindow.get(), nullptr, juce::Justification::centred, juce::Justification::centred, {},
                FrontWindow::modalAlert);
}

//==================================================================================================
// Alerts

void BasePluginEditor::alertClosed (Orvo::AlertWindow* alert, int result)
{
    constexpr int okResult = Orvo::AlertWindow::ok;
    if (alert == nullptr)
        return;

    if (alert == restoreFactoryQuestion.get())
    {
        restoreFactoryQuestion.reset();
        if (result == okResult && ! plugin.restoreDefaultState())
            tellFailure ("Restore default state",
                         "\"" + plugin.getDefaultStateFile().getFullPathName() + "\" could not be removed.");
    }
    else if (alert == saveCurrentQuestion.get())
    {
        saveCurrentQuestion.reset();
        if (result == okResult && ! plugin.saveDefaultState())
            tellSaveFailed ("Save default state", plugin.getDefaultStateFile());
    }
    else if (alert == skinConfirmation.get())
    {
        skinConfirmation.reset();
        if (result == Orvo::AlertWindow::cancel)
            requestSkin (previousSkin, false, true);
        else if (result == okResult)
            sendHostDisplayUpdate();
    }
    else if (alert == scaleConfirmation.get())
    {
        scaleConfirmation.reset();
        if (result == Orvo::AlertWindow::cancel)
            setSystemScaleSilently (previousSystemScale);
        else if (result == okResult)
            sendHostDisplayUpdate();
    }
    else if (alert == errorAlert.get())
    {
        errorAlert.reset();
    }
    else if (alert == saveFailureAlert.get())
    {
        saveFailureAlert.reset();
    }
    else if (alert == overwriteQuestion.get())
    {
        overwriteQuestion.reset();
        const auto save = std::exchange (pendingSave, nullptr);
        if (result == Orvo::AlertWindow::overwrite && save)
            save();
    }
}

//==================================================================================================
// Timer, visibility, painting

void BasePluginEditor::timerCallback()
{
    if (isSkinLoading())
        return;
    refreshGui (isVisible());

    // What the user changes (a search text, a toggle, a pane) reaches the state a host saves on
    // its own thread, where no component may be read: taken while the editor shows, and once
    // more after it was hidden. Not isShowing(): it asks the X server every tick whether the
    // window is minimised, under an atom that exists only once a window manager has made it; on a
    // display without one that is an X error every tick, which a host's error handler may take
    // as fatal. A minimised editor still counts as shown here (the user changes nothing there).
    const bool showing = isVisibleUpToTheDesktop();
    if (showing || shownAtLastTick)
        plugin.refreshEditorStateSnapshot();
    shownAtLastTick = showing;
}

bool BasePluginEditor::isVisibleUpToTheDesktop() const
{
    const juce::Component* component = this;
    for (; component->getParentComponent() != nullptr; component = component->getParentComponent())
        if (! component->isVisible())
            return false;
    return component->isVisible() && component->isOnDesktop();
}

void BasePluginEditor::visibilityChanged()
{
    if (! isVisible())
        juce::PopupMenu::dismissAllActiveMenus();
    refreshGui (isVisible());
}

void BasePluginEditor::paint (juce::Graphics& g)
{
    // Without a skin the editor is a plain dark surface.
    if (mainPanel == nullptr)
        g.fillAll (juce::Colour (0xff202020));
}
