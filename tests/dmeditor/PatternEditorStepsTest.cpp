/*
 * Drives the pattern editor's step grid through the editor's window and checks two things for each
 * gesture: the word it leaves in the pattern and the notes the sequencer then sends. gestureCases
 * builds a table of cases. Each case holds an optional setup, a gesture closure, the expected
 * track, step and word, and the expected note times and velocities. runGesture replays one case on
 * a shared rig: it resets the rig, runs the setup, pumps messages, runs the gesture and then
 * checks. The two table tests run the same cases at widths 1290 and 2580, and the tests after them
 * cover flams, Shift pick-up, drags and the global-accent row.
 */
#include "PatternEditorRig.h"

#include <functional>

// Gestures on the step grid, through the editor's window: the word each stores and what the
// sequencer then plays (MIDI out at 120 BPM, 48 kHz; one step is 6000 samples).

namespace
{
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

/** A note the sequencer should send: where in the step (fraction) and at which velocity. */
struct Heard
{
    // Offset inside the step, as a share of one step: 0.5 is half a step after the step's start.
    double fraction;
    int velocity;
};

struct GestureCase
{
    // Reported through SCOPED_TRACE, so a failing case can be named.
    const char* name;
    /** Before the gesture: words already stored, parameters set. */
    std::function<void (PatternEditorRig&)> before;
    std::function<void (PatternEditorRig&)> gesture;
    // The cell to read back after the gesture, and the word it must then hold.
    int track, step, word;
    // Empty means the notes are not compared; when the word is also 0, the track must send
    // nothing.
    std::vector<Heard> heard;
    /** Also run at 200 %. */
    bool atDoubleSize;
};

// Track indices as used by the rig and the pattern.
constexpr int sd = 2, bd = 0;

std::vector<GestureCase> gestureCases()
{
    const auto none = [] (PatternEditorRig&) {};
    // Writes a word straight into the pattern without any gesture, so a case can start from a
    // given word.
    const auto store = [] (int track, int step, int word) {
        return [=] (PatternEditorRig& r) { r.pattern().getTrack (track)->steps[(size_t) step].store (word); };
    };
    // Each call returns a closure that copies its arguments by value, so the table can keep it
    // after this lambda returns.
    const auto clickAt = [] (int track, int step, juce::ModifierKeys keys = {}, bool right = false) {
        return [=] (PatternEditorRig& r) { r.click (r.cell (track, step), keys, right); };
    };
    // Read together, the right-click cases show the flam cycle 3 → 7 → 11 → 19 → 35 → 3; an empty
    // step stays 0.
    return {
        { "a click on an empty step stores the brush 3: one accented note", none, clickAt (sd, 4), sd, 4, 3, { { 0.0, 96 } }, true },
        { "a second click clears it: silence", none, [] (PatternEditorRig& r) { r.click (r.cell (sd, 4)); r.click (r.cell (sd, 4)); }, sd, 4, 0, {}, true },
        { "a click on a step holding 1 stores the brush", store (sd, 4, 1), clickAt (sd, 4), sd, 4, 3, { { 0.0, 96 } }, false },
        { "Sub Step 3 with Normal stores 17: three notes in the step",
          [] (PatternEditorRig& r) { r.set (346, 0); r.set (347, 3); }, clickAt (sd, 5), sd, 5, 17,
          { { 0.0, 64 }, { 1.0 / 3.0, 64 }, { 2.0 / 3.0, 64 } }, true },
        { "Sub Step 3 with Accented stores 19", [] (PatternEditorRig& r) { r.set (346, 1); r.set (347, 3); }, clickAt (sd, 5), sd, 5, 19,
          { { 0.0, 96 }, { 1.0 / 3.0, 96 }, { 2.0 / 3.0, 96 } }, false },
        { "Ctrl-click on an empty step stores the brush without accent: 1", none, clickAt (sd, 6, ctrl), sd, 6, 1, { { 0.0, 64 } }, true },
        { "Ctrl-click on 7 toggles its accent: 5", store (sd, 6, 7), clickAt (sd, 6, ctrl), sd, 6, 5, {}, false },
        { "right-click on 3 gives a flam, 7: grace and main note", store (sd, 7, 3), clickAt (sd, 7, {}, true), sd, 7, 7, {}, true },
        { "right-click on 7 gives 11", store (sd, 7, 7), clickAt (sd, 7, {}, true), sd, 7, 11, { { 0.0, 96 }, { 0.5, 96 } }, false },
        { "right-click on 11 gives 19", store (sd, 7, 11), clickAt (sd, 7, {}, true), sd, 7, 19, {}, false },
        { "right-click on 19 gives 35", store (sd, 7, 19), clickAt (sd, 7, {}, true), sd, 7, 35,
          { { 0.0, 96 }, { 0.25, 96 }, { 0.5, 96 }, { 0.75, 96 } }, false },
        { "right-click on 35 gives 3 again", store (sd, 7, 35), clickAt (sd, 7, {}, true), sd, 7, 3, { { 0.0, 96 } }, false },
        { "right-click on an empty step does nothing", none, clickAt (sd, 7, {}, true), sd, 7, 0, {}, false },
        { "Shift-click on 37 changes no step", store (sd, 8, 37), clickAt (sd, 8, shift), sd, 8, 37, {}, true },
        { "Shift-click on an empty step changes nothing", none, clickAt (sd, 8, shift), sd, 8, 0, {}, false },
        { "a global-accent click lifts the step's accented notes to 127",
          store (sd, 9, 3), clickAt (PatternEditorComp::globalAccentTrack, 9), sd, 9, 3, { { 0.0, 127 } }, true },
        { "with BD-OnBottom the bottom row writes the bass drum",
          [] (PatternEditorRig& r) { r.set (334, 1); },
          [] (PatternEditorRig& r) {
              auto& g = r.grid();
              // The point 3.5 step widths in and half a row above the bottom of the tracks
              // component is the middle of column 3 in the bottom row. getLocalPoint converts it
              // into editor coordinates for the click.
              r.click (r.editor->getLocalPoint (&g.tracks, juce::Point<float> (3.5f * g.tracks.stepWidth, (float) g.tracks.getHeight() - 0.5f * g.tracks.rowHeight)).roundToInt());
          },
          bd, 3, 3, { { 0.0, 96 } }, true },
    };
}

void runGesture (const GestureCase& c, PatternEditorRig& r)
{
    // Adds the editor width, so the 1290 and 2580 runs of one case can be told apart.
    SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (r.editor->getWidth()));
    // One rig serves every case, so each case first clears what the previous one left.
    r.reset();
    c.before (r);
    // Delivers pending messages so the gesture meets the state that before set up.
    TestSupport::pumpMessages();
    c.gesture (r);
    EXPECT_EQ (r.word (c.track, c.step), c.word);

    // Every other step of the track stays empty (the cases store nothing else).
    for (int step = 0; step < 64; ++step)
    {
        if (step != c.step)
        {
            // ASSERT inside a void helper returns from runGesture only; the test moves on to the
            // next case.
            ASSERT_EQ (r.word (c.track, step), 0) << "step " << step;
        }
    }

    // Up to the end of the step: the notes of one cycle.
    const auto notes = r.play (c.track, c.step + 1);
    // Holds only when the case expects no notes and an empty step.
    if (c.heard.empty() && c.word == 0)
    {
        EXPECT_TRUE (notes.empty());
    }
    // Cases with an empty list but a nonzero word, such as the flam 7, are not checked here.
    if (c.heard.empty())
        return;
    ASSERT_EQ (notes.size(), c.heard.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        // Sub-steps fall on whole samples of their own clocks: one sample either way.
        const double expected = (c.step + c.heard[i].fraction) * PatternEditorRig::samplesPerStep;
        EXPECT_NEAR ((double) notes[i].first, expected, 1.0) << "note " << i;
        EXPECT_EQ (notes[i].second, c.heard[i].velocity) << "note " << i;
    }
}
} // namespace

TEST (PatternEditorSteps, GesturesStoreTheirWordsAndTheSequencerPlaysThem)
{
    // 1290 is the normal editor width; the next test builds the rig at 2580, twice the size.
    PatternEditorRig r (1290);
    ASSERT_TRUE (r.ready);
    // Runs every case in sequence on this single rig.
    for (const auto& c : gestureCases())
        runGesture (c, r);
}

TEST (PatternEditorSteps, TheSameCellsAtTwiceTheCoordinatesAtDoubleSize)
{
    PatternEditorRig r (2580);
    ASSERT_TRUE (r.ready);
    // The rig must really run at double size, or the cell coordinates would be tested at the wrong
    // scale.
    ASSERT_EQ (r.editor->getWidth(), 2580);
    for (const auto& c : gestureCases())
        if (c.atDoubleSize)
            runGesture (c, r);
}

TEST (PatternEditorSteps, AFlamPlaysAGraceAndAMainNoteInsideItsStep)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    // Right-clicking a step that holds 3 should turn it into the flam word 7.
    r.pattern().getTrack (sd)->steps[7].store (3);
    r.click (r.cell (sd, 7), {}, true);
    ASSERT_EQ (r.word (sd, 7), 7);
    const auto notes = r.play (sd);
    ASSERT_EQ (notes.size(), 2u);
    for (const auto& [sample, velocity] : notes)
    {
        // Both notes must fall within step 7, that is in [42000, 48000) samples.
        EXPECT_GE (sample, 7 * PatternEditorRig::samplesPerStep);
        EXPECT_LT (sample, 8 * PatternEditorRig::samplesPerStep);
    }
    // The grace note and the main note must not share a sample.
    EXPECT_NE (notes[0].first, notes[1].first);
}

TEST (PatternEditorSteps, ShiftClickPicksTheBrushUpFromTheStep)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    // Shift-click reads this word into the brush parameters instead of changing the step.
    r.pattern().getTrack (sd)->steps[8].store (37);
    r.click (r.cell (sd, 8), shift);
    EXPECT_EQ (r.manager().getIntValue (346), 0) << "bit 2 is off";
    EXPECT_EQ (r.manager().getIntValue (347), 1) << "the flam bit counts before sub step 4";
    // The brush holds the word that 37 becomes after pick-up, and the next plain click paints it.
    EXPECT_EQ (r.grid().tracks.brush.load(), 5);
    // The brush now paints what was picked up.
    r.click (r.cell (bd, 1));
    EXPECT_EQ (r.word (bd, 1), 5);
}

TEST (PatternEditorSteps, ADragWritesEveryColumnItCrossesAndStopsAtTheView)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    int marks = 0;
    // Counts the pattern's change notifications. The lambda copies the earlier handler and calls
    // it afterwards, so the rig keeps the notifications it relies on.
    r.pattern().onChange = [&marks, previous = r.pattern().onChange] (Pattern& p) {
        ++marks;
        if (previous)
            previous (p);
    };
    // Only the two ends: every column between is written too.
    r.drag ({ r.cell (sd, 2), r.cell (sd, 9) });
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ (r.word (sd, step), step >= 2 && step <= 9 ? 3 : 0) << step;
    // One mark per stored step: the press stores column 2, the drag event columns 2 to 9 (its
    // range starts at the column painted last).
    EXPECT_EQ (marks, 9);
    // The "*" name prefix is what the test expects after an edit.
    EXPECT_TRUE (r.pattern().getName().startsWith ("*"));
    // One note for each of the eight steps from 2 to 9.
    EXPECT_EQ (r.play (sd).size(), 8u);

    // From here the test checks 32 steps. A drag that reaches eight columns to the right of step
    // 12 may write only steps 12 to 15.
    r.set (376, 32);
    r.pattern().clearTracks (PatternEditorRig::allTracks());
    const auto from = r.cell (sd, 12);
    r.drag ({ from, from + juce::Point<int> (juce::roundToInt (8.0f * r.grid().tracks.stepWidth), 0) });
    for (int step = 0; step < 32; ++step)
        EXPECT_EQ (r.word (sd, step), step >= 12 && step <= 15 ? 3 : 0) << step;
}

TEST (PatternEditorSteps, AGlobalAccentClickTogglesWhateverTheKeys)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& accent = r.pattern().globalAccentTrack;
    // Plain, Ctrl and Shift clicks must each switch the accent step on and then off again.
    for (const auto keys : { juce::ModifierKeys(), ctrl, shift })
    {
        r.click (r.cell (PatternEditorComp::globalAccentTrack, 3), keys);
        EXPECT_EQ (accent.getStep (3), 1);
        r.click (r.cell (PatternEditorComp::globalAccentTrack, 3), keys);
        EXPECT_EQ (accent.getStep (3), 0);
    }
    // A drag across the accent row sets every step from 1 to 4.
    r.drag ({ r.cell (PatternEditorComp::globalAccentTrack, 1), r.cell (PatternEditorComp::globalAccentTrack, 4) });
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ (accent.getStep (step), step >= 1 && step <= 4 ? 1 : 0) << step;
}
