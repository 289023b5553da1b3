#include "dsp/blocks/Limiter.h"
#include "support/ExtremeInputAssertions.h"
#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using TestSupport::constantsAt;

/** The master bus's threshold setter: threshold and minus it as make-up. */
void setThreshold (Limiter& limiter, const double db)
{
    limiter.setThresholdTarget (db);
    limiter.setMakeUpTarget (-db);
}

double runConstant (Limiter& limiter, const double level, const int numSamples)
{
    double l = level;
    for (int i = 0; i < numSamples; ++i)
    {
        l = level;
        double r = level;
        limiter.process (&l, &r);
    }
    return l;
}
} // namespace

struct LatencyCase
{
    double rate;
    int minimumCapacity, expectedLatency;
};

class LimiterLatency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (LimiterLatency, ImpulseMeasuresTheReportedLatency)
{
    const auto& p = GetParam();
    const auto c = constantsAt (p.rate);
    Limiter limiter (c, 2000);
    limiter.reset (p.minimumCapacity);
    ASSERT_EQ (limiter.getLookAheadSamples(), p.expectedLatency);

    // Far below the threshold the gain is constant, so the impulse keeps its shape.
    const int length = p.expectedLatency + 200;
    int peakAt = -1;
    double peakValue = 0.0;
    for (int i = 0; i < length; ++i)
    {
        double l = i == 20 ? 0.01 : 0.0, r = l;
        limiter.process (&l, &r);
        if (std::abs (l) > peakValue)
        {
            peakValue = std::abs (l);
            peakAt = i;
        }
    }
    EXPECT_EQ (peakAt - 20, limiter.getLookAheadSamples());
}

INSTANTIATE_TEST_SUITE_P (Table, LimiterLatency,
                          ::testing::Values (LatencyCase { 44100.0, 2000, 146 },
                                             LatencyCase { 48000.0, 2000, 159 },
                                             LatencyCase { 48000.0, 64, 159 },
                                             LatencyCase { 96000.0, 512, 318 },
                                             LatencyCase { 192000.0, 2000, 637 },
                                             // Here the lines must grow; a line exactly as long
                                             // as the look-ahead would delay by nothing.
                                             LatencyCase { 384000.0, 256, 1274 },
                                             LatencyCase { 384000.0, 2548, 1274 }));

TEST (Limiter, MinusSixDbfsAtMinusTwelveThresholdPeaksAtFullScale)
{
    const auto c = constantsAt (48000.0);
    Limiter limiter (c, 2000);
    setThreshold (limiter, -12.0);
    limiter.reset (2000);
    const double out = runConstant (limiter, std::pow (10.0, -6.0 / 20.0), 48000);
    // 6 dB of reduction, 12 dB of make-up; the knee adds nothing 6 dB above the threshold.
    EXPECT_NEAR (20.0 * std::log10 (out), 0.0, 0.01);
    EXPECT_NEAR (limiter.getGainReductionDb(), 6.0, 0.01);
}

class LimiterBurst : public ::testing::TestWithParam<double>
{
};

TEST_P (LimiterBurst, ReductionStartsAfterTheTwoAveragesAndMeetsTheBurstAtTheLookAhead)
{
    const double rate = GetParam();
    const auto c = constantsAt (rate);
    Limiter limiter (c, 2000);
    limiter.setThresholdTarget (-12.0);
    limiter.setMakeUpTarget (0.0);
    limiter.reset (2000);
    const int lookAhead = limiter.getLookAheadSamples();
    const int w = limiter.getAveragingHalfWidth();

    // -40 dBFS, then a full-scale burst on both channels from sample 0 on.
    constexpr double quiet = 0.01;
    runConstant (limiter, quiet, 5000);
    int firstReduced = -1;
    double burstPeak = 0.0;
    for (int n = 0; n < lookAhead + 2000; ++n)
    {
        double l = 1.0, r = 1.0;
        limiter.process (&l, &r);
        if (n < lookAhead && firstReduced < 0 && l < quiet * 0.999)
            firstReduced = n;
        if (n >= lookAhead)
            burstPeak = std::max (burstPeak, std::abs (l));
    }

    // Each box average reads reduction values written about 64 - w to 65 + w samples earlier,
    // so the quiet signal still in the line starts to dip after two of those delays.
    EXPECT_GE (firstReduced, 2 * (64 - w)) << rate;
    EXPECT_LE (firstReduced, 2 * (65 + w)) << rate;

    // When both averages have taken the burst in before it leaves the look-ahead line, it comes
    // out at the threshold; at 44.1 kHz they span 150 samples against a 146-sample look-ahead and
    // its first samples get through less than 1 dB above it.
    const double overshootDb = 20.0 * std::log10 (burstPeak) + 12.0;
    EXPECT_LT (overshootDb, 2 * (65 + w) <= lookAhead ? 0.05 : 1.0) << rate;
    EXPECT_GT (overshootDb, -0.05) << rate;
}

INSTANTIATE_TEST_SUITE_P (Rates, LimiterBurst, ::testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

struct KneeCase
{
    double inputDb, minimumReductionDb, maximumReductionDb;
};

class LimiterKnee : public ::testing::TestWithParam<KneeCase>
{
};

TEST_P (LimiterKnee, ReductionAroundTheThreshold)
{
    const auto& p = GetParam();
    const auto c = constantsAt (48000.0);
    Limiter limiter (c, 2000);
    limiter.setThresholdTarget (-12.0);
    limiter.setMakeUpTarget (0.0);
    limiter.reset (2000);
    const double level = std::pow (10.0, p.inputDb / 20.0);
    const double reductionDb = -20.0 * std::log10 (runConstant (limiter, level, 48000) / level);
    EXPECT_GE (reductionDb, p.minimumReductionDb);
    EXPECT_LE (reductionDb, p.maximumReductionDb);
}

INSTANTIATE_TEST_SUITE_P (Table, LimiterKnee,
                          ::testing::Values (
                              // Just below the threshold the knee already lifts "over" toward
                              // its width of 1/10.5 dB: k (1 + tanh ((-0.05 - k) 10.5)) = 0.0086 dB.
                              KneeCase { -12.05, 0.008, 0.0095 },
                              // At the threshold: k (1 + tanh (-1)) = 0.0227 dB.
                              KneeCase { -12.0, 0.022, 0.0235 },
                              // Above the knee width the reduction is the overshoot.
                              KneeCase { -11.0, 0.999, 1.001 },
                              KneeCase { -2.0, 9.999, 10.001 },
                              // Far below nothing measurable happens.
                              KneeCase { -30.0, 0.0, 1.0e-9 }));

TEST (Limiter, AveragingWidthStaysInsideItsRings)
{
    struct Case
    {
        double rate;
        int expected;
    };
    // 10 x 44100 / rate, kept between 1 and 64: beyond 64 the window leaves the 257-entry ring,
    // below 1 the average divides by zero.
    for (const auto& t : { Case { 44100.0, 10 }, Case { 48000.0, 9 }, Case { 96000.0, 4 }, Case { 4000.0, 64 },
                           Case { 768000.0, 1 } })
    {
        const auto c = constantsAt (t.rate);
        Limiter limiter (c, 2000);
        EXPECT_EQ (limiter.getAveragingHalfWidth(), t.expected) << t.rate;
        const double out = runConstant (limiter, 2.0, 4000);
        EXPECT_TRUE (std::isfinite (out)) << t.rate;
        EXPECT_LT (out, 2.0) << t.rate;
    }
}

TEST (Limiter, DeterministicAndUnchangedByResetAtTheSameRate)
{
    auto c = constantsAt (48000.0);
    const auto noise = TestSupport::whiteNoise (20000, 11, 1.5f);
    auto render = [&] (Limiter& limiter) {
        std::vector<double> out;
        for (size_t i = 0; i < noise.size(); ++i)
        {
            double l = noise[i], r = noise[(i * 7) % noise.size()];
            limiter.process (&l, &r);
            out.push_back (l);
            out.push_back (r);
        }
        return out;
    };
    Limiter a (c, 2000), b (c, 2000);
    setThreshold (a, -6.0);
    setThreshold (b, -6.0);
    a.reset (512);
    b.reset (512);
    const auto first = render (a);
    EXPECT_EQ (first, render (b));
    EXPECT_FALSE (c.setSampleRate (48000.0));
    a.reset (512);
    EXPECT_EQ (first, render (a));
}

TEST (Limiter, ExtremeInput)
{
    const auto c = constantsAt (48000.0);
    Limiter limiter (c, 2000);
    setThreshold (limiter, -12.0);
    limiter.reset (256);
    const auto report = TestSupport::runExtremeInputCheck ([&] (float* data, int n) {
        for (int i = 0; i < n; ++i)
        {
            double l = data[i], r = data[i];
            limiter.process (&l, &r);
            data[i] = (float) l;
        }
    });
    EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));

    // An infinite sample must not leave the gain-reduction state at a value it cannot leave.
    double l = std::numeric_limits<double>::infinity(), r = l;
    limiter.process (&l, &r);
    const double out = runConstant (limiter, 0.25, 48000);
    EXPECT_TRUE (std::isfinite (out));
    EXPECT_NEAR (out, 0.25 * std::pow (10.0, 12.0 / 20.0), 0.01);
}
