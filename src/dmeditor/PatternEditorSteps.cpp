/*
 * Draws and edits the pattern's instrument step grid and its global-accent row. A press picks a
 * column and a track and chooses a pending word from the clicked step and the brush.
 * paintStepRange then writes that word from the last column to the current one through
 * writeColumns, limited to the visible columns, so drags fill every column they cross. Both rows
 * paint the steps, the play position, the hover cursor, and beat and bar lines with bar numbers.
 * updateBrush builds the brush from velocityMode and articulationMode, and a shift-click copies a
 * step's modes into the draw velocity and articulation parameters.
 */
#include "dmeditor/PatternEditorComp.h"

#include "dmeditor/PatternEditorIcons.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/Pattern.h"

#include <cmath>

// The two step rows: the instrument grid and the global-accent row.

namespace
{
// These are parameter manager indices for the draw velocity and draw articulation modes, written
// when a shift-click picks up a step.
constexpr int drawVelocityModeIndex = 346, drawArticulationModeIndex = 347;

/** The articulation bits in the order the icons and the right-button cycle use. */
constexpr std::int32_t articulationBits[] = { StepFlam, StepSubStep2, StepSubStep3, StepSubStep4 };

/** A disabled grid or parent (no pattern shown) ignores the mouse. */
bool acceptsMouse (const juce::Component& c)
{
    return c.isEnabled();
}

/** Columns of a step row that the view shows: from the first to the last (inclusive). */
juce::Range<int> visibleColumns (const juce::Component& row, float stepWidth, float margin)
{
    // abs (x) is taken as the scrolled distance, and the margin leaves out a column that shows
    // only a sliver. Example: step width 30, margin 1 and x = -60 give first = (int) (61 / 30) = 2
    // and last = ceil (59 / 30) + visibleSteps - 1 = visibleSteps + 1.
    const float scrolled = std::abs ((float) row.getX());
    const int first = (int) ((scrolled + margin) / stepWidth);
    const int last = (int) std::ceil ((scrolled - margin) / stepWidth) + PatternEditorComp::visibleSteps - 1;
    return { first, last };
}

/** Writes the word into the visible columns between two columns of a track, each with one
    exchange followed by the modified mark. */
void writeColumns (Pattern& pattern, Track& track, int fromColumn, int toColumn, juce::Range<int> visible, int word)
{
    // The length is clamped to 1..maxSteps before it bounds the writes into steps.
    const int length = juce::jlimit (1, Track::maxSteps, pattern.length.load (std::memory_order_relaxed));
    // The two columns are put in order and clipped to the visible range, so a leftward drag works
    // and columns off screen stay untouched. Example: columns 9 to 3 with columns 2 to 17 visible
    // and length 8 write steps 3 to 7.
    const int from = juce::jmax (juce::jmin (fromColumn, toColumn), visible.getStart());
    const int to = juce::jmin (juce::jmax (fromColumn, toColumn), visible.getEnd());
    for (int i = from; i <= to; ++i)
        if (i >= 0 && i < length)
        {
            // Each step is swapped with one atomic exchange, and the pattern is marked modified
            // after each one.
            track.steps[(size_t) i].exchange (word);
            pattern.markModified();
        }
}

struct BeatAndBarLines
{
    /** Fills the vertical lines of a step row: step separators, beats and bars, centred on their
        column boundaries. */
    static void paint (juce::Graphics& g, const PatternEditorComp& owner, float stepWidth, float height)
    {
        // Separators go at every inner step boundary k * stepWidth, m wide and centred on it.
        const int L = owner.getLength();
        const float m = owner.margin;
        for (int k = 1; k < L; ++k)
            g.fillRect (juce::Rectangle<float> ((float) k * stepWidth - m / 2.0f, 0.0f, m, height));
        const auto [beat, bar] = owner.getBeatAndBar();
        // A beat of 0 draws no beat lines. Beat and bar lines are wider lines drawn over the
        // separators.
        if (beat > 0)
            for (int k = beat; k < L; k += beat)
                g.fillRect (juce::Rectangle<float> ((float) k * stepWidth - owner.beatLineWidth / 2.0f, 0.0f, owner.beatLineWidth, height));
        for (int k = bar; k < L; k += bar)
            g.fillRect (juce::Rectangle<float> ((float) k * stepWidth - owner.barLineWidth / 2.0f, 0.0f, owner.barLineWidth, height));
    }

    /** Bar numbers on the bar lines, starting with 2, in boxes of the row's height at y. */
    static void paintNumbers (juce::Graphics& g, const PatternEditorComp& owner, float stepWidth, float y, float boxHeight)
    {
        const int L = owner.getLength();
        const int bar = owner.getBeatAndBar().second;
        g.setFont (owner.font.withHeight (juce::jmax (0.0f, boxHeight)));
        // Numbering starts at 2 because the first bar begins at column 0, where no line is drawn.
        // Example: bar 16 and length 64 put 2, 3 and 4 on columns 16, 32 and 48.
        int n = 2;
        for (int p = bar; p < L; p += bar, ++n)
        {
            // A two-digit number gets a wider box, 0.6 instead of 0.4 step widths, centred on its
            // line.
            const float u = stepWidth * (n < 10 ? 0.2f : 0.3f);
            const juce::Rectangle<float> box ((float) p * stepWidth - u, y, juce::jmax (0.0f, 2.0f * u), juce::jmax (0.0f, boxHeight));
            g.setColour (owner.findColour (PatternEditorComp::lineColourId));
            g.fillRect (box);
            g.setColour (owner.findColour (PatternEditorComp::symbolColourId));
            g.drawText (juce::String (n), box, juce::Justification::centred, false);
        }
    }
};
} // namespace

//==================================================================================================
// Tracks

PatternEditorComp::Tracks::Tracks (PatternEditorComp& editorComp)
    : owner (&editorComp)
{
    // Icon i matches articulationBits[i], so paint uses one index for both.
    for (int i = 0; i < 4; ++i)
        icons[(size_t) i] = PatternEditorIcons::articulation (i);
}

void PatternEditorComp::Tracks::updateBrush()
{
    // Velocity mode 1 starts from 3 and any other mode from 1. Articulation modes 1 to 4 then keep
    // only the StepAccent bit and OR in a fixed word for that mode, and mode 0 leaves the word as
    // it is. Example: velocity mode 1 with articulation mode 2 stores (3 & StepAccent) | 9.
    int word = velocityMode == 1 ? 3 : 1;
    switch (articulationMode)
    {
        case 1: word = (word & StepAccent) | 5; break;
        case 2: word = (word & StepAccent) | 9; break;
        case 3: word = (word & StepAccent) | 17; break;
        case 4: word = (word & StepAccent) | 33; break;
        default: break;
    }
    brush.store (word);
}

int PatternEditorComp::Tracks::columnAt (float x) const noexcept
{
    // A grid without width has no columns (and nothing to divide by).
    if (! (stepWidth > 0.0f))
        return -1;
    const float column = x / stepWidth;
    // Positions past maxSteps + visibleSteps clamp to that column, and positions left of -1 give
    // -1. Between -1 and 0 the cast truncates toward zero, giving column 0.
    return column > (float) (Track::maxSteps + visibleSteps) ? Track::maxSteps + visibleSteps
                                                             : (column < -1.0f ? -1 : (int) column);
}

int PatternEditorComp::Tracks::trackAt (float y) const noexcept
{
    if (! (rowHeight > 0.0f))
        return -1;
    // Rows from floor: a position above the grid is row -1, not row 0, and none is looked up.
    const float row = std::floor (y / rowHeight);
    if (! (row >= 0.0f && row < (float) numRows))
        return -1;
    return rowTracks[(size_t) row];
}

void PatternEditorComp::Tracks::mouseMove (const juce::MouseEvent& event)
{
    if (! acceptsMouse (*this))
        return;
    hoverColumn = columnAt (event.position.x);
    hoverTrack = trackAt (event.position.y);
    // The owner's highlightedRow takes the hovered track, and both components repaint so the
    // highlight follows the pointer.
    owner->highlightedRow = hoverTrack;
    owner->repaint();
    repaint();
}

void PatternEditorComp::Tracks::mouseExit (const juce::MouseEvent&)
{
    // pressTrack is cleared too.
    hoverColumn = hoverTrack = pressTrack = -1;
    owner->highlightedRow = -1;
    owner->repaint();
    repaint();
}

void PatternEditorComp::Tracks::mouseDown (const juce::MouseEvent& event)
{
    if (! acceptsMouse (*this))
        return;
    const int c = columnAt (event.position.x);
    const int t = trackAt (event.position.y);
    // lastColumn starts at the pressed column, so the first write covers just that step.
    hoverColumn = lastColumn = c;
    hoverTrack = pressTrack = t;

    auto* pattern = owner->pattern;
    auto* track = pattern != nullptr ? pattern->getTrack (t) : nullptr;
    // Without a pattern, without a track under the pointer, or with a column off the steps, the
    // gesture ends with painting off, and later drags write nothing.
    if (track == nullptr || c < 0 || c >= Track::maxSteps)
    {
        painting = false;
        return;
    }
    const int w = track->getStep (c);

    if (event.mods.isShiftDown())
    {
        // Pick the brush up from the step; the parameters update it through the owner.
        int articulation = 0;
        // The first articulation bit set, in articulationBits order, gives mode 1 to 4, and none
        // gives 0. The velocity mode is bit 1 of the word.
        for (int i = 0; i < 4; ++i)
            if ((w & articulationBits[i]) != 0)
            {
                articulation = i + 1;
                break;
            }
        auto& manager = *owner->parameterManager;
        manager.setIntValue (drawVelocityModeIndex, (w >> 1) & 1);
        manager.setIntValue (drawArticulationModeIndex, articulation);
        painting = false;
        return;
    }

    if (event.mods.isRightButtonDown())
    {
        painting = false;
        // Only a step with StepOn cycles. The new word is written to this one step and is not
        // carried by a drag.
        if ((w & StepOn) == 0)
            return;
        // none -> flam -> sub step 2 -> sub step 3 -> sub step 4 -> none, keeping the accent.
        const int accent = w & StepAccent;
        int next;
        // The sub step 4 case keeps only the word's two lowest bits, and every other case ORs a
        // fixed word onto the kept accent.
        if ((w & StepFlam) != 0)
            next = accent | 9;
        else if ((w & StepSubStep2) != 0)
            next = accent | 17;
        else if ((w & StepSubStep3) != 0)
            next = accent | 33;
        else if ((w & StepSubStep4) != 0)
            next = w & 3;
        else
            next = accent | 5;
        pendingWord.store (next);
        paintStepRange();
        return;
    }

    painting = true;
    // Ctrl flips the accent of the clicked step, or of the brush if the step is empty. A plain
    // click erases a step equal to the brush and writes the brush anywhere else. The chosen word
    // then goes to every step the drag passes.
    if (event.mods.isCtrlDown())
        pendingWord.store ((w != 0 ? w : brush.load()) ^ StepAccent);
    else
        pendingWord.store (w == brush.load() ? 0 : brush.load());
    paintStepRange();
}

void PatternEditorComp::Tracks::mouseDrag (const juce::MouseEvent& event)
{
    if (! acceptsMouse (*this))
        return;
    hoverColumn = columnAt (event.position.x);
    // The painted track stays the pressed one wherever the pointer goes.
    hoverTrack = trackAt (event.position.y);
    // A drag that started with painting off only moves the cursor.
    if (painting)
        paintStepRange();
    repaint();
}

void PatternEditorComp::Tracks::paintStepRange()
{
    auto* pattern = owner->pattern;
    auto* track = pattern != nullptr ? pattern->getTrack (pressTrack) : nullptr;
    // A step width of 0 (a placeholder too small for the grid) writes nothing.
    if (track != nullptr && pressTrack != globalAccentTrack && stepWidth > 0.0f)
        writeColumns (*pattern, *track, lastColumn, hoverColumn, visibleColumns (*this, stepWidth, owner->margin), pendingWord.load());
    repaint();
    // lastColumn is kept after each write, so the next drag event fills from here and covers
    // columns a fast move skipped.
    lastColumn = hoverColumn;
}

void PatternEditorComp::Tracks::lookAndFeelChanged()
{
    // A look without the symbol colour (the one above the grid while the editor is built or taken
    // apart) leaves the icons as they are.
    if (! isColourSpecified (symbolColourId) && ! getLookAndFeel().isColourSpecified (symbolColourId))
        return;
    // Each icon swaps the colour it was last given, iconColour, for the new symbol colour.
    // Recording the new colour lets the next change find it again.
    const auto symbol = findColour (symbolColourId);
    for (auto& icon : icons)
        if (icon != nullptr)
            icon->replaceColour (iconColour, symbol);
    iconColour = symbol;
}

void PatternEditorComp::Tracks::paint (juce::Graphics& g)
{
    const auto& o = *owner;
    const int L = o.getLength();
    const float r = rowHeight, sw = stepWidth, m = o.margin;
    const float width = (float) getWidth(), height = (float) getHeight();

    if (const auto* pattern = o.pattern)
    {
        const auto normal = findColour (stepColourId), accented = findColour (accentedStepColourId);
        for (int row = 0; row < numRows; ++row)
        {
            // rowTracks maps the drawn row to the track whose steps it shows.
            const auto& track = pattern->tracks[(size_t) rowTracks[(size_t) row]];
            for (int j = 0; j < L; ++j)
            {
                const int word = track.getStep (j);
                // Empty words draw nothing. Any other word fills its step with the normal or the
                // accented colour.
                if (word == 0)
                    continue;
                g.setColour ((word & StepAccent) != 0 ? accented : normal);
                g.fillRect (juce::Rectangle<float> ((float) j * sw, (float) row * r, sw, r));
                // At most one icon is drawn, for the first articulation bit set. It is
                // left-aligned 0.27 r into the step, 0.15 r below the row's top and 0.7 r high.
                for (int i = 0; i < 4; ++i)
                    if ((word & articulationBits[i]) != 0)
                    {
                        if (const auto& icon = icons[(size_t) i])
                            icon->drawWithin (g, { (float) j * sw + 0.27f * r, (float) row * r + 0.15f * r, juce::jmax (0.0f, sw - 0.3f * r), 0.7f * r },
                                              juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
                        break;
                    }
            }
        }
    }

    // The play-position column is drawn over the steps across all rows.
    if (o.playStep >= 0 && o.playStep < L)
    {
        g.setColour (findColour (playStepColourId));
        g.fillRect (juce::Rectangle<float> ((float) o.playStep * sw, 0.0f, sw, height));
    }

    if (hoverColumn >= 0 && hoverTrack >= 0 && hoverTrack < numRows)
    {
        // The row table is its own inverse: it also gives a track's row.
        const int row = rowTracks[(size_t) hoverTrack];
        g.setColour (findColour (cursorColourId));
        // The cursor outline is 2 m thick.
        g.drawRect (juce::Rectangle<float> ((float) hoverColumn * sw, (float) row * r, sw, r), 2.0f * m);
    }

    g.setColour (findColour (lineColourId));
    for (int k = 1; k < numRows; ++k)
        g.fillRect (juce::Rectangle<float> (0.0f, (float) k * r - m / 2.0f, width, m));
    BeatAndBarLines::paint (g, o, sw, height);
    // The bar numbers sit in the last row's height at the bottom of the grid.
    BeatAndBarLines::paintNumbers (g, o, sw, height - r, r);
}

//==================================================================================================
// GlobalAccentTrack

int PatternEditorComp::GlobalAccentTrack::columnAt (float x) const noexcept
{
    // Maps x to a column the same way as Tracks::columnAt.
    if (! (stepWidth > 0.0f))
        return -1;
    const float column = x / stepWidth;
    return column > (float) (Track::maxSteps + visibleSteps) ? Track::maxSteps + visibleSteps
                                                             : (column < -1.0f ? -1 : (int) column);
}

void PatternEditorComp::GlobalAccentTrack::mouseMove (const juce::MouseEvent& event)
{
    if (! acceptsMouse (*this))
        return;
    hoverColumn = columnAt (event.position.x);
    // Hovering this row highlights the global-accent track in the owner.
    owner->highlightedRow = globalAccentTrack;
    owner->repaint();
    repaint();
}

void PatternEditorComp::GlobalAccentTrack::mouseExit (const juce::MouseEvent&)
{
    hoverColumn = -1;
    repaint();
    owner->highlightedRow = -1;
    owner->repaint();
}

void PatternEditorComp::GlobalAccentTrack::mouseDown (const juce::MouseEvent& event)
{
    if (! acceptsMouse (*this))
        return;
    const int c = columnAt (event.position.x);
    hoverColumn = lastColumn = c;
    const auto* pattern = owner->pattern;
    // A press on a set step clears and a press anywhere else sets; a press off the steps or
    // without a pattern gives 1. The value stays the same for the whole drag.
    const bool set = pattern != nullptr && c >= 0 && c < Track::maxSteps && pattern->globalAccentTrack.getStep (c) != 0;
    pendingValue = set ? 0 : 1;
    paintStepRange();
}

void PatternEditorComp::GlobalAccentTrack::mouseDrag (const juce::MouseEvent& event)
{
    if (! acceptsMouse (*this))
        return;
    hoverColumn = columnAt (event.position.x);
    paintStepRange();
    repaint();
}

void PatternEditorComp::GlobalAccentTrack::paintStepRange()
{
    // Writes pendingValue between lastColumn and hoverColumn with the same visible-range and
    // length limits as the instrument grid.
    if (auto* pattern = owner->pattern; pattern != nullptr && stepWidth > 0.0f)
        writeColumns (*pattern, pattern->globalAccentTrack, lastColumn, hoverColumn,
                      visibleColumns (*this, stepWidth, owner->margin), pendingValue);
    repaint();
    lastColumn = hoverColumn;
}

void PatternEditorComp::GlobalAccentTrack::paint (juce::Graphics& g)
{
    const auto& o = *owner;
    const int L = o.getLength();
    const float sw = stepWidth, H = (float) getHeight();

    if (const auto* pattern = o.pattern)
    {
        g.setColour (findColour (accentTrackStepColourId));
        for (int j = 0; j < L; ++j)
            if ((pattern->globalAccentTrack.getStep (j) & StepOn) != 0)
                g.fillRect (juce::Rectangle<float> ((float) j * sw, 0.0f, sw, H));
    }

    if (o.playStep >= 0 && o.playStep < L)
    {
        g.setColour (findColour (playStepColourId));
        g.fillRect (juce::Rectangle<float> ((float) o.playStep * sw, 0.0f, sw, H));
    }

    // The cursor shows only while the pointer is over this row or one of its children.
    if (hoverColumn >= 0 && isMouseOver (true))
    {
        g.setColour (findColour (cursorColourId));
        g.drawRect (juce::Rectangle<float> ((float) hoverColumn * sw, 0.0f, sw, H), 2.0f * o.margin);
    }

    g.setColour (findColour (lineColourId));
    BeatAndBarLines::paint (g, o, sw, H);
    // The numbers fill the whole row height from its top.
    BeatAndBarLines::paintNumbers (g, o, sw, 0.0f, H);
}
