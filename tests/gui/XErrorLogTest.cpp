// The GUI test programs' X error handler: an X error fails the test during which it arrived, but
// neither one the test expected nor the shared-memory race of JUCE's that a window of a test (or of
// JUCE's own) may meet on a loaded machine. Each probe runs in a test program of its own, so the
// failure it must meet is that program's.
#include <gtest/gtest.h>

#include "support/XErrorLog.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace
{
/** A window id no client made: the server refuses it (BadWindow). */
constexpr Window noSuchWindow = 0x1fffff0;

void mapAWindowThatIsNotThere (Display* display)
{
    XMapWindow (display, noSuchWindow);
    XSync (display, False);
}

struct Probe
{
    const char* name;
    bool failsTheTest;
    const char* reported;
};

const Probe probes[] = {
    { "ABadWindow", true, "X error: BadWindow" },
    { "ABadWindowTheTestExpects", false, "" },
    { "AnAttachOfASegmentAlreadyRemoved", false, "" },
};
} // namespace

// The probes: run only by XErrorLog.FailsATestOnAnErrorButTheExpectedAndTheRacesOwn, in a program
// of their own.
TEST (XErrorLogProbe, DISABLED_ABadWindow)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    mapAWindowThatIsNotThere (display);
    XCloseDisplay (display);
}

TEST (XErrorLogProbe, DISABLED_ABadWindowTheTestExpects)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    {
        const TestSupport::ExpectedXError expected (display, X_MapWindow, BadWindow);
        mapAWindowThatIsNotThere (display);
    }
    XCloseDisplay (display);
}

TEST (XErrorLogProbe, DISABLED_AnAttachOfASegmentAlreadyRemoved)
{
    // What a window that goes right after its paint leaves a lagging server: the memory is gone
    // when the server attaches it, then the segment the attach would have made is detached.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    ASSERT_TRUE (XShmQueryExtension (display));
    XShmSegmentInfo segment {};
    segment.shmid = shmget (IPC_PRIVATE, 4096, IPC_CREAT | 0600);
    ASSERT_GE (segment.shmid, 0);
    shmctl (segment.shmid, IPC_RMID, nullptr);
    segment.readOnly = False;
    const auto before = TestSupport::XErrorLog::size();
    XShmAttach (display, &segment);
    XShmDetach (display, &segment);
    XSync (display, False);
    XCloseDisplay (display);

    const auto errors = TestSupport::XErrorLog::from (before);
    ASSERT_EQ (errors.size(), 2u) << "the attach and the detach were refused";
    EXPECT_TRUE (errors[0].isSharedImageAttachRace()) << errors[0].describe();
    EXPECT_TRUE (errors[1].followsSharedImageAttachRace) << errors[1].describe();
}

TEST (XErrorLog, FailsATestOnAnErrorButTheExpectedAndTheRacesOwn)
{
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    for (const auto& probe : probes)
    {
        SCOPED_TRACE (probe.name);
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { program, "--gtest_also_run_disabled_tests",
                                                      juce::String ("--gtest_filter=XErrorLogProbe.DISABLED_") + probe.name }));
        const auto output = child.readAllProcessOutput();
        ASSERT_TRUE (child.waitForProcessToFinish (60000));
        EXPECT_TRUE (output.contains ("1 test")) << output;
        EXPECT_EQ (child.getExitCode() != 0, probe.failsTheTest) << output;
        if (probe.failsTheTest)
        {
            EXPECT_TRUE (output.contains (probe.reported)) << output;
            EXPECT_TRUE (output.contains (juce::String ("[  FAILED  ] XErrorLogProbe.DISABLED_") + probe.name + " ("))
                << "the probe itself is reported failed\n" << output;
        }
    }
}
