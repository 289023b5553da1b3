#include "VoiceCatalogue.h"
#include "VoiceMeasures.h"

#include "dsp/blocks/SilenceWatch.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TestSupport::VoiceRig;

std::vector<double> snare (VoiceRig& rig, double tone, double decay, double snappy, double velocity, double seconds)
{
    TamborelSnareDrum voice (rig.constants, rig.noise);
    voice.setTone (tone);
    voice.setDecay (decay);
    voice.setSnappy (snappy);
    rig.prepare (voice);
    // The tone levels glide from 0 to their targets: let them settle before the note.
    rig.render (voice, (long) (0.5 * rig.rate()), {});
    return rig.renderNote (voice, (long) (seconds * rig.rate()), velocity);
}

std::vector<double> rimShot (VoiceRig& rig, double tune, double decay, double velocity, double seconds)
{
    TamborelRimShot voice (rig.constants);
    voice.setTune (tune);
    voice.setDecay (decay);
    rig.prepare (voice);
    return rig.renderNote (voice, (long) (seconds * rig.rate()), velocity);
}

std::vector<double> handClap (VoiceRig& rig, double tone, double reverb, double velocity, double seconds)
{
    TamborelHandClap voice (rig.constants, rig.noise);
    voice.setTone (tone);
    voice.setReverb (reverb);
    rig.prepare (voice);
    return rig.renderNote (voice, (long) (seconds * rig.rate()), velocity);
}
} // namespace

TEST (TamborelSnareDrum, SnappyZeroLeavesTheNoiseOut)
{
    VoiceRig plain (48000.0), advanced (48000.0);
    advanced.noise.render (333);
    EXPECT_EQ (snare (plain, 0.5, 0.5, 0.0, 1.377, 0.5), snare (advanced, 0.5, 0.5, 0.0, 1.377, 0.5));
    VoiceRig plainSnappy (48000.0), advancedSnappy (48000.0);
    advancedSnappy.noise.render (333);
    EXPECT_NE (snare (plainSnappy, 0.5, 0.5, 1.0, 1.377, 0.5), snare (advancedSnappy, 0.5, 0.5, 1.0, 1.377, 0.5));
}

TEST (TamborelSnareDrum, ToneRaisesTheUpperModeAgainstTheBody)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        double previous = 0.0;
        for (const double tone : { 0.0, 0.5, 1.0 })
        {
            VoiceRig rig (rate);
            const auto out = snare (rig, tone, 0.5, 0.0, 1.377, 0.2);
            const double ratio = TestSupport::magnitudeAt (out.data(), (int) out.size(), 340.0, rate)
                                 / TestSupport::magnitudeAt (out.data(), (int) out.size(), 170.0, rate);
            EXPECT_GT (ratio, previous * 1.5) << rate << " " << tone;
            previous = ratio;
        }
    }
}

TEST (TamborelSnareDrum, OutputFollowsTheSquareOfTheVelocity)
{
    VoiceRig rigA (44100.0), rigB (44100.0);
    const auto full = snare (rigA, 0.5, 0.5, 0.7, 1.377, 0.4);
    const auto half = snare (rigB, 0.5, 0.5, 0.7, 0.6885, 0.4);
    EXPECT_LT (VoiceMeasures::proportionalityError (half, full, 4.0, full.size()), 1e-12);
}

TEST (TamborelSnareDrum, AToneMovedOnceTheSnareIsQuietHoldsFromTheNextNote)
{
    // The snare's activity stays open for more than half a second after its last sound above the
    // threshold; once its resonators held nothing audible for their few milliseconds, nobody
    // hears the tone glide: the next note is that of a twin whose tone moved at the start of the
    // silence. While the note still sounds, the tone glides.
    struct Case
    {
        double gapSeconds;
        bool standsStill;
    };
    for (const Case c : { Case { 0.4, true }, Case { 0.25, true }, Case { 0.002, false } })
    {
        SCOPED_TRACE ("a tone moved " + std::to_string (c.gapSeconds) + " s after the note");
        VoiceRig lateRig (48000.0), earlyRig (48000.0);
        TamborelSnareDrum late (lateRig.constants, lateRig.noise), early (earlyRig.constants, earlyRig.noise);
        for (auto [rig, voice] : { std::pair<VoiceRig*, TamborelSnareDrum*> { &lateRig, &late }, { &earlyRig, &early } })
        {
            voice->setTone (0.1);
            voice->setDecay (0.3);
            voice->setSnappy (0.0);
            rig->prepare (*voice);
            rig->renderNote (*voice, (long) (0.05 * rig->rate()), 1.0);
        }
        early.setTone (0.9);
        lateRig.render (late, (long) (c.gapSeconds * lateRig.rate()), {});
        earlyRig.render (early, (long) (c.gapSeconds * earlyRig.rate()), {});
        ASSERT_TRUE (late.sounding) << "the snare's activity outlasts the silence";
        late.setTone (0.9);
        const auto heard = lateRig.renderNote (late, (long) (0.1 * lateRig.rate()), 1.0);
        const auto had = earlyRig.renderNote (early, (long) (0.1 * earlyRig.rate()), 1.0);
        double largest = 0.0;
        for (size_t i = 0; i < heard.size(); ++i)
            largest = std::max (largest, std::abs (heard[i] - had[i]));
        // Tolerance: the resonators' residue under the threshold went through the twins' tones of
        // the silence; a glide heard in the note differs by a hundredth and more.
        if (c.standsStill)
            EXPECT_LT (largest, SilenceWatch::threshold);
        else
            EXPECT_GT (largest, 1.0e-3) << "the tone jumps while the note still sounds";
    }
}

TEST (TamborelRimShot, TuneSetsTheUpperResonance)
{
    struct Case
    {
        double tune, expectedHz;
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const Case c : { Case { 0.0, 1579.0 }, Case { 1.0, 1974.0 } })
        {
            VoiceRig rig (rate);
            const auto out = rimShot (rig, c.tune, 1.0, 1.377, 0.3);
            EXPECT_NEAR (TestSupport::fundamentalHz (out, rate, 1200.0, 5000.0), c.expectedHz, 0.02 * c.expectedHz) << rate;
        }
}

TEST (TamborelRimShot, DecayLengthensTheRing)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        double previous = -1.0;
        for (const double decay : { 0.0, 0.5, 1.0 })
        {
            VoiceRig rig (rate);
            const auto out = rimShot (rig, 0.5, decay, 1.377, 0.05);
            // Decay 0 is a click; longer decays still ring 10 ms after the note.
            const double level = VoiceMeasures::windowRms (out, (long) (0.008 * rate), (long) (0.004 * rate));
            EXPECT_GT (level, previous * 1.1) << rate << " " << decay;
            previous = level;
        }
    }
}

TEST (TamborelRimShot, LevelRisesWithVelocity)
{
    double previous = 0.0;
    for (const double velocity : { 0.1, 0.3, 0.6, 1.0, 1.377 })
    {
        VoiceRig rig (48000.0);
        const double level = TestSupport::peak (rimShot (rig, 0.5, 0.5, velocity, 0.1));
        EXPECT_GT (level, previous) << velocity;
        previous = level;
    }
}

TEST (TamborelHandClap, ToneSetsTheBandCentre)
{
    // The clap's response to the bright noise it read: averaged output spectrum over averaged
    // input spectrum, less the known input high-pass, peaks at the band-passes' centre.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const double tone : { 0.0, 0.5, 1.0 })
        {
            const double centre = (tone + 0.5) * 930.0;
            VoiceRig rig (rate);
            rig.recordSources = true;
            TamborelHandClap voice (rig.constants, rig.noise);
            voice.setTone (tone);
            rig.prepare (voice);
            std::vector<TestSupport::VoiceNote> notes;
            for (long at = 0; at < (long) (4.0 * rate); at += (long) (0.1 * rate))
                notes.push_back ({ at, 1.377 });
            const auto out = rig.render (voice, (long) (4.0 * rate), notes);
            const int frame = rate > 50000.0 ? 4096 : 2048;
            const auto outPower = TestSupport::averagedPowerSpectrum (out.data(), (int) out.size(), frame);
            const auto inPower = TestSupport::averagedPowerSpectrum (rig.brightRecord.data(), (int) rig.brightRecord.size(), frame);
            const double c73 = std::exp (-2.0 * TestSupport::pi * 7300.0 / rate);
            double bestHz = 0.0, best = 0.0;
            for (size_t k = 1; k < outPower.size(); ++k)
            {
                const double hz = (double) k * rate / frame;
                if (hz < 200.0 || hz > 4000.0)
                    continue;
                const double w = 2.0 * TestSupport::pi * hz / rate;
                const double highPass = (1.0 + c73) / 2.0 * std::abs (2.0 * std::sin (w / 2.0))
                                        / std::sqrt (1.0 - 2.0 * c73 * std::cos (w) + c73 * c73);
                const double response = std::sqrt (outPower[k] / inPower[k]) / highPass;
                if (response > best)
                {
                    best = response;
                    bestHz = hz;
                }
            }
            // Broad bands (Q 1.1, cascaded) read from noise: 12 %.
            EXPECT_NEAR (bestHz, centre, 0.12 * centre) << rate << " " << tone;
        }
}

TEST (TamborelHandClap, BurstsRestartAtTheirSpacings)
{
    VoiceRig rig (44100.0);
    const auto out = handClap (rig, 0.5, 0.5, 1.377, 0.2);
    // Level of 32-sample windows; a restart shows as a jump of at least 8 dB.
    std::vector<long> restarts;
    for (long start = 64; start + 32 < 3000; start += 8)
    {
        const double before = VoiceMeasures::windowRms (out, start - 32, 32);
        const double after = VoiceMeasures::windowRms (out, start, 32);
        if (after > before * 2.51 && (restarts.empty() || start - restarts.back() > 100))
            restarts.push_back (start);
    }
    ASSERT_GE (restarts.size(), 3u);
    EXPECT_NEAR (restarts[1] - restarts[0], 553, 40);
    EXPECT_NEAR (restarts[2] - restarts[1], 261, 40);
    EXPECT_NEAR (restarts[0], 498, 40);
}

TEST (TamborelHandClap, ReverbLengthensTheTailButNotTheStart)
{
    const double rate = 48000.0;
    double previous = 0.0;
    std::vector<double> first;
    for (const double reverb : { 0.0, 0.5, 1.0 })
    {
        VoiceRig rig (rate);
        const auto out = handClap (rig, 0.5, reverb, 1.377, 4.0);
        const double tail = TestSupport::decayTimeSeconds (out, rate, -60.0, 20.0);
        EXPECT_GT (tail, previous * 1.3) << reverb;
        previous = tail;
        const auto start = std::vector<double> (out.begin(), out.begin() + (long) (0.00097 * rate));
        if (first.empty())
            first = start;
        else
            EXPECT_EQ (start, first) << reverb;
    }
}

TEST (TamborelHandClap, OutputIsProportionalToVelocity)
{
    VoiceRig rigA (44100.0), rigB (44100.0);
    const auto full = handClap (rigA, 0.5, 0.5, 1.377, 0.5);
    const auto half = handClap (rigB, 0.5, 0.5, 0.6885, 0.5);
    EXPECT_LT (VoiceMeasures::proportionalityError (half, full, 2.0, full.size()), 1e-12);
}

TEST (TamborelHandClap, KeepsTheLevelOfItsNoiseBandAtLowHostRates)
{
    // From 22.05 kHz up the clap is as designed; below, its noise band is levelled to the one it
    // has at 22.05 kHz (the noise's density per Hz would otherwise grow as the rate falls).
    for (const double rate : { 22050.0, 24000.0, 44100.0, 96000.0 })
    {
        VoiceRig rig (rate);
        TamborelHandClap voice (rig.constants, rig.noise);
        for (const double tone : { 0.0, 1.0 })
        {
            voice.setTone (tone);
            EXPECT_EQ (voice.getBandLevel(), 1.0) << rate;
        }
    }
    for (const double tone : { 0.0, 0.5, 1.0 })
    {
        const auto levelDb = [tone] (double rate) {
            VoiceRig rig (rate);
            std::vector<double> out;
            double peakLevel = 0.0;
            // Ten notes: the noise differs from note to note.
            for (int note = 0; note < 10; ++note)
            {
                const auto one = handClap (rig, tone, 0.5, 1.377, 0.3);
                peakLevel = std::max (peakLevel, TestSupport::peak (one));
                out.insert (out.end(), one.begin(), one.begin() + (long) (0.1 * rate));
            }
            EXPECT_LT (peakLevel, 4.0) << tone << " " << rate;
            return TestSupport::toDb (TestSupport::rms (out.data(), (int) out.size()));
        };
        const double reference = levelDb (22050.0);
        // Measured within 2.5 dB (the tail's low-pass and the bursts' shapes still move a little
        // with the rate); unlevelled, 8 kHz sounded more than 15 dB louder at Tone 1.
        for (const double rate : { 8000.0, 11025.0, 16000.0 })
            EXPECT_NEAR (levelDb (rate), reference, 3.0) << tone << " " << rate;
    }
}
