/*
 * Drives the pattern editor with input outside its normal range: drags that leave the grid,
 * layouts too small for it, and clipboard text that may be malformed. Each test builds a
 * PatternEditorRig, which holds the editor, its grid and the selected pattern. Clicks and drags go
 * through the rig, commands through r.command, and parameters through r.set. After each paste,
 * expectSane checks that every length and step word is in range, so bad text either loads as a
 * valid pattern or leaves the old one as it was.
 */
#include "PatternEditorRig.h"

#include "dmeditor/PatternLoader.h"
#include "support/TextCorruption.h"

#include "../gui/GuiTestHelpers.h"

// Input the pattern editor must survive: drags leaving the grid, a placeholder too small for it,
// and whatever text lies on the clipboard when "Pattern Paste" runs.

namespace
{
// The track the drag tests press on, and the track whose step 9 marks the old pattern in the
// clipboard cases, so a refused paste can be told from a loaded one.
constexpr int sd = 2;

/** Every step word within 63 (accent row 0 or 1) and every length within 1..64. */
void expectSane (Pattern& p)
{
    EXPECT_GE (p.length.load(), 1);
    EXPECT_LE (p.length.load(), 64);
    // Index 17 is held to 0 or 1, and every other track to words up to 63; all 64 steps are read,
    // not just those within the length.
    for (int t = 0; t < 18; ++t)
    {
        const auto& track = *p.getTrack (t);
        EXPECT_GE (track.getLength(), 1);
        EXPECT_LE (track.getLength(), 64);
        for (int i = 0; i < 64; ++i)
        {
            const int word = track.getStep (i);
            // A failing ASSERT returns only from this helper, so the fuzz test checks
            // HasFatalFailure after each call to stop there.
            ASSERT_TRUE (word >= 0 && word <= (t == 17 ? 1 : 63)) << "track " << t << " step " << i << ": " << word;
        }
    }
}

juce::String declaration() { return PatternLoader::xmlDeclaration; }

// Builds a pattern document with numTracks track elements, each with steps "o.O.", and puts inside
// just before the closing Tracks tag. Tag names cycle through the 19 listed, so document (8) uses
// the first eight, starting with GA and BD.
juce::String document (int numTracks, const juce::String& inside = {})
{
    const char* const names[] { "GA", "BD", "LG", "SD", "RS", "CP", "LC", "MC", "HC", "LT", "MT", "HT", "CH", "OH", "CY", "CL", "MA", "CB", "XX" };
    // The CRLF after the declaration is what the "no declaration" case cuts at, and what the
    // "leading blank line" case puts in front of.
    juce::String text = declaration() + "\r\n<Pattern name=\"Pasted\" length=\"16\"><Tracks>";
    for (int i = 0; i < numTracks; ++i)
        text << "<" << names[i % 19] << " steps=\"o.O.\"/>";
    return text + inside + "</Tracks></Pattern>";
}
} // namespace

TEST (PatternEditorBadInput, DragsLeavingTheGridPaintOnlyThePressedTracksVisibleColumns)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    const auto gridBounds = r.editor->getLocalArea (&g.tracksViewport, g.tracksViewport.getLocalBounds());
    struct Case
    {
        const char* side;
        juce::Point<int> to;
        int firstColumn, lastColumn;
    };
    // Every case starts its drag at step 5 of the sd row.
    const auto from = r.cell (sd, 5);
    const Case cases[] {
        { "above", { from.x, gridBounds.getY() - 50 }, 5, 5 },
        { "below", { from.x, gridBounds.getBottom() + 50 }, 5, 5 },
        { "left", { gridBounds.getX() - 50, from.y }, 0, 5 },
        { "right", { gridBounds.getRight() + 50, from.y }, 5, 15 },
        { "above right", { gridBounds.getRight() + 50, gridBounds.getY() - 50 }, 5, 15 },
    };
    // Parameter 376 sets the length to 32, more steps than the grid shows, so the right-hand cases
    // expect painting to stop at column 15 and not reach the steps past it.
    r.set (376, 32);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.side);
        // Each case starts from empty tracks, so a painted word of 3 can come only from this
        // case's drag.
        r.pattern().clearTracks (PatternEditorRig::allTracks());
        r.drag ({ from, c.to });
        for (int t = 0; t < 18; ++t)
            for (int i = 0; i < 32; ++i)
            {
                // Every step of every track is checked, so a paint that lands on a neighbouring
                // row or past the last visible column fails here.
                ASSERT_EQ (r.word (t, i), t == sd && i >= c.firstColumn && i <= c.lastColumn ? 3 : 0) << "track " << t << " step " << i;
            }
    }
    // A position above the grid is no row; the row tables are never read outside them.
    EXPECT_EQ (g.tracks.trackAt (-0.5f), -1);
    EXPECT_EQ (g.tracks.trackAt (-50.0f), -1);
    EXPECT_EQ (g.tracks.trackAt ((float) g.tracks.getHeight() + 50.0f), -1);
    EXPECT_EQ (g.tracksLabels.trackAt (-1.0f), -1);
    EXPECT_EQ (g.tracksLabels.trackAt ((float) g.tracksLabels.getHeight()), -1);
    EXPECT_EQ (g.muteSoloGrid.cellAt ({ -1.0f, -1.0f }).y, -1);
}

TEST (PatternEditorBadInput, APlaceholderTooSmallGivesNoNegativeLayoutAndAZeroStepWritesNothing)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    struct Case
    {
        int width, height;
        float tracksHeight;
    };
    const Case cases[] { { 0, 0, 0.0f }, { 10, 10, 5.0f }, { 40, 300, 280.0f }, { 536, 30, 316.0f }, { 536, 340, 0.0f }, { 1, 1000, 2000.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + ", " + juce::String (c.tracksHeight));
        // The tracks area height is set apart from the bounds, so some cases ask for more tracks
        // area than the component has.
        g.tracksAreaHeight = c.tracksHeight;
        g.setBounds (0, 0, c.width, c.height);
        // Called explicitly because JUCE's setBounds skips resized when the size does not change,
        // for example when a case repeats the previous size.
        g.resized();
        for (const float value : { g.margin, g.rowHeight, g.stepWidth, g.fontHeight, g.tracks.stepWidth, g.tracks.rowHeight })
            EXPECT_GE (value, 0.0f);
        for (const auto& area : { g.accentLabelArea, g.labelsArea, g.accentArea, g.tracksArea, g.muteSoloArea })
            EXPECT_TRUE (area.getWidth() >= 0.0f && area.getHeight() >= 0.0f && area.getX() >= 0.0f && area.getY() >= 0.0f) << area.toString();
        for (auto* child : g.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0 && child->getY() >= 0);

        // Painting and editing a grid of that size write nothing without a step width.
        r.pattern().clearTracks (PatternEditorRig::allTracks());
        (void) GuiTest::render (g);
        // With no step width the rig's clicks have no cell to hit, so a press is built by hand
        // with g.tracks as its component.
        if (g.tracks.stepWidth == 0.0f)
        {
            const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), { 3.0f, 3.0f }, juce::ModifierKeys::leftButtonModifier,
                                          1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &g.tracks, &g.tracks, juce::Time::getCurrentTime(), { 3.0f, 3.0f },
                                          juce::Time::getCurrentTime(), 1, false);
            g.tracks.mouseDown (press);
            g.tracks.mouseDrag (press.withNewPosition (juce::Point<float> (40.0f, 3.0f)));
            g.accentTrack.mouseDown (press.withNewPosition (juce::Point<float> (1.0f, 1.0f)));
            // A press at (3, 3), a drag to x = 40 and an accent press must all leave the pattern
            // empty.
            EXPECT_TRUE (r.pattern().isEmpty());
        }
    }
}

TEST (PatternEditorBadInput, ClipboardTextLoadsOrDoesNothing)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);

    // Twenty thousand nested elements inside Tracks; the case table expects the paste to be
    // refused.
    const auto deep = declaration() + "<Pattern name=\"Deep\"><Tracks>" + juce::String::repeatedString ("<a>", 20000)
                      + juce::String::repeatedString ("</a>", 20000) + "</Tracks></Pattern>";

    // The comment holds 10 * 1024 * 1024 / 8 repeats of the 8-character "padding ", which is 10
    // MiB, inside an otherwise valid 18-track document that must still load.
    juce::String large = document (18, "<!--" + juce::String::repeatedString ("padding ", 10 * 1024 * 1024 / 8) + "-->");

    const char invalidUtf8[] = "\xc3\x28\xa0\xa1\xe2\x28\xa1\xf0\x28\x8c\xbc\xff\xfe";
    // Only the length minus one is passed, so the closing zero of the array is not read as a
    // character.
    const auto broken = document (18).replace ("Pasted", juce::String::fromUTF8 (invalidUtf8, (int) sizeof (invalidUtf8) - 1));

    enum Outcome
    {
        ignored,
        loads,
        either
    };
    struct Case
    {
        const char* what;
        juce::String text;
        Outcome outcome;
    };
    const Case cases[] {
        { "this product's 18 tracks", document (18), loads },
        { "a sibling's 8 tracks", document (8), loads },
        { "a sibling's 12 tracks", document (12), loads },
        { "17 tracks", document (17), ignored },
        { "a leading blank line", "\r\n" + document (18), ignored },
        { "another root", document (18).replace ("Pattern", "Preset"), ignored },
        { "no declaration", document (18).fromFirstOccurrenceOf ("\r\n", false, false), ignored },
        { "10 MB", large, loads },
        { "deep nesting", deep, ignored },
        { "invalid UTF-8", broken, either },
        { "empty", {}, ignored },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        r.reset();
        // After the reset, step 9 of the sd row marks the old pattern: a load clears it, and a
        // refusal leaves it at 3.
        r.pattern().tracks[sd].setStep (9, 3);
        juce::SystemClipboard::copyTextToClipboard (c.text);
        r.command (397);
        auto& p = r.pattern();
        expectSane (p);
        // Text the parser refuses may count as either.
        const bool loaded = p.getName() != "Groove";
        if (c.outcome == loads || (c.outcome == either && loaded))
        {
            // "o.O." has an upper-case O at step 2, which the accent row must read as 1.
            EXPECT_EQ (p.tracks[0].getStepsText (4), "o.O.") << "the bass drum read or converted";
            EXPECT_EQ (p.globalAccentTrack.getStep (2), 1) << "a set accent step reads as 1";
            EXPECT_EQ (p.tracks[sd].getStep (9), 0);
        }
        else
        {
            EXPECT_EQ (p.getName(), "Groove");
            EXPECT_EQ (p.tracks[sd].getStep (9), 3);
            EXPECT_TRUE (p.tracks[0].isEmpty());
        }
    }
}

TEST (PatternEditorBadInput, SeededFuzzOfACopiedPatternThroughPatternPaste)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& p = r.pattern();
    for (int t = 0; t < 17; ++t)
        for (int i = t % 3; i < 16; i += 3)
            p.tracks[(size_t) t].setStep (i, (i * 7 + t) % 64 | 1);
    p.globalAccentTrack.setStep (4, 1);
    r.set (376, 16);
    r.set (375, 20);
    // Command 396 copies the pattern to the clipboard as text that starts with the XML
    // declaration.
    r.command (396);
    const auto original = juce::SystemClipboard::getTextFromClipboard();
    ASSERT_TRUE (original.startsWith (declaration()));

    // The fixed seed makes each run apply the same 150 corruptions.
    TestSupport::TextCorruption corruption (0x28a);
    int loaded = 0;
    for (int round = 0; round < 150; ++round)
    {
        SCOPED_TRACE (round);
        // Pastes alternate between slots 3 and 4, so the state compared against is the slot's own,
        // two rounds old.
        r.set (343, round % 2 == 0 ? 3 : 4);
        const auto before = r.pattern().toXmlText (true);
        juce::SystemClipboard::copyTextToClipboard (corruption.corrupt (original));
        r.command (397);
        expectSane (r.pattern());
        // A round counts as loaded when the pasted slot's text differs from its state before the
        // paste.
        loaded += r.pattern().toXmlText (true) != before ? 1 : 0;
        if (HasFatalFailure())
            return;
    }
    // Most damage leaves something that still reads; some is refused.
    EXPECT_GT (loaded, 0);
    // Both bounds together require some rounds to load and some to be refused.
    EXPECT_LT (loaded, 150);
}
