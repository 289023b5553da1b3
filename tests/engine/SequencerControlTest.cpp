// Starting, stopping, switching patterns, Host mode, MIDI input, taps and the host's transport.

#include <gtest/gtest.h>

#include "SequencerRig.h"

#include <cmath>
#include <thread>

using TestSupport::isAtSample;
using TestSupport::SentMidi;

namespace
{
// Builds a channel-1 note-on; the velocity is narrowed to juce::uint8, so callers keep it within
// 0..127.
juce::MidiMessage noteOn (int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity);
}

juce::MidiMessage noteOff (int note)
{
    return juce::MidiMessage::noteOff (1, note);
}

/** Note-ons after a sample. */
std::vector<SentMidi> onsFrom (const TestSupport::SequencerHost& host, long long sample)
{
    // Filters the host's recorded note-ons by sample, keeping the order in which noteOns() returns
    // them.
    std::vector<SentMidi> result;
    // The comparison is inclusive, so a note-on at exactly the given sample counts as after it.
    for (const auto& m : host.noteOns())
        if (m.sample >= sample)
            result.push_back (m);
    return result;
}
} // namespace

// --- Host transport ------------------------------------------------------------------------------

TEST (SequencerControl, StartedInsideAStepPlaysThatStepOnlyBeforeItsMark)
{
    // At 120 BPM and 44100 Hz one beat is 22050 samples and a step 0.25 beat. Beat 1.5 is exactly
    // step 6's start, so step 6 sounds. Beat 1.6 is 0.4 into step 6, and the test expects step 7
    // as the first note instead.
    struct Case { double startBeat; int firstStep; };
    const Case cases[] = { { 1.5, 6 }, { 1.6, 7 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.startBeat);
        SequencerRig rig;
        SequencerRig::fill (rig.pattern(), 0, "oooooooooooooooo");
        // Only step 6 is accented, so the velocity of the first note-on tells which step it came
        // from.
        rig.pattern().tracks[0].setStep (6, StepOn | StepAccent); // step 6 recognisable by its velocity
        rig.host.play (c.startBeat);
        // A single sample is enough for the sequencer to take the host's position, and in both
        // cases it reports step 6.
        rig.host.run (1);
        EXPECT_EQ (rig.sequencer.getPosition(), 6);
        // Two steps of samples always cover the first note-on: 11025 samples against at most
        // 3307.5 to step 7.
        rig.host.run ((long long) rig.sixteenth() * 2);
        const auto ons = rig.host.noteOns();
        ASSERT_FALSE (ons.empty());
        // For start 1.6 and step 7 this is (1.75 - 1.6) * 22050 = 3307.5 samples. For start 1.5
        // and step 6 it is 0.
        const double firstStepSample = (c.firstStep * 0.25 - c.startBeat) * 22050.0;
        EXPECT_TRUE (isAtSample (ons[0].sample, std::max (0.0, firstStepSample)));
        // 96 is the accented velocity of step 6; 64 is the plain velocity of step 7.
        EXPECT_EQ (ons[0].velocity, c.firstStep == 6 ? 96 : 64);
    }
}

TEST (SequencerControl, HostStopAndStartFollowTheTransport)
{
    SequencerRig rig;
    // Notes on even steps only, so the 1000 samples after play reach step 0 alone, since step 1
    // starts at 5512.5.
    SequencerRig::fill (rig.pattern(), 0, "o.o.o.o.o.o.o.o.");
    rig.host.run (1000);
    EXPECT_FALSE (rig.sequencer.isRunning());
    EXPECT_TRUE (rig.host.sent.empty());

    rig.host.play (0.0);
    rig.host.run (1000);
    EXPECT_TRUE (rig.sequencer.isRunning());
    EXPECT_EQ (rig.host.noteOns().size(), 1u);

    rig.host.stopTransport();
    rig.host.run (10);
    EXPECT_FALSE (rig.sequencer.isRunning());
    // A position of -1 is what the sequencer reports when it is not on any step.
    EXPECT_EQ (rig.sequencer.getPosition(), -1);

    // A play-state change without a position is not acted on.
    rig.host.sendsPosition = false;
    rig.host.play (0.0);
    rig.host.run (1000);
    EXPECT_FALSE (rig.sequencer.isRunning());
}

// Each case jumps to a beat inside step 8 and checks which step sounds first and at which beat.
TEST (SequencerControl, HostLinkJumpStartsTheStepBeforeItsMarkElseTheNext)
{
    struct Case { double jumpTo; int expectedStep; double expectedBeat; };
    // Plain notes come from the flam clock, whose mark lies at 0.1625 of a step.
    const Case cases[] = { { 2.0 + 0.25 * 0.1, 8, 2.025 }, { 2.0 + 0.25 * 0.5, 9, 2.25 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.jumpTo);
        // A 100-sample block lets the jump land close to the sample the test measures from.
        SequencerRig rig (44100.0, 100);
        auto& p = rig.pattern();
        for (int i = 0; i < 16; ++i)
            p.tracks[(size_t) (i % 17)].setStep (i, StepOn); // step i plays instrument i
        rig.host.setHostLink (true);
        rig.host.play (0.0);
        rig.host.run (3000);
        // Samples are counted from the jump, because everything sent before it belongs to the run
        // from beat 0.
        const long long jumpSample = rig.host.now();
        rig.host.locate (c.jumpTo);
        rig.host.run (6000);

        const auto ons = onsFrom (rig.host, jumpSample);
        ASSERT_FALSE (ons.empty());
        EXPECT_EQ (ons[0].note, rig.drum.map.getFirstNote (c.expectedStep));
        // Expected sample for the second case: jumpSample + 0.125 * 22050 = jumpSample + 2756.25.
        EXPECT_TRUE (isAtSample (ons[0].sample, (double) jumpSample + (c.expectedBeat - c.jumpTo) * 22050.0));
    }
}

TEST (SequencerControl, AFourBeatHostLoopRepeatsTheSameEvents)
{
    // 88200 / 441 is exactly 200 blocks, so each locate happens between blocks.
    SequencerRig rig (44100.0, 441); // the loop end falls on a block boundary
    auto& p = rig.pattern();
    SequencerRig::fill (p, 0, "o...o...o...o..X");
    SequencerRig::fill (p, 11, "3.3.3.3.3.3.3.34");
    p.setShuffle (30);
    rig.host.setHostLink (true);
    rig.host.play (0.0);
    const long long loop = 88200; // 4 beats at 120 BPM
    for (int i = 0; i < 4; ++i)
    {
        // Each pass plays one loop and then jumps back to beat 0, so the host time keeps rising
        // while the beat repeats.
        rig.host.run (loop);
        rig.host.locate (0.0);
    }

    // Events are sorted into loops by absolute sample and made relative to their loop's start. The
    // last loop ends at 352800, so the index stays within 0..3.
    std::vector<std::vector<SentMidi>> loops (4);
    for (const auto& m : rig.host.sent)
    {
        auto relative = m;
        relative.sample = m.sample % loop;
        loops[(size_t) (m.sample / loop)].push_back (relative);
    }
    // Later loops start with the same jump-back state, so their events must match exactly,
    // note-offs included.
    EXPECT_EQ (loops[2], loops[1]);
    EXPECT_EQ (loops[3], loops[1]);
    // Each later loop begins with the note-offs of the notes the jump cut.
    ASSERT_FALSE (loops[1].empty());
    EXPECT_TRUE (loops[1][0].isNoteOff());
    EXPECT_EQ (loops[1][0].sample, 0);
    // The first loop started from rest: the same notes, with the cycle's first notes one sample
    // earlier (a later loop's first notes follow the main clock's step start).
    auto ons = [] (const std::vector<SentMidi>& events) {
        std::vector<SentMidi> result;
        for (const auto& m : events)
            if (m.isNoteOn())
                result.push_back (m);
        return result;
    };
    const auto first = ons (loops[0]), second = ons (loops[1]);
    ASSERT_EQ (first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ (first[i].note, second[i].note);
        EXPECT_EQ (first[i].velocity, second[i].velocity);
        // A note at relative sample 0 in the first loop is expected at sample 1 in later loops;
        // every other note-on must sit at the same sample.
        EXPECT_EQ (first[i].sample + (first[i].sample == 0 ? 1 : 0), second[i].sample) << i;
    }
}

TEST (SequencerControl, ATempoChangeMovesTheNextEventsFromTheCurrentPosition)
{
    SequencerRig rig (44100.0, 441);
    SequencerRig::fill (rig.pattern(), 0, "oooooooooooooooo");
    rig.host.play (0.0);
    // 6615 samples is beat 0.3 at 22050 samples per beat.
    rig.host.run (6615); // 0.6 steps into step 1 at 120 BPM: beat 0.3
    rig.host.setTempo (90.0);
    rig.host.run (20000);
    const auto ons = onsFrom (rig.host, 6615);
    ASSERT_GE (ons.size(), 2u);
    // Step 2 begins at beat 0.5: 0.2 beat after the change, at 90 BPM.
    EXPECT_TRUE (isAtSample (ons[0].sample, 6615.0 + 0.2 * 44100.0 * 60.0 / 90.0));
    // At 90 BPM a beat is 29400 samples. Step 2 (beat 0.5) falls 0.2 * 29400 = 5880 samples after
    // the change, and step 3 (beat 0.75) 0.45 * 29400 = 13230 samples after it. Both fall within
    // the 20000 run.
    EXPECT_TRUE (isAtSample (ons[1].sample, 6615.0 + 0.45 * 44100.0 * 60.0 / 90.0));
}

TEST (SequencerControl, BadHostTempoAndPositionAreIgnored)
{
    SequencerRig rig;
    // A zero first argument leaves the tempo at 120, while position 1.0 with the change flag set
    // starts the sequencer.
    rig.sequencer.syncToHost (0.0, 1.0, true, true);
    EXPECT_EQ (rig.sequencer.getMainClock().getTempo(), 120.0);
    EXPECT_TRUE (rig.sequencer.isRunning()) << "the position was good";
    // A negative first value and a NaN position, with the flag false, must neither stop the
    // sequencer nor change the tempo.
    rig.sequencer.syncToHost (-5.0, std::nan (""), false, true);
    EXPECT_TRUE (rig.sequencer.isRunning()) << "a change without a usable position is not acted on";
    rig.sequencer.syncToHost (HUGE_VAL, HUGE_VAL, false, true);
    EXPECT_TRUE (rig.sequencer.isRunning());
    EXPECT_EQ (rig.sequencer.getMainClock().getTempo(), 120.0);
    // The clock is stepped by hand after the bad inputs to show its position stays finite.
    for (int i = 0; i < 1000; ++i)
        rig.sequencer.processSample();
    EXPECT_TRUE (std::isfinite (rig.sequencer.getMainClock().getPosition()));
}

TEST (SequencerControl, NegativeHostPositionsWrapIntoThePattern)
{
    SequencerRig rig (44100.0, 64);
    auto& p = rig.pattern();
    p.setLength (5);
    // Length 5 means the host's steps are wrapped onto five steps, all of them on track 0.
    SequencerRig::fill (p, 0, "oO$x#");
    rig.host.setHostLink (true);
    rig.host.play (0.0);
    rig.host.run (1000);
    // -3.3 beats is a negative step index. The expected position still lands in 0..4, and playing
    // goes on.
    rig.host.locate (-3.3);
    rig.host.run (44100 * 2);
    EXPECT_GE (rig.sequencer.getPosition(), 0);
    EXPECT_LT (rig.sequencer.getPosition(), 5);
    EXPECT_GT (rig.host.noteOns().size(), 20u);
    // Only track 0 has steps, so every note-on must be the bass drum.
    for (const auto& m : rig.host.noteOns())
        EXPECT_EQ (m.note, bassDrumNote);
}

// --- Pattern switching ----------------------------------------------------------------------------

TEST (SequencerControl, AQueuedPatternTakesOverAfterTheLastStepFromItsStepZero)
{
    SequencerRig rig;
    SequencerRig::fill (rig.pattern (0), 0, "oooooooooooooooo");
    SequencerRig::fill (rig.pattern (5), 2, "o.o.o.o.o.o.o.o.");
    int changes = 0;
    rig.host.play (0.0);
    // 30000 samples is about 5.44 steps of 5512.5.
    rig.host.run (30000); // inside step 5
    rig.sequencer.setQueuedPattern (5);
    rig.host.run (20000);
    EXPECT_EQ (rig.sequencer.getCurrentPattern(), 0) << "pattern 0 plays to its end";
    // This brings the total to 88210, just past the end of pattern 0's sixteenth step at 88200.
    rig.host.run (88200 + 10 - 50000);
    EXPECT_EQ (rig.sequencer.getCurrentPattern(), 5);
    ++changes;

    const auto ons = onsFrom (rig.host, 30000);
    // The first snare is pattern 5's first note, and the note before it must still come from
    // pattern 0.
    size_t firstSnare = 0;
    while (firstSnare < ons.size() && ons[firstSnare].note != snareNote)
        ++firstSnare;
    ASSERT_LT (firstSnare, ons.size());
    EXPECT_EQ (ons[firstSnare - 1].note, bassDrumNote);
    // Step 15 of pattern 0 ends at 88200; pattern 5's step 0 follows the restarted clocks.
    EXPECT_GE (ons[firstSnare].sample, 88200);
    // A window of 3 samples allows for the clocks restarting at the pattern change.
    EXPECT_LE (ons[firstSnare].sample, 88203);
    rig.host.run (5512 * 2 + 100);
    const auto later = onsFrom (rig.host, ons[firstSnare].sample + 1);
    ASSERT_FALSE (later.empty());
    EXPECT_EQ (later[0].note, snareNote);
    // 11025 samples is two steps at 120 BPM, which is pattern 5's step 2.
    EXPECT_NEAR ((double) (later[0].sample - ons[firstSnare].sample), 11025.0, 1.0) << "its step 2";
    EXPECT_EQ (changes, 1);
}

TEST (SequencerControl, WithHostLinkAQueuedPatternContinuesAtTheStepModuloItsLength)
{
    SequencerRig rig (44100.0, 441);
    SequencerRig::fill (rig.pattern (0), 0, "o");
    auto& next = rig.pattern (3);
    // Length 6 makes the step taken from the host's grid differ from step 0.
    next.setLength (6);
    for (int i = 0; i < 6; ++i)
        next.tracks[(size_t) i].setStep (i, StepOn); // step i plays instrument i
    rig.host.setHostLink (true);
    rig.host.play (0.0);
    rig.host.run (1000);
    rig.sequencer.setQueuedPattern (3);
    // The total is now 90200 samples, past beat 4 (88200), where the host's grid reaches step 16.
    rig.host.run (88200 + 2000 - 1000);
    EXPECT_EQ (rig.sequencer.getCurrentPattern(), 3);
    // Step 16 of the host's grid is step 16 mod 6 = 4 of the new pattern.
    const auto ons = onsFrom (rig.host, 88000);
    ASSERT_FALSE (ons.empty());
    EXPECT_EQ (ons[0].note, rig.drum.map.getFirstNote (4));
}

TEST (SequencerControl, WhileStoppedAQueuedPatternTakesOverAtOnce)
{
    SequencerRig rig;
    // While stopped, the queued pattern becomes current after a single sample.
    rig.sequencer.setQueuedPattern (7);
    rig.host.run (1);
    EXPECT_EQ (rig.sequencer.getCurrentPattern(), 7);

    // Indices below 0 or from 48 up are rejected and leave the queue unchanged.
    for (const int bad : { -1, 48, 1000 })
    {
        rig.sequencer.setQueuedPattern (bad);
        EXPECT_EQ (rig.sequencer.getQueuedPattern(), 7) << bad;
    }
}

// --- Host mode, MIDI input ------------------------------------------------------------------------

TEST (SequencerControl, HostModeNotesStartAndStopPatterns)
{
    SequencerRig rig;
    SequencerRig::fill (rig.pattern (0), 0, "oooooooooooooooo");
    SequencerRig::fill (rig.pattern (47), 2, "oooooooooooooooo");
    rig.host.setMode (Sequencer::hostMode);
    // In Host mode only incoming notes start playing, so the transport alone must leave it
    // stopped.
    rig.host.play (0.0); // the host's transport does not start Host mode
    rig.host.run (1000);
    EXPECT_FALSE (rig.sequencer.isRunning());

    // Note 24 picks pattern 0 and note 71 picks pattern 47: notes 24..71 cover patterns 0..47.
    rig.host.addMidiInput (2000, noteOn (24));
    rig.host.addMidiInput (20000, noteOn (71));
    rig.host.addMidiInput (30000, noteOff (24)); // not the playing pattern: ignored
    rig.host.addMidiInput (40000, noteOn (80));  // outside 24..71: ignored
    rig.host.addMidiInput (50000, noteOff (71));
    rig.host.run (60000);

    const auto ons = rig.host.noteOns();
    ASSERT_GE (ons.size(), 2u);
    EXPECT_EQ (ons[0].sample, 2000) << "note 24 starts pattern 0 at once, from step 0";
    EXPECT_EQ (ons[0].note, bassDrumNote);
    const auto after = onsFrom (rig.host, 20000);
    ASSERT_FALSE (after.empty());
    EXPECT_EQ (after[0].sample, 20000) << "note 71 starts pattern 47";
    EXPECT_EQ (after[0].note, snareNote);
    EXPECT_EQ (rig.sequencer.getCurrentPattern(), 47);
    EXPECT_EQ (rig.sequencer.getQueuedPattern(), 47);
    // The note-off of 71 at 50000 is expected to stop it, so no note-on may come at or after that
    // sample.
    EXPECT_FALSE (rig.sequencer.isRunning()) << "the note-off of 71 stopped it";
    EXPECT_TRUE (onsFrom (rig.host, 50000).empty());
    for (const auto& m : onsFrom (rig.host, 30000))
        EXPECT_LT (m.sample, 50000);
}

TEST (SequencerControl, ControllerOneTwentyThreeStops)
{
    SequencerRig rig;
    SequencerRig::fill (rig.pattern(), 0, "oooooooooooooooo");
    rig.host.play (0.0);
    // Controller 123 on channel 5 is expected to stop playing at sample 7000. Step 2 at 11025 must
    // then never sound.
    rig.host.addMidiInput (7000, juce::MidiMessage::controllerEvent (5, 123, 0));
    rig.host.run (20000);
    EXPECT_FALSE (rig.sequencer.isRunning());
    EXPECT_EQ (rig.sequencer.getPosition(), -1);
    EXPECT_TRUE (onsFrom (rig.host, 7000).empty());
}

TEST (SequencerControl, StartStopCommandInLiveMode)
{
    SequencerRig rig;
    SequencerRig::fill (rig.pattern(), 0, "o");
    // Outside the host's transport, the command starts at beat 0, so step 0's note goes out within
    // 10 samples.
    rig.sequencer.requestStartStop();
    rig.host.run (10);
    EXPECT_TRUE (rig.sequencer.isRunning()) << "started at beat 0";
    EXPECT_EQ (rig.host.noteOns().size(), 1u);
    rig.sequencer.requestStartStop();
    rig.host.run (10);
    EXPECT_FALSE (rig.sequencer.isRunning());

    // While the host plays, the command does nothing.
    rig.host.play (0.0);
    rig.host.run (10);
    // While the host is playing, the command must not stop the sequencer; the transport stop
    // afterwards does.
    rig.sequencer.requestStartStop();
    rig.host.run (10);
    EXPECT_TRUE (rig.sequencer.isRunning());
    rig.host.stopTransport();
    rig.host.run (10);
    EXPECT_FALSE (rig.sequencer.isRunning()) << "the request was taken";

    // In Host mode and while disabled it waits.
    rig.host.setMode (Sequencer::hostMode);
    // The command made in Host mode is kept, and it starts playing once the mode is Live again.
    rig.sequencer.requestStartStop();
    rig.host.run (10);
    EXPECT_FALSE (rig.sequencer.isRunning());
    rig.host.setMode (Sequencer::liveMode);
    rig.host.run (10);
    EXPECT_TRUE (rig.sequencer.isRunning()) << "taken once Live again";
}

// --- Taps -----------------------------------------------------------------------------------------

TEST (SequencerControl, TapsGoToTheNearerStep)
{
    struct Case { double fractionOfStep3; int expectedStep; };
    // A tap 0.6 into step 3 is nearer step 4's start, and a tap 0.4 into step 3 is nearer step 3's
    // own start.
    const Case cases[] = { { 0.6, 4 }, { 0.4, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fractionOfStep3);
        SequencerRig rig;
        rig.sequencer.setTapMode (true);
        rig.host.play (0.0);
        const auto tapSample = (long long) ((3.0 + c.fractionOfStep3) * rig.sixteenth());
        // Track 2 with the accent flag, which the step check expects as StepOn | StepAccent.
        rig.host.addTap (tapSample, 2, true);
        rig.host.run (88000);
        EXPECT_EQ (rig.pattern().tracks[2].getStep (c.expectedStep), StepOn | StepAccent);
        // Removing the rest characters leaves exactly one set step, so the tap wrote a single
        // step.
        EXPECT_EQ (rig.pattern().tracks[2].getStepsText().replace (".", "").length(), 1);
        // A tap that went to the next step has already sounded: that step stays silent this
        // cycle; a tap kept in the playing step sounds from the next cycle.
        for (const auto& m : rig.host.noteOns())
            EXPECT_NE (m.note, snareNote) << m;
        // The total becomes 118200, 30000 samples into the second cycle and past steps 3 and 4.
        // The snare written by the tap must sound exactly once.
        rig.host.run (88200 + 30000 - 88000);
        EXPECT_EQ (rig.host.noteOns().size(), 1u);
    }
}

TEST (SequencerControl, ATapLateInTheLastStepGoesToStepZeroAndIsNotSoundedAgain)
{
    SequencerRig rig;
    rig.sequencer.setTapMode (true);
    rig.host.play (0.0);
    // 15.8 steps is 0.8 into the last step of sixteen, so the nearer step start is step 0 of the
    // next cycle.
    rig.host.addTap ((long long) (15.8 * rig.sixteenth()), 4, false);
    rig.host.run (88200 + 5000);
    EXPECT_EQ (rig.pattern().tracks[4].getStep (0), StepOn);
    EXPECT_TRUE (rig.host.noteOns().empty()) << "the tap sounded it; step 0 of the next cycle stays silent";
    rig.host.run (88200);
    EXPECT_EQ (rig.host.noteOns().size(), 1u) << "and sounds in the cycle after";
}

TEST (SequencerControl, ATapBeforeTheFirstStepLandsInStepZeroOnly)
{
    SequencerRig rig;
    SequencerRig::fill (rig.pattern(), 3, "o.o.");
    // The text is taken with 64 steps so the comparison covers steps past the pattern's length
    // too.
    const auto before = rig.pattern().tracks[3].getStepsText (64);
    rig.sequencer.setTapMode (true);
    // Starting at beat -1 keeps the position at -1 while the tap at sample 100 arrives.
    rig.host.play (-1.0); // the clock waits for beat 0
    rig.host.addTap (100, 3, true);
    rig.host.run (200);
    EXPECT_EQ (rig.sequencer.getPosition(), -1);
    EXPECT_EQ (rig.pattern().tracks[3].getStep (0), StepOn | StepAccent);
    // Only step 0 may change, to the accented character, and the rest of the track's text must
    // stay as it was.
    const auto expected = "O" + before.substring (1);
    EXPECT_EQ (rig.pattern().tracks[3].getStepsText (64), expected);
    for (int t = 0; t < 18; ++t)
        EXPECT_TRUE (t == 3 || rig.pattern().getTrack (t)->isEmpty()) << t;
}

TEST (SequencerControl, TapsAreIgnoredWhileStoppedOrOutsideTheTracks)
{
    SequencerRig rig;
    // A tap before any start must not write anything.
    rig.sequencer.recordStep (0, true);
    EXPECT_TRUE (rig.pattern().isEmpty());
    rig.sequencer.startAt (0.0);
    for (const int bad : { -1, 18, 1000 })
        rig.sequencer.recordStep (bad, true);
    EXPECT_TRUE (rig.pattern().isEmpty());
    // Track index 17 is the global accent track. Without the accent flag, the step holds StepOn
    // alone.
    rig.sequencer.recordStep (17, false);
    EXPECT_EQ (rig.pattern().globalAccentTrack.getStep (0), StepOn);
}

TEST (SequencerControl, IncomingNotesAreRecordedInTapMode)
{
    SequencerRig rig;
    rig.sequencer.setTapMode (true);
    rig.host.play (0.0);
    rig.host.addMidiInput (100, noteOn (38, 100)); // SD, accented
    rig.host.addMidiInput (200, noteOn (42, 64));  // CH, not accented
    rig.host.addMidiInput (300, noteOn (20, 127)); // no instrument
    rig.host.run (1000);
    // Velocity 100 counts as accented for the snare and 64 as plain for track 11. Note 20 has no
    // instrument, so only two tracks get a step.
    EXPECT_EQ (rig.pattern().tracks[2].getStep (0), StepOn | StepAccent);
    EXPECT_EQ (rig.pattern().tracks[11].getStep (0), StepOn);
    int nonEmpty = 0;
    for (int t = 0; t < 18; ++t)
        nonEmpty += rig.pattern().getTrack (t)->isEmpty() ? 0 : 1;
    EXPECT_EQ (nonEmpty, 2);
}
