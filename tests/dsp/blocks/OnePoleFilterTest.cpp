/*
 * Tests the double and float one-pole filters built on a SampleRateConstants object. It covers the
 * -3 dB point at the cut-off for both outputs, low plus high equalling the input, and the limits
 * setCutoff puts on requests. It also checks which calls keep or clear the per-channel states, and
 * that an oversampling factor matches a higher rate. The remaining cases cover stability at and
 * past the Nyquist frequency and finite output for extreme inputs. Several tests change the
 * constants' rate and then call updateCoefficients, or compare a filter that had it called against
 * one that did not.
 */
#include "dsp/blocks/OnePoleFilter.h"
#include "dsp/blocks/OnePoleFilterFloat.h"
#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Every sample goes through channel 0 of a single filter, low-pass or high-pass, and the result is
// narrowed to float.
template <typename Filter>
std::vector<float> render (Filter& filter, const std::vector<float>& in, bool highPass)
{
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = (float) (highPass ? filter.processHighPass (in[i], 0) : filter.processLowPass (in[i], 0));
    return out;
}

struct CutoffCase
{
    double rate, cutoffHz;
};

class OnePoleCutoff : public ::testing::TestWithParam<CutoffCase>
{
};

TEST_P (OnePoleCutoff, BothOutputsAreThreeDecibelsDownAtTheCutoff)
{
    const auto c = GetParam();
    SampleRateConstants constants;
    constants.setSampleRate (c.rate);
    OnePoleFilter lowPass (constants, c.cutoffHz), highPass (constants, c.cutoffHz);
    OnePoleFilterFloat lowPassF (constants, (float) c.cutoffHz);

    const int n = (int) c.rate; // one second: whole periods of every cut-off in the table
    const auto in = TestSupport::sine (c.cutoffHz, c.rate, n);
    // Low and high come from two separate filters that share a cut-off and are fed the same input,
    // so their states evolve alike and their outputs can be summed sample by sample.
    const auto low = render (lowPass, in, false);
    const auto high = render (highPass, in, true);
    const auto lowF = render (lowPassF, in, false);
    // Only the second half is measured, so the transient from the zero start state has died down.
    // At 2 Hz this is still a full half second.
    const int settle = n / 2;
    // The pre-warped cut-off is exact: 1/sqrt(2). 0.2 % covers float samples and the settling.
    const auto gain = [&] (const std::vector<float>& x) {
        return TestSupport::magnitudeAt (x.data() + settle, n - settle, c.cutoffHz, c.rate);
    };
    EXPECT_NEAR (gain (low), std::sqrt (0.5), 2.0e-3);
    EXPECT_NEAR (gain (high), std::sqrt (0.5), 2.0e-3);
    EXPECT_NEAR (gain (lowF), std::sqrt (0.5), 2.0e-3);

    // The two outputs of one step are complementary.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (low[(size_t) i] + high[(size_t) i], in[(size_t) i], 1.0e-6);
}

INSTANTIATE_TEST_SUITE_P (Table, OnePoleCutoff,
                          ::testing::Values (CutoffCase { 48000.0, 1000.0 }, CutoffCase { 44100.0, 100.0 },
                                             CutoffCase { 96000.0, 10000.0 }, CutoffCase { 48000.0, 2.0 }));

TEST (OnePoleFilter, SetCutoffLimitsAndIgnoresRepeatsAndNonNumbers)
{
    SampleRateConstants constants;
    constants.setSampleRate (44100.0);
    OnePoleFilter filter (constants);
    struct Case
    {
        double requested, stored;
    };
    // The cases run in order on one filter. 30000 Hz is held to 22050 Hz, the Nyquist frequency at
    // 44.1 kHz, while zero and negative requests are raised to 0.001. The NaN request leaves 0.001
    // stored, and 22050 is stored as given.
    const Case cases[] = { { 30000.0, 22050.0 }, { 500.0, 500.0 }, { 0.0, 0.001 }, { -3.0, 0.001 },
                           { std::numeric_limits<double>::quiet_NaN(), 0.001 }, { 22050.0, 22050.0 } };
    for (const auto& c : cases)
    {
        filter.setCutoff (c.requested);
        EXPECT_EQ (filter.getCutoff(), c.stored) << c.requested;
    }
}

TEST (OnePoleFilter, SetCutoffKeepsTheStatesWhileUpdateCoefficientsClearsThem)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    OnePoleFilter filter (constants, 100.0);
    // 48000 samples of 1.0 at 100 Hz bring the low-pass state to 1. If setCutoff keeps that state,
    // the next output at the new cut-off is still 1.
    for (int i = 0; i < 48000; ++i)
        filter.processLowPass (1.0, 0);
    filter.setCutoff (200.0);
    EXPECT_NEAR (filter.processLowPass (1.0, 0), 1.0, 1.0e-9);

    // After this call the filter behaves as if it started from zero states, which the next
    // assertion checks.
    filter.updateCoefficients();
    // From a cleared state the first step passes only G of the input.
    EXPECT_NEAR (filter.processLowPass (1.0, 0), filter.getNormalisedGain(), 1.0e-12);
    EXPECT_LT (filter.getNormalisedGain(), 0.02);
}

TEST (OnePoleFilter, ChannelsAreIndependent)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    OnePoleFilter filter (constants, 1000.0);
    for (int i = 0; i < 100; ++i)
        filter.processLowPass (1.0, 0);
    // Only channel 0 was driven, so channel 1's state must still be exactly 0.
    EXPECT_GT (filter.getState (0), 0.5);
    EXPECT_EQ (filter.getState (1), 0.0);
}

TEST (OnePoleFilter, OversampledMatchesOneAtTheHigherRate)
{
    SampleRateConstants base, doubled;
    base.setSampleRate (48000.0);
    doubled.setSampleRate (96000.0);
    // The third argument is the oversampling factor. 1000 Hz at 48 kHz with a factor of 2 must
    // match 1000 Hz at 96 kHz bit for bit on the same noise.
    OnePoleFilter oversampled (base, 1000.0, 2.0), plain (doubled, 1000.0);
    const auto in = TestSupport::whiteNoise (4096, 11);
    EXPECT_EQ (render (oversampled, in, true), render (plain, in, true));
}

template <typename Filter>
double lateToEarlyRatioAtNyquist (double rate)
{
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    // The 1e9 Hz request is cast to whatever type getCutoff returns, which is float for the float
    // filter. It lies far above every tested Nyquist frequency.
    Filter filter (constants, (typename std::remove_reference<decltype (filter.getCutoff())>::type) 1.0e9);
    filter.processLowPass (1, 0);
    const double early = std::abs ((double) filter.getState (0));
    for (int i = 0; i < 400000; ++i)
        filter.processLowPass (0, 0);
    // This is the state's magnitude after 400000 silent samples divided by its magnitude just
    // after the unit impulse. A ratio above 1 would mean the state grew.
    return std::abs ((double) filter.getState (0)) / early;
}

TEST (OnePoleFilter, CutoffAtNyquistNeverGrows)
{
    // At the Nyquist frequency the rounded angle can land just past pi/2; the pole must stay
    // inside the unit circle, so an impulse's state never grows.
    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        EXPECT_LE (lateToEarlyRatioAtNyquist<OnePoleFilter> (rate), 1.0) << rate;
        EXPECT_LE (lateToEarlyRatioAtNyquist<OnePoleFilterFloat> (rate), 1.0f) << rate;
    }
}

TEST (OnePoleFilter, CutoffAboveTheNyquistOfALowerRateStaysStable)
{
    SampleRateConstants constants;
    constants.setSampleRate (44100.0);
    // Dropping the shared constants to 32 kHz leaves the stored 22050 Hz above the new 16 kHz
    // Nyquist frequency, and updateCoefficients then rebuilds the coefficients from that cut-off.
    OnePoleFilter filter (constants, 22050.0);
    constants.setSampleRate (32000.0);
    filter.updateCoefficients();
    const auto in = TestSupport::whiteNoise (32000, 4);
    const auto out = render (filter, in, false);
    EXPECT_TRUE (TestSupport::allFinite (out));
    // A stable one-pole low-pass never exceeds its input's peak by more than the state can add.
    EXPECT_LE (TestSupport::peak (out), 2.0 * TestSupport::peak (in));
}

TEST (OnePoleFilter, ReprepareAtTheSameRateChangesNothing)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    OnePoleFilter once (constants, 700.0), twice (constants, 700.0);
    // setSampleRate returns false when the rate does not change. updateCoefficients on one of two
    // fresh filters must then leave its output identical to the other's.
    EXPECT_FALSE (constants.setSampleRate (48000.0));
    twice.updateCoefficients();
    const auto in = TestSupport::whiteNoise (4096, 2);
    EXPECT_EQ (render (once, in, false), render (twice, in, false));
}

template <typename Filter>
void checkExtremes (bool highPass)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    Filter filter (constants, 2000.0);
    const auto report = TestSupport::runExtremeInputCheckPerSample ([&] (float x) {
        // This check drives channel 1, unlike the channel-0 renders above.
        return highPass ? filter.processHighPass (x, 1) : filter.processLowPass (x, 1);
    });
    EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
}

TEST (OnePoleFilter, ExtremeInputs)
{
    // Each filter type is checked on both outputs, with a fresh filter and constants for every
    // call.
    checkExtremes<OnePoleFilter> (false);
    checkExtremes<OnePoleFilter> (true);
    checkExtremes<OnePoleFilterFloat> (false);
    checkExtremes<OnePoleFilterFloat> (true);
}
} // namespace
