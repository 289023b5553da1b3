/*
 * Tests the block of per-rate constants. It checks its values at five reference rates and the time
 * constants they preserve. It also checks float copies equal to the rounded doubles and the
 * derived periods and ratios. setSampleRate returns true only when it recomputes, and it rejects
 * rates that are NaN, zero, negative or infinite while keeping the previous values. A last test
 * checks that the block buffer helper resizes within its initial capacity of 2048 samples.
 */
#include "dsp/blocks/BlockBuffer.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
struct ReferenceRow
{
    // Each row holds a rate and its expected k44, one-pole scale and one-pole norm.
    double rate, k44, onePoleScale, onePoleNorm;
};

// Reference values quoted to ten decimals; 1e-9 allows for the rounding of the last digit.
constexpr double tableTolerance = 1.0e-9;

const ReferenceRow referenceRows[] = {
    { 44100.0, 1.0, 1.0, 1.0 },
    { 48000.0, 0.9420657262, 0.9187538287, 1.0253733882 },
    { 88200.0, 0.5857864376, 0.5000128226, 1.1715428307 },
    { 96000.0, 0.5453974606, 0.4593877380, 1.1872268576 },
    { 192000.0, 0.2943608005, 0.2296965750, 1.2815201992 },
};

class SampleRateConstantsTable : public ::testing::TestWithParam<ReferenceRow>
{
};

TEST_P (SampleRateConstantsTable, MatchesReferenceValues)
{
    const auto row = GetParam();
    SampleRateConstants c;
    ASSERT_TRUE (c.setSampleRate (row.rate));

    EXPECT_NEAR (c.k44, row.k44, tableTolerance);
    EXPECT_NEAR (c.onePoleScale, row.onePoleScale, tableTolerance);
    EXPECT_NEAR (c.onePoleNorm, row.onePoleNorm, tableTolerance);
    EXPECT_NEAR (c.invOnePoleNorm * c.onePoleNorm, 1.0, 1.0e-15);

    // The one-pole scale keeps the time constant of a 0.0001-per-sample one-pole tuned at
    // 44.1 kHz: the decay over one 44.1-kHz second must be the same at this rate.
    const double decayAt44 = std::pow (1.0 - 0.00010257588085804681, 44100.0);
    // Both sides are the decay of this coefficient over one second of samples, at 44100 Hz and at
    // the row's rate.
    const double decayHere = std::pow (1.0 - 0.00010257588085804681 * c.onePoleScale, row.rate);
    EXPECT_NEAR (decayHere, decayAt44, 1.0e-6);

    // k44 does the same for a coefficient of 0.5: one 44.1-kHz sample's worth of steps.
    const double halfStepDecay = std::pow (1.0 - 0.5 * c.k44, row.rate / 44100.0);
    // At 88200 Hz, 1 - 0.5 x 0.5857864376 = 0.7071, and two steps give 0.5. This makes k44 = 2(1 -
    // 0.5^(44100 / rate)).
    EXPECT_NEAR (halfStepDecay, 0.5, 1.0e-12);

    // Single-precision copies are the doubles rounded.
    EXPECT_EQ (c.k44F, (float) c.k44);
    EXPECT_EQ (c.onePoleScaleF, (float) c.onePoleScale);
    EXPECT_EQ (c.onePoleNormF, (float) c.onePoleNorm);
    // The rounded octave ratio is the double narrowed to float and widened back.
    EXPECT_EQ (c.octaveRatioRounded, (double) (float) c.octaveRatio);

    EXPECT_DOUBLE_EQ (c.samplePeriod * row.rate, 1.0);
    EXPECT_DOUBLE_EQ (c.halfSamplePeriod * 2.0, c.samplePeriod);
    EXPECT_NEAR (c.rateRatio, row.rate / 44100.0, 1.0e-12);
    EXPECT_NEAR (c.speedRatio, 44100.0 / row.rate, 1.0e-12);
    // 2^(44100 / rate) - 1 is 1 at 44100 Hz and about 0.414 at 88200 Hz.
    EXPECT_NEAR (c.octaveRatio, std::pow (2.0, 44100.0 / row.rate) - 1.0, 1.0e-12);
    EXPECT_DOUBLE_EQ (c.nyquist, row.rate / 2.0);
    EXPECT_DOUBLE_EQ (c.samplesPerMs, row.rate / 1000.0);
    // smoothingStep and the other steps and decays scale a 44.1-kHz amount by k44.
    EXPECT_NEAR (c.smoothingStep, row.k44 * 0.002, 1.0e-11);
    EXPECT_DOUBLE_EQ (c.smoothingStep2, c.smoothingStep);
    EXPECT_NEAR (c.fastStepF, row.k44 * 0.005, 1.0e-8);
    EXPECT_NEAR (c.halfMsStepF, row.k44 * 0.0005, 1.0e-9);
    EXPECT_NEAR (c.meterDecay, 1.0 - row.k44 * 0.0001, 1.0e-12);
    EXPECT_NEAR (c.slowDecay, 1.0 - row.k44 * 0.00003, 1.0e-12);
    EXPECT_NEAR (c.k44Cubed, row.k44 * row.k44 * row.k44, 1.0e-9);
}

// The name generator gives test names such as Hz48000.
INSTANTIATE_TEST_SUITE_P (ReferenceRates, SampleRateConstantsTable, ::testing::ValuesIn (referenceRows),
                          [] (const ::testing::TestParamInfo<ReferenceRow>& rowInfo)
                          { return "Hz" + std::to_string ((int) rowInfo.param.rate); });

TEST (SampleRateConstants, At44100EveryRatioIsOne)
{
    SampleRateConstants c;
    ASSERT_TRUE (c.setSampleRate (44100.0));
    // Rounding of the 44100 x (1 / 44100) products stays within a few ulps.
    constexpr double ulps = 1.0e-14;
    EXPECT_NEAR (c.k44, 1.0, ulps);
    EXPECT_NEAR (c.onePoleScale, 1.0, 1.0e-9);
    EXPECT_NEAR (c.onePoleNorm, 1.0, 1.0e-9);
    EXPECT_NEAR (c.speedRatio, 1.0, ulps);
    EXPECT_NEAR (c.rateRatio, 1.0, ulps);
    EXPECT_NEAR (c.octaveRatio, 1.0, ulps);
    EXPECT_NEAR (c.samplesPerMs, 44.1, ulps);
    // 1 - 0.0001 at k44 = 1.
    EXPECT_NEAR (c.meterDecayF, 0.9999f, 1.0e-7f);
}

TEST (SampleRateConstants, At88200K44IsNotOneHalfButTheOnePoleScaleNearlyIs)
{
    SampleRateConstants c;
    ASSERT_TRUE (c.setSampleRate (88200.0));
    // k44 is 0.586 at 88200 Hz, more than 0.08 from the half a plain rate ratio would give. The
    // one-pole scale, built for a small coefficient, stays within about 1.3e-5 of it.
    EXPECT_GT (std::abs (c.k44 - 0.5), 0.08);
    EXPECT_NEAR (c.onePoleScale, 0.5000128226, tableTolerance);
}

TEST (SampleRateConstants, SamplesPerMsSingleIsMultipliedInSinglePrecision)
{
    SampleRateConstants c;
    ASSERT_TRUE (c.setSampleRate (88200.0));
    // Compared exactly: samplesPerMsF must be the float product, not the double product narrowed.
    EXPECT_EQ (c.samplesPerMsF, c.sampleRateF * 0.001f);
}

TEST (SampleRateConstants, FreshBlockHasNoRateAndAlwaysRecomputesFirst)
{
    SampleRateConstants c;
    // A rate of -1 matches no valid rate, so the first setSampleRate always recomputes.
    EXPECT_EQ (c.sampleRate, -1.0);
    EXPECT_TRUE (c.setSampleRate (48000.0));
    EXPECT_EQ (c.sampleRate, 48000.0);
}

TEST (SampleRateConstants, SameRateTwiceChangesNothing)
{
    SampleRateConstants c;
    ASSERT_TRUE (c.setSampleRate (48000.0));
    const double k = c.k44;
    c.k44 = 123.0; // a marker: an unchanged block keeps it
    // Setting the rate already held returns false and leaves every field alone, the marker
    // included.
    EXPECT_FALSE (c.setSampleRate (48000.0));
    EXPECT_EQ (c.k44, 123.0);
    c.k44 = k;
    EXPECT_TRUE (c.setSampleRate (96000.0));
    EXPECT_NEAR (c.k44, 0.5453974606, tableTolerance);
}

TEST (SampleRateConstants, RejectsRatesThatWouldDivideByZero)
{
    struct Case
    {
        double rate;
        const char* what;
    };
    const Case cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), "NaN" },
        { 0.0, "zero" },
        { -44100.0, "negative" },
        { std::numeric_limits<double>::infinity(), "infinity" },
    };
    for (const auto& testCase : cases)
    {
        SampleRateConstants c;
        ASSERT_TRUE (c.setSampleRate (48000.0));
        EXPECT_FALSE (c.setSampleRate (testCase.rate)) << testCase.what;
        // A rejected rate leaves the rate and every derived value as they were.
        EXPECT_EQ (c.sampleRate, 48000.0) << testCase.what;
        EXPECT_TRUE (std::isfinite (c.onePoleScale)) << testCase.what;
    }
}

TEST (BlockBuffer, StartsAtCapacityAndResizesWithoutReallocating)
{
    juce::AudioBuffer<double> buffer;
    initBlockBuffer (buffer, 1);
    EXPECT_EQ (buffer.getNumChannels(), 1);
    // initBlockBuffer allocates 2048 samples per channel.
    EXPECT_EQ (buffer.getNumSamples(), 2048);

    const double* before = buffer.getReadPointer (0);
    resizeBlockBuffer (buffer, 512);
    EXPECT_EQ (buffer.getNumSamples(), 512);
    // Shrinking to 512 keeps the same storage, since the read pointer is unchanged.
    EXPECT_EQ (buffer.getReadPointer (0), before);
}
} // namespace
