#include "support/VirtualDisplay.h"

#include "support/WindowManagerAtoms.h"
#include "support/XErrorLog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace TestSupport
{
namespace
{
bool isOnlyListingTests()
{
    std::ifstream file ("/proc/self/cmdline", std::ios::binary);
    const std::string commandLine ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    return commandLine.find ("--gtest_list_tests") != std::string::npos;
}

class Server
{
public:
    Server()
    {
        if (isOnlyListingTests())
            return;
        failure = start();
        // Before JUCE opens its connection: Xlib's default handler would end the process.
        if (failure.empty())
            XErrorLog::install();
        // The server runs with -noreset, so it keeps the atoms once their connection is gone.
        if (failure.empty())
        {
            const WindowManagerAtoms atoms;
        }
        ::testing::AddGlobalTestEnvironment (new Check (failure));
    }

    ~Server()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
        }
    }

private:
    /** Reports a server that could not start: a skip on a developer's machine, a failure
        under CI, where the GUI tests must run. */
    struct Check : ::testing::Environment
    {
        explicit Check (std::string why) : failure (std::move (why)) {}
        void SetUp() override
        {
            if (failure.empty())
                return;
            const auto* ci = std::getenv ("CI");
            if (ci != nullptr && *ci != '\0')
                FAIL() << "virtual X server: " << failure;
            GTEST_SKIP() << "virtual X server: " << failure;
        }
        std::string failure;
    };

    std::string start()
    {
        // Display numbers from a high range, never :0: a program that finds no DISPLAY falls
        // back to :0, and must not reach a server that goes away with this process. Xvfb
        // refuses a number whose lock another server holds, so the next one is tried.
        const auto first = 200 + (int) (getpid() % 700);
        for (int attempt = 0; attempt < 40; ++attempt)
        {
            const auto display = first + attempt;
            if (launch (display))
            {
                setenv ("DISPLAY", (":" + std::to_string (display)).c_str(), 1);
                return {};
            }
        }
        return "Xvfb did not start (is it installed?)";
    }

    /** Starts Xvfb on the display and waits until it reports itself ready. */
    bool launch (int display)
    {
        int fds[2];
        if (pipe (fds) != 0)
            return false;
        const auto parentPid = getpid();
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0)
        {
            // The server dies with the test process, even when that one crashes.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parentPid)
                _exit (1);
            close (fds[0]);
            if (const auto devNull = open ("/dev/null", O_WRONLY); devNull >= 0)
            {
                dup2 (devNull, STDOUT_FILENO);
                dup2 (devNull, STDERR_FILENO);
            }
            const auto displayText = ":" + std::to_string (display);
            const auto fdText = std::to_string (fds[1]);
            execlp ("Xvfb", "Xvfb", displayText.c_str(), "-displayfd", fdText.c_str(), "-screen", "0", "1600x1200x24",
                    "-nolisten", "tcp", "-noreset", (char*) nullptr);
            _exit (127);
        }
        close (fds[1]);
        std::string number;
        pollfd readable { fds[0], POLLIN, 0 };
        while (poll (&readable, 1, 10000) > 0)
        {
            char c = 0;
            if (read (fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close (fds[0]);
        if (number == std::to_string (display))
            return true;
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        pid = -1;
        return false;
    }

    pid_t pid = -1;
    std::string failure;
};
} // namespace

bool startVirtualDisplayForThisProcess()
{
    static Server server;
    return true;
}
} // namespace TestSupport
