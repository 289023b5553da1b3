/*
 * Tests the claves, maracas and cowbell voices, mostly at several sample rates: tune sets pitch,
 * decay sets the ring length, tone raises the brightness and output scales exactly with velocity.
 * Each helper builds a fresh VoiceRig, configures one voice, prepares it and renders one note, so
 * no state carries from one render to the next. strongestLines and isHarmonicOf read the cowbell's
 * spectrum to check that its two oscillators follow the tune.
 */
#include "VoiceCatalogue.h"
#include "VoiceMeasures.h"

#include "support/SignalChecks.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TestSupport::VoiceRig;

// The length in samples truncates seconds × rate, e.g. 0.2 s at 44100 Hz gives 8820 samples.
std::vector<double> claves (double rate, double tune, double decay, double seconds, double velocity = 1.377)
{
    VoiceRig rig (rate);
    TamborelClaves voice (rig.constants);
    voice.setTune (tune);
    voice.setDecay (decay);
    rig.prepare (voice);
    return rig.renderNote (voice, (long) (seconds * rate), velocity);
}

std::vector<double> maracas (double rate, double tone, double seconds, double velocity = 1.377)
{
    VoiceRig rig (rate);
    // Unlike the other two voices, the maracas also read the rig's noise source.
    TamborelMaracas voice (rig.constants, rig.noise);
    voice.setTone (tone);
    rig.prepare (voice);
    return rig.renderNote (voice, (long) (seconds * rate), velocity);
}

std::vector<double> cowBell (double rate, double tune, double decay, double seconds, double velocity = 1.377)
{
    VoiceRig rig (rate);
    TamborelCowBell voice (rig.constants);
    voice.setTune (tune);
    voice.setDecay (decay);
    rig.prepare (voice);
    return rig.renderNote (voice, (long) (seconds * rate), velocity);
}

/** Frequencies of the strongest local maxima of the magnitude spectrum (Hann window, 2^16
    points), strongest first. */
std::vector<double> strongestLines (const std::vector<double>& x, double rate, size_t count)
{
    // JUCE's frequency-only transform needs a buffer of twice the FFT size, so 65536 points take
    // 131072 floats.
    constexpr int order = 16, size = 1 << order;
    std::vector<float> buffer (2 * size, 0.0f);
    // Longer input is cut to 65536 samples and shorter input is zero-padded; the Hann window spans
    // only the n samples actually copied.
    const size_t n = std::min (x.size(), (size_t) size);
    for (size_t i = 0; i < n; ++i)
        buffer[i] = (float) (x[i] * (0.5 - 0.5 * std::cos (2.0 * TestSupport::pi * (double) i / (double) n)));
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (buffer.data());
    std::vector<std::pair<float, int>> peaks;
    // Bins 0, 1 and those next to Nyquist are skipped. A peak must be strictly above its left
    // neighbour but only at least its right one, so a flat pair of bins counts once.
    for (int k = 2; k < size / 2 - 1; ++k)
        if (buffer[(size_t) k] > buffer[(size_t) k - 1] && buffer[(size_t) k] >= buffer[(size_t) k + 1])
            peaks.push_back ({ buffer[(size_t) k], k });
    std::sort (peaks.begin(), peaks.end(), [] (auto a, auto b) { return a.first > b.first; });
    std::vector<double> lines;
    for (size_t i = 0; i < count && i < peaks.size(); ++i)
        lines.push_back (peaks[i].second * rate / size);
    return lines;
}

/** Whether hz lies within 0.5 % of a multiple (1 to 12) of base. */
bool isHarmonicOf (double hz, double base)
{
    // Example: hz 815 over base 271.75 is 2.999, which rounds to 3; 3 × 271.75 = 815.25 lies 0.25
    // away, within the 4.075 limit, so the result is true.
    const double multiple = std::round (hz / base);
    return multiple >= 1.0 && multiple <= 12.0 && std::abs (hz - multiple * base) <= 0.005 * hz;
}
} // namespace

TEST (TamborelClaves, TuneSetsTheFundamental)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The fundamental is searched between 1000 and 5000 Hz and must lie within 1 % of the
        // expected value.
        EXPECT_NEAR (TestSupport::fundamentalHz (claves (rate, 0.0, 1.0, 0.2), rate, 1000.0, 5000.0), 2194.0, 0.01 * 2194.0) << rate;
        EXPECT_NEAR (TestSupport::fundamentalHz (claves (rate, 1.0, 1.0, 0.2), rate, 1000.0, 5000.0), 2742.0, 0.01 * 2742.0) << rate;
    }
}

TEST (TamborelClaves, DecayLengthensTheRingSixteenFold)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Dampings 0.06 and 0.00375: the ring's decay per sample scales with the damping.
        const double dry = VoiceMeasures::efoldSeconds (claves (rate, 0.5, 0.0, 0.1), rate, -10.0, -50.0, 0.5);
        const double ringing = VoiceMeasures::efoldSeconds (claves (rate, 0.5, 1.0, 0.6), rate, -10.0, -50.0, 0.5);
        // ASSERT ends the test on failure, so the ratio is never taken over a zero dry time.
        ASSERT_GT (dry, 0.0) << rate;
        EXPECT_NEAR (ringing / dry, 16.0, 0.05 * 16.0) << rate;
    }
    // Checks the two damping end points directly, at one rate only.
    VoiceRig rig (44100.0);
    TamborelClaves voice (rig.constants);
    voice.setDecay (0.0);
    EXPECT_NEAR (voice.getDamping(), 0.06, 1e-12);
    voice.setDecay (1.0);
    EXPECT_NEAR (voice.getDamping(), 0.00375, 1e-12);
}

TEST (TamborelClaves, OutputIsProportionalToVelocity)
{
    // The two renders differ only in velocity. An error under 1e-12 at scale 1.377 / 0.4 = 3.4425
    // means the output is linear in velocity.
    const auto full = claves (48000.0, 0.3, 0.6, 0.3, 1.377);
    const auto part = claves (48000.0, 0.3, 0.6, 0.3, 0.4);
    EXPECT_GT (TestSupport::peak (full), 0.01);
    EXPECT_LT (VoiceMeasures::proportionalityError (part, full, 1.377 / 0.4, full.size()), 1e-12);
}

TEST (TamborelMaracas, FallsAtLeastTenDecibelsWithinFiveMillisecondsOfItsGate)
{
    for (const double rate : { 22050.0, 44100.0, 48000.0, 96000.0 })
    {
        const auto out = maracas (rate, 0.5, 0.05);
        // The windows start at 18 ms and 25 ms and are 2 ms long; at 48000 Hz that is 96 samples
        // from sample 864 and from sample 1200.
        const long twoMs = std::lround (0.002 * rate);
        const double atGate = VoiceMeasures::windowRms (out, std::lround (0.018 * rate), twoMs);
        const double after = VoiceMeasures::windowRms (out, std::lround (0.025 * rate), twoMs);
        EXPECT_GT (atGate, 0.0) << rate;
        // -10 dB means the later RMS must be below about 0.316 of the RMS at the gate.
        EXPECT_LT (TestSupport::toDb (after / atGate), -10.0) << rate;
    }
}

TEST (TamborelMaracas, ToneRaisesTheCentroid)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Starting from 0, the first tone only needs a positive centroid; each later tone must
        // beat the one before.
        double previous = 0.0;
        for (const double tone : { 0.0, 0.5, 1.0 })
        {
            const double centroid = TestSupport::spectralCentroidHz (maracas (rate, tone, 0.04), rate);
            EXPECT_GT (centroid, previous) << rate << " " << tone;
            previous = centroid;
        }
    }
}

TEST (TamborelMaracas, ToneOneStaysBelowTheNyquistFrequencyAtLowRates)
{
    // Tone 1 puts the corner at 15013 Hz, past the Nyquist frequency of these rates.
    for (const double rate : { 22050.0, 24000.0 })
    {
        // A one-second note must stay finite, bounded below 4 and audible, and still be brighter
        // than tone 0.5.
        const auto bright = maracas (rate, 1.0, 1.0);
        ASSERT_TRUE (TestSupport::allFinite (bright)) << rate;
        EXPECT_LT (TestSupport::peak (bright), 4.0) << rate;
        EXPECT_GT (TestSupport::peak (bright), 0.01) << rate;
        EXPECT_GT (TestSupport::spectralCentroidHz (bright, rate), TestSupport::spectralCentroidHz (maracas (rate, 0.5, 1.0), rate)) << rate;
    }
    // Where the corner fits, the Part's bilinear design is kept as it is.
    VoiceRig rig (48000.0);
    TamborelMaracas voice (rig.constants, rig.noise);
    voice.setTone (1.0);
    // Expected coefficients of a bilinear second-order high-pass at 48 kHz: k is the prewarped
    // tangent and c normalises the filter. The comparison allows only a few ULPs of difference.
    const double k = std::tan (1.5 * 62888.401739560475 / 48000.0 * 0.5);
    const double c = 1.0 / (1.0 + 0.6666666666666666 * k + k * k);
    EXPECT_DOUBLE_EQ (voice.getHighPassCoefficients().b0, c);
    EXPECT_DOUBLE_EQ (voice.getHighPassCoefficients().a2, (1.0 - 0.6666666666666666 * k + k * k) * c);
}

TEST (TamborelMaracas, OutputIsProportionalToVelocity)
{
    const auto full = maracas (48000.0, 0.5, 0.05, 1.377);
    const auto part = maracas (48000.0, 0.5, 0.05, 0.4);
    EXPECT_GT (TestSupport::peak (full), 0.01);
    EXPECT_LT (VoiceMeasures::proportionalityError (part, full, 1.377 / 0.4, full.size()), 1e-12);
}

TEST (TamborelCowBell, TuneSetsBothOscillators)
{
    struct Case
    {
        // The tune setting and the expected fundamentals, in Hz, of the two oscillators.
        double tune, first, second;
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const Case c : { Case { 0.0, 271.75, 403.26 }, Case { 1.0, 815.25, 1209.77 } })
        {
            const auto out = cowBell (rate, c.tune, 1.0, 1.0);
            int onFirst = 0, onSecond = 0;
            // Each of the four strongest lines must be a harmonic of one oscillator, and both
            // oscillators must supply at least one line.
            for (const double hz : strongestLines (out, rate, 4))
            {
                EXPECT_TRUE (isHarmonicOf (hz, c.first) || isHarmonicOf (hz, c.second)) << rate << " tune " << c.tune << " " << hz;
                onFirst += isHarmonicOf (hz, c.first) ? 1 : 0;
                onSecond += isHarmonicOf (hz, c.second) ? 1 : 0;
            }
            EXPECT_GE (onFirst, 1) << rate << " tune " << c.tune;
            EXPECT_GE (onSecond, 1) << rate << " tune " << c.tune;
        }
}

TEST (TamborelCowBell, DecayZeroMakesTheTailTenTimesShorter)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // The short tail renders 0.3 s and the long one 2 s. Their e-fold ratio must be 10 ± 1.
        const double shortTail = VoiceMeasures::efoldSeconds (cowBell (rate, 0.5, 0.0, 0.3), rate, -20.0, -50.0, 2.0);
        const double longTail = VoiceMeasures::efoldSeconds (cowBell (rate, 0.5, 1.0, 2.0), rate, -20.0, -50.0, 2.0);
        ASSERT_GT (shortTail, 0.0) << rate;
        EXPECT_NEAR (longTail / shortTail, 10.0, 1.0) << rate;
    }
}

TEST (TamborelCowBell, OutputIsProportionalToVelocity)
{
    const auto full = cowBell (48000.0, 0.4, 0.5, 0.5, 1.377);
    const auto part = cowBell (48000.0, 0.4, 0.5, 0.5, 0.4);
    EXPECT_GT (TestSupport::peak (full), 0.01);
    EXPECT_LT (VoiceMeasures::proportionalityError (part, full, 1.377 / 0.4, full.size()), 1e-12);
}
