/*
 * Tests an overload distortion effect by building it at each test rate from neutral settings,
 * changing a few parameters, calling prepare again and running stereo buffers through process.
 * Results are judged by exact sample differences, peaks and single-tone magnitudes.
 * DistortionUnderTest owns the sample-rate constants the effect is constructed from, alongside the
 * effect itself. A counting subclass of the oversampled clippers checks how often the shaping
 * curve runs for each input frame.
 */
#include <gtest/gtest.h>

#include "dsp/effects/FxTestHelpers.h"
#include "dsp/effects/OverloadDistortion.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <memory>

using namespace FxTest;

namespace
{
// A distortion as the engine leaves it with a neutral setting: threshold 0 dB, knee 100 %,
// preamp 0 dB, both outputs 0 dB, split off, Dynamics Amount 0 %, full wet, quality "Draft".
struct DistortionUnderTest
{
    // Every parameter is set before the first prepare. A test that changes a setter afterwards
    // calls prepare again before running.
    explicit DistortionUnderTest (double rate)
    {
        // The rate goes into constants before the effect is constructed from them. Because
        // constants is declared before dist, it is constructed first and destroyed last.
        constants.setSampleRate (rate);
        dist = std::make_unique<OverloadDistortion> (constants);
        dist->setDynamicsOrder (0);
        dist->setDynamicsAmount (0.0);
        dist->setSplitActive (false);
        dist->setSplitFrequency (1000.0);
        dist->setSplitGap (1.0);
        dist->setPreamp (0.0);
        dist->setThreshold (1.0);
        dist->setKnee (1.0);
        dist->setLowOut (0.0);
        dist->setClipOut (0.0);
        dist->setMix (1.0);
        dist->setProcessingQuality (0);
        dist->prepare();
    }

    // run takes the buffer by value, so a caller's input stays untouched and can be compared with
    // the returned output.
    Stereo run (Stereo s) { return render ([this] (double* l, double* r, int n) { dist->process (l, r, n); }, std::move (s)); }

    SampleRateConstants constants;
    std::unique_ptr<OverloadDistortion> dist;
};

// Fills both channels with a straight line from `from` to `to`, both ends included. With n = 20001
// over -4..4 the step is 8 / 20000 = 0.0004, and sample 10000 is exactly 0. n must be at least 2,
// since n - 1 is the divisor.
Stereo ramp (int n, double from, double to)
{
    Stereo s ((size_t) n);
    for (int i = 0; i < n; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = from + (to - from) * i / (n - 1);
    return s;
}
} // namespace

// Every stage is pushed away from neutral at every quality: preamp, the lowest threshold, full
// dynamics and the split. An exact zero difference shows that mix 0 bypasses all of them.
TEST (OverloadDistortion, MixZeroReturnsTheDryInputExactly)
{
    for (const auto rate : testRates)
        for (const int quality : { 0, 1, 2, 3 })
        {
            DistortionUnderTest d (rate);
            d.dist->setPreamp (1.0);
            d.dist->setThreshold (0.0);
            d.dist->setDynamicsAmount (1.0);
            d.dist->setSplitActive (true);
            d.dist->setProcessingQuality (quality);
            d.dist->setMix (0.0);
            d.dist->prepare();
            const auto in = fromMono (TestSupport::whiteNoise (8192, 2, 1.0f));
            EXPECT_EQ (maxAbsDifference (d.run (in), in), 0.0) << rate << " quality " << quality;
        }
}

// Only the left channel is checked. Inputs up to magnitude 1 must come out bit-identical, while
// the ramp's ends at ±4 show how far above 1 the curve can rise.
TEST (OverloadDistortion, HardKneeAtZeroDbPassesFullScaleAndStaysJustAboveOne)
{
    for (const auto rate : testRates)
    {
        DistortionUnderTest d (rate);
        const auto in = ramp (20001, -4.0, 4.0);
        const auto out = d.run (in);
        double highest = 0.0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            if (std::abs (in.left[i]) <= 1.0)
            {
                ASSERT_EQ (out.left[i], in.left[i]) << "rate " << rate << " x " << in.left[i];
            }
            highest = std::max (highest, std::abs (out.left[i]));
        }
        // Knee factor 41: the curve approaches 1 + 1/41 = 1.02439.
        EXPECT_GT (highest, 1.02);
        EXPECT_LE (highest, 1.0 + 1.0 / 41.0);
    }
}

// Knee 0 is the softest setting. A ramp to ±30 drives the curve to the end of its table.
TEST (OverloadDistortion, SoftKneeLetsPeaksReachAlmostTwo)
{
    DistortionUnderTest d (48000.0);
    d.dist->setKnee (0.0);
    d.dist->prepare();
    const auto out = d.run (ramp (4001, -30.0, 30.0));
    const auto highest = peakOf (out.left);
    EXPECT_GT (highest, 1.999);   // 1 + tanh(6) at the table's end
    EXPECT_LT (highest, 2.0);
}

TEST (OverloadDistortion, SplitCornersFollowFrequencyAndGap)
{
    struct Case
    {
        // lowCorner is 1.366876 · hz / gap and highCorner is hz · gap / 1.366876. For example, 200
        // · 0.5 / 1.366876 = 73.1595 and 1000 · 1.366876 / 2 = 683.438.
        double hz, gap, lowCorner, highCorner;
    };
    // low-pass at 1.366876 f / gap, high-pass at f gap / 1.366876.
    const Case cases[] = { { 1000.0, 1.0, 1366.876, 731.5952580921752 },
                           { 1000.0, 2.0, 683.438, 1463.1905161843504 },
                           { 200.0, 0.5, 546.7504, 73.15952580921752 } };
    for (const auto rate : testRates)
        for (const auto& c : cases)
        {
            DistortionUnderTest d (rate);
            d.dist->setSplitFrequency (c.hz);
            d.dist->setSplitGap (c.gap);
            d.dist->setSplitActive (true);
            d.dist->prepare();
            d.run (Stereo (16));
            // Ten filters alternate low-pass (even index) and high-pass (odd index), five per
            // band. This matches the five sections used in cornerDb below.
            for (int i = 0; i < 10; ++i)
            {
                const auto expected = i % 2 == 0 ? c.lowCorner : c.highCorner;
                // 1e-6 relative: the filter stores 2 pi f with a single-precision 2 pi.
                EXPECT_NEAR (d.dist->getSplitFilter (i).getFrequencyHz(), expected, expected * 1e-6) << rate << " filter " << i;
            }
        }
}

// Each section's gain is 20 log10(0.721348) ≈ -2.84 dB, and five sections give about -14.18 dB.
// Casting 0.53f keeps its single-precision value.
TEST (OverloadDistortion, SplitBandsHaveTheirResponses)
{
    // Five second-order sections of Q 0.721348 (0.191348 + 0.53) each: -14.18 dB at the corner.
    const double cornerDb = 5.0 * 20.0 * std::log10 (0.191348 + (double) 0.53f);
    for (const auto rate : testRates)
    {
        // Each probe builds a fresh effect and mutes the other band with a -320 dB output, so only
        // the chosen band reaches the output. One second of sine is run, and the measurement
        // starts at sample n/2, after the filters settle.
        auto bandGainDb = [&] (bool lowBand, double probeHz)
        {
            DistortionUnderTest d (rate);
            d.dist->setSplitActive (true);
            d.dist->setSplitFrequency (1000.0);
            d.dist->setSplitGap (1.0);
            d.dist->setLowOut (lowBand ? 0.0 : -320.0);
            d.dist->setClipOut (lowBand ? -320.0 : 0.0);
            d.dist->prepare();
            const int n = (int) rate;
            const double amplitude = 0.01; // well inside the clip threshold of 0 dB
            const auto out = d.run (sineStereo (probeHz, rate, n, amplitude));
            return TestSupport::toDb (magnitudeAt (out.left, probeHz, rate, (size_t) n / 2) / amplitude);
        };
        // 0.5 dB: the half-band stages add a little ripple around the filters.
        EXPECT_NEAR (bandGainDb (true, 100.0), 0.0, 0.5) << rate;
        EXPECT_NEAR (bandGainDb (true, 1366.876), cornerDb, 0.5) << rate;
        EXPECT_LT (bandGainDb (true, 10000.0), -60.0) << rate;
        EXPECT_NEAR (bandGainDb (false, 5000.0), 0.0, 0.5) << rate;
        EXPECT_NEAR (bandGainDb (false, 731.5952580921752), cornerDb, 0.5) << rate;
        EXPECT_LT (bandGainDb (false, 50.0), -60.0) << rate;
    }
}

// A split frequency below 2 Hz keeps isSplitActive false. Raising the frequency to 2 Hz turns the
// split on without a second setSplitActive call, so the requested state is kept while it is
// refused.
TEST (OverloadDistortion, SplitNeedsTwoHertz)
{
    SampleRateConstants c;
    c.setSampleRate (48000.0);
    OverloadDistortion d (c);
    d.setSplitFrequency (1.5);
    d.setSplitActive (true);
    EXPECT_FALSE (d.isSplitActive());
    d.setSplitFrequency (2.0);
    EXPECT_TRUE (d.isSplitActive());
    d.setSplitActive (false);
    EXPECT_FALSE (d.isSplitActive());
}

TEST (OverloadDistortion, DynamicsAmountSetsThresholdAndAutomaticMakeUp)
{
    // Below its threshold the compressor only applies its automatic make-up: none at 0 %, about
    // 16 + 4 = 20 dB at 100 % (threshold -40 dB, ratio 10).
    struct Case
    {
        double amount, expectedDb, toleranceDb;
    };
    // The 0 % case must be exact, within 1e-9 dB plus the 0.01 dB slack added below. At 100 %, the
    // +20 dB make-up lifts 0.0005 only to 0.005, still far under the 0 dB clip.
    const Case cases[] = { { 0.0, 0.0, 1e-9 }, { 1.0, 20.0, 0.5 } };
    for (const auto rate : testRates)
        for (const auto& c : cases)
        {
            DistortionUnderTest d (rate);
            d.dist->setDynamicsAmount (c.amount);
            d.dist->prepare();
            const int n = (int) rate;
            const double amplitude = 0.0005; // -66 dB: below -40 dB, and below the clip after make-up
            const auto out = d.run (sineStereo (500.0, rate, n, amplitude));
            const auto gainDb = TestSupport::toDb (peakOf (out.left, (size_t) n / 2) / amplitude);
            EXPECT_NEAR (gainDb, c.expectedDb, c.toleranceDb + 0.01) << rate << " amount " << c.amount;
        }
}

TEST (OverloadDistortion, QualityPicksTheClipPath)
{
    // Threshold -48 dB and a hard knee: every clipping path holds a 0.5 tone near 0.004 + 1/41;
    // an unknown quality clips nothing.
    struct Case
    {
        int quality;
        double minPeak, maxPeak;
    };
    // With threshold -48 dB, limit = 10^-2.4 + 1/41 ≈ 0.00398 + 0.02439 ≈ 0.0284.
    const double limit = std::pow (10.0, -2.4) + 1.0 / 41.0;
    // Quality 0 must land within 90–100 % of limit. Qualities 1 to 3 get a wider 0.7–1.35 window
    // around it. Quality 9 must leave the 0.5 tone at 0.5 ± 0.001.
    const Case cases[] = { { 0, 0.9 * limit, limit }, { 1, 0.7 * limit, 1.35 * limit }, { 2, 0.7 * limit, 1.35 * limit },
                           { 3, 0.7 * limit, 1.35 * limit }, { 9, 0.499, 0.501 } };
    for (const auto rate : testRates)
        for (const auto& c : cases)
        {
            DistortionUnderTest d (rate);
            d.dist->setThreshold (0.0);
            d.dist->setProcessingQuality (c.quality);
            d.dist->prepare();
            const auto out = d.run (sineStereo (200.0, rate, (int) rate / 2, 0.5));
            // The peak is taken over the second half of the half-second run.
            const auto p = peakOf (out.left, out.size() / 2);
            EXPECT_GE (p, c.minPeak) << rate << " quality " << c.quality;
            EXPECT_LE (p, c.maxPeak) << rate << " quality " << c.quality;
        }
}

// Every quality and both dynamics orders are run with make-up gain, preamp and the split all
// active. Silent input must still give exactly zero.
TEST (OverloadDistortion, SilenceGivesExactZeros)
{
    for (const auto rate : testRates)
        for (const int quality : { 0, 1, 2, 3 })
            for (const int order : { 0, 1 })
            {
                DistortionUnderTest d (rate);
                d.dist->setSplitActive (true);
                d.dist->setDynamicsAmount (1.0);
                d.dist->setDynamicsOrder (order);
                d.dist->setPreamp (1.0);
                d.dist->setProcessingQuality (quality);
                d.dist->prepare();
                EXPECT_TRUE (allZero (d.run (Stereo (8192)))) << rate << " quality " << quality;
            }
}

TEST (OverloadDistortion, UnpreparedDefaultsDoNotDivideByZero)
{
    // Before the engine pushes its parameters every smoothed value glides up from 0, knee and gap
    // included.
    SampleRateConstants c;
    c.setSampleRate (48000.0);
    // No prepare call and no threshold, knee or gap setter: process runs straight from the
    // constructed defaults.
    OverloadDistortion d (c);
    d.setSplitFrequency (500.0);
    d.setSplitActive (true);
    d.setMix (1.0);
    d.setPreamp (0.5);
    auto s = fromMono (TestSupport::whiteNoise (4096, 4, 1.0f));
    d.process (s.left.data(), s.right.data(), (int) s.size());
    for (size_t i = 0; i < s.size(); ++i)
        ASSERT_TRUE (std::isfinite (s.left[i]) && std::isfinite (s.right[i])) << i;
}

TEST (OverloadDistortion, ExtremeInputAndSettingsStayFinite)
{
    for (const auto rate : testRates)
        for (const int quality : { 0, 1, 2, 3, 5 })
        {
            DistortionUnderTest d (rate);
            d.dist->setSplitActive (true);
            d.dist->setSplitFrequency (1.0e9);
            d.dist->setSplitGap (0.0);
            d.dist->setPreamp (1.0);
            d.dist->setThreshold (0.0);
            d.dist->setKnee (0.0);
            d.dist->setLowOut (1000.0);
            d.dist->setClipOut (std::numeric_limits<double>::infinity());
            d.dist->setDynamicsAmount (1.0);
            d.dist->setProcessingQuality (quality);
            d.dist->prepare();
            const auto report = extremeCheck ([&] (double* l, double* r, int n) { d.dist->process (l, r, n); });
            EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report)) << "distortion";
        }
}

TEST (OverloadDistortion, DynamicsOrderPlacesTheCompressorBeforeOrAfterTheSplit)
{
    // A loud 100 Hz tone lies wholly in the low band of a 1 kHz split, which bypasses the clipper.
    // "Split" compresses before the split, so the tone is held down (threshold -40 dB, ratio 10:
    // about 30 dB of reduction against 20 dB of make-up); "Clip" compresses the high band only,
    // and the tone passes at its own level.
    for (const auto rate : testRates)
    {
        // Builds a fresh effect for each dynamics order with the split at 1 kHz. It returns the
        // 100 Hz tone's level relative to its input, measured from the second half-second.
        auto lowToneDb = [&] (int order)
        {
            DistortionUnderTest d (rate);
            d.dist->setSplitActive (true);
            d.dist->setSplitFrequency (1000.0);
            d.dist->setDynamicsAmount (1.0);
            d.dist->setDynamicsOrder (order);
            d.dist->prepare();
            const int n = (int) rate;
            const double amplitude = 0.5;
            const auto out = d.run (sineStereo (100.0, rate, n, amplitude));
            return TestSupport::toDb (magnitudeAt (out.left, 100.0, rate, (size_t) n / 2) / amplitude);
        };
        EXPECT_NEAR (lowToneDb (1), 0.0, 0.5) << rate; // 0.5 dB: the half-band stages' ripple
        EXPECT_LT (lowToneDb (0), -6.0) << rate;
    }
}

namespace
{
// Counts calls to shapeStereo while still running the base curve. This relies on shapeStereo being
// virtual in each Overdrive type; the constructors are inherited unchanged.
template <typename Overdrive>
struct CountingOverdrive : Overdrive
{
    using Overdrive::Overdrive;
    void shapeStereo (double& left, double& right) override
    {
        ++curveCalls;
        Overdrive::shapeStereo (left, right);
    }
    int curveCalls = 0;
};

// Runs ten frames through processStereo, feeding each output frame back in as the next input. It
// returns the integer average of curve calls per frame, so 40 calls give 4.
template <typename Overdrive>
int curveCallsPerFrame()
{
    TanhTable table;
    const double threshold = 0.5, kneeWidth = 4.0;
    CountingOverdrive<Overdrive> clip (table, threshold, kneeWidth);
    double l = 0.9, r = -0.9;
    for (int i = 0; i < 10; ++i)
        clip.processStereo (l, r);
    return clip.curveCalls / 10;
}
} // namespace

// Each oversampling factor must run the curve exactly that many times per frame.
TEST (OverloadDistortion, OversampledClippersRunTheCurveOncePerSubSample)
{
    EXPECT_EQ (curveCallsPerFrame<OverloadDistortion::Overdrive4x>(), 4);
    EXPECT_EQ (curveCallsPerFrame<OverloadDistortion::Overdrive8x>(), 8);
    EXPECT_EQ (curveCallsPerFrame<OverloadDistortion::Overdrive16x>(), 16);
}
