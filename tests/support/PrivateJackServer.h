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
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace TestSupport
{
/** A jackd of the test's own (dummy backend, 48 kHz, 512 frames), which this process's JACK clients
    use while the object lives; stopped by its id. The name the clients look for holds from
    construction on, so a test can let JUCE look for JACK devices before the server runs and start
    it afterwards. When it cannot run it says why: tools/dev.sh installs jackd2, so a machine
    without it is a broken environment, and a test must fail with that reason.

    jack2 runs at most 8 servers on a machine, however many tests want one at once, and counts a
    server killed outright until a server of the same name starts. The server starts only in one
    of a few slots, lock files under /tmp shared with the host scripts' servers
    (hosts/jack_server.sh: the same folder, count and names) and with every other test run on the
    machine, waited for when all are held, and is named after its slot: whatever ended the last
    server of a slot, the next one takes its place. The server holds its slot's lock too and runs
    in a session of its own, out of reach of a kill of the test's process group, and is asked to
    end (TERM) when the thread that started it ends, however the test ends (a crash, its limit):
    that thread must live as long as the test (the test's own does). */
class PrivateJackServer
{
public:
    enum class Start { now, later };

    explicit PrivateJackServer (Start when = Start::now)
    {
        // A name no server has until one starts in a slot and takes the slot's name.
        nameServer ("tamborel-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random().nextInt (1000000)));
        // No client starts a server of its own: only this one is ever used.
        for (const auto& [name, value] : { std::pair<std::string, juce::String> { "JACK_NO_START_SERVER", "1" },
                                           { "JACK_NO_AUDIO_RESERVATION", "1" } })
            variables.push_back (std::make_unique<ScopedEnvironmentVariable> (name, value.toStdString()));
        if (when == Start::now)
            start();
    }

    ~PrivateJackServer()
    {
        stop();
        releaseSlot();
        log.deleteFile();
    }

    /** Waits for a free slot, starts the server in it and waits until JUCE's JACK device type sees
        its playback; true when it runs. On a loaded machine jackd may fail to start and exit at
        once, or meet servers started outside the slots: it is started again after a pause while
        the bound allows. One that cannot even be run will not run the next time either. */
    bool start()
    {
        if (running)
            return true;
        reason.clear();
        if (! canReachJack())
            return false;
        const auto waitedFrom = juce::Time::getMillisecondCounter();
        const auto deadline = waitedFrom + (juce::uint32) startBoundMs;
        int pauseMs = 1000;
        for (int attempt = 1; ! running; ++attempt)
        {
            if (slotFd < 0)
            {
                if (! takeSlot (deadline))
                {
                    reason << "no JACK server slot of " << slotCount << " came free within " << startBoundMs / 1000 << " s\n";
                    break;
                }
                if (const auto waited = juce::Time::getMillisecondCounter() - waitedFrom; waited > 1000)
                    reason << "waited " << (int) (waited / 1000) << " s for a JACK server slot\n";
            }
            const bool spawned = spawn();
            running = spawned && waitUntilItTakesClients();
            if (running)
                break;
            reason << "attempt " << attempt << ": " << attemptFailure << "\n";
            stop();
            // Not run at all, or run without answering: starting it again changes nothing.
            if (! spawned || ! endedAtOnce || juce::Time::getMillisecondCounter() + (juce::uint32) pauseMs > deadline)
                break;
            juce::Thread::sleep (pauseMs);
            pauseMs = juce::jmin (8000, pauseMs * 2);
        }
        return running;
    }

    bool isRunning() const noexcept { return running; }

    /** Whether the started server still runs, or how it ended, with its output: for a test's
        failure, when its clients met no server or a server that refused them. */
    juce::String getState()
    {
        if (! running)
            return "not running: " + reason;
        if (juce::String how; hasEnded (how))
        {
            running = false;
            reason = "jackd ended by itself (" + how + ")" + serverOutput();
            return reason;
        }
        return "jackd runs" + serverOutput();
    }

    /** How many clients the server has failed so far, by its own account: on a loaded machine it
        refuses one it cannot tell of its arrival in time ("Cannot notify add client", "Cannot
        create new client") and loses one that gave up waiting for it ("Cannot read socket").
        libjack tells the client only while no JUCE JACK device of the process is open (JUCE
        takes libjack's messages then). */
    int getRefusedClients() const
    {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        int count = 0;
        for (const auto& line : lines)
            for (const char* failure : { "Cannot notify add client", "Cannot create new client", "Cannot read socket" })
                if (line.startsWith (failure))
                    ++count;
        return count;
    }

    /** Why the server is not running: each attempt's reason with the server's own output. */
    const juce::String& getFailureReason() const noexcept { return reason; }

    /** The device JUCE's JACK type names after the server: its playback and capture ports. */
    static juce::String deviceName() { return "system"; }

    /** Opens a slot's lock file (read only, close on exec), made by whichever test came first: an
        existing file without O_CREAT, which fs.protected_regular refuses in a sticky shared
        folder for a file another user made, even as root; a missing one is made (O_EXCL, every
        user may open it), or opened when another test made it meanwhile. -1 with errno when it
        cannot be opened. Only system calls: safe in a forked child. */
    static int openSlotFile (const char* path)
    {
        for (;;)
        {
            if (const int fd = open (path, O_RDONLY | O_CLOEXEC); fd >= 0 || errno != ENOENT)
                return fd;
            if (const int fd = open (path, O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); fd >= 0 || errno != EEXIST)
            {
                if (fd >= 0)
                    fchmod (fd, 0666);
                return fd;
            }
        }
    }

private:
    static constexpr const char* slotFolder = "/tmp/tamborel-jack-slots";
    static constexpr int slotCount = 6;
    /** How long a start may wait for a slot and for starts that failed at once; how long a
        started server may take to answer. Minutes: a loaded machine starts jackd slowly. */
    static constexpr int startBoundMs = 300000, answerBoundMs = 120000;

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

    /** Locks the first free slot's file into slotFd, polling until the deadline while all are held. */
    bool takeSlot (juce::uint32 deadline)
    {
        // Every user's tests share the slots, as jack2 counts every user's servers.
        if (mkdir (slotFolder, 01777) == 0)
            chmod (slotFolder, 01777);
        for (;;)
        {
            for (int n = 1; n <= slotCount; ++n)
            {
                const auto path = std::string (slotFolder) + "/slot-" + std::to_string (n);
                const int fd = openSlotFile (path.c_str());
                if (fd < 0)
                    continue;
                fchmod (fd, 0666);
                if (flock (fd, LOCK_EX | LOCK_NB) == 0)
                {
                    slotFd = fd;
                    nameServer ("tamborel-jack-slot-" + juce::String (n));
                    return true;
                }
                close (fd);
            }
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;
            juce::Thread::sleep (500);
        }
    }

    /** The name this process's clients look for. */
    void nameServer (const juce::String& name)
    {
        serverName = name;
        serverNameVariable.reset();
        serverNameVariable = std::make_unique<ScopedEnvironmentVariable> ("JACK_DEFAULT_SERVER", name.toStdString());
    }

    void releaseSlot()
    {
        if (slotFd >= 0)
            close (slotFd);
        slotFd = -1;
    }

    /** The program's path as the shell would find it on PATH, or an empty string. */
    static std::string findOnPath (const std::string& program)
    {
        const char* path = std::getenv ("PATH");
        for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", {}))
        {
            const auto candidate = (folder.isEmpty() ? juce::String (".") : folder).toStdString() + "/" + program;
            if (access (candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        return {};
    }

    bool spawn()
    {
        endedAtOnce = false;
        const auto program = findOnPath ("jackd");
        if (program.empty())
        {
            const juce::String path (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "");
            attemptFailure = "jackd not found on PATH (" + path + ")";
            return false;
        }
        if (log == juce::File())
            log = juce::File::createTempFile (".jackd.log");
        const int output = open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (output < 0)
        {
            attemptFailure = "jackd's log could not be made: " + juce::String (std::strerror (errno));
            return false;
        }
        const std::string name = serverName.toStdString();
        const char* arguments[] = { "jackd", "--no-realtime", "-n", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "512", nullptr };
        const pid_t parent = getpid();
        // fork and exec rather than posix_spawn: the child must leave the process group, ask for
        // its end with this thread's and hold the slot's lock. Between fork and exec only calls
        // that are safe in a forked child.
        pid = fork();
        if (pid == 0)
        {
            setsid();
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit (127);
            dup2 (output, STDOUT_FILENO);
            dup2 (output, STDERR_FILENO);
            fcntl (slotFd, F_SETFD, 0);
            execve (program.c_str(), const_cast<char* const*> (arguments), environ);
            _exit (127);
        }
        const int forkError = errno;
        close (output);
        if (pid > 0)
            return true;
        pid = -1;
        attemptFailure = "jackd could not be started: " + juce::String (std::strerror (forkError));
        return false;
    }

    /** Whether a JACK device type of its own sees the server's playback within the bound. */
    bool waitUntilItTakesClients()
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) answerBoundMs;
        while (juce::Time::getMillisecondCounter() < end)
        {
            if (juce::String how; hasEnded (how))
            {
                endedAtOnce = true;
                attemptFailure = "jackd ended at once (" + how + ")" + serverOutput();
                return false;
            }
            std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
            jack->scanForDevices();
            if (jack->getDeviceNames (false).contains (deviceName()))
                return true;
            juce::Thread::sleep (100);
        }
        attemptFailure = "jackd ran, but JUCE's JACK device type listed no \"" + deviceName() + "\" playback within "
                         + juce::String (answerBoundMs / 1000) + " s" + serverOutput();
        return false;
    }

    /** Whether jackd has ended (it is then reaped), with how it ended. */
    bool hasEnded (juce::String& how)
    {
        int status = 0;
        if (pid <= 0 || waitpid (pid, &status, WNOHANG) != pid)
            return false;
        pid = -1;
        how = describe (status);
        return true;
    }

    static juce::String describe (int status)
    {
        if (WIFEXITED (status))
            return "exit status " + juce::String (WEXITSTATUS (status));
        if (WIFSIGNALED (status))
            return "signal " + juce::String (WTERMSIG (status));
        return "status " + juce::String (status);
    }

    /** What jackd wrote without its banner and its overruns (a loaded machine makes many),
        indented: its first lines (why it could not start, such as the server limit, comes early)
        and its last ones; nothing when it wrote none. */
    juce::String serverOutput() const
    {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString().trimEnd());
        lines.removeEmptyStrings();
        for (int i = lines.size(); --i >= 0;)
            if (isNoise (lines[i]))
                lines.remove (i);
        if (lines.isEmpty())
            return " with no output";
        constexpr int kept = 8;
        if (lines.size() > 2 * kept)
        {
            lines.removeRange (kept, lines.size() - 2 * kept);
            lines.insert (kept, "...");
        }
        return ", its output:\n    " + lines.joinIntoString ("\n    ");
    }

    static bool isNoise (const juce::String& line)
    {
        for (const char* start : { "jackdmp 1", "Copyright ", "jackdmp comes with", "This is free software", "under certain conditions",
                                   "JackTimedDriver::Process XRun" })
            if (line.startsWith (start))
                return true;
        return false;
    }

    void stop()
    {
        running = false;
        if (pid > 0)
        {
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
    }

    juce::String serverName;
    std::unique_ptr<ScopedEnvironmentVariable> serverNameVariable;
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> variables;
    juce::File log;
    pid_t pid = -1;
    int slotFd = -1;
    bool running = false, endedAtOnce = false;
    juce::String reason, attemptFailure;
};
} // namespace TestSupport
