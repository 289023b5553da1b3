#pragma once

namespace TestSupport
{
/** A virtual X server (Xvfb) of the test process's own, started before JUCE initialises and
    stopped when the process ends. Each process asks the server for a free display number
    (-displayfd), so parallel test processes never race for one. Where no server can start, every
    test of the process is skipped, except under CI, where it fails. Listing the tests starts
    nothing. Call once, from a static initialiser of a GUI test executable. */
bool startVirtualDisplayForThisProcess();
} // namespace TestSupport
