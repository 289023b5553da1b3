/*
 * Checks a lookup table built from breakpoint arrays: how its size and points per unit follow from
 * the breakpoint range, that reads pass through the breakpoints and clamp to the end values
 * outside them, and that the curve is smooth, with chord slopes at the ends. The table keeps
 * reading the caller's arrays, so build() picks up edits made to them after construction. Repeated
 * x values, a single breakpoint and extreme inputs must still give finite values.
 */
#include "dsp/blocks/SplineTable.h"

#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The range is 60 units, so the size stops at the 2048 cap and the density drops to 2048 / 60,
// about 34.13 points per unit.
TEST (SplineTable, WideRangeIsLimitedToMaximumSize)
{
    const double xs[] = { 0.0, 20.0, 60.0 };
    const double ys[] = { 0.0, 1.0, 0.5 };
    const SplineTable table (xs, ys, 3);
    // 60 units at 1000 points per unit would need 60000 entries.
    EXPECT_EQ (table.getSize(), 2048);
    EXPECT_NEAR (table.getPointsPerUnit(), 2048.0 / 60.0, 1.0e-12);
    EXPECT_NEAR (table.getPointsPerUnit(), 34.13, 0.005);
}

// A range of 1.5 units at 1000 points per unit needs 1500 entries, which is under the cap, so the
// density stays at 1000.
TEST (SplineTable, NarrowRangeKeepsAThousandPointsPerUnit)
{
    const double xs[] = { -0.5, 0.0, 1.0 };
    const double ys[] = { 1.0, 0.0, 1.0 };
    const SplineTable table (xs, ys, 3);
    EXPECT_EQ (table.getSize(), 1500);
    EXPECT_EQ (table.getPointsPerUnit(), 1000.0);
}

TEST (SplineTable, PassesThroughBreakpointsAndIsExactForStraightLines)
{
    struct Case
    {
        const char* name;
        double xs[4], ys[4];
        // Reads between table entries are linear: the error grows with the curvature and the
        // entry spacing (1/341 unit for the uneven case, whose 0.1-wide segment bends sharply).
        double tolerance;
    };
    const Case cases[] = {
        { "line", { 0.0, 1.0, 2.0, 4.0 }, { 1.0, 3.0, 5.0, 9.0 }, 1.0e-9 },
        { "bump", { 0.0, 1.0, 2.0, 3.0 }, { 0.0, 1.0, 0.0, 0.5 }, 2.0e-6 },
        { "uneven", { -1.0, 0.2, 0.3, 5.0 }, { 2.0, -1.0, 0.0, 4.0 }, 1.0e-3 },
    };
    // Each breakpoint must read back within its case's tolerance, and reads 10 units beyond either
    // end must return that end's value exactly.
    for (const auto& c : cases)
    {
        const SplineTable table (c.xs, c.ys, 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (table.lookup (c.xs[i]), c.ys[i], c.tolerance) << c.name << " breakpoint " << i;
        // Clamped outside.
        EXPECT_EQ (table.lookup (c.xs[0] - 10.0), c.ys[0]) << c.name;
        EXPECT_EQ (table.lookup (c.xs[3] + 10.0), c.ys[3]) << c.name;
    }

    // A straight line has equal slopes everywhere, and the Hermite curve reproduces it.
    const SplineTable line (cases[0].xs, cases[0].ys, 4);
    // A step of 0.0371 lands between table entries, so this also shows that interpolating between
    // entries adds no error on a straight line.
    for (double x = 0.0; x < 4.0; x += 0.0371)
        ASSERT_NEAR (line.lookup (x), 1.0 + 2.0 * x, 1.0e-9) << x;
}

TEST (SplineTable, CurveIsSmoothBetweenBreakpoints)
{
    const double xs[] = { 0.0, 1.0, 2.0 };
    const double ys[] = { 0.0, 1.0, 0.0 };
    const SplineTable table (xs, ys, 3);
    // The middle slope is (0 - 0) / 2 = 0: a rounded peak at x = 1, no corner.
    EXPECT_NEAR (table.lookup (0.999), table.lookup (1.001), 1.0e-5);
    // Between 0 and 1 the curve bows above the chord, which would give exactly 0.9 here, yet stays
    // below the peak value of 1.
    EXPECT_LT (table.lookup (0.9), 1.0);
    EXPECT_GT (table.lookup (0.9), 0.9);
    // The outer slopes are the chords: 1 and -1.
    EXPECT_DOUBLE_EQ (table.getSlope (0), 1.0);
    EXPECT_DOUBLE_EQ (table.getSlope (1), 0.0);
    EXPECT_DOUBLE_EQ (table.getSlope (2), -1.0);
}

TEST (SplineTable, RebuildFollowsChangedBreakpoints)
{
    double xs[] = { 0.0, 1.0 };
    double ys[] = { 0.0, 1.0 };
    SplineTable table (xs, ys, 2);
    EXPECT_NEAR (table.lookup (0.5), 0.5, 1.0e-9);
    // The same caller-owned arrays are read again by build(): the line now runs from 0 to 3, so
    // the midpoint gives 1.5.
    ys[1] = 3.0;
    table.build();
    EXPECT_NEAR (table.lookup (0.5), 1.5, 1.0e-9);
}

TEST (SplineTable, RepeatedOrTooFewBreakpointsStayFinite)
{
    // Each pair of equal x values makes a zero-width segment, where a slope taken as a chord would
    // divide by zero.
    const double xs[] = { 0.0, 0.0, 1.0, 1.0 };
    const double ys[] = { 0.0, 1.0, 2.0, 3.0 };
    const SplineTable repeated (xs, ys, 4);
    for (int i = 0; i < repeated.getSize(); ++i)
        ASSERT_TRUE (std::isfinite (repeated.getEntry (i))) << i;
    for (double x = -1.0; x < 2.0; x += 0.01)
        ASSERT_TRUE (std::isfinite (repeated.lookup (x))) << x;

    // With a single breakpoint the table is the constant 2 on both sides.
    const SplineTable single (xs + 2, ys + 2, 1);
    EXPECT_EQ (single.lookup (-5.0), 2.0);
    EXPECT_EQ (single.lookup (5.0), 2.0);
}
TEST (SplineTable, ExtremeInputsGiveFinitePositions)
{
    static const double xs[] = { -1.0, 0.0, 1.0 };
    static const double ys[] = { -1.0, 0.2, 1.0 };
    const SplineTable table (xs, ys, 3);
    // Only finiteness is required here, not silence, because the curve maps an input of 0 to 0.2.
    const auto report = TestSupport::runExtremeInputCheckPerSample ([&table] (float x) { return table.lookup (x); });
    EXPECT_TRUE (TestSupport::staysFinite (report));
}
} // namespace
