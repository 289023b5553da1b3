#include "VoiceCatalogue.h"
#include "VoiceMeasures.h"

#include "dsp/voices/MetalJunction.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{
using TestSupport::VoiceRig;

template <typename Hat>
std::unique_ptr<Hat> hat (VoiceRig& rig, double tone, double decay, double bandPass = 0.5)
{
    auto voice = std::make_unique<Hat> (rig.constants, rig.bank);
    voice->setTone (tone);
    voice->setDecay (decay);
    voice->getBandPass().setFrequency (bandPass);
    rig.prepare (*voice);
    return voice;
}

std::unique_ptr<TamborelCymbal> cymbal (VoiceRig& rig, double tone, double decay, double bandPass = 0.5)
{
    auto voice = std::make_unique<TamborelCymbal> (rig.constants, rig.bank);
    voice->setTone (tone);
    voice->setDecay (decay);
    voice->getBandPass().setFrequency (bandPass);
    rig.prepare (*voice);
    return voice;
}

template <typename Hat>
std::vector<double> hatNote (double rate, double tone, double decay, double seconds, double bandPass = 0.5, double velocity = 1.377)
{
    VoiceRig rig (rate);
    auto voice = hat<Hat> (rig, tone, decay, bandPass);
    return rig.renderNote (*voice, (long) (seconds * rate), velocity);
}

std::vector<double> cymbalNote (double rate, double tone, double decay, double seconds, double velocity = 1.377)
{
    VoiceRig rig (rate);
    auto voice = cymbal (rig, tone, decay);
    return rig.renderNote (*voice, (long) (seconds * rate), velocity);
}

/** e-folds per second of the envelope o per doubled-rate step rate r x b, in seconds. */
double efoldOfStep (double stepTimesB, double hostRate)
{
    SampleRateConstants doubled;
    doubled.setSampleRate (2.0 * hostRate);
    return 1.0 / (-std::log (1.0 - stepTimesB * doubled.onePoleScale) * doubled.sampleRate);
}
} // namespace

TEST (MetalJunction, CurveIsExactAndTakesItsLimitWhereTheQuotientIsNoNumber)
{
    // z / (e^z - 1) - 1 against long double, from the limit region to overflow of e^z.
    for (const double z : { -700.0, -30.0, -1.0, -1e-3, -1e-9, -2e-12, 2e-12, 1e-9, 1e-6, 1e-3, 0.5, 1.0, 30.0, 700.0 })
    {
        const long double zl = z;
        const long double expected = zl / std::expm1 (zl) - 1.0L;
        EXPECT_NEAR (MetalJunction::curve (z), (double) expected, 1e-15 * std::max (1.0, std::abs ((double) expected))) << z;
    }
    // At and around 0 (denormals included) the quotient is 0/0 or rounding: the limit 1 gives 0.
    for (const double z : { 0.0, -0.0, 1e-310, -1e-310, 1e-17, -1e-13 })
        EXPECT_EQ (MetalJunction::curve (z), 0.0) << z;
    EXPECT_EQ (MetalJunction::curve (1e6), -1.0);
    EXPECT_TRUE (std::isfinite (MetalJunction::curve (-1e6)));
}

// The curves of a stretch are taken two at a time where both fall in the inline expm1's main
// range: the same bits as one at a time, for every mix of lanes (either or both near zero, beyond
// the range on either side, not a number) and an odd count.
TEST (MetalJunction, CurvesTwoAtATimeGiveTheBitsOfOneAtATime)
{
    std::vector<double> z { 0.0, 1e-13, 0.3, -0.0, -50.0, 2.0, 800.0, -3.0, std::nan (""), 4.0, 1e-310, -1e-310, -40.0, 709.0, 709.5, -39.9 };
    const auto noise = TestSupport::whiteNoise (20001, 5);
    for (size_t i = 0; i < noise.size(); ++i)
        z.push_back (noise[i] * (i % 3 == 0 ? 1000.0 : i % 3 == 1 ? 30.0 : 1.0e-3));
    auto curves = z;
    MetalJunction::curvesInPlace (curves.data(), (int) curves.size());
    for (size_t i = 0; i < z.size(); ++i)
        ASSERT_EQ (TestSupport::bitsOf (curves[i]), TestSupport::bitsOf (MetalJunction::curve (z[i]))) << i << ": " << z[i];
}

// The junction with its inline expm1 against the same junction with the C library's: the state,
// which the voices high-pass and mix, stays within -120 dB of its peak (in fact some 300 dB under
// it) over loud and quiet noise with the envelope rising and falling, for both shapes.
TEST (MetalJunction, TheStateStaysWithinMinus120DbOfTheLibrarysCurve)
{
    const auto libraryCurve = [] (double z) { return std::abs (z) >= MetalJunction::limitThreshold ? z / std::expm1 (z) - 1.0 : 0.0; };
    for (const auto* shape : { &MetalJunction::hat, &MetalJunction::cymbalLow })
        for (const float amplitude : { 1.0f, 0.1f, 0.001f })
        {
            const auto input = TestSupport::whiteNoise (96000, 9, amplitude);
            MetalJunction junction, reference;
            double worst = 0.0, peak = 0.0;
            for (size_t i = 0; i < input.size(); ++i)
            {
                const double envelope = std::exp (-(double) i / 20000.0) * (i < 48000 ? 1.0 : 0.3);
                const double x = input[i];
                const double v = junction.process (x, envelope, *shape, 0.05);
                const double expected = reference.step (libraryCurve (shape->scale * x), envelope, *shape, 0.05);
                worst = std::max (worst, std::abs (v - expected));
                peak = std::max (peak, std::abs (expected));
            }
            ASSERT_GT (peak, 0.0);
            const double db = worst > 0.0 ? 20.0 * std::log10 (worst / peak) : -400.0;
            std::printf ("junction K=%g at %g: %.1f dB under the peak\n", shape->scale, (double) amplitude, -db);
            EXPECT_LT (db, -120.0) << shape->scale << " " << amplitude;
        }
}

TEST (MetalJunction, SilentInputLeavesTheStateFinite)
{
    MetalJunction junction;
    for (int i = 0; i < 1000; ++i)
        junction.process (0.0, 1.0, MetalJunction::hat, 0.5);
    EXPECT_TRUE (std::isfinite (junction.v));
    EXPECT_GT (junction.v, 0.0);
}

TEST (TamborelMetalVoices, ANoteOnASilentBankStaysFiniteAndTheNextNoteSoundsAsAFreshVoice)
{
    for (const double rate : { 44100.0, 96000.0 })
        for (int kind = 0; kind < 3; ++kind)
        {
            VoiceRig rig (rate), freshRig (rate);
            std::unique_ptr<DrumMachineInstrument> voice, fresh;
            if (kind == 0)
                voice = hat<TamborelClosedHiHat> (rig, 0.5, 0.5), fresh = hat<TamborelClosedHiHat> (freshRig, 0.5, 0.5);
            else if (kind == 1)
                voice = hat<TamborelOpenHiHat> (rig, 0.5, 0.5), fresh = hat<TamborelOpenHiHat> (freshRig, 0.5, 0.5);
            else
                voice = cymbal (rig, 0.5, 0.5), fresh = cymbal (freshRig, 0.5, 0.5);

            // The bank has never run: its buffer holds exact zeros, the band-pass gives zeros.
            rig.bankRunning = false;
            const auto onSilence = rig.renderNote (*voice, (long) rate);
            EXPECT_TRUE (TestSupport::allFinite (onSilence)) << rate << " " << kind;

            rig.bankRunning = true;
            const auto next = rig.renderNote (*voice, (long) (0.5 * rate));
            freshRig.render (*fresh, (long) rate, {});
            const auto reference = freshRig.renderNote (*fresh, (long) (0.5 * rate));
            ASSERT_TRUE (TestSupport::allFinite (next)) << rate << " " << kind;
            EXPECT_NEAR (TestSupport::toDb (TestSupport::peak (next) / TestSupport::peak (reference)), 0.0, 1.0) << rate << " " << kind;
        }
}

TEST (TamborelHiHat, DecaySetsTheReleaseSlopeAtEveryRate)
{
    struct Case
    {
        bool closed;
        double decay, factor;
    };
    for (const Case c : { Case { true, 0.0, 0.004 }, Case { true, 1.0, 0.00032 }, Case { false, 0.0, 0.00032 }, Case { false, 1.0, 0.00006 } })
    {
        double lowest = 1e9, highest = 0.0;
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            const double expected = efoldOfStep (c.factor, rate);
            const double seconds = std::min (4.0, 0.1 + 12.0 * expected);
            const auto out = c.closed ? hatNote<TamborelClosedHiHat> (rate, 0.5, c.decay, seconds)
                                      : hatNote<TamborelOpenHiHat> (rate, 0.5, c.decay, seconds);
            const double measured = VoiceMeasures::efoldSeconds (out, rate, -15.0, -45.0, expected < 0.01 ? 0.5 : 2.0);
            // The amplifier is nearly linear in the envelope once it has fallen 15 dB.
            EXPECT_NEAR (measured / expected, 1.0, 0.15) << (c.closed ? "CH" : "OH") << " decay " << c.decay << " rate " << rate;
            lowest = std::min (lowest, measured);
            highest = std::max (highest, measured);
        }
        EXPECT_LT (highest / lowest, 1.05) << (c.closed ? "CH" : "OH") << " decay " << c.decay;
    }
    // The release factors at the ends, as the settings give them.
    VoiceRig rig (44100.0);
    auto closed = hat<TamborelClosedHiHat> (rig, 0.5, 0.0);
    EXPECT_NEAR (closed->getReleaseFactor(), 0.004, 1e-12);
    closed->setDecay (1.0);
    EXPECT_NEAR (closed->getReleaseFactor(), 0.00032, 1e-12);
    auto open = hat<TamborelOpenHiHat> (rig, 0.5, 0.0);
    EXPECT_NEAR (open->getReleaseFactor(), 0.00032, 1e-12);
    open->setDecay (1.0);
    EXPECT_NEAR (open->getReleaseFactor(), 0.00006, 1e-12);
}

TEST (TamborelHiHat, AChokedOpenHatReleasesFastUntilItsOwnNextNote)
{
    const double rate = 44100.0;
    VoiceRig rig (rate);
    auto open = hat<TamborelOpenHiHat> (rig, 0.5, 1.0);
    const long chokeAt = (long) (0.2 * rate);
    const auto before = rig.renderNote (*open, chokeAt);
    open->choke();
    const auto after = rig.render (*open, (long) (1.0 * rate), {});
    const double expected = efoldOfStep (0.01, rate);
    EXPECT_NEAR (expected, 0.00227, 0.0001);
    EXPECT_NEAR (VoiceMeasures::efoldSeconds (after, rate, -15.0, -45.0, 0.25) / expected, 1.0, 0.2);
    // Silent (detector closed) well before the free release of Decay 1 (0.38 s per e-fold) would be.
    EXPECT_FALSE (open->sounding);

    // Its own next note restores the release of Decay 1.
    const auto restored = rig.renderNote (*open, (long) (3.0 * rate));
    EXPECT_FALSE (open->isChoked());
    EXPECT_NEAR (VoiceMeasures::efoldSeconds (restored, rate, -15.0, -45.0, 2.0) / efoldOfStep (0.00006, rate), 1.0, 0.15);
}

TEST (TamborelHiHat, AChokeDuringTheGateActsWhenTheGateEnds)
{
    // At 44.1 kHz the gate lasts 88200 x 0.00097 = 85.55 doubled-rate steps: the release starts on
    // the 86th step, the second half of host sample 42.
    const double rate = 44100.0;
    const auto render = [&] (long chokeAt) {
        VoiceRig rig (rate);
        auto open = hat<TamborelOpenHiHat> (rig, 0.5, 1.0);
        open->trigger (1.377);
        std::vector<double> out;
        if (chokeAt >= 0)
        {
            out = rig.render (*open, chokeAt, {});
            open->choke();
        }
        const auto rest = rig.render (*open, 4000 - (long) out.size(), {});
        out.insert (out.end(), rest.begin(), rest.end());
        return out;
    };
    const auto atNote = render (0);
    EXPECT_EQ (atNote, render (42));
    EXPECT_NE (atNote, render (43));
    EXPECT_NE (atNote, render (-1));
    // Up to the gate's end the choked hat sounds as the free one.
    const auto free = render (-1);
    EXPECT_TRUE (std::equal (atNote.begin(), atNote.begin() + 42, free.begin()));
}

TEST (TamborelHiHat, ToneAndBandPassRaiseTheCentroid)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto centroid = [&] (bool closed, double tone, double bandPass) {
            const auto out = closed ? hatNote<TamborelClosedHiHat> (rate, tone, 0.5, 0.15, bandPass)
                                    : hatNote<TamborelOpenHiHat> (rate, tone, 0.5, 0.15, bandPass);
            return TestSupport::spectralCentroidHz (out, rate);
        };
        for (const bool closed : { true, false })
        {
            EXPECT_GT (centroid (closed, 1.0, 0.5), centroid (closed, 0.0, 0.5)) << rate << " " << closed;
            EXPECT_GT (centroid (closed, 0.5, 1.0), centroid (closed, 0.5, 0.0)) << rate << " " << closed;
        }
    }
}

TEST (TamborelHiHat, LevelRisesWithVelocity)
{
    for (const bool closed : { true, false })
    {
        double previous = 0.0;
        for (const double velocity : { 0.1, 0.3, 0.6, 1.0, 1.377 })
        {
            const auto out = closed ? hatNote<TamborelClosedHiHat> (48000.0, 0.5, 0.5, 0.2, 0.5, velocity)
                                    : hatNote<TamborelOpenHiHat> (48000.0, 0.5, 0.5, 0.2, 0.5, velocity);
            const double level = TestSupport::rms (out.data(), (int) out.size());
            EXPECT_GT (level, previous) << closed << " " << velocity;
            previous = level;
        }
    }
}

TEST (TamborelCymbal, ToneBrightensTheUpperBand)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto ratioDb = [&] (double tone) {
            const auto out = cymbalNote (rate, tone, 0.5, 1.0);
            const auto spectrum = TestSupport::averagedPowerSpectrum (out.data(), (int) out.size(), 2048);
            return 10.0 * std::log10 (VoiceMeasures::bandPower (spectrum, rate, 8000.0, 9800.0)
                                      / VoiceMeasures::bandPower (spectrum, rate, 3000.0, 5000.0));
        };
        const double rise = ratioDb (1.0) - ratioDb (0.0);
        EXPECT_GT (rise, 5.0) << rate;
        EXPECT_LT (rise, 15.0) << rate;
    }
}

TEST (TamborelCymbal, DecayLengthensTheTail)
{
    const double rate = 48000.0;
    double previous = 0.0;
    for (const double decay : { 0.0, 0.5, 1.0 })
    {
        const auto out = cymbalNote (rate, 0.5, decay, 12.0);
        const int last = TestSupport::lastAbove (out.data(), (int) out.size(), 1e-3);
        EXPECT_GT (last, previous) << decay;
        previous = last;
    }
}

TEST (TamborelCymbal, OutputIsProportionalToVelocity)
{
    const auto full = cymbalNote (48000.0, 0.7, 0.3, 0.5, 1.377);
    const auto part = cymbalNote (48000.0, 0.7, 0.3, 0.5, 0.4);
    EXPECT_GT (TestSupport::peak (full), 0.01);
    EXPECT_LT (VoiceMeasures::proportionalityError (part, full, 1.377 / 0.4, full.size()), 1e-12);
}

namespace
{
using TestSupport::bitsOf;

/** A metallic voice's notes (one while the last still sounds, one after its detector closed), a
    choke of an open hat and the rest, rendered in blocks of the given length. */
template <typename Voice>
std::vector<double> metalNotes (const int blockSize)
{
    const double rate = 48000.0;
    VoiceRig rig (rate, blockSize);
    auto voice = std::make_unique<Voice> (rig.constants, rig.bank);
    voice->setTone (0.6);
    voice->setDecay (0.0);
    voice->getBandPass().setFrequency (0.4);
    rig.prepare (*voice);
    const long chokeAt = 10001;
    auto samples = rig.render (*voice, chokeAt, { { 3, 1.2 }, { 2500, 0.5 } });
    if constexpr (std::is_same_v<Voice, TamborelOpenHiHat>)
        voice->choke();
    const auto rest = rig.render (*voice, (long) (5.0 * rate) - chokeAt, { { 30000 - chokeAt, 0.9 }, { 200001 - chokeAt, 1.0 } });
    samples.insert (samples.end(), rest.begin(), rest.end());
    return samples;
}

template <typename Voice>
void expectBlocksAlike (const char* name)
{
    const auto single = metalNotes<Voice> (1);
    for (const int blockSize : { 7, 32, 33, 512 })
    {
        const auto blocks = metalNotes<Voice> (blockSize);
        ASSERT_EQ (blocks.size(), single.size());
        for (size_t i = 0; i < single.size(); ++i)
            ASSERT_EQ (bitsOf (blocks[i]), bitsOf (single[i])) << name << " block " << blockSize << " sample " << i;
    }
    // The detector closed between the notes: silence, then sound again.
    EXPECT_EQ (TestSupport::peak (single.data() + 190000, 10000), 0.0) << name;
    EXPECT_GT (TestSupport::peak (single.data() + 200001, 2000), 0.01) << name;
}
} // namespace

// The metallic voices take their junction curves ahead of their steps, a short stretch at a time:
// blocks of any length give the bits of blocks of one sample, across notes, a choke, the detector
// closing part-way through a stretch and the next note.
TEST (TamborelMetalVoices, BlocksOfEveryLengthGiveTheBitsOfSingleSamples)
{
    expectBlocksAlike<TamborelClosedHiHat> ("closed");
    expectBlocksAlike<TamborelOpenHiHat> ("open");
    expectBlocksAlike<TamborelCymbal> ("cymbal");
}
