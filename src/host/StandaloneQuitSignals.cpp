#include "host/StandaloneQuitSignals.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr std::array<int, 3> quitSignals { SIGINT, SIGTERM, SIGHUP };

/** The pipe's end the handler writes to: a signal handler may do little more than write(). */
volatile sig_atomic_t writeEnd = -1;
std::array<struct sigaction, quitSignals.size()> previousActions {};

extern "C" void askToQuit (int)
{
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a request: nothing is lost when this write fails.
    [[maybe_unused]] const auto written = write (writeEnd, &byte, 1);
    errno = savedErrno;
}
} // namespace

StandaloneQuitSignals::StandaloneQuitSignals (std::function<void()> onQuitAsked)
    : quitAsked (std::move (onQuitAsked))
{
    int ends[2];
    if (pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) {
        char bytes[16];
        while (read (fd, bytes, sizeof (bytes)) > 0)
        {
        }
        if (quitAsked != nullptr)
            quitAsked();
    });

    struct sigaction action {};
    action.sa_handler = askToQuit;
    sigemptyset (&action.sa_mask);
    // The handler goes after its first signal: the next one of the kind ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < quitSignals.size(); ++i)
        sigaction (quitSignals[i], &action, &previousActions[i]);
    installed = true;
}

StandaloneQuitSignals::~StandaloneQuitSignals()
{
    if (installed)
        for (size_t i = 0; i < quitSignals.size(); ++i)
            sigaction (quitSignals[i], &previousActions[i], nullptr);
    if (readEnd < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    const int writing = writeEnd;
    writeEnd = -1;
    close (writing);
    close (readEnd);
}
