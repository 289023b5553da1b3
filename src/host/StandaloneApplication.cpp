// The Standalone's application: JUCE's own, with the product's window (host/StandaloneWindow).
// Compiled into the Standalone alone; it keeps its settings where JUCE's keeps them
// (~/.config/<product name>.settings), so a setup saved by an earlier build still applies.

#include "host/StandaloneDisplay.h"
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
    juce::ApplicationProperties properties;
    std::unique_ptr<StandaloneWindow> window;
    std::unique_ptr<StandaloneQuitSignals> quitSignals;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new StandaloneApplication();
}
