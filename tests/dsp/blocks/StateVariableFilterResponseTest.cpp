/*
 * Measures the state-variable filter's steady-state magnitude through the SvfRender helpers and
 * checks it against values the design fixes. It covers the stage Q at a 1 kHz cut-off for low- and
 * band-pass, each mode's pass and stop levels well away from that cut-off, a two-stage cascade as
 * the square of one stage, DC gain from impulse sums and step ends, and an oversampled filter
 * against one run at the doubled rate. Each test sets the rate on SampleRateConstants, constructs
 * the filter, sets mode, gain and stages, resets, and only then calls updateCoefficients.
 */
#include "SvfRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using SvfRender::gainAt;

constexpr double rate = 48000.0;
constexpr double cutoff = 1000.0;

// One row of the Q table: whether the filter runs two stages, the resonance given to
// updateCoefficients, and the Q each single stage should reach with it.
struct QCase
{
    bool twoStages;
    double resonance;
    double stageQ;
};

class SvfQ : public ::testing::TestWithParam<QCase>
{
};

TEST_P (SvfQ, LowPassGainAtCutoffIsTheStageQ)
{
    const auto c = GetParam();
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    StateVariableFilter filter (constants, 48.0, -48.0);
    filter.setTwoStages (c.twoStages);
    filter.reset();
    filter.updateCoefficients (cutoff, c.resonance);

    // The pre-warped cut-off is exact, so a low-pass stage passes Q at its cut-off; two identical
    // stages pass Q^2. 0.1 % covers the measurement over float samples.
    const double expected = c.twoStages ? c.stageQ * c.stageQ : c.stageQ;
    EXPECT_NEAR (gainAt (filter, cutoff, rate), expected, expected * 1.0e-3);

    // The two-stage setting carries over the mode change, so after a reset and fresh coefficients
    // the band-pass centre must give the same expected gain, and each row checks both responses.
    filter.setMode (StateVariableFilter::bandPass);
    filter.reset();
    filter.updateCoefficients (cutoff, c.resonance);
    EXPECT_NEAR (gainAt (filter, cutoff, rate), expected, expected * 1.0e-3);
}

// Each two-stage row expects the square: { true, 2.0, 1.03 } asks for 1.03 * 1.03 = 1.0609 at 1
// kHz, within 0.1 % of that.
INSTANTIATE_TEST_SUITE_P (Table, SvfQ,
                          ::testing::Values (QCase { false, 0.0, 0.5299999713897705 }, QCase { false, 1.0, 1.53 },
                                             QCase { false, 4.47, 5.0 }, QCase { true, 2.0, 1.03 },
                                             QCase { true, 0.0, 0.5299999713897705 },
                                             // A negative resonance above -q lowers the Q below q.
                                             QCase { false, -0.2, 0.3299999713897705 },
                                             QCase { true, -1.0, 0.2799999713897705 }));

// One mode check: the integer handed to setMode, the gain A handed to setGain, the test frequency,
// and the magnitude expected there within an absolute tolerance; name labels the failure and
// becomes the test's name.
struct ResponseCase
{
    const char* name;
    int mode;
    double gain; // A
    double frequencyHz;
    double expected;
    double tolerance;
};

class SvfModes : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P (SvfModes, MagnitudeAtKnownFrequencies)
{
    const auto c = GetParam();
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    StateVariableFilter filter (constants, 48.0, -48.0);
    filter.setMode (c.mode);
    filter.setGain (c.gain);
    filter.reset();
    // Resonance is 0 for every row, so the band-pass and low-minus-high centres are judged against
    // the resonance-0 Q, q0.
    filter.updateCoefficients (cutoff, 0.0);
    EXPECT_NEAR (gainAt (filter, c.frequencyHz, rate), c.expected, c.tolerance) << c.name;
}

const double q0 = 0.5299999713897705;
// 10^(6/40) is about 1.4125; the bell centre and the shelves' boosted side expect A^2 = 10^(6/20),
// about 1.995, which is +6 dB.
const double a6 = std::pow (10.0, 6.0 / 40.0); // the bell and shelf gain A of +6 dB

INSTANTIATE_TEST_SUITE_P (
    Table, SvfModes,
    ::testing::Values (
        // Tolerances: pass bands are within a few tenths of a dB a decade away from the cut-off,
        // stop bands of a second-order slope are below -38 dB there.
        ResponseCase { "low-pass pass", 1, 1.0, 100.0, 1.0, 0.01 },
        ResponseCase { "low-pass stop", 1, 1.0, 10000.0, 0.0, 0.0125 },
        ResponseCase { "low-pass copy", 6, 1.0, 10000.0, 0.0, 0.0125 },
        ResponseCase { "unknown mode is low-pass", 11, 1.0, 100.0, 1.0, 0.01 },
        ResponseCase { "band-pass centre", 2, 1.0, 1000.0, q0, 1.0e-3 },
        ResponseCase { "band-pass below", 2, 1.0, 50.0, 0.0, 0.06 },
        ResponseCase { "high-pass stop", 3, 1.0, 100.0, 0.0, 0.0125 },
        ResponseCase { "high-pass pass", 3, 1.0, 12000.0, 1.0, 0.01 },
        ResponseCase { "band-reject null", 4, 1.0, 1000.0, 0.0, 1.0e-3 },
        ResponseCase { "band-reject pass low", 4, 1.0, 50.0, 1.0, 0.01 },
        ResponseCase { "band-reject pass high", 4, 1.0, 15000.0, 1.0, 0.01 },
        ResponseCase { "low minus high centre", 5, 1.0, 1000.0, 2.0 * q0, 2.0e-3 },
        ResponseCase { "low minus high low", 5, 1.0, 30.0, 1.0, 0.01 },
        ResponseCase { "bell centre", 7, a6, 1000.0, a6 * a6, 2.0e-3 },
        ResponseCase { "bell away", 7, a6, 50.0, 1.0, 0.02 },
        ResponseCase { "bell cut centre", 7, 1.0 / a6, 1000.0, 1.0 / (a6 * a6), 2.0e-3 },
        ResponseCase { "low shelf low", 8, a6, 20.0, a6 * a6, 0.01 },
        ResponseCase { "low shelf high", 8, a6, 15000.0, 1.0, 0.01 },
        ResponseCase { "high shelf low", 9, a6, 20.0, 1.0, 0.01 },
        ResponseCase { "high shelf high", 9, a6, 20000.0, a6 * a6, 0.01 },
        ResponseCase { "all-pass low", 10, 1.0, 100.0, 1.0, 1.0e-3 },
        ResponseCase { "all-pass centre", 10, 1.0, 1000.0, 1.0, 1.0e-3 },
        ResponseCase { "all-pass high", 10, 1.0, 10000.0, 1.0, 1.0e-3 }),
    [] (const ::testing::TestParamInfo<ResponseCase>& caseInfo) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_': "low-pass pass" becomes "low_pass_pass".
        std::string name = caseInfo.param.name;
        for (auto& ch : name)
            if (! std::isalnum ((unsigned char) ch))
                ch = '_';
        return name;
    });

TEST (StateVariableFilter, TwoStagesAreTwoIdenticalStagesOfAQuarterTheResonance)
{
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    for (const double f : { 300.0, 1000.0, 3000.0, 9000.0 })
    {
        StateVariableFilter two (constants, 48.0, -48.0), one (constants, 48.0, -48.0);
        two.setTwoStages (true);
        two.reset();
        one.reset();
        // Resonance 2.0 on the two-stage filter against 0.5 on the single one; at each frequency
        // the cascade must give the single gain squared, within 0.2 % of that square.
        two.updateCoefficients (cutoff, 2.0);
        one.updateCoefficients (cutoff, 0.5);
        const double single = gainAt (one, f, rate);
        EXPECT_NEAR (gainAt (two, f, rate), single * single, single * single * 2.0e-3) << f;
    }
}

TEST (StateVariableFilter, TwoStageLowMinusHighNotchesTheCentre)
{
    // The second stage of mode 5 adds its low and high outputs, which cancel at the centre.
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    StateVariableFilter filter (constants, 48.0, -48.0);
    filter.setMode (StateVariableFilter::lowMinusHigh);
    filter.setTwoStages (true);
    filter.reset();
    filter.updateCoefficients (cutoff, 0.0);
    EXPECT_LT (gainAt (filter, cutoff, rate), 1.0e-3);
    EXPECT_NEAR (gainAt (filter, 20.0, rate), 1.0, 0.01);
}

TEST (StateVariableFilter, ImpulseAndStepResponses)
{
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    struct Case
    {
        int mode;
        double dcGain;
    };
    // DC gain of each response: the sum of its impulse response and the end of its step response.
    const Case cases[] = { { 1, 1.0 }, { 2, 0.0 }, { 3, 0.0 }, { 4, 1.0 }, { 10, 1.0 } };
    for (const auto& c : cases)
    {
        StateVariableFilter filter (constants, 48.0, -48.0);
        filter.setMode (c.mode);
        filter.reset();
        filter.updateCoefficients (cutoff, 1.0);
        SvfRender::settleMode (filter);
        std::vector<double> impulse (48000, 0.0);
        impulse[0] = 1.0;
        const auto response = SvfRender::run (filter, impulse);
        // One second at 48 kHz lets the resonance-1 response fall below 1e-12, so the sum stands
        // for the whole DC gain: 1 for low-pass, band-reject and all-pass, 0 for band-pass and
        // high-pass.
        double sum = 0.0;
        for (const double v : response)
            sum += v;
        EXPECT_NEAR (sum, c.dcGain, 1.0e-9) << c.mode;
        EXPECT_LT (std::abs (response.back()), 1.0e-12) << "rings out, mode " << c.mode;

        filter.reset();
        const auto step = SvfRender::run (filter, std::vector<double> (48000, 1.0));
        EXPECT_NEAR (step.back(), c.dcGain, 1.0e-9) << c.mode;
    }
}

TEST (StateVariableFilter, OversampledFilterMatchesOneRunAtTheHigherRate)
{
    SampleRateConstants base, doubled;
    base.setSampleRate (48000.0);
    doubled.setSampleRate (96000.0);
    StateVariableFilter oversampled (base, 48.0, -48.0), plain (doubled, 48.0, -48.0);
    // With factor 2 at a 48 kHz base the coefficients must come out as for 96 kHz, so both filters
    // must produce the same samples to within 1e-9.
    oversampled.setOversamplingFactor (2.0);
    oversampled.reset();
    plain.reset();
    // 30 kHz lies above the base rate's Nyquist frequency but below the filter's own.
    for (const double f : { 2000.0, 30000.0 })
    {
        // Neither filter is reset between frequencies; both carry the same state from the 2 kHz
        // run into the 30 kHz one, so they must still agree sample for sample.
        oversampled.updateCoefficients (f, 1.0);
        plain.updateCoefficients (f, 1.0);
        const auto noise = TestSupport::whiteNoise (4096, 7);
        const std::vector<double> in (noise.begin(), noise.end());
        const auto a = SvfRender::run (oversampled, in);
        const auto b = SvfRender::run (plain, in);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_NEAR (a[i], b[i], 1.0e-9) << f << " at " << i;
    }
}
} // namespace
