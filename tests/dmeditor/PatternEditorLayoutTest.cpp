/*
 * Checks the pattern editor's layout, scrolling and drawing on the product skin's placeholder at
 * 100 % (width 1290) and 200 % (width 2580). Each test builds a PatternEditorRig, stops unless it
 * is ready, and drives it through `r.set` on parameter indices and mouse events sent through the
 * window's peer. It then reads the grid's computed fields or renders a component with
 * `GuiTest::render` and samples pixels. `expectNear` compares rectangles against the hand-computed
 * `atScaleOne` figures scaled up. `lineWidthAt` turns a rendered scan line into a line width, so
 * the beat, bar and bar-number tests can measure what the rows actually drew.
 */
#include "PatternEditorRig.h"

#include "../gui/GuiTestHelpers.h"
#include "engine/InstrumentType.h"

#include <iostream>

// The pattern editor's layout on the product skin's placeholder, scrolling, and the lines its
// step rows draw.

namespace
{
/** The figures the layout gives for the product skin's placeholder (536 x 340, tracks area 316 high,
    at scale 1), computed by hand from the layout rules; at 200 % every figure doubles. */
struct Figures
{
    // Pixel sizes at scale 1. The beat line is 2.25 margins (3.06 = 2.25 × 1.36) and the bar line
    // is 1.5 beat lines (4.59).
    float fontHeight, margin, beatLineWidth, barLineWidth, rowHeight, stepWidth;
    // The float areas the layout computes. tracksArea holds 17 rows and 16 steps: 17 × 16.737778 =
    // 284.542222 and 16 × 25.738178 = 411.810844.
    juce::Rectangle<float> accentLabelArea, labelsArea, accentArea, tracksArea, muteSoloArea;
    // Whole-pixel bounds of the child components, which must enclose the float areas above.
    juce::Rectangle<int> scrollBar, tracksViewport, accentViewport;
};

// Right and bottom edges sit one margin inside the placeholder: 122.829156 + 411.810844 = 534.64 =
// 536 − 1.36, and 30.097778 + 284.542222 = 314.64 = 316 − 1.36. The tracks viewport {122, 30, 413,
// 285} reaches 535 and 315, so it encloses that area.
const Figures atScaleOne {
    12.0f, 1.36f, 3.06f, 4.59f, 16.737778f, 25.738178f,
    { 1.36f, 1.36f, 63.9936f, 16.737778f },
    { 1.36f, 30.097778f, 63.9936f, 284.542222f },
    { 122.829156f, 1.36f, 411.810844f, 16.737778f },
    { 122.829156f, 30.097778f, 411.810844f, 284.542222f },
    { 77.3536f, 30.097778f, 33.475556f, 284.542222f },
    { 123, 326, 412, 12 },
    { 122, 30, 413, 285 },
    { 122, 1, 413, 18 },
};

// Scales position, size and tolerance alike. At 200 % an expected x of 1.36 becomes 2.72, checked
// within 4.0e-3.
void expectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float scale, const char* what)
{
    EXPECT_NEAR (actual.getX(), expected.getX() * scale, 2.0e-3f * scale) << what;
    EXPECT_NEAR (actual.getY(), expected.getY() * scale, 2.0e-3f * scale) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth() * scale, 2.0e-3f * scale) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight() * scale, 2.0e-3f * scale) << what;
}

/** The coverage of the row's vertical lines around a column boundary: the sum of alpha over the
    pixels of a horizontal scan line, in pixels of full coverage. The grid paints no background,
    so only lines (and steps, none here) cover it. */
float lineWidthAt (const juce::Image& image, float x, int y, float reach)
{
    // Sums alpha over the pixel columns from x − reach to x + reach, clamped to the image. With
    // reach at half a step, a fully opaque 3.06 px line alone in that span adds up to about 3.06.
    float covered = 0.0f;
    for (int px = juce::jmax (0, (int) (x - reach)); px <= juce::jmin (image.getWidth() - 1, (int) (x + reach)); ++px)
        covered += image.getPixelAt (px, y).getFloatAlpha();
    return covered;
}
} // namespace

TEST (PatternEditorLayout, TheProductPlaceholderGivesTheLayoutFiguresAtBothScales)
{
    // 1290 is the 100 % width and 2580 the 200 % width, giving s = 1 and s = 2.
    for (const int width : { 1290, 2580 })
    {
        SCOPED_TRACE (width);
        PatternEditorRig r (width);
        ASSERT_TRUE (r.ready);
        const float s = (float) width / 1290.0f;
        auto& g = r.grid();
        const auto& f = atScaleOne;
        ASSERT_EQ (g.getWidth(), juce::roundToInt (536 * s));
        ASSERT_EQ (g.getHeight(), juce::roundToInt (340 * s));
        // An exact float comparison holds here because 316 × 1 and 316 × 2 are exact.
        ASSERT_EQ (g.tracksAreaHeight, 316.0f * s);
        EXPECT_NEAR (g.fontHeight, f.fontHeight * s, 1.0e-4f);
        EXPECT_NEAR (g.margin, f.margin * s, 1.0e-4f);
        EXPECT_NEAR (g.beatLineWidth, f.beatLineWidth * s, 1.0e-4f);
        EXPECT_NEAR (g.barLineWidth, f.barLineWidth * s, 1.0e-4f);
        // Row height and step width come from divisions, so they get a looser tolerance than the
        // fixed sizes.
        EXPECT_NEAR (g.rowHeight, f.rowHeight * s, 1.0e-3f);
        EXPECT_NEAR (g.stepWidth, f.stepWidth * s, 1.0e-3f);
        expectNear (g.accentLabelArea, f.accentLabelArea, s, "accent label");
        expectNear (g.labelsArea, f.labelsArea, s, "labels");
        expectNear (g.accentArea, f.accentArea, s, "accent row");
        expectNear (g.tracksArea, f.tracksArea, s, "grid");
        expectNear (g.muteSoloArea, f.muteSoloArea, s, "mute/solo");
        // The integer bounds in Figures are given only for scale 1, so they are not checked at 200
        // %.
        if (width == 1290)
        {
            EXPECT_EQ (g.scrollBar.getBounds(), f.scrollBar);
            EXPECT_EQ (g.tracksViewport.getBounds(), f.tracksViewport);
            EXPECT_EQ (g.accentViewport.getBounds(), f.accentViewport);
        }
        // Containers in whole pixels; the grid's own step and row from its viewport.
        EXPECT_TRUE (g.tracksViewport.getBounds().toFloat().contains (g.tracksArea));
        EXPECT_TRUE (g.muteSoloGrid.getBounds().toFloat().contains (g.muteSoloArea));
        // The step cell inside the viewport is sized from the viewport's whole-pixel width: at
        // scale 1, 413 / 16 = 25.8125. That differs from the layout's 25.738178.
        EXPECT_FLOAT_EQ (g.tracks.stepWidth, (float) g.tracksViewport.getWidth() / 16.0f);
        EXPECT_FLOAT_EQ (g.tracks.rowHeight, (float) g.tracksViewport.getHeight() / 17.0f);
        // With 16 steps the truncation gives the viewport's full width, e.g. (int) (16 × 25.8125)
        // = 413.
        EXPECT_EQ (g.tracks.getWidth(), (int) (16.0f * g.tracks.stepWidth));
    }
}

TEST (PatternEditorLayout, OneStepMakesBothRowsOneStepWideWithTheEndLineAfterIt)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    // Parameter 376 sets the number of steps the rows span, as the widths checked below show.
    r.set (376, 1);
    EXPECT_EQ (g.tracks.getWidth(), (int) g.tracks.stepWidth);
    EXPECT_EQ (g.accentTrack.getWidth(), (int) g.accentTrack.stepWidth);
    // The range size equal to its limit means nothing is left to scroll.
    EXPECT_EQ (g.scrollBar.getCurrentRangeSize(), g.scrollBar.getMaximumRangeLimit()) << "the thumb fills the bar";
    EXPECT_NEAR (g.scrollBar.getMaximumRangeLimit(), g.stepWidth, 1.0e-4);

    // The end line: painted over the children, centred after the first column.
    const auto image = GuiTest::render (g);
    // The end line is expected one layout step right of the tracks area's left edge. At scale 1
    // that is 122.83 + 25.74 ≈ 148.57, so pixel column 148.
    const float endX = g.tracksArea.getX() + g.stepWidth;
    const int y = (int) g.tracksArea.getCentreY();
    const auto line = g.findColour (PatternEditorComp::lineColourId);
    EXPECT_EQ (image.getPixelAt ((int) endX, y).getARGB(), line.getARGB());
    // One step further lies past the only step, where no line is drawn.
    EXPECT_NE (image.getPixelAt ((int) (endX + g.stepWidth), y).getARGB(), line.getARGB()) << "nothing beyond it";
}

TEST (PatternEditorLayout, SixtyFourStepsScrollOneStepPerWheelNotchOverEitherRow)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    r.set (376, 64);
    // 64 steps span four views of 16, in pixels of the layout's step width.
    EXPECT_NEAR (g.scrollBar.getMaximumRangeLimit(), 64.0 * g.stepWidth, 1.0e-3) << "four views";
    EXPECT_NEAR (g.scrollBar.getCurrentRangeSize(), 16.0 * g.stepWidth, 1.0e-3);

    auto* peer = r.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    // Moves the pointer first so the peer sends the wheel event to the component now under it.
    // Each event advances the rig's clock by 10 ms, and messages are pumped so the scroll takes
    // effect.
    const auto wheel = [&] (juce::Point<int> at, float dx, float dy) {
        r.move (at);
        juce::MouseWheelDetails details { dx, dy, false, false, false };
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), r.time += 10, details);
        TestSupport::pumpMessages();
    };
    const auto start = [&] { return g.scrollBar.getCurrentRangeStart(); };
    // Fixed places on the screen (cells move while the view scrolls).
    const auto overGrid = r.editor->getLocalPoint (&g.tracksViewport, g.tracksViewport.getLocalBounds().getCentre());
    const auto overAccent = r.editor->getLocalPoint (&g.accentViewport, g.accentViewport.getLocalBounds().getCentre());

    // A negative vertical delta of half a notch moves one step toward later steps.
    wheel (overGrid, 0.0f, -0.5f);
    EXPECT_NEAR (start(), g.stepWidth, 1.0e-3) << "one notch towards later steps";
    wheel (overAccent, 0.0f, -0.5f);
    EXPECT_NEAR (start(), 2.0 * g.stepWidth, 1.0e-3) << "over the accent row too";
    EXPECT_EQ (g.accentViewport.getViewPositionX(), g.tracksViewport.getViewPositionX()) << "both rows show the same steps";
    // The viewport's position is the rounded scroll start: at scale 1, 2 × 25.74 = 51.48 gives 51.
    EXPECT_EQ (g.tracksViewport.getViewPositionX(), juce::roundToInt (2.0 * g.stepWidth));
    wheel (overGrid, 0.0f, 0.5f);
    EXPECT_NEAR (start(), g.stepWidth, 1.0e-3) << "and back";
    wheel (overGrid, 0.7f, 0.0f);
    EXPECT_NEAR (start(), g.stepWidth, 1.0e-3) << "the horizontal delta does nothing";
    wheel (r.rowCentre (g.tracksLabels, 3), 0.0f, -0.5f);
    EXPECT_NEAR (start(), g.stepWidth, 1.0e-3) << "over the labels nothing moves";
    // Sixty more notches from step 1 would reach step 61. The start stops at 64 − 16 = 48 steps,
    // the last full view.
    for (int i = 0; i < 60; ++i)
        wheel (overGrid, 0.0f, -0.5f);
    EXPECT_NEAR (start(), 48.0 * g.stepWidth, 1.0e-3) << "kept inside the limits";
    EXPECT_EQ (g.accentViewport.getViewPositionX(), g.tracksViewport.getViewPositionX());

    // A click now lands on the step under the pointer, in the last view.
    r.click (r.cell (5, 50));
    EXPECT_EQ (r.word (5, 50), 3);

    // Shortening while scrolled keeps the view inside the new range.
    r.set (376, 20);
    EXPECT_NEAR (start(), 4.0 * g.stepWidth, 1.0e-3);
    // Allows one pixel for rounding the view position and the row's width.
    EXPECT_LE (g.tracksViewport.getViewPositionX() + g.tracksViewport.getWidth(), g.tracks.getWidth() + 1);
    EXPECT_EQ (g.accentViewport.getViewPositionX(), g.tracksViewport.getViewPositionX());
    // Eight steps fit inside one view, so there is nothing to scroll and the start returns to 0.
    r.set (376, 8);
    EXPECT_EQ (start(), 0.0);
}

TEST (PatternEditorLayout, BeatAndBarLinesFollowRateAndModifier)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    r.set (376, 48);

    struct Case
    {
        int rate, modifier, beat, bar;
    };
    // Each case gives parameter 373 and parameter 374, then the expected beat and bar spacing in
    // steps. A beat of 0 means no beat lines, as in {4, 0, 0, 4}.
    const Case cases[] { { 3, 2, 3, 12 }, { 4, 0, 0, 4 }, { 2, 0, 4, 16 }, { 2, 1, 4, 16 }, { 1, 2, 12, 48 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + "/" + juce::String (c.modifier));
        r.set (373, c.rate);
        r.set (374, c.modifier);
        EXPECT_EQ (g.getBeatAndBar(), std::make_pair (c.beat, c.bar));

        const auto image = GuiTest::render (g.tracks);
        const float sw = g.tracks.stepWidth;
        // The middle of row 5, away from the bottom row, where bar numbers cover the lines.
        const int y = (int) (5.5f * g.tracks.rowHeight); // a row without bar numbers
        // Only inner boundaries 1 to 47 are checked; the row's outer edges at 0 and 48 are not.
        for (int k = 1; k < 48; ++k)
        {
            // A bar boundary takes the bar width, a beat boundary the beat width, and any other
            // boundary the thin margin width. For case {3, 2, 3, 12}: k = 12 gives 4.59, k = 3
            // gives 3.06, k = 1 gives 1.36. The `c.beat > 0` test keeps `k % 0` from being
            // evaluated.
            const float expected = k % c.bar == 0 ? g.barLineWidth : (c.beat > 0 && k % c.beat == 0 ? g.beatLineWidth : g.margin);
            EXPECT_NEAR (lineWidthAt (image, (float) k * sw, y, sw / 2.0f), expected, 0.35f) << "boundary " << k;
        }
    }
}

TEST (PatternEditorLayout, BarNumbersStartWithTwoOnTheBarLines)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    r.set (376, 40);
    r.set (373, 3); // 1/8: bars every 8 steps
    const auto image = GuiTest::render (g.tracks);
    // The middle of the bottom row, where the bar numbers are drawn.
    const int y = (int) ((float) g.tracks.getHeight() - 0.5f * g.tracks.rowHeight);
    // With 40 steps and bars every 8, this checks the bar lines at steps 8, 16, 24 and 32. Step 40
    // is the end of the row and is left out.
    for (int bar = 1; bar * 8 < 40; ++bar)
    {
        const float x = (float) (bar * 8) * g.tracks.stepWidth;
        // The number's box covers the line's surroundings in the bottom row only.
        EXPECT_GT (lineWidthAt (image, x, y, g.tracks.stepWidth / 2.0f), 0.3f * g.tracks.stepWidth) << bar;
        EXPECT_LT (lineWidthAt (image, x, (int) (5.5f * g.tracks.rowHeight), g.tracks.stepWidth / 2.0f), g.barLineWidth + 0.5f);
    }
}

TEST (PatternEditorLayout, TheHighlightFollowsTheHoveredTrackInEitherOrder)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    // With parameter 334 at 1, the hovered bottom row is expected to report highlighted row 0.
    r.set (334, 1);
    // The bottom row of the grid is the bass drum's.
    const auto bottom = r.editor->getLocalPoint (&g.tracks, juce::Point<float> (2.5f * g.tracks.stepWidth, (float) g.tracks.getHeight() - 2.0f)).roundToInt();
    r.move (bottom);
    EXPECT_EQ (g.highlightedRow, 0);
    const auto lit = GuiTest::render (g);
    // The editor's bottom-right pixel lies outside the pattern editor, so no row is highlighted.
    r.move (r.editor->getLocalBounds().getBottomRight() - juce::Point<int> (1, 1));
    EXPECT_EQ (g.highlightedRow, -1);
    const auto unlit = GuiTest::render (g);

    // Left of the text, mid-row: the bottom row of the labels, the mute/solo grid and the grid
    // change with the highlight, their top rows do not.
    const float bottomY = g.labelsArea.getBottom() - g.rowHeight / 2.0f, topY = g.labelsArea.getY() + g.rowHeight / 2.0f;
    for (const float x : { g.labelsArea.getX() + 2.0f, g.muteSoloArea.getX() + 2.0f, g.tracksArea.getX() + 3.0f })
    {
        EXPECT_NE (lit.getPixelAt ((int) x, (int) bottomY).getARGB(), unlit.getPixelAt ((int) x, (int) bottomY).getARGB()) << x;
        EXPECT_EQ (lit.getPixelAt ((int) x, (int) topY).getARGB(), unlit.getPixelAt ((int) x, (int) topY).getARGB()) << x;
    }

    // Clicking its "M" toggles the bass drum's mute.
    const auto mute = r.manager().getMuteParameterIndex (0);
    const bool before = r.manager().getBoolValue (mute);
    // Row 16 is the bottom of the 17 rows, and column 0 of two is the mute column.
    r.click (r.rowCentre (g.muteSoloGrid, 16, 0, 2));
    EXPECT_NE (r.manager().getBoolValue (mute), before);
}

TEST (PatternEditorLayout, IconsAndScrollBarTakeTheEditorsColours)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    const auto symbol = g.findColour (PatternEditorComp::symbolColourId);
    const auto accented = g.findColour (PatternEditorComp::accentedStepColourId);
    // If the symbol colour were opaque black, icons keeping their own black would pass the colour
    // check below.
    ASSERT_NE (symbol.getARGB(), 0xff000000u) << "the product's symbol colour is not the icons' black";

    // Each articulation draws its icon in the symbol colour over the step's fill.
    const int words[] { 7, 11, 19, 35 };
    for (int i = 0; i < 4; ++i)
        r.pattern().tracks[4].setStep (2 * i, words[i]);
    const auto image = GuiTest::render (g.tracks);
    for (int i = 0; i < 4; ++i)
    {
        // Whole-pixel cell bounds for clipping, so the icon search stays inside one step.
        const auto cell = juce::Rectangle<float> ((float) (2 * i) * g.tracks.stepWidth, 4.0f * g.tracks.rowHeight, g.tracks.stepWidth, g.tracks.rowHeight).toNearestIntEdges();
        const auto drawn = GuiTest::boundsOfPixels (image.getClippedImage (cell), [&] (juce::Colour c) {
            // A pixel counts as icon ink when each channel is within 8 of the symbol colour, which
            // allows for antialiasing.
            return std::abs (c.getRed() - symbol.getRed()) < 8 && std::abs (c.getGreen() - symbol.getGreen()) < 8 && std::abs (c.getBlue() - symbol.getBlue()) < 8;
        });
        // The ink must reach 0.4 of the row height and begin in the cell's left half. The pixel at
        // (2, 3) must show the accented fill, so each of these words is drawn accented.
        EXPECT_GT (drawn.getHeight(), (int) (0.4f * g.tracks.rowHeight)) << "icon " << i;
        EXPECT_LT (drawn.getX(), cell.getWidth() / 2) << "left-aligned";
        EXPECT_EQ (image.getPixelAt (cell.getX() + 2, cell.getY() + 3).getARGB(), accented.getARGB()) << "the accented fill";
    }

    // The scroll bar's own look takes its outline from the line colour and its thumb from the
    // label hover colour.
    EXPECT_EQ (g.scrollBarLookAndFeel.findColour (PatternEditorComp::scrollBarOutlineColourId), g.findColour (PatternEditorComp::lineColourId));
    EXPECT_EQ (g.scrollBarLookAndFeel.findColour (PatternEditorComp::scrollBarThumbColourId), g.findColour (PatternEditorComp::labelHoverColourId));
}

TEST (PatternEditorLayout, IconsAndScrollBarKeepTheEditorsColoursOutsideIt)
{
    // The editor's deletion takes the pattern editor out of the layer that holds it: the look
    // above it then defines none of its colours, and the ones it has stay.
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    auto& g = r.grid();
    const auto symbol = g.findColour (PatternEditorComp::symbolColourId);
    const auto outline = g.findColour (PatternEditorComp::lineColourId);
    const auto thumb = g.findColour (PatternEditorComp::labelHoverColourId);
    ASSERT_NE (symbol.getARGB(), 0xff000000u) << "the product's symbol colour is not the icons' black";

    const auto expectEditorsColours = [&] (const char* where)
    {
        // Replacing a colour by itself changes nothing and tells whether the icon holds it.
        for (size_t i = 0; i < g.tracks.icons.size(); ++i)
            EXPECT_TRUE (g.tracks.icons[i] != nullptr && g.tracks.icons[i]->replaceColour (symbol, symbol)) << where << ", icon " << i;
        EXPECT_EQ (g.scrollBarLookAndFeel.findColour (PatternEditorComp::scrollBarOutlineColourId), outline) << where;
        EXPECT_EQ (g.scrollBarLookAndFeel.findColour (PatternEditorComp::scrollBarThumbColourId), thumb) << where;
    };
    expectEditorsColours ("in the editor");

    auto* parent = g.getParentComponent();
    ASSERT_NE (parent, nullptr);
    // Kept so the editor goes back at the same place among its siblings.
    const int index = parent->getIndexOfChildComponent (&g);
    parent->removeChildComponent (&g);
    // Once detached, the look it inherits no longer supplies the symbol colour. The icons and
    // scroll bar must still hold the colours they took earlier.
    EXPECT_FALSE (g.getLookAndFeel().isColourSpecified (PatternEditorComp::symbolColourId)) << "the look outside the editor";
    expectEditorsColours ("outside the editor");

    parent->addChildComponent (&g, index);
    expectEditorsColours ("back in the editor");
}

TEST (PatternEditorLayout, EveryTrackNameIsDrawnWholeInsideItsLabelAtBothScales)
{
    for (const int width : { 1290, 2580 })
    {
        SCOPED_TRACE (width);
        PatternEditorRig r (width);
        ASSERT_TRUE (r.ready);
        auto& g = r.grid();
        // Track names use this font. The printed horizontal scale shows how much it is narrowed
        // from the grid's font to fit.
        const auto font = g.getTrackNameFont();
        EXPECT_FLOAT_EQ (font.getHeight(), g.fontHeight) << "the layout's text height";
        // The room is the label width minus 0.3 font heights of inset at each side. At scale 1
        // that is 63.9936 − 7.2 = 56.7936 px.
        EXPECT_FLOAT_EQ (g.getTrackNameWidth(), g.labelsArea.getWidth() - 0.6f * g.fontHeight);
        std::cout << "track names at " << width << ": horizontal scale " << font.getHorizontalScale() << " of "
                  << g.font.getHorizontalScale() << ", room " << g.getTrackNameWidth() << " px" << std::endl;

        // Labels in two plain colours without separators: the dark pixels of a row are its name.
        for (auto* label : { (juce::Component*) &g.tracksLabels, (juce::Component*) &g.accentLabel })
        {
            // White background, black text and transparent lines, so every dark pixel in a row
            // belongs to the name.
            label->setColour (PatternEditorComp::labelColourId, juce::Colours::white);
            label->setColour (PatternEditorComp::labelTextColourId, juce::Colours::black);
            label->setColour (PatternEditorComp::lineColourId, juce::Colours::transparentWhite);
        }
        const auto ink = [] (juce::Colour c) { return c.getBrightness() < 0.5f; };
        const float inset = 0.3f * g.fontHeight;

        const auto expectWhole = [&] (const juce::Image& image, juce::Rectangle<int> row, int track) {
            const auto name = TAMBOREL::trackName (track).toUpperCase();
            SCOPED_TRACE (name);
            EXPECT_LE (font.getStringWidthFloat (name), g.getTrackNameWidth());
            // The outline of the whole name in the labels' font against what the row shows: a
            // name cut at the column loses at least its last letter.
            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, name, 0.0f, 0.0f);
            juce::Path outline;
            glyphs.createPath (outline);
            const auto whole = outline.getBounds();
            const auto drawn = GuiTest::boundsOfPixels (image.getClippedImage (row), ink);
            ASSERT_FALSE (drawn.isEmpty());
            // The drawn name must be as wide as its full outline to within 2 px. A name clipped at
            // the column would come out narrower.
            EXPECT_NEAR ((float) drawn.getWidth(), whole.getWidth(), 2.0f);
            EXPECT_GE ((float) drawn.getX(), inset - 1.0f) << "inside the label's left inset";
            EXPECT_LE ((float) drawn.getRight(), (float) row.getWidth() - inset + 1.0f) << "right-aligned inside its inset";
        };

        const auto labels = GuiTest::render (g.tracksLabels);
        for (int row = 0; row < PatternEditorComp::numRows; ++row)
        {
            // Row edges are rounded as the label draws them. At scale 1, row 1 spans round(16.74)
            // = 17 to round(33.48) = 33.
            const int top = juce::roundToInt ((float) row * g.rowHeight), bottom = juce::roundToInt ((float) (row + 1) * g.rowHeight);
            // The last row's bottom is clamped to the image so the clip stays inside it.
            expectWhole (labels, { 0, top, labels.getWidth(), juce::jmin (bottom, labels.getHeight()) - top },
                         g.tracksLabels.rowTracks[(size_t) row]);
        }
        const auto accent = GuiTest::render (g.accentLabel);
        // The accent label is a single row, so its whole image is checked against the
        // global-accent track's name.
        expectWhole (accent, accent.getBounds(), PatternEditorComp::globalAccentTrack);
    }
}
