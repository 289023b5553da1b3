// JUCE's Audio/MIDI settings panel, the Standalone's device dialog, drawn through our default
// look-and-feel (the editor installs it as JUCE's default, so the dialog gets it too), on a real
// audio device: a private JACK server with the dummy backend.

#include <gtest/gtest.h>

#include "gui/DefaultLookAndFeel.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/TestEnvironment.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <csignal>
#include <string>
#include <vector>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
/** A jackd of this test's own (dummy backend, 48 kHz, 512 frames) under a server name of its own,
    which this process's JACK clients use while it lives; stopped by its id. */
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

        // On a loaded machine jackd may fail to start and exit at once: a few attempts.
        for (int attempt = 0; attempt < 3 && ! running; ++attempt)
            running = start() && waitUntilItTakesClients();
    }

    ~PrivateJackServer() { stop(); }

    bool isRunning() const noexcept { return running; }

private:
    bool start()
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const std::string name = serverName.toStdString();
        const char* arguments[] = { "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "512", nullptr };
        const auto failed = posix_spawnp (&pid, "jackd", &actions, nullptr, const_cast<char* const*> (arguments), environ);
        posix_spawn_file_actions_destroy (&actions);
        if (failed != 0)
            pid = -1;
        return pid > 0;
    }

    /** Whether JUCE's JACK device type sees the server's playback within 20 s. */
    bool waitUntilItTakesClients()
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return false;
            }
            std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
            if (jack == nullptr)
                break;
            jack->scanForDevices();
            if (jack->getDeviceNames (false).contains ("system"))
                return true;
            juce::Thread::sleep (100);
        }
        stop();
        return false;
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
    pid_t pid = -1;
    bool running = false;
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
    PrivateJackServer server;
    if (! server.isRunning())
    {
        if (std::getenv ("CI") != nullptr)
            FAIL() << "no JACK server could start (tools/dev.sh installs jackd2)";
        GTEST_SKIP() << "no JACK server could start: jackd is needed for a device with sample rates";
    }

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
