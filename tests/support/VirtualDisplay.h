#pragma once

namespace TestSupport
{
/** A virtual X server (Xvfb) of the test process's own, started before JUCE initialises and
    stopped when the process ends. Display numbers come from a high range (never :0, where
    programs without a DISPLAY look) and a number another server holds is refused by Xvfb itself,
    so parallel test processes never share one. Where no server can start, every
    test of the process is skipped, except under CI, where it fails. Listing the tests starts
    nothing. X errors go to a handler that records them and fails the test they arrive in (see
    XErrorLog) instead of Xlib's default one, which ends the process. Call once, from a static
    initialiser of a GUI test executable. */
bool startVirtualDisplayForThisProcess();
} // namespace TestSupport
