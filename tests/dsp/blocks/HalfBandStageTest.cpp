/*
 * Checks the two-path half-band stage from five angles: its two fixed coefficients against an
 * elliptic design recomputed here, an upsample followed by a downsample as an all-pass, upsampling
 * from 48 kHz for passband and image, downsampling from 96 kHz for base band and aliasing, and
 * recovery after non-finite input. Each upsample call turns one sample into a pair at the doubled
 * rate, and each downsample call turns a pair back into one sample. Levels are read with
 * TestSupport::magnitudeAt on sine tones, after a settling stretch is skipped.
 */
#include "dsp/blocks/HalfBandStage.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
/** Coefficients of the two-path polyphase IIR half-band filter for a number of coefficients and a
    transition bandwidth (fraction of the doubled rate), from the elliptic design of Valenzuela
    and Constantinides in the form popularised by public half-band libraries. */
std::vector<double> designHalfBand (const int numCoefficients, const double transition)
{
    // For a quarter transition the angle is (1 - 0.5) pi / 4 = pi / 8, so k = tan² (pi / 8) ≈
    // 0.1716.
    double k = std::tan ((1.0 - transition * 2.0) * TestSupport::pi / 4.0);
    k *= k;
    const double kkSqrt = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - kkSqrt) / (1.0 + kkSqrt);
    const double e4 = e * e * e * e;
    // q is a power series in e truncated after the e^13 term; both sums below are series in powers
    // of q.
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));
    // Two coefficients give order 5, which sets the sine and cosine arguments below.
    const int order = numCoefficients * 2 + 1;

    std::vector<double> result;
    for (int index = 0; index < numCoefficients; ++index)
    {
        const int c = index + 1;
        double numerator = 0.0, term = 0.0;
        int sign = 1;
        // The sum stops at the first term whose magnitude is at most 1e-100, so its length depends
        // on q rather than on a fixed count.
        for (int i = 0;; ++i, sign = -sign)
        {
            term = std::pow (q, i * (i + 1)) * std::sin ((i * 2 + 1) * c * TestSupport::pi / order) * sign;
            numerator += term;
            if (std::abs (term) <= 1.0e-100)
                break;
        }
        numerator *= std::pow (q, 0.25);
        double denominator = 0.0;
        sign = -1;
        for (int i = 1;; ++i, sign = -sign)
        {
            term = std::pow (q, i * i) * std::cos (i * 2 * c * TestSupport::pi / order) * sign;
            denominator += term;
            if (std::abs (term) <= 1.0e-100)
                break;
        }
        denominator += 0.5;
        const double ww = numerator / denominator;
        const double wwSq = ww * ww;
        // Maps ww to x, and then to the first-order all-pass coefficient (1 - x) / (1 + x) for
        // this path.
        const double x = std::sqrt ((1.0 - wwSq * k) * (1.0 - wwSq / k)) / (1.0 + wwSq);
        result.push_back ((1.0 - x) / (1.0 + x));
    }
    return result;
}

double magnitudeDb (const std::vector<double>& x, const int start, const double frequencyHz, const double rate)
{
    // Samples before start are dropped so the filter's settling does not enter the measured level;
    // the copy is float because magnitudeAt takes floats.
    std::vector<float> f (x.begin() + start, x.end());
    return TestSupport::toDb (TestSupport::magnitudeAt (f, frequencyHz, rate));
}
} // namespace

TEST (HalfBandStage, CoefficientsAreTheEllipticDesignForTwoCoefficientsAndAQuarterTransition)
{
    const auto designed = designHalfBand (2, 0.25);
    ASSERT_EQ (designed.size(), 2u);
    // A tolerance of 1e-14 means the stored constants have to match the design almost to the last
    // digit, not just roughly.
    EXPECT_NEAR (HalfBandStage::coefficientA, designed[0], 1.0e-14);
    EXPECT_NEAR (HalfBandStage::coefficientB, designed[1], 1.0e-14);
}

TEST (HalfBandStage, UpThenDownIsAnAllPass)
{
    // Magnitude 1 everywhere up to the host Nyquist frequency.
    for (const double frequency : { 50.0, 1000.0, 8000.0, 16000.0, 22000.0 })
    {
        HalfBandStage up, down;
        // One second at 48 kHz, measured over its second half only.
        const auto in = TestSupport::sine (frequency, 48000.0, 48000);
        std::vector<double> out;
        for (const float x : in)
        {
            const auto pair = up.upsample (x);
            // Feeding both outputs of the pair straight back into a second stage returns to 48
            // kHz, so the chain as a whole should be flat.
            out.push_back (down.downsample (pair[0], pair[1]));
        }
        EXPECT_NEAR (magnitudeDb (out, 24000, frequency, 48000.0), 0.0, 1.0e-3) << frequency;
    }
}

struct UpsampleCase
{
    double frequency, passbandToleranceDb, imageBelowDb;
};

class HalfBandUpsampling : public ::testing::TestWithParam<UpsampleCase>
{
};

TEST_P (HalfBandUpsampling, KeepsThePassbandAndRejectsTheImage)
{
    const auto& p = GetParam();
    HalfBandStage up;
    std::vector<double> doubled;
    for (const float x : TestSupport::sine (p.frequency, 48000.0, 48000))
    {
        const auto pair = up.upsample (x);
        doubled.push_back (pair[0]);
        doubled.push_back (pair[1]);
    }
    // The doubled signal holds 96000 samples; skipping 48000 skips its first half second.
    EXPECT_NEAR (magnitudeDb (doubled, 48000, p.frequency, 96000.0), 0.0, p.passbandToleranceDb);
    // The image of f after doubling the rate lies at 48 kHz - f.
    EXPECT_LT (magnitudeDb (doubled, 48000, 48000.0 - p.frequency, 96000.0), p.imageBelowDb);
}

// The design keeps ripple far below 0.001 dB up to 12 kHz (0.125 of the doubled rate) and rejects
// at least 62 dB from 36 kHz on; between 12 and 36 kHz lies the transition band.
INSTANTIATE_TEST_SUITE_P (Table, HalfBandUpsampling,
                          ::testing::Values (UpsampleCase { 1000.0, 1.0e-3, -65.0 }, UpsampleCase { 5000.0, 1.0e-3, -60.0 },
                                             UpsampleCase { 10000.0, 1.0e-3, -60.0 }, UpsampleCase { 12000.0, 1.0e-3, -60.0 },
                                             UpsampleCase { 20000.0, 0.2, -10.0 }));

struct DownsampleCase
{
    double frequencyAtDoubledRate, expectedDb, toleranceDb;
};

class HalfBandDownsampling : public ::testing::TestWithParam<DownsampleCase>
{
};

TEST_P (HalfBandDownsampling, PassesTheBaseBandAndRejectsWhatWouldAlias)
{
    const auto& p = GetParam();
    HalfBandStage down;
    const auto in = TestSupport::sine (p.frequencyAtDoubledRate, 96000.0, 96000);
    std::vector<double> out;
    // Consecutive samples are taken as a pair; the i + 1 bound drops a trailing odd sample.
    for (size_t i = 0; i + 1 < in.size(); i += 2)
        out.push_back (down.downsample (in[i], in[i + 1]));
    // Above 24 kHz the tone folds to 48 kHz - f.
    const double folded = p.frequencyAtDoubledRate < 24000.0 ? p.frequencyAtDoubledRate : 48000.0 - p.frequencyAtDoubledRate;
    const double db = magnitudeDb (out, 24000, folded, 48000.0);
    // Rows at -60 dB are upper bounds with tolerance unused; the 0 dB rows must sit within their
    // tolerance.
    if (p.expectedDb < -59.0)
        EXPECT_LT (db, p.expectedDb);
    else
        EXPECT_NEAR (db, p.expectedDb, p.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P (Table, HalfBandDownsampling,
                          ::testing::Values (DownsampleCase { 1000.0, 0.0, 1.0e-3 }, DownsampleCase { 11000.0, 0.0, 1.0e-3 },
                                             DownsampleCase { 36500.0, -60.0, 0.0 }, DownsampleCase { 40000.0, -60.0, 0.0 },
                                             DownsampleCase { 43000.0, -60.0, 0.0 }, DownsampleCase { 47000.0, -60.0, 0.0 }));

TEST (HalfBandStage, NonFiniteInputDoesNotStayInTheState)
{
    HalfBandStage up, down;
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        const auto pair = up.upsample (bad);
        // The bad value also enters downsample directly as its second input, so both stages see
        // it.
        down.downsample (pair[0], bad);
        double last = 1.0;
        for (int i = 0; i < 200; ++i)
        {
            const auto p = up.upsample (0.0);
            last = down.downsample (p[0], p[1]);
        }
        // After 200 zero inputs the output must be exactly zero, which fails if NaN or infinity
        // lingers in either stage's memory.
        EXPECT_EQ (last, 0.0);
    }
    // Silence stays exactly silent.
    HalfBandStage fresh;
    // A fresh stage fed zero must give exact zeros, not tiny residues.
    const auto p = fresh.upsample (0.0);
    EXPECT_EQ (p[0], 0.0);
    EXPECT_EQ (p[1], 0.0);
}
