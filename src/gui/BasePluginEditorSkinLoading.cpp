// Loading and installing skins: the overlay and its thread, installing the result, and the
// confirmation of a changed skin.
//
// Only one load runs at a time. A skin requested while one runs waits until that load is
// installed and then loads; so the newest request wins, nothing is installed twice, and the
// overlay goes with each installed result.

#include "gui/BasePluginEditor.h"

#include "core/BasePlugin.h"
#include "gui/ScaledGUI.h"
#include "skin/EnumDisplay.h"
#include "skin/ImgSwitch.h"
#include "skin/PackageSkin.h"
#include "skin/TextDisplay.h"

namespace
{
constexpr int loaderTickMs = 50;
constexpr int overlayColour = (int) 0xa6000000;
constexpr const char* abandoned = "The skin could not be loaded";
} // namespace

//==================================================================================================
BasePluginEditor::SkinLoader::SkinLoader (BasePluginEditor& owner)
    : juce::Thread ("SkinLoader"),
      editor (owner)
{
    setInterceptsMouseClicks (true, true);
}

BasePluginEditor::SkinLoader::~SkinLoader()
{
    stopTimer();
    // A thread still waiting for the message-manager lock gives up at once.
    stopThread (10000);
}

bool BasePluginEditor::SkinLoader::isBusy() const
{
    return loadingSynchronously || isTimerRunning() || isThreadRunning() || loading.load() != 0;
}

void BasePluginEditor::SkinLoader::run()
{
    // Reading the package and decoding its images (most of a load) needs no lock: the message
    // thread runs on meanwhile. It waits only while the widgets are built, so it never sees half
    // a panel. Asked to stop before the lock is ours, nothing is loaded.
    bool read = false;
    if (! guarded ([&] { read = readSkin(); }) || ! read)
        return;
    const juce::MessageManagerLock lock (this);
    if (! lock.lockWasGained())
        return;
    guarded ([this] { buildPanel(); });
}

void BasePluginEditor::SkinLoader::loadSkin()
{
    guarded ([this] {
        beginLoad();
        readSkin();
        buildPanel();
    });
}

bool BasePluginEditor::SkinLoader::guarded (const std::function<void()>& part)
{
    // A thread's exception would end only the thread (JUCE catches it) and leave the overlay up
    // for good; on the message thread it would end the host. Either way the user is told instead.
    try
    {
        part();
        return true;
    }
    catch (const std::bad_alloc&)
    {
        failure = juce::String (abandoned) + ": there is not enough memory for it.";
    }
    catch (const std::exception& e)
    {
        failure = juce::String (abandoned) + ": " + juce::String (e.what()) + ".";
    }
    catch (...)
    {
        failure = juce::String (abandoned) + ".";
    }
    finished.store (1);
    return false;
}

void BasePluginEditor::SkinLoader::beginLoad()
{
    failure = {};
    description = {};
    path = editor.getSkinFile (entry).getFullPathName();
    skin.reset();
    skin = editor.createSkin (juce::File (path), editor.plugin.getPackagePublicKey());
}

bool BasePluginEditor::SkinLoader::readSkin()
{
    if (skin == nullptr)
        return ! threadShouldExit();
    description = skin->loadDescription ({});
    // Every image the widgets will ask for is decoded now and served from the skin's cache then.
    for (const auto& name : skin->findNamedEntries (description))
    {
        if (threadShouldExit())
            return false;
        skin->getImage (name);
    }
    return ! threadShouldExit();
}

void BasePluginEditor::SkinLoader::buildPanel()
{
    const auto panelElement = Skin::findPanelElement (description);
    const auto described = description.isValid();
    description = {};
    panel.reset();
    if (panelElement.isValid() && skin != nullptr)
    {
        std::unique_ptr<juce::Component> built (skin->createComponent (panelElement));
        if (auto* builtPanel = dynamic_cast<Panel*> (built.get()))
        {
            built.release();
            panel.reset (builtPanel);
        }
    }
    // Without a description the skin has noted why already.
    if (described && panel == nullptr && skin != nullptr)
        skin->notePanelMissing (panelElement.isValid());
    finished.store (1);
}

void BasePluginEditor::SkinLoader::timerCallback()
{
    if (loading.exchange (1) == 0)
    {
        finished.store (0);
        beginLoad();
        if (! startThread() && ! isThreadRunning())
        {
            // No thread to be had (a host can run out of them): the skin loads here and now, as
            // on the first opening, instead of leaving the overlay up for a thread that never runs.
            stopTimer();
            loadingSynchronously = true;
            loadSkin();
            finish();
            loadingSynchronously = false;
            return;
        }
    }

    if (finished.exchange (0) == 1)
    {
        stopTimer();
        // The thread has left the lock by now (the message thread could not run otherwise).
        waitForThreadToExit (-1);
        finish();
        return;
    }
    repaint();
}

void BasePluginEditor::SkinLoader::install()
{
    if (failure.isNotEmpty())
    {
        description = {};
        panel.reset();
        if (skin != nullptr)
            skin->noteLoadAbandoned (failure);
    }
    editor.applySkin (entry, path, std::move (skin), std::move (panel));
}

void BasePluginEditor::SkinLoader::finish()
{
    // Nothing on screen yet (the skin a state remembered did not load at the first opening): the
    // default skin is loaded and installed first, and the error box then stands over it.
    const auto& fallback = editor.defaultSkin;
    if ((panel == nullptr || failure.isNotEmpty()) && editor.currentSkin.isEmpty() && ! entry.isSameSkin (fallback)
        && editor.findSkinEntry (fallback) >= 0)
    {
        const auto failedEntry = entry;
        auto failedSkin = std::move (skin);
        const auto failedPath = path, failedReason = failure;
        editor.confirmAfterLoad = false;
        entry = fallback;
        loadSkin();
        install();
        entry = failedEntry;
        path = failedPath;
        skin = std::move (failedSkin);
        failure = failedReason;
        panel.reset();
    }
    install();
    if (auto* stack = FrontWindow::findFor (&editor))
        stack->removeWindow (this);
    skin.reset();
    panel.reset();
    loading.store (0);

    if (std::exchange (editor.newerRequestWaiting, false) && ! editor.requestedSkin.isSameSkin (editor.currentSkin))
        editor.triggerAsyncUpdate();
}

void BasePluginEditor::SkinLoader::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour ((juce::uint32) overlayColour));
    g.setColour (juce::Colours::white);
    g.setFont (g.getCurrentFont().boldened().withHeight (0.05f * (float) getWidth()));
    g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
}

void BasePluginEditor::SkinLoader::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
    repaint();
}

std::unique_ptr<Skin> BasePluginEditor::createSkin (const juce::File& package, const juce::String& publicKey)
{
    return std::make_unique<PackageSkin> (package, &parameterManager, publicKey);
}

//==================================================================================================
void BasePluginEditor::SkinSizeChangedAlertAsync::handleAsyncUpdate()
{
    editor.skinConfirmation.reset();
    editor.skinConfirmation = std::make_unique<Orvo::TimeLimitedAlert> (
        editor, "GUI was changed", "Do you want to keep this settings?\n\nPrevious ones will be restored in");
}

//==================================================================================================
bool BasePluginEditor::isSkinLoading() const
{
    return skinLoader != nullptr && skinLoader->loading.load() == 1;
}

void BasePluginEditor::destroySkinMachinery()
{
    skinSizeChangedAlert.reset();
    mainPanel.reset();
    skinLoader.reset();
}

void BasePluginEditor::loadRequestedSkin (bool asynchronous)
{
    if (skinLoader == nullptr)
        return;
    if (skinLoader->isBusy())
    {
        newerRequestWaiting = true;
        return;
    }

    closeContentBrowser (true);
    closeAll();
    skinLoadingStarted();

    auto& loader = *skinLoader;
    loader.caption = restoringSkin ? "RESTORING SKIN" : "LOADING SKIN";
    loader.loading.store (0);
    loader.setBounds (getLocalBounds());
    FrontWindow::showInEnclosing (*this, &loader, FrontWindow::modalAlert);
    loader.entry = requestedSkin;

    if (asynchronous)
    {
        loader.startTimer (loaderTickMs);
        return;
    }
    loader.loadingSynchronously = true;
    loader.loadSkin();
    loader.finish();
    loader.loadingSynchronously = false;
}

void BasePluginEditor::applySkin (const SkinEntry& entry, const juce::String& path, std::unique_ptr<Skin> skin,
                                  std::unique_ptr<Panel> panel)
{
    if (skin == nullptr || panel == nullptr)
    {
        // The skin notes every reason a load failed (the version check's among them): the user
        // is told what went wrong rather than a bare path.
        const auto text = skin != nullptr ? skin->getProblem() : juce::String ("Internal error.");
        errorAlert.reset();
        errorAlert = Orvo::AlertWindow::showOk (*this, "Skin loading error", text + "\n" + path);
        return;
    }

    previousSkin = currentSkin;
    {
        const juce::ScopedLock lock (skinLock);
        currentSkin = entry;
    }

    if (mainPanel != nullptr)
        removeChildComponent (mainPanel.get());

    // The colour scheme of the theme: the last child of the map that names it.
    juce::String scheme;
    const auto themeMap = getThemeMap();
    for (const auto& child : themeMap)
    {
        const auto themes = juce::StringArray::fromTokens (child.getProperty ("pluginThemes").toString(), "|", {});
        if (themes.contains (currentSkin.theme))
            scheme = child.getType().toString();
    }
    colourScheme->selectScheme (scheme);

    // Widgets of the old panel are gone with it.
    settingsAnim = nullptr;
    settingsButton = nullptr;
    presetNameDisplay = nullptr;
    presetPreviousButton = presetNextButton = presetSaveButton = nullptr;

    auto* installed = panel.get();
    mainPanel = std::move (panel);
    // Behind every other child of the editor (the tooltip window stays on top).
    addChildComponent (installed, 0);

    ScaledGUI::getInstance().setFromPanelWidth (installed->getWidth(), getReferenceWidth());
    const float scale = ScaledGUI::getInstance().scale;
    aboutWindowArea = juce::Rectangle<float> (0.0f, 0.0f, 950.0f * scale, 320.0f * scale).getSmallestIntegerContainer();

    installed->addListenerToControllers (this);
    installed->addMouseListener (this, true);

    if (installed->getWidth() < 1 || installed->getHeight() < 1)
    {
        if (getWidth() != defaultWidth || getHeight() != defaultHeight)
            setSize (defaultWidth, defaultHeight);
    }
    else if (getWidth() != installed->getWidth() || getHeight() != installed->getHeight())
    {
        setSize (installed->getWidth(), installed->getHeight());
    }
    fitContentBrowser();

    lookUpNamedWidgets (*skin);

    createGuiFromSkin (*skin, currentSkin.name, currentSkin.theme);

    installed->setVisible (true);
    skinApplied();
    sendLookAndFeelChange();

    if (confirmAfterLoad)
    {
        confirmAfterLoad = false;
        skinSizeChangedAlert->triggerAsyncUpdate();
    }
}

//==================================================================================================
// Named widgets of the skin

void BasePluginEditor::lookUpNamedWidgets (Skin& skin)
{
    settingsAnim = skin.findComponent<ImgAnim> ("Settings");
    settingsButton = skin.findComponent<ImgButton> ("Settings");
    if (settingsButton != nullptr)
        settingsButton->onClick = [this] { showSettingsMenu(); };

    presetNameDisplay = skin.findComponent<PresetNameDisplay> ("PresetName");
    if (presetNameDisplay != nullptr)
    {
        presetNameDisplay->addListener (this);
        presetNameDisplay->enableCommands (0x30); // init and reload
    }
    presetPreviousButton = skin.findComponent<ImgButton> ("PresetPrevious");
    presetNextButton = skin.findComponent<ImgButton> ("PresetNext");
    presetSaveButton = skin.findComponent<ImgButton> ("PresetSave");
}

void BasePluginEditor::showSettingsFrame (bool hover)
{
    if (settingsAnim == nullptr)
        return;
    // Shown directly, without an animation.
    settingsAnim->setFrame (hover && settingsAnim->getNumFrames() >= 2 ? 1 : 0);
}

bool BasePluginEditor::allowsDoubleClickRevert (juce::Component* widget)
{
    // Switches, buttons, texts and item choices have no value a double click could mean to reset
    // (a numeric display has: it is reset like a knob).
    return dynamic_cast<ImgSwitch*> (widget) == nullptr && dynamic_cast<TextDisplay*> (widget) == nullptr
           && dynamic_cast<EnumDisplay*> (widget) == nullptr && dynamic_cast<ImgButton*> (widget) == nullptr;
}
