/*
 * Tests for two drum voices, each rendered through a VoiceRig, mostly at several sample rates. The
 * two helpers build a fresh voice, set its controls before `rig.prepare`, and render one note of
 * the given length and velocity; 1.377 is the full velocity throughout. The tests then measure the
 * output's pitch, time to silence, spectral centroid, onset sample, and how it scales with
 * velocity.
 */
#include "VoiceCatalogue.h"
#include "VoiceMeasures.h"

#include "dsp/blocks/SilenceWatch.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TestSupport::VoiceRig;
// Taken from SilenceWatch, so the decay test's "silent" means the same level the engine's watch
// uses.
constexpr double threshold = SilenceWatch::threshold;

// The sample count truncates seconds times rate: 0.5 s at 44100 Hz gives 22050 samples.
std::vector<double> bassDrum (VoiceRig& rig, double tone, double decay, double sweep, double velocity, double seconds)
{
    TamborelBassDrum voice (rig.constants);
    voice.setTone (tone);
    voice.setDecay (decay);
    voice.setSweep (sweep);
    rig.prepare (voice);
    return rig.renderNote (voice, (long) (seconds * rig.rate()), velocity);
}

std::vector<double> laserGun (VoiceRig& rig, double depth, double decay, double sweep, double velocity, double seconds)
{
    TamborelLaserGun voice (rig.constants);
    voice.setDepth (depth);
    voice.setDecay (decay);
    voice.setSweep (sweep);
    rig.prepare (voice);
    return rig.renderNote (voice, (long) (seconds * rig.rate()), velocity);
}

/** Seconds until the sine's half-period first exceeds that of `belowHz`. */
double glideSeconds (const std::vector<double>& x, double rate, double belowHz)
{
    long previous = -1;
    for (long i = 1; i < (long) x.size(); ++i)
        if ((x[(size_t) i - 1] < 0.0) != (x[(size_t) i] < 0.0))
        {
            // The first crossing only seeds `previous`, since no gap can be measured before it.
            if (previous >= 0 && (double) (i - previous) > rate / (2.0 * belowHz))
                return i / rate;
            previous = i;
        }
    // If the glide never gets that slow, the whole render length is returned.
    return (double) x.size() / rate;
}
} // namespace

TEST (TamborelBassDrum, SweepSetsThePitchAfterTheStrike)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        VoiceRig rig (rate);
        // The 0.05 to 0.15 s window skips the strike, so only the swept pitch is measured: about
        // 47.5 Hz with no sweep and about 80 Hz with full sweep.
        const auto low = VoiceMeasures::slice (bassDrum (rig, 0.5, 1.0, 0.0, 1.377, 0.5), rate, 0.05, 0.15);
        const auto high = VoiceMeasures::slice (bassDrum (rig, 0.5, 1.0, 1.0, 1.377, 0.5), rate, 0.05, 0.15);
        EXPECT_NEAR (TestSupport::fundamentalHz (low, rate, 30.0, 200.0), 47.5, 3.0) << rate;
        EXPECT_NEAR (TestSupport::fundamentalHz (high, rate, 30.0, 200.0), 80.0, 6.0) << rate;
    }
}

TEST (TamborelBassDrum, DecaySetsTheTimeToSilence)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        VoiceRig rig (rate);
        const auto shortest = bassDrum (rig, 0.5, 0.0, 0.5, 1.377, 10.0);
        const auto longest = bassDrum (rig, 0.5, 1.0, 0.5, 1.377, 10.0);
        // `lastAbove` gives a sample index, and dividing by the rate turns it into seconds.
        const double shortSeconds = TestSupport::lastAbove (shortest.data(), (int) shortest.size(), threshold) / rate;
        const double longSeconds = TestSupport::lastAbove (longest.data(), (int) longest.size(), threshold) / rate;
        EXPECT_LT (shortSeconds, 1.0) << rate;
        EXPECT_GT (longSeconds, 6.0) << rate;
        EXPECT_LT (longSeconds, 7.5) << rate;
    }
}

TEST (TamborelBassDrum, ToneRaisesTheCentroid)
{
    VoiceRig rig (48000.0);
    double previous = 0.0;
    for (const double tone : { 0.0, 0.25, 0.5, 0.75, 1.0 })
    {
        // The tone low-pass shapes the strike's click: the first 2 ms.
        const auto out = VoiceMeasures::slice (bassDrum (rig, tone, 0.5, 0.5, 1.377, 0.3), 48000.0, 0.0, 0.002);
        const double centroid = TestSupport::spectralCentroidHz (out, 48000.0);
        // `previous` starts at 0, so each step of tone must raise the centroid strictly.
        EXPECT_GT (centroid, previous) << tone;
        previous = centroid;
    }
}

TEST (TamborelBassDrum, OutputFollowsVelocityDuringTheGate)
{
    // Until the gate ends (4.3 ms) the voice is linear in its velocity scale; afterwards the
    // velocity also moves the pitch high-pass corner.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        // Separate rigs keep each render independent of the other.
        VoiceRig rigA (rate), rigB (rate);
        const auto full = bassDrum (rigA, 0.5, 0.5, 0.5, 1.377, 0.05);
        const auto half = bassDrum (rigB, 0.5, 0.5, 0.5, 0.6885, 0.05);
        // At 44100 Hz, 4.3 ms truncates to 189 samples.
        const auto gateSamples = (size_t) (rate * 0.0043);
        EXPECT_LT (VoiceMeasures::proportionalityError (half, full, 2.0, gateSamples), 1e-12) << rate;
        // Over the whole note the halved render must differ from exact half scale by more than
        // 1e-6.
        EXPECT_GT (VoiceMeasures::proportionalityError (half, full, 2.0, full.size()), 1e-6) << rate;
    }
}

TEST (TamborelLaserGun, DepthZeroIsA40HzSineStartingAfterTheStartDelay)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        VoiceRig rig (rate);
        const auto out = laserGun (rig, 0.0, 1.0, 0.5, 1.377, 1.0);
        EXPECT_NEAR (TestSupport::fundamentalHz (out, rate, 10.0, 1000.0), 40.0, 0.4) << rate;
        const int first = TestSupport::firstAbove (out.data(), (int) out.size(), 0.0);
        // The first positive sample lies one past the rounded-up start delay: 0.00097 × 44100 =
        // 42.78, which rounds up to 43, plus one gives 44. At 96000 Hz the same sum gives 95.
        EXPECT_EQ (first, (int) std::ceil (0.00097 * rate) + 1) << rate;
        if (rate == 44100.0)
        {
            EXPECT_EQ (first, 44);
        }
    }
}

TEST (TamborelLaserGun, SweepLengthensTheGlideAndDecayTheSound)
{
    const double rate = 48000.0;
    VoiceRig rig (rate);
    double previousGlide = 0.0, previousLength = 0.0;
    // `t` serves as the sweep in the glide render and as the decay in the length render. Both
    // results must grow by more than half at each step; the first step only needs them to be
    // positive.
    for (const double t : { 0.0, 0.5, 1.0 })
    {
        // Depth 0.5 starts at 3,545 Hz, well below the Nyquist frequency.
        const double glide = glideSeconds (laserGun (rig, 0.5, 1.0, t, 1.377, 2.0), rate, 100.0);
        const double length = TestSupport::decayTimeSeconds (laserGun (rig, 0.0, t, 0.5, 1.377, 4.0), rate, -60.0);
        EXPECT_GT (glide, previousGlide * 1.5) << t;
        EXPECT_GT (length, previousLength * 1.5) << t;
        previousGlide = glide;
        previousLength = length;
    }
}

TEST (TamborelLaserGun, OutputIsProportionalToVelocity)
{
    VoiceRig rigA (44100.0), rigB (44100.0);
    const auto full = laserGun (rigA, 0.5, 0.5, 0.5, 1.377, 0.3);
    const auto third = laserGun (rigB, 0.5, 0.5, 0.5, 1.377 / 3.0, 0.3);
    // Unlike the bass drum, this voice stays proportional over the whole note, here with a ratio
    // of 3.
    EXPECT_LT (VoiceMeasures::proportionalityError (third, full, 3.0, full.size()), 1e-12);
}

TEST (TamborelLaserGun, ANoteWhileSoundingFadesTheOldOutputThroughTheStartDelay)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        VoiceRig rig (rate);
        TamborelLaserGun voice (rig.constants);
        voice.setDepth (0.3);
        voice.setDecay (0.8);
        rig.prepare (voice);
        const long second = 3000;
        const auto out = rig.render (voice, 8000, { { 0, 1.377 }, { second, 1.377 } });
        const double fade = 1.0 - 0.11 * rig.constants.k44;
        // The old note must still be sounding, or the fade check below would pass trivially on
        // zeros.
        ASSERT_NE (out[(size_t) second - 1], 0.0);
        // Through the delay: the previous sample times the fade factor.
        const long delay = (long) std::ceil (0.00097 * rate);
        // Across the delay each sample is the previous one times `fade`, a geometric fall from the
        // old note's last value.
        for (long i = second; i < second + delay; ++i)
            EXPECT_NEAR (out[(size_t) i], out[(size_t) i - 1] * fade, 1e-15) << rate << " " << i;
    }
}
