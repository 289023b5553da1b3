#pragma once

#include "support/SignalChecks.h"

#include <gtest/gtest.h>

// Verdicts on an ExtremeInputReport for EXPECT_TRUE: the failure names every check that failed and
// is reported at the caller's line.
namespace TestSupport
{
/** Every output stayed finite and the processor recovered after the NaN burst. */
::testing::AssertionResult staysFinite (const ExtremeInputReport& report);

/** As staysFinite, and silence in gave exact silence out. */
::testing::AssertionResult staysFiniteAndSilent (const ExtremeInputReport& report);
} // namespace TestSupport
