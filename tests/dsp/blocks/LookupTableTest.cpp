/*
 * Checks the tanh table and the generic lookup table: the values read at and beyond both ends
 * (including infinities and NaN), how closely linear interpolation follows the function inside the
 * range, and that streams of extreme input give finite output.
 */
#include "dsp/blocks/LookupTable.h"
#include "dsp/blocks/TanhTable.h"
#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// NaN and every input at or below -6 read the first entry. Inputs from just under 6 upward, up to
// infinity, read the last entry, so that end returns the stored entry and not a fresh tanh.
TEST (TanhTable, EndsAreTanhOfMinusSixAndOfTheLastEntry)
{
    const TanhTable table;
    struct Case
    {
        double x, expected;
    };
    const Case cases[] = {
        { -6.0, -0.9999877116507956 },
        { -100.0, -0.9999877116507956 },
        { -std::numeric_limits<double>::infinity(), -0.9999877116507956 },
        { std::numeric_limits<double>::quiet_NaN(), -0.9999877116507956 },
        { 6.0, 0.999987709192895 },
        { 5.99995, 0.999987709192895 },
        { 1.0e9, 0.999987709192895 },
        { std::numeric_limits<double>::infinity(), 0.999987709192895 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (table.lookup (c.x), c.expected, 1.0e-15) << c.x;
}

TEST (TanhTable, InterpolatesTanhClosely)
{
    const TanhTable table;
    // Linear interpolation over 1e-4 steps: the error is below h^2 / 8 x max|tanh''| = 1e-9.
    for (double x = -5.9; x < 5.9; x += 0.0123)
        ASSERT_NEAR (table.lookup (x), std::tanh (x), 1.0e-9) << x;
    // Zero must come out as exactly 0, which is tighter than the 1e-9 bound used for the loop.
    EXPECT_EQ (table.lookup (0.0), 0.0);
}

TEST (LookupTable, DecibelTableReadsGains)
{
    // The distortion's dB-to-gain table: 420000 entries over -320 .. 100 dB.
    const LookupTable table (420000, 1000.0, -320.0, 100.0, [] (double db) { return std::pow (10.0, db / 20.0); });
    // The arguments are the entry count, the entries per unit and the two bounds: 420 dB at 1000
    // entries per dB gives the 420000 entries.
    struct Case
    {
        double db, gain;
    };
    const Case cases[] = { { 0.0, 1.0 }, { -6.0, 0.501187233627 }, { 20.0, 10.0 }, { 99.9999, std::pow (10.0, 99.999 / 20.0) } };
    // The tolerance scales with each gain, so the +20 dB case allows 1e-6 while the 0 dB case
    // allows 1e-7.
    for (const auto& c : cases)
        EXPECT_NEAR (table.lookup (c.db), c.gain, c.gain * 1.0e-7) << c.db;
}

TEST (LookupTable, AnUpperBoundPastTheEntriesReadsTheLastEntryNotBeyond)
{
    // 11 entries cover 0 .. 10, but the bound says 20: reads between 10 and 20 must stay inside.
    const LookupTable table (11, 1.0, 0.0, 20.0, [] (double x) { return x * x; });
    // 10.5 and 19.9 lie past the last entry at 10 but under the bound of 20, and 25.0 lies past
    // both. Each reads 100, the value of the last entry.
    EXPECT_EQ (table.lookup (10.5), 100.0);
    EXPECT_EQ (table.lookup (19.9), 100.0);
    EXPECT_EQ (table.lookup (25.0), 100.0);
    // Inside the range, reads interpolate between entries. 2.5 lies halfway between the entries 4
    // and 9, which gives 6.5 and not 2.5 squared (6.25).
    EXPECT_DOUBLE_EQ (table.lookup (2.5), 6.5);
}

TEST (LookupTable, ExtremeInputsStayFinite)
{
    const TanhTable table;
    // Samples go one at a time through the const table, and the report must meet the checker's
    // finite-and-silent condition.
    const auto report = TestSupport::runExtremeInputCheckPerSample ([&table] (float x) { return table.lookup (x); });
    EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
}
} // namespace
