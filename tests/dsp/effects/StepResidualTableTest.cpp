#include <gtest/gtest.h>

#include "dsp/effects/StepResidualTable.h"

#include <cmath>
#include <complex>
#include <vector>

namespace
{
const auto& table() { return StepResidualTable::values(); }

constexpr double wholeSamples[] = {
    -1.000000, -1.000000, -0.999959, -0.999323, -0.984299, -0.867455, -0.471197, 0.077195,
    0.167772,  -0.104868, -0.011915, 0.066769,  -0.060847, 0.029583,  0.000681,  -0.018431,
    0.023677,  -0.020402, 0.013567,  -0.006445, 0.000981,  0.002389,  -0.003833, 0.003953,
    -0.003310, 0.002389,  -0.001499, 0.000788,  -0.000320, 0.000053,  0.000043,  -0.000057,
    0.000019,  0.0
};
} // namespace

TEST (StepResidualTable, HoldsExactlyMinusOneBeforeTheRise)
{
    for (int i = 0; i <= 134; ++i)
        ASSERT_EQ (table()[(size_t) i], -1.0) << i;
    EXPECT_GT (table()[135], -1.0);
}

TEST (StepResidualTable, RisesWithoutPreRingingToTheOvershootPeak)
{
    // No pre-ringing: the rise never dips below -1 and never turns back before the peak.
    for (int i = 1; i <= 976; ++i)
        ASSERT_GE (table()[(size_t) i], table()[(size_t) i - 1]) << i;
}

TEST (StepResidualTable, FirstZeroCrossingAt875)
{
    for (int i = 0; i < 875; ++i)
        ASSERT_LT (table()[(size_t) i], 0.0) << i;
    EXPECT_GE (table()[875], 0.0);
}

TEST (StepResidualTable, PeakIsExactlyTheOvershootAt976)
{
    int best = 0;
    for (int i = 1; i < StepResidualTable::size; ++i)
        if (table()[(size_t) i] > table()[(size_t) best])
            best = i;
    EXPECT_EQ (best, 976);
    EXPECT_EQ (table()[976], 0.21258325725736515);
}

TEST (StepResidualTable, RingingStaysBelowFourThousandthsFrom2700)
{
    for (int i = 2700; i < StepResidualTable::size; ++i)
        ASSERT_LT (std::abs (table()[(size_t) i]), 0.004) << i;
}

TEST (StepResidualTable, SettlesToExactlyZeroAtTheEnd)
{
    for (int i = 4223; i < StepResidualTable::size; ++i)
        EXPECT_EQ (table()[(size_t) i], 0.0) << i;
}

TEST (StepResidualTable, MatchesTheWholeSampleValues)
{
    for (int k = 0; k < 34; ++k)
        // The reference values are given to six decimals.
        EXPECT_NEAR (table()[(size_t) (k * 128)], wholeSamples[k], 5.0e-7) << "sample " << k;
}

TEST (StepResidualTable, StepIsBandLimitedToTheSampleRate)
{
    // The step's derivative is the band-limited impulse. On the 128x grid the sampling rate's
    // Nyquist frequency is bin size / 256; a hard staircase edge (a single-entry impulse) has a
    // flat spectrum, 127 times more energy above that bin than below.
    const int n = StepResidualTable::size;
    std::vector<double> impulse ((size_t) n);
    impulse[0] = table()[0] + 1.0; // the ideal step adds +1 at index 0
    for (int i = 1; i < n; ++i)
        impulse[(size_t) i] = table()[(size_t) i] - table()[(size_t) i - 1];

    std::vector<double> power ((size_t) n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k)
    {
        std::complex<double> sum;
        for (int i = 0; i < n; ++i)
            sum += impulse[(size_t) i] * std::polar (1.0, -2.0 * 3.14159265358979323846 * k * i / n);
        power[(size_t) k] = std::norm (sum);
    }
    const auto ratioAbove = [&] (double multipleOfNyquist) {
        double inBand = 0.0, outOfBand = 0.0;
        for (int k = 0; k <= n / 2; ++k)
            ((double) k <= multipleOfNyquist * n / 256.0 ? inBand : outOfBand) += power[(size_t) k];
        return outOfBand / inBand;
    };
    // The late ringing sits just below Nyquist, so a little of it spills just above: -30 dB
    // above Nyquist (50 dB under a hard edge), -40 dB above twice Nyquist.
    EXPECT_LT (ratioAbove (1.0), 1.0e-3);
    EXPECT_LT (ratioAbove (2.0), 1.0e-4);
}

TEST (StepResidualTable, LinearReadInterpolatesAndClamps)
{
    const auto& t = table();
    EXPECT_DOUBLE_EQ (StepResidualTable::read (t, 900.25), t[900] + 0.25 * (t[901] - t[900]));
    EXPECT_EQ (StepResidualTable::read (t, 0.0), -1.0);
    EXPECT_EQ (StepResidualTable::read (t, 4227.0), 0.0);
    EXPECT_EQ (StepResidualTable::read (t, 1.0e9), 0.0);
    EXPECT_EQ (StepResidualTable::read (t, -5.0), -1.0);
}
