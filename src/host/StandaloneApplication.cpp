// The Standalone's application: JUCE's own, with the product's window (host/StandaloneWindow).
// Compiled into the Standalone alone; it keeps its settings where JUCE's keeps them
// (~/.config/<product name>.settings), so a setup saved by an earlier build still applies.

#include "host/StandaloneDisplay.h"
#include "host/StandaloneDisplayLoss.h"
#include "host/StandaloneQuitSignals.h"
#include "host/StandaloneWindow.h"

#include <iostream>
#include <memory>

namespace
{
class StandaloneApplication : public juce::JUCEApplication
{
public:
    StandaloneApplication()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        properties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Before anything opens JUCE's display: without one JUCE goes on and the window's making
        // ends in a crash, with no word on why.
        const StandaloneDisplay display;
        if (! display.isOpen())
        {
            std::cerr << getApplicationName() << ": no X display could be opened (" << display.getName()
                      << "); the Standalone needs one: set DISPLAY to a running X server." << std::endl;
            setApplicationReturnValue (1);
            quit();
            return;
        }
        window = std::make_unique<StandaloneWindow> (
            getApplicationName(), juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(), false);
        window->setVisible (true);
        quitSignals = std::make_unique<StandaloneQuitSignals> ([this] { systemRequestedQuit(); });
        // After the window: JUCE installs its own handler when it opens its display.
        displayLoss = std::make_unique<StandaloneDisplayLoss> ([this] { keepAtDisplayLoss(); });
    }

    void shutdown() override
    {
        // Every way of quitting ends here (the close button, a quit the system asks for, a signal):
        // the instrument's state is kept here, once, while the plug-in still lives. Saved again
        // unchanged (the close button saves it too) it leaves the settings as they were.
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        window = nullptr;
        properties.saveIfNeeded();
        quitSignals = nullptr;
        displayLoss = nullptr;
    }

    void systemRequestedQuit() override
    {
        // A modal dialog still open is closed first; the request comes back once it is gone.
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
            {
                if (auto* app = juce::JUCEApplicationBase::getInstance())
                    app->systemRequestedQuit();
            });
        }
        else
        {
            quit();
        }
    }

private:
    /** The display went away: no shutdown follows, Xlib ends the process next. What the shutdown
        and the window's going would keep is kept here, with nothing that calls X: the state, the
        audio setup, the window's place, all written to the settings file. */
    void keepAtDisplayLoss()
    {
        if (window != nullptr)
        {
            auto& holder = *window->pluginHolder;
            holder.savePluginState();
            holder.saveAudioDeviceState();
            if (auto* settings = holder.settings.get())
            {
                settings->setValue ("windowX", window->getX());
                settings->setValue ("windowY", window->getY());
            }
        }
        properties.saveIfNeeded();
        std::cerr << getApplicationName() << ": the connection to the X display broke; the state is kept." << std::endl;
    }

    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<StandaloneQuitSignals> quitSignals;
    std::unique_ptr<StandaloneDisplayLoss> displayLoss;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApplication();
}
