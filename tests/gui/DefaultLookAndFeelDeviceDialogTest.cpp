// JUCE's Audio/MIDI settings panel, the Standalone's device dialog, drawn through our default
// look-and-feel (the editor installs it as JUCE's default, so the dialog gets it too), on a real
// audio device: a private JACK server with the dummy backend.

#include <gtest/gtest.h>

#include "gui/DefaultLookAndFeel.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/TestEnvironment.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
/** A jackd of this test's own (dummy backend, 48 kHz, 512 frames) under a server name of its own,
    which this process's JACK clients use while it lives; stopped by its id. When it cannot run,
    it says why: tools/dev.sh installs jackd2, so a machine without it is a broken environment. */
class PrivateJackServer
{
public:
    PrivateJackServer()
    {
        serverName = "tamborel-gui-" + juce::String (getpid()) + "-" + juce::String (juce::Random().nextInt (1000000));
        // No client starts a server of its own: only this one is ever used.
        for (const auto& [name, value] : { std::pair<std::string, juce::String> { "JACK_DEFAULT_SERVER", serverName },
                                           { "JACK_NO_START_SERVER", "1" },
                                           { "JACK_NO_AUDIO_RESERVATION", "1" } })
            variables.push_back (std::make_unique<TestSupport::ScopedEnvironmentVariable> (name, value.toStdString()));

        if (! canReachJack())
            return;
        // On a loaded machine jackd may fail to start and exit at once: a few attempts. One that
        // cannot even be run will not run the next time either.
        for (int attempt = 1; attempt <= 3 && ! running; ++attempt)
        {
            const bool started = start();
            running = started && waitUntilItTakesClients();
            if (! running)
                reason << "attempt " << attempt << ": " << attemptFailure << "\n";
            if (! started)
                break;
        }
    }

    ~PrivateJackServer()
    {
        stop();
        log.deleteFile();
    }

    bool isRunning() const noexcept { return running; }
    /** Why the server is not running, each attempt's reason with the server's own output. */
    const juce::String& getFailureReason() const noexcept { return reason; }

private:
    /** Whether this build and this machine can be JACK clients at all, with the reason when not. */
    bool canReachJack()
    {
        if (std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK()); jack == nullptr)
        {
            reason = "this build's JUCE has no JACK device type (JUCE_JACK is off)";
            return false;
        }
        // JUCE opens the library by these names when it first scans, and lists nothing without it.
        void* library = dlopen ("libjack.so.0", RTLD_LAZY);
        if (library == nullptr)
            library = dlopen ("libjack.so", RTLD_LAZY);
        if (library == nullptr)
        {
            const char* error = dlerror();
            reason = juce::String ("libjack is not loadable: ") + (error != nullptr ? error : "no reason given");
            return false;
        }
        dlclose (library);
        return true;
    }

    bool start()
    {
        if (log == juce::File())
            log = juce::File::createTempFile (".jackd.log");
        const std::string logPath = log.getFullPathName().toStdString();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
        const std::string name = serverName.toStdString();
        const char* arguments[] = { "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "512", nullptr };
        const auto failed = posix_spawnp (&pid, "jackd", &actions, nullptr, const_cast<char* const*> (arguments), environ);
        posix_spawn_file_actions_destroy (&actions);
        if (failed == 0)
            return true;
        pid = -1;
        const juce::String path (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "");
        attemptFailure = failed == ENOENT ? "jackd not found on PATH (" + path + ")"
                                          : "jackd could not be started: " + juce::String (std::strerror (failed));
        return false;
    }

    /** Whether JUCE's JACK device type sees the server's playback within 20 s. */
    bool waitUntilItTakesClients()
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                attemptFailure = "jackd ended at once (" + describe (status) + ")" + serverOutput();
                return false;
            }
            std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
            jack->scanForDevices();
            if (jack->getDeviceNames (false).contains ("system"))
                return true;
            juce::Thread::sleep (100);
        }
        stop();
        attemptFailure = "jackd ran, but JUCE's JACK device type listed no \"system\" playback within 20 s" + serverOutput();
        return false;
    }

    static juce::String describe (int status)
    {
        if (WIFEXITED (status))
            return "exit status " + juce::String (WEXITSTATUS (status));
        if (WIFSIGNALED (status))
            return "signal " + juce::String (WTERMSIG (status));
        return "status " + juce::String (status);
    }

    /** The last lines jackd wrote, indented; nothing when it wrote none. */
    juce::String serverOutput() const
    {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString().trimEnd());
        lines.removeEmptyStrings();
        if (lines.isEmpty())
            return " with no output";
        lines.removeRange (0, lines.size() - 8);
        return ", its output ending:\n    " + lines.joinIntoString ("\n    ");
    }

    void stop()
    {
        if (pid <= 0)
            return;
        kill (pid, SIGTERM);
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (waitpid (pid, nullptr, WNOHANG) != pid)
        {
            if (juce::Time::getMillisecondCounter() > end)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
                break;
            }
            juce::Thread::sleep (20);
        }
        pid = -1;
    }

    juce::String serverName;
    std::vector<std::unique_ptr<TestSupport::ScopedEnvironmentVariable>> variables;
    juce::File log;
    pid_t pid = -1;
    bool running = false;
    juce::String reason, attemptFailure;
};

/** Our look-and-feel as JUCE's default while it lives, as the editor installs it. */
struct DefaultLookAndFeelInstalled
{
    explicit DefaultLookAndFeelInstalled (juce::LookAndFeel& lookAndFeel) { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~DefaultLookAndFeelInstalled() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

} // namespace

TEST (DefaultLookAndFeel, DeviceDialogLabelsShowTheirWholeTextAtAReadableHeight)
{
    // A device with sample rates and buffer sizes needs a running server.
    PrivateJackServer server;
    ASSERT_TRUE (server.isRunning()) << "no JACK server to open a device on (tools/dev.sh installs jackd2):\n"
                                     << server.getFailureReason();

    // The device the Standalone opens once JACK is chosen: the server's playback.
    juce::AudioDeviceManager devices;
    const auto setup = juce::parseXML (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>)");
    ASSERT_EQ (devices.initialise (0, 2, setup.get(), false), juce::String());
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

    DefaultLookAndFeel lookAndFeel;
    const DefaultLookAndFeelInstalled installed (lookAndFeel);
    {
        // As the Standalone makes it: stereo outputs, MIDI inputs and output, 500 wide.
        juce::AudioDeviceSelectorComponent selector (devices, 0, 0, 0, 2, true, true, true, false);
        selector.setSize (500, 550);
        TestSupport::pumpMessages();

        // Readable: the 14 px of our own dialogs' labels and JUCE's own 15 px lie between.
        constexpr float smallestReadable = 12.0f, largestReadable = 16.0f;
        for (const juce::String text : { "Audio device type:", "Output:", "Sample rate:", "Audio buffer size:",
                                         "Active output channels:", "Active MIDI inputs:", "MIDI Output:" })
        {
            SCOPED_TRACE (text.toStdString());
            auto* label = TestSupport::findChild<juce::Label> (selector, [&] (juce::Label& l) { return l.getText() == text; });
            ASSERT_NE (label, nullptr);
            EXPECT_TRUE (label->isVisible());
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            EXPECT_GE (font.getHeight(), smallestReadable);
            EXPECT_LE (font.getHeight(), largestReadable);
            // The whole text on one line, not cut to an ellipsis.
            const auto area = label->getLookAndFeel().getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
            EXPECT_LE (font.getStringWidthFloat (text), (float) area.getWidth()) << "label " << label->getBounds().toString();
            EXPECT_LE (font.getHeight(), (float) area.getHeight()) << "label " << label->getBounds().toString();
        }
    }

    // The product's own labels keep a font that follows their height.
    juce::Component panel;
    juce::Label label ({}, "Active MIDI inputs:");
    panel.addAndMakeVisible (label);
    for (const int height : { 20, 60 })
    {
        label.setSize (200, height);
        EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 0.8f * (float) (height - 2)) << "height " << height;
    }
}
