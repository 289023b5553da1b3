/*
 * Checks track selection, the track and pattern commands, the pattern fields' reactions to their
 * parameters, and the mute/solo grid, all through PatternEditorRig. label clicks a row's label, or
 * the accent label for ga, so a selection is built the way a user's clicks build it, and selection
 * reads it back. Commands and parameter changes act on the rig's selected pattern. Several tests
 * read the pattern's name, which gets a leading "*" when an edit marks it.
 */
#include "PatternEditorRig.h"

// Track selection, the track and pattern commands, the pattern-field reactions and the mute/solo
// grid, through the editor's window and the parameters the skin's buttons set.

namespace
{
const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);
// ga is the accent track's index in PatternEditorComp; label reaches it through a separate label
// component.
constexpr int bd = 0, sd = 2, ht = 10, ga = PatternEditorComp::globalAccentTrack;

void label (PatternEditorRig& r, int track, juce::ModifierKeys keys = {})
{
    auto& g = r.grid();
    if (track == ga)
        r.click (r.editor->getLocalPoint (&g.accentLabel, g.accentLabel.getLocalBounds().getCentre()), keys);
    else
        r.click (r.rowCentre (g.tracksLabels, g.tracksLabels.rowTracks[(size_t) track]), keys);
}

// Returns the selected tracks in ascending index order whatever the order of the clicks, which is
// why the expectations list ga after sd.
std::vector<int> selection (PatternEditorComp& g)
{
    std::vector<int> tracks;
    for (int t = 0; t < 18; ++t)
        if (g.trackSelection.contains (t))
            tracks.push_back (t);
    return tracks;
}
} // namespace

TEST (PatternEditorCommands, LabelClicksSelectTracksAndShowTheInstrumentsStrip)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    int told = 0;
    g.onTrackSelectionChanged = [&told] { ++told; };

    label (r, sd);
    EXPECT_EQ (selection (g), std::vector<int> ({ sd }));
    // Parameter 341 follows the lowest selected track: sd alone, then bd once bd joins.
    EXPECT_EQ (r.manager().getIntValue (341), sd);
    label (r, bd, ctrl);
    label (r, ga, ctrl);
    EXPECT_EQ (selection (g), std::vector<int> ({ bd, sd, ga }));
    EXPECT_EQ (r.manager().getIntValue (341), bd);
    EXPECT_EQ (r.grid().randomizer.trackSelection.size(), 3) << "the randomizer has a copy";
    for (int t = 0; t < 18; ++t)
        EXPECT_EQ (g.randomizerKnobs[(size_t) t].isEnabled(), t == bd || t == sd || t == ga) << t;

    label (r, ga, ctrl);
    EXPECT_EQ (selection (g), std::vector<int> ({ bd, sd }));
    label (r, ht);
    EXPECT_EQ (selection (g), std::vector<int> ({ ht })) << "a plain click leaves only that track";
    label (r, ht);
    EXPECT_TRUE (selection (g).empty()) << "and on the only selected track clears it";
    for (int t = 0; t < 18; ++t)
        EXPECT_TRUE (g.randomizerKnobs[(size_t) t].isEnabled());
    // Each of the six label clicks changed the selection and was reported once, the clearing click
    // included.
    EXPECT_EQ (told, 6);
}

TEST (PatternEditorCommands, CopyTrackTakesAccentThenInstrumentsInOrderAndPasteStartsAtTheFirst)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& p = r.pattern();
    auto& g = r.grid();
    p.globalAccentTrack.setStep (0, 1);
    p.globalAccentTrack.setStep (6, 1);
    p.tracks[bd].setStep (1, 3);
    p.tracks[sd].setStep (2, 17);

    // Command 384 copies the selected tracks; with no selection the clipboard count stays 0.
    r.command (384);
    EXPECT_EQ (g.clipboardCount, 0) << "nothing selected: nothing copied";

    label (r, sd);
    label (r, ga, ctrl);
    label (r, bd, ctrl);
    r.command (384);
    // Tracks were clicked as sd, ga, bd, but the copy holds the accent row first, then bd, then
    // sd.
    ASSERT_EQ (g.clipboardCount, 3);
    EXPECT_EQ (g.clipboardTracks[0].getStepsText(), p.globalAccentTrack.getStepsText());
    EXPECT_EQ (g.clipboardTracks[1].getStepsText(), p.tracks[bd].getStepsText());
    EXPECT_EQ (g.clipboardTracks[2].getStepsText(), p.tracks[sd].getStepsText());

    const auto name = p.getName();
    label (r, ht);
    // Command 385 pastes from clipboard track 0 into the first selected track, ht.
    r.command (385);
    EXPECT_EQ (p.tracks[ht].getStepsText(), p.globalAccentTrack.getStepsText()) << "clipboard track 0";
    EXPECT_TRUE (p.getName().startsWith ("*")) << "a paste marks the pattern once";
    EXPECT_NE (name, p.getName());

    // Into the accent row and two instruments: the accent takes track 0's on bits, the
    // instruments the next two.
    p.setName ("Groove");
    label (r, ga);
    label (r, 12, ctrl);
    label (r, 14, ctrl);
    // Clipboard track 0 is the accent copy, with steps 0 and 6 on; word 19 at step 3 must arrive
    // in the accent row as 1.
    g.clipboardTracks[0].setStep (3, 19);
    r.command (385);
    EXPECT_EQ (p.globalAccentTrack.getStep (3), 1);
    EXPECT_EQ (p.globalAccentTrack.getStep (6), 1);
    // Tracks 12 and 14 take clipboard tracks 1 and 2, which are bd's and sd's copies.
    EXPECT_EQ (p.tracks[12].getStepsText(), p.tracks[bd].getStepsText());
    EXPECT_EQ (p.tracks[14].getStepsText(), p.tracks[sd].getStepsText());
}

TEST (PatternEditorCommands, ClearAndShiftActOnTheSelectionAndShiftPatternOnEveryTrack)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& p = r.pattern();
    for (int t = 0; t < 18; ++t)
        p.getTrack (t)->setStep (t % 16, 1);

    const auto steps = [&] (int t) { return p.getTrack (t)->getStepsText(); };
    const auto before = [&] {
        std::vector<juce::String> all;
        for (int t = 0; t < 18; ++t)
            all.push_back (steps (t));
        return all;
    }();

    r.command (387);
    r.command (386);
    for (int t = 0; t < 18; ++t)
        EXPECT_EQ (steps (t), before[(size_t) t]) << "no selection: the track commands do nothing";

    label (r, sd);
    // Command 388 moves sd's step 2 to step 3, and command 387 run twice moves it back to step 1.
    r.command (388);
    EXPECT_EQ (p.tracks[sd].getStep (3), 1);
    EXPECT_EQ (p.tracks[sd].getStep (2), 0);
    r.command (387);
    r.command (387);
    EXPECT_EQ (p.tracks[sd].getStep (1), 1);
    EXPECT_EQ (steps (bd), before[bd]) << "only the selection moves";

    // Command 390 shifts every track by one step; track 15's step 15 is expected at (15 + 1) % 16
    // = 0. sd is skipped because it no longer starts at its original step.
    r.command (390);
    for (int t = 0; t < 18; ++t)
    {
        if (t != sd)
        {
            EXPECT_EQ (p.getTrack (t)->getStep ((t % 16 + 1) % 16), 1) << t;
        }
    }
    // Command 389 shifts back, so every track but sd matches its starting text again.
    r.command (389);
    for (int t = 0; t < 18; ++t)
    {
        if (t != sd)
        {
            EXPECT_EQ (steps (t), before[(size_t) t]) << t;
        }
    }

    r.command (386);
    EXPECT_TRUE (p.tracks[sd].isEmpty());
    EXPECT_FALSE (p.tracks[bd].isEmpty());
    // Command 386 cleared only the selected sd row; command 395 empties the whole pattern and
    // marks it.
    r.command (395);
    EXPECT_TRUE (p.isEmpty());
    EXPECT_TRUE (p.getName().startsWith ("*"));
}

TEST (PatternEditorCommands, AFieldValueThePatternHoldsMarksNothing)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& p = r.pattern();
    auto& g = r.grid();

    struct Case
    {
        int index;
        std::atomic<int>* field;
        int value;
        bool relayouts;
    };
    const Case cases[] {
        { 373, &p.rate, 3, true },          { 374, &p.modifier, 2, true },    { 375, &p.shuffle, 40, false },
        { 377, &p.normalVelocity, 50, true }, { 378, &p.accentedVelocity, 110, true }, { 379, &p.globalAccentBoost, 12, true },
        { 380, &p.graceDelay, 60, true },   { 381, &p.graceVolume, 70, true }, { 382, &p.startVolume, 30, true },
        { 383, &p.endVolume, 20, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        // The pattern already holds the value the parameter now takes: nothing marked.
        p.setName ("Groove");
        const int old = c.field->load();
        // The field is written directly first, so the parameter set next carries the value the
        // pattern already has.
        c.field->store (c.value);
        int layouts = g.layoutCount;
        r.set (c.index, c.value);
        EXPECT_EQ (p.getName(), "Groove");
        EXPECT_EQ (g.layoutCount - layouts, c.index == 373 || c.index == 374 ? 1 : 0) << "only rate and modifier relayout always";

        // A new value is written, marks the pattern and (but for shuffle) relayouts.
        layouts = g.layoutCount;
        r.set (c.index, old);
        EXPECT_EQ (c.field->load(), old);
        EXPECT_EQ (p.getName(), "*Groove");
        // Plus one from the editor's pattern-bank reaction, which reloads the pattern parameters
        // (and the layout) once after every marked change.
        EXPECT_EQ (g.layoutCount - layouts, (c.relayouts ? 1 : 0) + 1);
        // Each case ends with the field and its parameter holding the same value.
        r.set (c.index, c.value);
        EXPECT_EQ (c.field->load(), c.value);
    }

    // Length: always relayouts, marks only a change.
    p.setName ("Groove");
    // Parameter 376 is the length; 24 differs from the current length, so the pattern is marked.
    r.set (376, 24);
    EXPECT_EQ (p.length.load(), 24);
    EXPECT_EQ (p.getName(), "*Groove");
}

TEST (PatternEditorCommands, PatternCopyPastesIntoAnotherSlotThroughTheClipboard)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& source = r.pattern();
    source.setName ("Round Trip");
    source.tracks[sd].setStep (4, 19);
    source.tracks[7].setStep (9, 35);
    source.globalAccentTrack.setStep (2, 1);
    r.set (375, 33);
    r.set (376, 24);
    // Captured after the shuffle and length changes, so the text includes them.
    const auto text = source.toXmlText (true);

    juce::SystemClipboard::copyTextToClipboard ("something else");
    // Command 396 replaces the "something else" text on the clipboard with the pattern's full
    // text.
    r.command (396);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), text);

    // Parameter 343 selects slot 7, so the rig's pattern is now a different object from source.
    r.set (343, 7);
    auto& target = r.pattern();
    ASSERT_NE (&target, &source);
    r.command (397);
    EXPECT_EQ (target.toXmlText (true), text) << "settings, steps and name";
    EXPECT_EQ (target.getName(), source.getName());
    EXPECT_EQ (r.manager().getIntValue (376), 24) << "the editor shows the pasted pattern";
}

TEST (PatternEditorCommands, MuteAndSoloClicksAndDrags)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    auto& m = r.manager();
    const auto mute = [&] (int t) { return m.getBoolValue (m.getMuteParameterIndex (t)); };
    const auto solo = [&] (int t) { return m.getBoolValue (m.getSoloParameterIndex (t)); };
    // Column 0 of a row is its mute cell and column 1 its solo cell; the final 2 is the grid's
    // column count.
    const auto cellAt = [&] (int track, int column) { return r.rowCentre (g.muteSoloGrid, g.muteSoloGrid.rowTracks[(size_t) track], column, 2); };

    r.click (cellAt (sd, 0));
    EXPECT_TRUE (mute (sd));
    r.click (cellAt (bd, 0));
    EXPECT_TRUE (mute (bd) && mute (sd)) << "a plain click toggles its mute";
    r.click (cellAt (4, 0), ctrl);
    EXPECT_TRUE (mute (4));
    EXPECT_FALSE (mute (bd) || mute (sd)) << "Ctrl mutes only it";
    r.click (cellAt (4, 0), ctrl);
    EXPECT_FALSE (mute (4)) << "the only one muted: all unmuted";

    r.click (cellAt (5, 1));
    r.click (cellAt (6, 1));
    EXPECT_TRUE (solo (6));
    EXPECT_FALSE (solo (5)) << "a plain click solos only it";
    r.click (cellAt (5, 1), ctrl);
    EXPECT_TRUE (solo (5) && solo (6)) << "Ctrl toggles";
    r.click (cellAt (5, 1), ctrl);
    r.click (cellAt (6, 1));
    EXPECT_FALSE (solo (6)) << "the only solo: cleared";

    // A drag copies the pressed cell's new state down the column, and past the grid to its end.
    r.drag ({ cellAt (10, 0), cellAt (13, 0) });
    for (int t = 0; t < 17; ++t)
        EXPECT_EQ (mute (t), t >= 10 && t <= 13) << t;
    // Track 12 was muted, so the press unmutes it; ending 400 pixels below the grid unmutes every
    // track from 12 to the last, leaving only 10 and 11 muted.
    r.drag ({ cellAt (12, 0), cellAt (14, 0) + juce::Point<int> (0, 400) });
    for (int t = 0; t < 17; ++t)
        EXPECT_EQ (mute (t), t >= 10 && t <= 11) << t;
    // No track is soloed now; pressing track 3's solo turns it on, and dragging above the grid
    // carries that state up to track 0.
    r.drag ({ cellAt (3, 1), cellAt (0, 1) - juce::Point<int> (0, 300) });
    for (int t = 0; t < 17; ++t)
        EXPECT_EQ (solo (t), t <= 3) << t;
}
