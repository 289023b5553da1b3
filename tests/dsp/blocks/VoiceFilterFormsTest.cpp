/*
 * Checks three small filter forms against numbers their formulas fix: the Chamberlin resonator's
 * update order and its stable frequency limit for each damping, the Biquad's corner limit below
 * the Nyquist frequency and its cookbook gains, and the exponential one-pole coefficients with
 * unity gain at DC and Nyquist.
 */
#include "dsp/blocks/Biquad.h"
#include "dsp/blocks/ChamberlinResonator.h"
#include "dsp/blocks/ExpOnePole.h"

#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** Largest magnitude of the resonator's band state over the second half of an impulse response. */
double lateBand (const double f, const double damping, const int length = 20000)
{
    ChamberlinResonator resonator;
    double late = 0.0;
    for (int i = 0; i < length; ++i)
    {
        // A non-finite band returns HUGE_VAL, so a run that blows up still counts as growth in the
        // caller's greater-than check.
        const double band = resonator.step (i == 0 ? 1.0 : 0.0, f, damping);
        if (! std::isfinite (band))
            return HUGE_VAL;
        if (i >= length / 2)
            late = std::max (late, std::abs (band));
    }
    return late;
}
} // namespace

TEST (ChamberlinResonator, StepDampsWithTheBandStateBeforeTheStep)
{
    ChamberlinResonator r;
    r.band = 0.5;
    r.low = 0.25;
    const double f = 0.3, m = 0.2, x = 1.0;
    r.step (x, f, m);
    // Low moves first using the old band, then band is damped with that old band: low = 0.25 + 0.3
    // * 0.5 = 0.4, band = 0.5 + 0.3 * (1 - 0.1 - 0.4) = 0.65.
    const double low = 0.25 + f * 0.5;
    EXPECT_DOUBLE_EQ (r.low, low);
    EXPECT_DOUBLE_EQ (r.band, 0.5 + f * (x - m * 0.5 - low));
}

TEST (ChamberlinResonator, TheFrequencyLimitKeepsEveryDampingStable)
{
    for (const double damping : { 0.01, 0.065, 0.4, 0.9, 3.6, 5.4 })
    {
        // For damping 0.4, sqrt(4.16) - 0.4 is about 1.64; 2 % above that the band keeps growing,
        // while maximumFrequency must decay below 1e-3 over 200000 samples.
        const double edge = std::sqrt (damping * damping + 4.0) - damping;
        // Past the edge the state grows without bound; at the limit it decays.
        EXPECT_GT (lateBand (edge * 1.02, damping), 1.0) << damping;
        EXPECT_LT (lateBand (ChamberlinResonator::maximumFrequency (damping), damping, 200000), 1e-3) << damping;
        EXPECT_EQ (ChamberlinResonator::stableFrequency (edge, damping), ChamberlinResonator::maximumFrequency (damping));
        EXPECT_EQ (ChamberlinResonator::stableFrequency (0.1, damping), 0.1);
    }
}

TEST (Biquad, DesignedCornersStayBelowTheNyquistFrequency)
{
    struct Case
    {
        double cornerHz, rate;
        bool limited;
    };
    for (const Case c : { Case { 10675.5, 16000.0, true }, Case { 10675.5, 22050.0, false }, Case { 570.0, 8000.0, false },
                          Case { 3920.0, 8000.0, false }, Case { 5000.0, 8000.0, true } })
    {
        // A limited corner is pulled to 0.49 of the rate: 5000 Hz at 8000 Hz becomes 3920 Hz, the
        // same angle that the unlimited 3920 Hz row gives directly.
        const double expected = 2.0 * TestSupport::pi * (c.limited ? 0.49 * c.rate : c.cornerHz) / c.rate;
        EXPECT_DOUBLE_EQ (Biquad::limitedAngle (c.cornerHz, c.rate), expected) << c.cornerHz << " " << c.rate;
        // Whatever the design, an impulse response stays finite and dies away.
        for (const auto& coefficients : { Biquad::lowPass (c.cornerHz, c.rate, 0.44), Biquad::highPass (c.cornerHz, c.rate, 1.0 / 6.0),
                                          Biquad::bandPass (c.cornerHz, c.rate, 0.125) })
        {
            Biquad filter;
            filter.setCoefficients (coefficients);
            double late = 0.0;
            for (int i = 0; i < 40000; ++i)
            {
                const double y = filter.process (i == 0 ? 1.0 : 0.0);
                if (i > 30000)
                    late = std::max (late, std::abs (y));
            }
            EXPECT_LT (late, 1e-6) << c.cornerHz << " " << c.rate;
        }
    }
}

TEST (Biquad, CookbookLowPassHasUnityGainAtDcAndHighPassAtNyquist)
{
    Biquad low, high;
    low.setCoefficients (Biquad::lowPass (170.0, 48000.0, 0.4424778761061947));
    high.setCoefficients (Biquad::highPass (570.0, 48000.0, 1.0 / 6.0));
    double y = 0.0, z = 0.0;
    for (int i = 0; i < 48000; ++i)
    {
        // One second of DC into the low-pass, and of alternating ±1, the Nyquist tone, into the
        // high-pass; both outputs must settle to magnitude 1.
        y = low.process (1.0);
        z = high.process (i % 2 == 0 ? 1.0 : -1.0);
    }
    EXPECT_NEAR (y, 1.0, 1e-9);
    EXPECT_NEAR (std::abs (z), 1.0, 1e-9);
}

TEST (ExpOnePole, CoefficientsAndUnityGains)
{
    ExpOnePole::LowPass low;
    ExpOnePole::HighPass high;
    low.setCorner (700.0, 44100.0);
    high.setCorner (7300.0, 44100.0);
    // c is exp(-2π·700/44100), about 0.905; the high-pass scales its output by (1 + c) / 2, and
    // both outputs must settle to magnitude 1 at DC and at the Nyquist frequency.
    EXPECT_DOUBLE_EQ (low.c, std::exp (-2.0 * TestSupport::pi * 700.0 / 44100.0));
    EXPECT_DOUBLE_EQ (high.gain, (1.0 + high.c) / 2.0);
    double y = 0.0, z = 0.0;
    for (int i = 0; i < 20000; ++i)
    {
        y = low.process (1.0);
        z = high.process (i % 2 == 0 ? 1.0 : -1.0);
    }
    EXPECT_NEAR (y, 1.0, 1e-12);
    EXPECT_NEAR (std::abs (z), 1.0, 1e-12);
}
