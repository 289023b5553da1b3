#include "dsp/blocks/MeterScale.h"

#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST (MeterScale, PositionsOnTheSixDecibelScale)
{
    const MeterScale scale (6.0);
    // Positions are quantised to 1/128 of the input range (2 x 10^(6/20)), so a value lands
    // up to one table step below its exact dB position: about 0.135 dB near full scale.
    struct Case
    {
        double x, position, tolerance;
    };
    const Case cases[] = {
        { 1.0, (0.0 + 24.0) / 30.0, 0.005 },
        { -1.0, (0.0 + 24.0) / 30.0, 0.005 },
        { -1.9952623149688795, 1.0, 0.0 }, // the top level, negative: entry 0 is exactly the top
        { -10.0, 1.0, 0.0 },
        // The positive end tops out at entry 255, 127/128 of the top: -0.068 dB.
        { 1.9952623149688795, (20.0 * std::log10 (127.0 / 128.0) + 30.0) / 30.0, 1.0e-12 },
        { 10.0, (20.0 * std::log10 (127.0 / 128.0) + 30.0) / 30.0, 1.0e-12 },
        { 0.5, (-6.0206 + 24.0) / 30.0, 0.01 },
        { 0.0, 0.0, 0.0 },
        { 0.05, 0.0, 0.0 }, // -26 dB is below the scale
    };
    for (const auto& c : cases)
        EXPECT_NEAR (scale.getPosition (c.x), c.position, c.tolerance) << c.x;
}

TEST (MeterScale, ZeroDecibelScaleAndTheFloor)
{
    const MeterScale scale (0.0);
    EXPECT_EQ (scale.getPosition (-1.0), 1.0);
    EXPECT_NEAR (scale.getPosition (1.0), (20.0 * std::log10 (127.0 / 128.0) + 24.0) / 24.0, 1.0e-12);
    EXPECT_NEAR (scale.getPosition (0.5), (-6.0206 + 24.0) / 24.0, 0.015);
    EXPECT_EQ (scale.getFloor(), 0.0630957344480193);
    EXPECT_EQ (scale.getHalf(), 128.0);
    EXPECT_EQ (scale.getSize(), 256);
}

TEST (MeterScale, PositionRisesWithLevel)
{
    const MeterScale scale (6.0);
    double previous = -1.0;
    for (double db = -40.0; db <= 6.0; db += 0.5)
    {
        const double p = scale.getPosition (std::pow (10.0, db / 20.0));
        ASSERT_GE (p, previous) << db;
        ASSERT_GE (p, 0.0);
        ASSERT_LE (p, 1.0);
        previous = p;
    }
}

TEST (MeterScale, NonNumbersAndTopsWithoutSpanStayInRange)
{
    const MeterScale scale (6.0);
    const double p = scale.getPosition (std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE (p >= 0.0 && p <= 1.0);

    // A top of -24 dB would divide by zero when building the table.
    const MeterScale degenerate (-24.0);
    for (int i = 0; i < degenerate.getSize(); ++i)
    {
        ASSERT_TRUE (std::isfinite (degenerate.getEntry (i))) << i;
        ASSERT_GE (degenerate.getEntry (i), 0.0);
        ASSERT_LE (degenerate.getEntry (i), 1.0);
    }
    EXPECT_EQ (degenerate.getPosition (-1.0), 1.0);
    EXPECT_EQ (degenerate.getPosition (0.0), 0.0);
}
TEST (MeterScale, ExtremeInputsGiveFinitePositions)
{
    const MeterScale scale (6.0);
    const auto report = TestSupport::runExtremeInputCheckPerSample ([&scale] (float x) { return scale.getPosition (x); });
    EXPECT_TRUE (TestSupport::staysFinite (report));
}
} // namespace
