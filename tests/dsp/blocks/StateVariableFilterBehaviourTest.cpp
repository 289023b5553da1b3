/*
 * Exercises StateVariableFilter through a Prepared fixture and the SvfRender helper, which runs a
 * sample vector through one of three variants: stereo, saturated stereo or mono. The fixture sets
 * the rate, mode, reset and coefficients in that order, then lets the mode settle, so every filter
 * starts from the same state. Tests cover the off mode freezing the states, limits on cutoff and
 * resonance, the glide after a mode switch, where saturation starts, coefficients taken from a
 * frequency table, repeatability, extreme input in every mode and variant, and bit-exact agreement
 * between the stereo and mono paths. Comparisons with EXPECT_EQ on whole vectors demand identical
 * bits, not closeness.
 */
#include "SvfRender.h"
#include "support/ExtremeInputAssertions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
using SvfRender::Variant;

// Converts the float noise helper's output to doubles, so a given seed gives the same samples to
// every filter being compared.
std::vector<double> noise (int n, unsigned seed = 3, float amplitude = 0.5f)
{
    const auto x = TestSupport::whiteNoise (n, seed, amplitude);
    return std::vector<double> (x.begin(), x.end());
}

struct Prepared
{
    explicit Prepared (double rate = 48000.0, int mode = StateVariableFilter::lowPass, double f = 1000.0, double b = 1.0)
    {
        constants.setSampleRate (rate);
        filter.setMode (mode);
        filter.reset();
        filter.updateCoefficients (f, b);
        SvfRender::settleMode (filter);
    }
    // The constants are declared before the filter, so they are built first, and the filter is
    // handed a reference to an object that already exists.
    SampleRateConstants constants;
    StateVariableFilter filter { constants, 48.0, -48.0 };
};

TEST (StateVariableFilter, ModeOffPassesSamplesAndFreezesStates)
{
    // Both filters get the same prelude. The second never pauses, so matching output afterwards
    // shows that the off mode left the states exactly where they were.
    Prepared withPause, straight;
    const auto before = noise (1000, 1);
    const auto during = noise (1000, 2);
    const auto after = noise (1000, 3);
    SvfRender::run (withPause.filter, before);
    SvfRender::run (straight.filter, before);

    withPause.filter.setMode (StateVariableFilter::off);
    const auto passed = SvfRender::run (withPause.filter, during);
    // In off mode the output must equal the input bit for bit.
    EXPECT_EQ (passed, during);

    withPause.filter.setMode (StateVariableFilter::lowPass);
    EXPECT_EQ (SvfRender::run (withPause.filter, after), SvfRender::run (straight.filter, after));
}

TEST (StateVariableFilter, CutoffsOutsideTheRangeAreLimited)
{
    struct Case
    {
        double requested, limitedTo;
    };
    // Above the Nyquist frequency less 1 Hz, and at or below zero, as the limits say.
    const Case cases[] = {
        { 30000.0, 23999.0 },
        { 1.0e9, 23999.0 },
        { 0.0, 0.00001 },
        { -50.0, 0.00001 },
        { std::numeric_limits<double>::quiet_NaN(), 0.00001 },
    };
    // A NaN request is expected to land on the lower limit, and every output must stay finite.
    const auto in = noise (2000);
    for (const auto& c : cases)
    {
        Prepared limited (48000.0, StateVariableFilter::lowPass, c.requested, 0.5);
        Prepared reference (48000.0, StateVariableFilter::lowPass, c.limitedTo, 0.5);
        const auto a = SvfRender::run (limited.filter, in);
        // Bit-equality with a filter set directly to the limit means the requested value leaves no
        // other trace in the coefficients.
        EXPECT_EQ (a, SvfRender::run (reference.filter, in)) << c.requested;
        EXPECT_TRUE (std::all_of (a.begin(), a.end(), [] (double v) { return std::isfinite (v); })) << c.requested;
    }
}

TEST (StateVariableFilter, ModeSwitchGlidesFromThePreviousOutputOnBothChannels)
{
    struct Case
    {
        bool resetFirst;
        double decayPerSample;
    };
    // After a reset the offset decays by 0.001 x the one-pole scale per sample (about 23 ms at
    // 44.1 kHz); before any reset the constructor's far slower 0.00005 applies.
    SampleRateConstants rateOnly;
    rateOnly.setSampleRate (44100.0);
    // The second rate is reproduced in float arithmetic, as the f suffixes and onePoleScaleF show,
    // and only then widened to double.
    const Case cases[] = { { true, 1.0 - 0.001 * rateOnly.onePoleScale },
                           { false, (double) (1.0f - 0.00005f * rateOnly.onePoleScaleF) } };
    for (const auto& c : cases)
    {
        SampleRateConstants constants;
        constants.setSampleRate (44100.0);
        StateVariableFilter filter (constants, 48.0, -48.0);
        if (c.resetFirst)
            filter.reset();
        filter.updateCoefficients (200.0, 0.0);

        // Steady inputs: the low-pass settles on them.
        double left = 0.0, right = 0.0;
        // One second through a 200 Hz low-pass at resonance 0 settles onto the steady inputs
        // within 1e-9.
        for (int i = 0; i < 44100; ++i)
        {
            left = 0.5;
            right = -0.3;
            filter.processStereo (left, right);
        }
        ASSERT_NEAR (left, 0.5, 1.0e-9);
        ASSERT_NEAR (right, -0.3, 1.0e-9);

        // The mode changes first and the coefficients are recomputed for it, so the glide starts
        // from the low-pass output just left behind.
        filter.setMode (StateVariableFilter::highPass);
        filter.updateCoefficients (200.0, 0.0);
        double firstLeft = 0.5, firstRight = -0.3;
        filter.processStereo (firstLeft, firstRight);
        // No jump: the first high-pass sample continues from the last low-pass output.
        EXPECT_NEAR (firstLeft, 0.5, 1.0e-12) << c.resetFirst;
        EXPECT_NEAR (firstRight, -0.3, 1.0e-12) << c.resetFirst;

        // The high-pass of a steady input is 0, so what remains is the decaying offset.
        for (int i = 0; i < 1000; ++i)
        {
            left = 0.5;
            right = -0.3;
            filter.processStereo (left, right);
        }
        // The switch sample itself is undecayed; 1000 decays follow.
        const double expected = std::pow (c.decayPerSample, 1000.0);
        // Dividing by the steady input gives the fraction of the offset that remains; each channel
        // must decay at the same rate.
        EXPECT_NEAR (left / 0.5, expected, 1.0e-6) << c.resetFirst;
        EXPECT_NEAR (right / -0.3, expected, 1.0e-6) << c.resetFirst;
    }
}

// After a switch to high-pass, the mono path gives the plain high-pass of a steady 0.5, which is
// close to 0. It does not glide from the last low-pass output of 0.5 as the stereo path does.
TEST (StateVariableFilter, MonoNeverDeclicks)
{
    SampleRateConstants constants;
    constants.setSampleRate (44100.0);
    StateVariableFilter filter (constants, 48.0, -48.0);
    filter.reset();
    filter.updateCoefficients (200.0, 0.0);
    double sample = 0.0;
    for (int i = 0; i < 44100; ++i)
    {
        sample = 0.5;
        filter.processMono (sample);
    }
    filter.setMode (StateVariableFilter::highPass);
    sample = 0.5;
    filter.processMono (sample);
    EXPECT_NEAR (sample, 0.0, 1.0e-6);
}

TEST (StateVariableFilter, SaturationOnlyBitesAtHighLevels)
{
    struct Case
    {
        double amplitude;
        bool shouldDiffer;
    };
    // An amplitude of 1e-4 stays in the almost linear part of tanh, while 20 drives far into
    // saturation, so the two renders must then differ by more than 5% of the amplitude.
    const Case cases[] = { { 1.0e-4, false }, { 20.0, true } };
    for (const auto& c : cases)
    {
        Prepared linear (48000.0, StateVariableFilter::bandPass, 500.0, 4.0);
        Prepared saturated (48000.0, StateVariableFilter::bandPass, 500.0, 4.0);
        const auto in = TestSupport::sineDouble (500.0, 48000.0, 9600, c.amplitude);
        const auto a = SvfRender::run (linear.filter, in);
        const auto b = SvfRender::run (saturated.filter, in, Variant::stereoSaturated);
        // The largest absolute difference over the whole render decides the case.
        double worst = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max (worst, std::abs (a[i] - b[i]));
        // tanh(b) = b (1 - b^2 / 3): at 1e-4 (a band state near 5e-4 at this Q) the states differ
        // by parts in 1e-7 that the resonance accumulates to parts in 1e-5.
        if (c.shouldDiffer)
            EXPECT_GT (worst, 0.05 * c.amplitude);
        else
            EXPECT_LT (worst, 1.0e-4 * c.amplitude);
        EXPECT_TRUE (std::all_of (b.begin(), b.end(), [] (double v) { return std::isfinite (v); }));
    }
}

TEST (StateVariableFilter, MonoIsTheSaturatedLeftChannel)
{
    for (const bool twoStages : { false, true })
    {
        // An input level of 3.0 keeps saturation active. Both filters get the same stage setting
        // followed by the same coefficient update, so any difference could only come from the
        // processing path.
        Prepared mono (48000.0, StateVariableFilter::lowPass, 3000.0, 2.0);
        Prepared stereo (48000.0, StateVariableFilter::lowPass, 3000.0, 2.0);
        for (auto* p : { &mono, &stereo })
        {
            p->filter.setTwoStages (twoStages);
            p->filter.updateCoefficients (3000.0, 2.0);
        }
        const auto in = noise (4000, 9, 3.0f);
        EXPECT_EQ (SvfRender::run (mono.filter, in, Variant::mono), SvfRender::run (stereo.filter, in, Variant::stereoSaturated))
            << twoStages;
    }
}

TEST (StateVariableFilter, TableCoefficientsMatchComputedOnesAndClampTheIndex)
{
    constexpr double rate = 48000.0;
    constexpr int limit = 99;
    std::vector<double> table (limit + 1);
    // Entry k holds the pre-warped value for 100 + 100k Hz, so index 9 is 1000 Hz and index 99 is
    // 10000 Hz.
    for (int k = 0; k <= limit; ++k)
        // Pre-warped as the filter does it, with 2 pi in single precision.
        table[(size_t) k] = 2.0 * rate * std::tan (6.2831854820251465 * (100.0 + 100.0 * k) / (2.0 * rate));

    struct Case
    {
        int index;
        double frequencyHz;
    };
    // Index -5 is expected to clamp to entry 0, which is 100 Hz, and index 5000 to the last entry,
    // 99, which is 10000 Hz.
    const Case cases[] = { { 0, 100.0 }, { 9, 1000.0 }, { -5, 100.0 }, { limit, 10000.0 }, { 5000, 10000.0 } };
    const auto in = noise (2000);
    for (const auto& c : cases)
    {
        Prepared fromTable (rate, StateVariableFilter::bandPass), computed (rate, StateVariableFilter::bandPass);
        // The filter receives the highest valid index rather than the entry count; the table holds
        // limit + 1 entries.
        fromTable.filter.setFrequencyTable (table.data(), limit);
        fromTable.filter.updateCoefficientsFromTable (c.index, 1.5);
        computed.filter.updateCoefficients (c.frequencyHz, 1.5);
        const auto a = SvfRender::run (fromTable.filter, in);
        const auto b = SvfRender::run (computed.filter, in);
        for (size_t i = 0; i < a.size(); ++i)
            // Only the rounding of (T x omega / 2) against (omega / 2 rate) differs.
            ASSERT_NEAR (a[i], b[i], 1.0e-12) << c.index << " at " << i;
    }

    // Without a table the call changes nothing.
    Prepared untouched (rate), reference (rate);
    // With no table set, the filter must still render the fixture's defaults of 1000 Hz and
    // resonance 1, bit for bit like a filter that was never touched.
    untouched.filter.updateCoefficientsFromTable (3, 5.0);
    EXPECT_EQ (SvfRender::run (untouched.filter, in), SvfRender::run (reference.filter, in));
}

TEST (StateVariableFilter, SameSetupRendersIdenticallyAndReprepareChangesNothing)
{
    const auto in = noise (8000, 5);
    Prepared once (48000.0, StateVariableFilter::bell, 2500.0, 1.0);
    Prepared twice (48000.0, StateVariableFilter::bell, 2500.0, 1.0);
    for (auto* p : { &once, &twice })
    {
        p->filter.setGain (1.7);
        p->filter.updateCoefficients (2500.0, 1.0);
    }
    // A second prepare at the same rate: the rate is unchanged, reset and coefficients again.
    EXPECT_FALSE (twice.constants.setSampleRate (48000.0));
    twice.filter.reset();
    twice.filter.updateCoefficients (2500.0, 1.0);
    EXPECT_EQ (SvfRender::run (once.filter, in, Variant::stereoSaturated), SvfRender::run (twice.filter, in, Variant::stereoSaturated));
}

TEST (StateVariableFilter, NegativeResonanceAndZeroShelfScaleStayStable)
{
    // A resonance of -q or below would leave no damping at all, or less; it counts as 0.
    for (const double resonance : { -5.0, -0.5299999713897705, std::numeric_limits<double>::quiet_NaN() })
    {
        Prepared negative (48000.0, StateVariableFilter::lowPass, 1000.0, resonance);
        EXPECT_NEAR (negative.filter.getStageQ(), 0.5299999713897705, 1.0e-12) << resonance;
    }
    // Just above -q the damping is huge but finite: every mode stays finite.
    for (int mode = 1; mode <= 10; ++mode)
    {
        // As a double, -0.52999997 lies just above -0.5299999713897705. Noise of amplitude 0.5
        // must then stay finite and below 10 in every mode from 1 to 10.
        Prepared nearlyUndamped (48000.0, mode, 1000.0, -0.52999997);
        const auto out = SvfRender::run (nearlyUndamped.filter, noise (4000));
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (double v) { return std::isfinite (v) && std::abs (v) < 10.0; })) << mode;
    }

    // With a shelf scale of 0, a low shelf with gain 2 must still give only finite output.
    Prepared shelf (48000.0, StateVariableFilter::lowShelf);
    shelf.filter.setGain (2.0);
    shelf.filter.setShelfScale (0.0);
    shelf.filter.updateCoefficients (1000.0, 0.0);
    const auto out = SvfRender::run (shelf.filter, noise (4000));
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (double v) { return std::isfinite (v); }));
}

struct ExtremeCase
{
    int mode;
    bool twoStages;
    Variant variant;
};

class SvfExtreme : public ::testing::TestWithParam<ExtremeCase>
{
};

TEST_P (SvfExtreme, StaysFiniteAndRecoversFromNaN)
{
    const auto c = GetParam();
    Prepared p (48000.0, c.mode, 2000.0, 3.0);
    p.filter.setGain (2.0);
    p.filter.setTwoStages (c.twoStages);
    p.filter.updateCoefficients (2000.0, 3.0);
    auto& filter = p.filter;
    // The right channel gets the inverted input, so the two stereo channels never carry identical
    // samples. Only the left output is written back for the report.
    const auto report = TestSupport::runExtremeInputCheck ([&filter, &c] (float* data, int n) {
        for (int i = 0; i < n; ++i)
        {
            double left = data[i], right = -data[i];
            if (c.variant == Variant::mono)
                filter.processMono (left);
            else if (c.variant == Variant::stereoSaturated)
                filter.processStereoSaturated (left, right);
            else
                filter.processStereo (left, right);
            data[i] = (float) left;
        }
    });
    EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
}

std::vector<ExtremeCase> extremeCases()
{
    std::vector<ExtremeCase> cases;
    // This makes 60 cases: ten modes, one or two stages, and three variants.
    for (int mode = 1; mode <= 10; ++mode)
        for (const bool two : { false, true })
            for (const auto v : { Variant::stereo, Variant::stereoSaturated, Variant::mono })
                cases.push_back ({ mode, two, v });
    return cases;
}

std::string extremeCaseName (const ::testing::TestParamInfo<ExtremeCase>& caseInfo)
{
    // The array is indexed by the integer value of Variant, so its order must match the order of
    // the enumerators.
    static const char* const variantNames[] = { "Stereo", "Saturated", "Mono" };
    return "Mode" + std::to_string (caseInfo.param.mode) + (caseInfo.param.twoStages ? "Two" : "One")
           + variantNames[(int) caseInfo.param.variant];
}

INSTANTIATE_TEST_SUITE_P (EveryModeAndVariant, SvfExtreme, ::testing::ValuesIn (extremeCases()), extremeCaseName);
} // namespace

// The stereo forms run both channels at once; each channel must still give the bits of a mono
// filter fed that channel alone: every mode, one and two stages, saturated (loud enough for both
// forms of the saturation) and linear, zeros of either sign among the samples.
TEST (StateVariableFilter, EachStereoChannelGivesTheBitsOfAMonoFilter)
{
    // The left channel is loud enough for both forms of saturation and the right is quiet. Samples
    // 500 to 519 alternate between +0 and -0, with the right channel taking the opposite sign.
    auto left = noise (3000, 21, 3.0f), right = noise (3000, 22, 0.4f);
    for (size_t i = 500; i < 520; ++i)
    {
        left[i] = i % 2 == 0 ? 0.0 : -0.0;
        right[i] = -left[i];
    }
    // This loop steps through the mode enumerators by value, from lowPass to allPass.
    for (int mode = StateVariableFilter::lowPass; mode <= StateVariableFilter::allPass; ++mode)
        for (const bool twoStages : { false, true })
            for (const bool saturated : { false, true })
            {
                Prepared stereo (48000.0, mode, 2500.0, 1.5), monoLeft (48000.0, mode, 2500.0, 1.5),
                    monoRight (48000.0, mode, 2500.0, 1.5);
                for (auto* p : { &stereo, &monoLeft, &monoRight })
                {
                    p->filter.setGain (mode == StateVariableFilter::lowShelf ? 0.3 : 2.7);
                    p->filter.setTwoStages (twoStages);
                    p->filter.updateCoefficients (2500.0, 1.5);
                }
                for (size_t i = 0; i < left.size(); ++i)
                {
                    double l = left[i], r = right[i], ml = left[i], mr = right[i];
                    // The saturated stereo path is paired with processMono and the linear stereo
                    // path with processMonoLinear, matching each stereo form to its mono
                    // counterpart.
                    if (saturated)
                    {
                        stereo.filter.processStereoSaturated (l, r);
                        monoLeft.filter.processMono (ml);
                        monoRight.filter.processMono (mr);
                    }
                    else
                    {
                        stereo.filter.processStereo (l, r);
                        monoLeft.filter.processMonoLinear (ml);
                        monoRight.filter.processMonoLinear (mr);
                    }
                    // Compared as bits, so that a zero's sign counts too.
                    ASSERT_EQ (std::signbit (l), std::signbit (ml)) << mode << twoStages << saturated << " " << i;
                    ASSERT_EQ (l, ml) << mode << " " << twoStages << " " << saturated << " " << i;
                    ASSERT_EQ (std::signbit (r), std::signbit (mr)) << mode << twoStages << saturated << " " << i;
                    ASSERT_EQ (r, mr) << mode << " " << twoStages << " " << saturated << " " << i;
                }
            }
}
