#pragma once

#include "support/TestEnvironment.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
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
    runs and start it afterwards. When it cannot run it says why: tools/dev.sh installs jackd2,
    so a machine without it is a broken environment, and a test must fail with that reason. */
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

    ~PrivateJackServer()
    {
        stop();
        log.deleteFile();
    }

    /** Starts the server and waits until JUCE's JACK device type sees its playback; true when it
        runs. On a loaded machine jackd may fail to start and exit at once: a few attempts. One
        that cannot even be run will not run the next time either. */
    bool start()
    {
        if (running)
            return true;
        reason.clear();
        if (! canReachJack())
            return false;
        for (int attempt = 1; attempt <= 3 && ! running; ++attempt)
        {
            const bool spawned = spawn();
            running = spawned && waitUntilItTakesClients();
            if (! running)
                reason << "attempt " << attempt << ": " << attemptFailure << "\n";
            if (! spawned)
                break;
        }
        return running;
    }

    bool isRunning() const noexcept { return running; }
    /** Why the server is not running: each attempt's reason with the server's own output. */
    const juce::String& getFailureReason() const noexcept { return reason; }

    /** The device JUCE's JACK type names after the server: its playback and capture ports. */
    static juce::String deviceName() { return "system"; }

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

    bool spawn()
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

    /** Whether a JACK device type of its own sees the server's playback within 20 s. */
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
            if (jack->getDeviceNames (false).contains (deviceName()))
                return true;
            juce::Thread::sleep (100);
        }
        stop();
        attemptFailure = "jackd ran, but JUCE's JACK device type listed no \"" + deviceName() + "\" playback within 20 s" + serverOutput();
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
    juce::File log;
    pid_t pid = -1;
    bool running = false;
    juce::String reason, attemptFailure;
};
} // namespace TestSupport
