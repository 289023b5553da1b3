// Where the sequencer's notes fall: sample-exact timing of steps, shuffle, rates, flams and
// sub-steps, independent of the block size, and following the host's position and tempo.

#include <gtest/gtest.h>

#include "SequencerRig.h"

#include <cmath>

using TestSupport::exactSample;
using TestSupport::isAtSample;
using TestSupport::SentMidi;

namespace
{
/** Note-ons of one note only. */
std::vector<SentMidi> onsOf (const TestSupport::SequencerHost& host, int note)
{
    // Keeps the note-ons in the order the host recorded them, so index k is the k-th hit of that
    // one note.
    std::vector<SentMidi> result;
    for (const auto& m : host.noteOns())
        if (m.note == note)
            result.push_back (m);
    return result;
}
} // namespace

TEST (SequencerTiming, SixteenthsAt120BpmStartAtTheirSamplesWithNoteOffsFirst)
{
    // Every expected sample is derived from the rate, so the same pattern is checked at three
    // rates.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        SequencerRig rig (rate);
        SequencerRig::fill (rig.pattern(), 0, "oooooooooooooooo");
        rig.host.play (0.0);
        const double step = rig.sixteenth();
        // Twenty steps' worth of samples, truncated, ends at or just before step 20's start, so at
        // least the note-ons of steps 0 to 19 are sent.
        rig.host.run ((long long) (step * 20));

        const auto ons = rig.host.noteOns();
        ASSERT_GE (ons.size(), 20u);
        for (int k = 0; k < 20; ++k)
        {
            SCOPED_TRACE (k);
            EXPECT_EQ (ons[(size_t) k].status, 0x90) << "channel 1";
            EXPECT_EQ (ons[(size_t) k].note, bassDrumNote) << "the map's first note of BD";
            EXPECT_EQ (ons[(size_t) k].velocity, 64);
            // A cycle's first note follows the main clock's step start, one sample after the end
            // of the last step.
            const bool cycleStart = k > 0 && k % 16 == 0;
            EXPECT_TRUE (isAtSample (ons[(size_t) k].sample - (cycleStart ? 1 : 0), k * step));
        }

        // Each note ends where the next step starts, before that step's note-on.
        const auto& sent = rig.host.sent;
        int checked = 0;
        // Walks every event the host received in order, pairing each note-on with the event just
        // before it.
        for (size_t i = 1; i < sent.size(); ++i)
        {
            if (! sent[i].isNoteOn())
                continue;
            ASSERT_TRUE (sent[i - 1].isNoteOff()) << sent[i - 1];
            EXPECT_EQ (sent[i - 1].status, 0x80);
            EXPECT_EQ (sent[i - 1].note, bassDrumNote);
            EXPECT_EQ (sent[i - 1].velocity, 0);
            EXPECT_LE (sent[i].sample - sent[i - 1].sample, 1);
            ++checked;
        }
        // The first note-on has nothing before it, so twenty steps give at least nineteen checked
        // pairs.
        EXPECT_GE (checked, 19);
    }
}

TEST (SequencerTiming, FullShuffleMakesOddStepsLateAndShorter)
{
    SequencerRig rig;
    SequencerRig::fill (rig.pattern(), 0, "oooooooooooooooo");
    rig.pattern().setShuffle (100);
    rig.host.play (0.0);
    const double step = rig.sixteenth();
    rig.host.run ((long long) (step * 15.5));

    const auto ons = rig.host.noteOns();
    const auto offs = rig.host.noteOffs();
    ASSERT_GE (ons.size(), 15u);
    ASSERT_GE (offs.size(), 14u);
    for (int k = 0; k < 15; ++k)
    {
        SCOPED_TRACE (k);
        // Full shuffle delays each odd step by 0.36 of a step: with a step of 1000 samples, step 1
        // starts at 1360 and step 2 still at 2000.
        const double start = (k % 2 == 1) ? (k + 0.36) * step : k * step;
        EXPECT_TRUE (isAtSample (ons[(size_t) k].sample, start));
        // Every step ends at the next pair boundary or at the odd step's late start.
        const double end = (k % 2 == 1) ? (k + 1) * step : (k + 1.36) * step;
        EXPECT_TRUE (isAtSample (offs[(size_t) k].sample, end));
    }
}

TEST (SequencerTiming, RatesAndModifiersSpaceTheSteps)
{
    struct Case { int rate, modifier; double beatsPerStep; };
    // Each case pairs a rate and modifier setting with the beats one step lasts, from a sixteenth
    // (1/16) to a whole beat (1.0).
    const Case cases[] = { { 3, 2, 1.0 / 3.0 }, { 2, 1, 3.0 / 8.0 }, { 0, 0, 1.0 / 16.0 }, { 4, 0, 1.0 } };
    for (const double tempo : { 97.0, 174.0 })
        for (const auto& c : cases)
            for (const double rate : { 44100.0, 48000.0, 96000.0 })
            {
                SCOPED_TRACE (juce::String (tempo) + " BPM, rate " + juce::String (c.rate) + ", modifier "
                              + juce::String (c.modifier) + ", " + juce::String (rate));
                SequencerRig rig (rate);
                rig.pattern().setLength (64);
                SequencerRig::fill (rig.pattern(), 2, "oooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooo");
                rig.pattern().setRate (c.rate);
                rig.pattern().setModifier (c.modifier);
                rig.host.setTempo (tempo);
                rig.host.play (0.0);
                // Twelve and a half steps, rounded up to a whole sample, cover the starts of steps
                // 0 to 12 and stop before step 13. Exactly 13 snare hits are expected, and the
                // 64-step pattern cannot wrap within them.
                rig.host.run ((long long) std::ceil (exactSample (12.5 * c.beatsPerStep, rate, tempo)));

                const auto ons = onsOf (rig.host, snareNote);
                ASSERT_EQ (ons.size(), 13u);
                for (int k = 0; k < 13; ++k)
                    EXPECT_TRUE (isAtSample (ons[(size_t) k].sample, exactSample (k * c.beatsPerStep, rate, tempo))) << k;
            }
}

TEST (SequencerTiming, FlamPlaysAGraceNoteThenTheMainNoteInBothStepsOfAShuffledPair)
{
    SequencerRig rig;
    SequencerRig::fill (rig.pattern(), 0, "xx");
    rig.pattern().setShuffle (50);
    rig.host.play (0.0);
    const double step = rig.sixteenth();
    rig.host.run ((long long) (step * 2.5));

    // Half shuffle gives l = 0.5 × 0.36 = 0.18: the even step lasts 1.18 steps, and the odd one
    // starts at 1.18 steps and lasts 0.82.
    const double l = (double) (50 * 0.01f) * 0.36;
    // The main note comes this share of its own step's length after the grace note. With a
    // 1000-sample step it falls at 191.75 in the even step and at 1180 + 133.25 in the odd one.
    const double mark = (double) (0.05f + 0.0045f * 25.0f);
    const double evenLength = step * (1.0 + l), oddStart = step * (1.0 + l), oddLength = step * (1.0 - l);
    const auto ons = rig.host.noteOns();
    ASSERT_EQ (ons.size(), 4u);
    // Each grace note is sent at 32, half the main note's 64.
    EXPECT_EQ (ons[0].velocity, 32);
    EXPECT_TRUE (isAtSample (ons[0].sample, 0.0));
    EXPECT_EQ (ons[1].velocity, 64);
    EXPECT_TRUE (isAtSample (ons[1].sample, mark * evenLength));
    EXPECT_EQ (ons[2].velocity, 32);
    EXPECT_TRUE (isAtSample (ons[2].sample, oddStart));
    EXPECT_EQ (ons[3].velocity, 64);
    EXPECT_TRUE (isAtSample (ons[3].sample, oddStart + mark * oddLength));
    EXPECT_NEAR (mark, 0.1625, 1e-6);
}

TEST (SequencerTiming, SubStepsSplitTheStepWithVelocitiesFromStartToEnd)
{
    struct Case { const char* steps; int velocity, start, end; std::vector<int> velocities; std::vector<double> at; };
    // Sub-step velocities run evenly from the start to the end volume, as percentages of the
    // normal velocity. For "4" at 96 they are 100, 75, 50 and 25 % of 96, giving 96, 72, 48 and
    // 24. For "2" at 80 they are 50 and 100 %, giving 40 and 80.
    const Case cases[] = {
        { "3", 100, 100, 40, { 100, 70, 40 }, { 0.0, 1.0 / 3.0, 2.0 / 3.0 } },
        { "4", 96, 100, 25, { 96, 72, 48, 24 }, { 0.0, 0.25, 0.5, 0.75 } },
        { "2", 80, 50, 100, { 40, 80 }, { 0.0, 0.5 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.steps);
        SequencerRig rig;
        SequencerRig::fill (rig.pattern(), 0, c.steps);
        rig.pattern().setNormalVelocity (c.velocity);
        rig.pattern().setStartVolume (c.start);
        rig.pattern().setEndVolume (c.end);
        rig.host.play (0.0);
        const double step = rig.sixteenth();
        // Only step 0 is filled, and the run stops halfway into step 1, so every note-on belongs
        // to that one step's sub-steps.
        rig.host.run ((long long) (step * 1.5));

        const auto ons = rig.host.noteOns();
        ASSERT_EQ (ons.size(), c.velocities.size());
        for (size_t i = 0; i < ons.size(); ++i)
        {
            EXPECT_EQ (ons[i].velocity, c.velocities[i]) << i;
            EXPECT_TRUE (isAtSample (ons[i].sample, c.at[i] * step)) << i;
        }
    }
}

TEST (SequencerTiming, AccentsAndTheGlobalAccentBoost)
{
    struct Case { const char* steps; const char* accents; int expected; };
    // Track 17 is filled as the accent row here. A step's own accent and the global accent each
    // raise 64 to 96, and both together give 127.
    const Case cases[] = { { "O", "o", 127 }, { "o", ".", 64 }, { "O", ".", 96 }, { "o", "o", 96 } };
    for (const auto& c : cases)
    {
        SequencerRig rig;
        SequencerRig::fill (rig.pattern(), 0, c.steps);
        SequencerRig::fill (rig.pattern(), 17, c.accents);
        rig.host.play (0.0);
        // One hundred samples reach only step 0's note-on.
        rig.host.run (100);
        const auto ons = rig.host.noteOns();
        ASSERT_EQ (ons.size(), 1u);
        EXPECT_EQ (ons[0].velocity, c.expected) << c.steps << " " << c.accents;
    }
}

namespace
{
/** A busy pattern: shuffle, flams, sub-steps, accents, length 12, at 97 BPM; pattern 1 queued
    after a while. */
std::vector<SentMidi> busyRun (int blockSize, bool hostLink)
{
    // Everything but the block size and the host link is fixed, so two runs with the same link may
    // differ only where block edges leak into the timing.
    SequencerRig rig (44100.0, blockSize);
    auto& p = rig.pattern();
    p.setLength (12);
    p.setShuffle (70);
    SequencerRig::fill (p, 0, "o..xO.3.4.2.");
    SequencerRig::fill (p, 2, "..o...X...$.");
    SequencerRig::fill (p, 11, "oooooooooooo");
    SequencerRig::fill (p, 17, "o...o...o...");
    auto& q = rig.pattern (1);
    q.setLength (5);
    SequencerRig::fill (q, 4, "4x.O.");
    rig.host.setHostLink (hostLink);
    rig.host.setTempo (97.0);
    rig.host.play (0.0);
    rig.host.run (100000);
    // Queued after the first run, so the pattern switch falls wherever that run left the
    // sequencer, which is the same sample for every block size.
    rig.sequencer.setQueuedPattern (1);
    rig.host.run (150000);
    return rig.host.sent;
}
} // namespace

TEST (SequencerTiming, EventsDoNotDependOnTheBlockSize)
{
    for (const bool hostLink : { false, true })
    {
        SCOPED_TRACE (hostLink ? "Host Link" : "free");
        const auto reference = busyRun (512, hostLink);
        // More than 120 events ensures the equality below compares a real stream, not two
        // near-empty ones.
        ASSERT_GT (reference.size(), 120u);
        // Sizes of 1, 2, 3 and 511 divide neither 512 nor the step lengths, so block edges land at
        // every offset within the steps.
        for (const int size : { 1, 2, 3, 64, 100, 511 })
        {
            SCOPED_TRACE (size);
            // Whole-vector equality requires every message, its sample and its order to match the
            // 512-sample reference.
            EXPECT_EQ (busyRun (size, hostLink), reference);
        }
    }
}
