/*
 * Tests the three congas and three toms described by the instances table: tune moves the pitch
 * around each base frequency, decay lengthens the ring, output is linear in velocity, a choke
 * shortens the ring until the next note, and the tom's snappy control mixes in noise. make builds
 * and prepares a voice of either kind from a table row, render plays one note on it, and choke
 * dispatches by dynamic type.
 */
#include "VoiceCatalogue.h"
#include "VoiceMeasures.h"

#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TestSupport::VoiceRig;

// One row per drum: baseHz is the pitch expected at tune 0.5, lowestHz and highestHz are the
// pitches expected at tune 0 and 1, and factor is passed to the voice's constructor.
struct Instance
{
    const char* name;
    bool isTom;
    double baseHz, factor, lowestHz, highestHz;
};

const Instance instances[] = {
    { "LC", false, 190.0, 0.023, 172.0, 215.0 }, { "MC", false, 285.0, 0.028, 258.0, 322.0 },
    { "HC", false, 400.0, 0.03, 362.0, 452.0 },  { "LT", true, 86.0, 0.04, 78.0, 97.0 },
    { "MT", true, 140.0, 0.045, 127.0, 158.0 },  { "HT", true, 186.0, 0.045, 168.0, 210.0 },
};

// Only toms take the noise source and the snappy setting; for congas, snappy is ignored.
std::unique_ptr<DrumMachineInstrument> make (const Instance& instance, VoiceRig& rig, double tune, double decay, double snappy = 0.0)
{
    if (instance.isTom)
    {
        auto voice = std::make_unique<TamborelTom> (rig.constants, rig.noise, instance.baseHz, instance.factor);
        voice->setTune (tune);
        voice->setDecay (decay);
        voice->setSnappy (snappy);
        rig.prepare (*voice);
        return voice;
    }
    auto voice = std::make_unique<TamborelConga> (rig.constants, instance.baseHz, instance.factor);
    voice->setTune (tune);
    voice->setDecay (decay);
    rig.prepare (*voice);
    return voice;
}

std::vector<double> render (const Instance& instance, VoiceRig& rig, double tune, double decay, double seconds, double velocity = 1.377,
                            double snappy = 0.0)
{
    auto voice = make (instance, rig, tune, decay, snappy);
    return rig.renderNote (*voice, (long) (seconds * rig.rate()), velocity);
}

void choke (DrumMachineInstrument& voice)
{
    // Each instance is either a tom or a conga, so a failed cast to tom means the voice is a
    // conga.
    if (auto* tom = dynamic_cast<TamborelTom*> (&voice))
        tom->choke();
    else
        static_cast<TamborelConga&> (voice).choke();
}
} // namespace

TEST (TamborelCongaAndTom, TuneSetsThePitchAroundTheBaseFrequency)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& instance : instances)
        {
            VoiceRig rig (rate);
            // Slicing from 0.2 to 1.2 s skips the attack. Pitch is searched over 50–600 Hz with a
            // 0.5 % tolerance.
            const auto centre = VoiceMeasures::slice (render (instance, rig, 0.5, 1.0, 1.2), rate, 0.2, 1.2);
            EXPECT_NEAR (TestSupport::fundamentalHz (centre, rate, 50.0, 600.0), instance.baseHz, 0.005 * instance.baseHz)
                << instance.name << " " << rate;
            // The tune extremes are checked only at 48 kHz, with a 1 % tolerance.
            if (rate != 48000.0)
                continue;
            const auto low = VoiceMeasures::slice (render (instance, rig, 0.0, 1.0, 1.2), rate, 0.2, 1.2);
            const auto high = VoiceMeasures::slice (render (instance, rig, 1.0, 1.0, 1.2), rate, 0.2, 1.2);
            EXPECT_NEAR (TestSupport::fundamentalHz (low, rate, 50.0, 600.0), instance.lowestHz, 0.01 * instance.lowestHz)
                << instance.name << " " << rate;
            EXPECT_NEAR (TestSupport::fundamentalHz (high, rate, 50.0, 600.0), instance.highestHz, 0.01 * instance.highestHz)
                << instance.name << " " << rate;
        }
}

TEST (TamborelCongaAndTom, DecayLengthensTheRing)
{
    const double rate = 48000.0;
    for (const auto& instance : instances)
    {
        double previous = 0.0;
        for (const double decay : { 0.0, 0.5, 1.0 })
        {
            VoiceRig rig (rate);
            // Decay time is measured to -40 dB over 3 s. Each decay setting must ring more than
            // 1.5 times longer than the one before.
            const double ring = TestSupport::decayTimeSeconds (render (instance, rig, 0.5, decay, 3.0), rate, -40.0);
            EXPECT_GT (ring, previous * 1.5) << instance.name << " " << decay;
            previous = ring;
        }
    }
}

TEST (TamborelCongaAndTom, OutputIsProportionalToVelocity)
{
    for (const auto& instance : instances)
    {
        // Separate rigs let both notes start from identical rig state, including the noise the
        // toms read at snappy 0.8.
        VoiceRig rigA (44100.0), rigB (44100.0);
        const auto full = render (instance, rigA, 0.3, 0.6, 0.5, 1.377, 0.8);
        const auto part = render (instance, rigB, 0.3, 0.6, 0.5, 0.4, 0.8);
        EXPECT_LT (VoiceMeasures::proportionalityError (part, full, 1.377 / 0.4, full.size()), 1e-12) << instance.name;
    }
}

TEST (TamborelCongaAndTom, AChokeShortensTheRingAboutThirtyTimesUntilTheNextNote)
{
    const double rate = 44100.0;
    for (const auto& instance : instances)
    {
        VoiceRig free (rate), choked (rate);
        auto a = make (instance, free, 0.5, 1.0);
        auto b = make (instance, choked, 0.5, 1.0);
        // A 10 ms strike is 441 samples; both voices then run 2 s with no further notes.
        const auto strike = (long) (0.01 * rate);
        free.renderNote (*a, strike);
        choked.renderNote (*b, strike);
        choke (*b);
        const auto rest = free.render (*a, (long) (2.0 * rate), {});
        const auto cut = choked.render (*b, (long) (2.0 * rate), {});
        // The ring must shrink 15 to 45 times, a band around the choke multiplier of 30 checked in
        // the last test.
        const double ratio = TestSupport::decayTimeSeconds (rest, rate, -40.0) / TestSupport::decayTimeSeconds (cut, rate, -40.0);
        EXPECT_GT (ratio, 15.0) << instance.name;
        EXPECT_LT (ratio, 45.0) << instance.name;
        // The choked voice's own note undoes it: it rings as long as a fresh voice.
        VoiceRig freshRig (rate);
        auto fresh = make (instance, freshRig, 0.5, 1.0);
        // Within 5 %, a new note on the choked voice rings as long as a note on a voice that was
        // never choked.
        const double again = TestSupport::decayTimeSeconds (choked.renderNote (*b, (long) (2.0 * rate)), rate, -40.0);
        const double reference = TestSupport::decayTimeSeconds (freshRig.renderNote (*fresh, (long) (2.0 * rate)), rate, -40.0);
        EXPECT_NEAR (again, reference, 0.05 * reference) << instance.name;
    }
}

TEST (TamborelTom, SnappyZeroIsNoiseFreeAndSnappyOneStartsAtTheBodyNoiseLevel)
{
    const Instance& mid = instances[4];
    VoiceRig plain (48000.0), advanced (48000.0);
    // Advancing the noise by 777 samples must leave a snappy-0 tom bit-identical, so no noise
    // reaches its output.
    advanced.noise.render (777);
    EXPECT_EQ (render (mid, plain, 0.5, 0.5, 0.3, 1.377, 0.0), render (mid, advanced, 0.5, 0.5, 0.3, 1.377, 0.0));

    VoiceRig rig (48000.0);
    auto voice = make (mid, rig, 0.5, 0.5, 1.0);
    const auto out = rig.renderNote (*voice, 4);
    // The first output sample is predicted as the first body-noise sample times the scaled
    // velocity, a constant and the output gain, within four ULPs.
    const double v = 4.170000076293945 * 1.377;
    // The resonator has not moved on the first sample: only the noise sounds.
    EXPECT_DOUBLE_EQ (out[0], rig.noise.getBody()[0] * v * 0.43968 * TamborelInstrument::outputGain);
}

TEST (TamborelTom, AChokeMakesTheBodyNoiseFallTenTimesFaster)
{
    VoiceRig rig (48000.0);
    TamborelTom tom (rig.constants, rig.noise, 140.0, 0.045);
    rig.prepare (tom);
    tom.trigger (1.0);
    // The normal step is read after a trigger. A choke scales it tenfold and sets the multiplier
    // to 30; the next trigger restores both.
    const double normal = tom.getNoiseDecayStep();
    tom.choke();
    EXPECT_DOUBLE_EQ (tom.getNoiseDecayStep(), 10.0 * normal);
    EXPECT_EQ (tom.getChokeMultiplier(), 30.0);
    tom.trigger (1.0);
    EXPECT_DOUBLE_EQ (tom.getNoiseDecayStep(), normal);
    EXPECT_EQ (tom.getChokeMultiplier(), 1.0);
}
