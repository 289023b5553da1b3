#pragma once

#include "support/TestEnvironment.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace TestSupport
{
/** A jackd of the test's own (dummy backend, 48 kHz, 512 frames) under a server name of its own,
    which this process's JACK clients use while the object lives; stopped by its id. The name
    holds from construction on, so a test can let JUCE look for JACK devices before the server
    runs and start it afterwards. */
class PrivateJackServer
{
public:
    enum class Start { now, later };

    explicit PrivateJackServer (Start when = Start::now)
    {
        serverName = "tamborel-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random().nextInt (1000000));
        // No client starts a server of its own: only this one is ever used.
        for (const auto& [name, value] : { std::pair<std::string, juce::String> { "JACK_DEFAULT_SERVER", serverName },
                                           { "JACK_NO_START_SERVER", "1" },
                                           { "JACK_NO_AUDIO_RESERVATION", "1" } })
            variables.push_back (std::make_unique<ScopedEnvironmentVariable> (name, value.toStdString()));
        if (when == Start::now)
            start();
    }

    ~PrivateJackServer() { stop(); }

    /** Starts the server and waits until JUCE's JACK device type sees its playback; true when it
        runs. On a loaded machine jackd may fail to start and exit at once: a few attempts. */
    bool start()
    {
        for (int attempt = 0; attempt < 3 && ! running; ++attempt)
            running = spawn() && waitUntilItTakesClients();
        return running;
    }

    bool isRunning() const noexcept { return running; }

    /** The device JUCE's JACK type names after the server: its playback and capture ports. */
    static juce::String deviceName() { return "system"; }

private:
    bool spawn()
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

    /** Whether a JACK device type of its own sees the server's playback within 20 s. */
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
            if (jack->getDeviceNames (false).contains (deviceName()))
                return true;
            juce::Thread::sleep (100);
        }
        stop();
        return false;
    }

    void stop()
    {
        running = false;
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
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> variables;
    pid_t pid = -1;
    bool running = false;
};
} // namespace TestSupport
