// The randomizer's density knobs: their figures and drawing, the row highlight, and a drag on the
// product skin that moves the density and so the drawn steps.

#include "ProductEditorFixture.h"

#include "dmeditor/PatternEditorComp.h"
#include "dmeditor/PatternEditorRandomizerKnob.h"
#include "engine/Pattern.h"

namespace
{
// A colour no skin uses, set on both the wrapper and its inner knob, so the ring test below can
// match it channel for channel.
const juce::Colour line (0xff123456);

// Paints only the inner knob into a transparent 100 x 100 image, so any pixel with alpha was drawn
// by the knob. The value is set without notification so no listener reacts. The wrapper is
// disabled rather than the knob, and the knob then reads as disabled through its parent.
juce::Image paintedKnob (float value, bool enabled)
{
    PatternEditorRandomizerKnob knob;
    knob.setColour (PatternEditorComp::lineColourId, line);
    knob.knob.setColour (PatternEditorComp::lineColourId, line);
    knob.setSize (100, 100);
    knob.knob.setValue (value, juce::dontSendNotification);
    knob.setEnabled (enabled);
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    knob.knob.paint (g);
    return image;
}
} // namespace

TEST (RandomizerKnobFigures, TheKnobCoversTheComponentAndTheCaptionSitsInTheRing)
{
    PatternEditorRandomizerKnob knob;
    knob.setSize (100, 100);
    EXPECT_EQ (knob.knob.getBounds(), juce::Rectangle<int> (0, 0, 100, 100));
    // The caption is a 40-pixel band, rows 32 to 71, inside the 100 x 100 ring.
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 32, 100, 40));
    // The caption takes no clicks, and as child 0 it is painted first, so the knob above it gets
    // the drag.
    bool clicks = true, childClicks = true;
    knob.label.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_EQ (knob.getIndexOfChildComponent (&knob.label), 0) << "the knob lies on top of its caption";
}

TEST (RandomizerKnobFigures, ThePointerRunsFromLowerLeftToLowerRight)
{
    // R = 45 around (50, 50); the pointer's middle lies at 0.8 R: at -145 degrees (29.4, 79.5),
    // at +145 degrees (70.6, 79.5), at 0 degrees (50, 14).
    const auto at0 = paintedKnob (0.0f, true), at1 = paintedKnob (1.0f, true), atHalf = paintedKnob (0.5f, true);
    // Alpha above 128 counts as painted, so a faint anti-aliased fringe near a tested point does
    // not pass.
    const auto painted = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() > 128; };
    EXPECT_TRUE (painted (at0, 29, 79));
    EXPECT_FALSE (painted (at0, 71, 79));
    EXPECT_TRUE (painted (at1, 71, 79));
    EXPECT_FALSE (painted (at1, 29, 79));
    EXPECT_TRUE (painted (atHalf, 50, 14));
    // The centre stays empty because the pointer's inner end lies 0.6 R, 27 pixels, from it.
    EXPECT_FALSE (painted (atHalf, 50, 50)) << "the pointer starts at 0.6 R";
    // The ring: thickness 3.5 at inset 3.5, so its line passes near x = 3.5 on the middle row.
    EXPECT_TRUE (painted (at0, 3, 50));
    // The alpha is forced to 255 before comparing, so an edge pixel only partly covered still
    // shows the ring is drawn in the line colour.
    EXPECT_EQ (at0.getPixelAt (3, 50).withAlpha ((juce::uint8) 255), line);
}

TEST (RandomizerKnobFigures, ADisabledKnobDrawsAtHalfAlpha)
{
    // Pixel (29, 79) lies on the pointer at value 0. It is fully opaque when enabled and about 128
    // when disabled, allowing 2 for rounding.
    const auto enabled = paintedKnob (0.0f, true), disabled = paintedKnob (0.0f, false);
    EXPECT_EQ (enabled.getPixelAt (29, 79).getAlpha(), 255);
    EXPECT_NEAR (disabled.getPixelAt (29, 79).getAlpha(), 128, 2);
}

TEST (RandomizerKnobsOnTheProductSkin, HoverHighlightsTheRowAndADragMovesTheDensity)
{
    // Selects pattern 0 (343) and the Randomize edit mode (344 = 2), which shows the density
    // knobs. Knob 2 is the snare row, captioned SD.
    ProductSkinTests::ProductEditor product;
    ASSERT_TRUE (product.installed);
    product.set (343, 0);
    product.set (344, 2);
    auto& patternEditor = product.editor->getPatternEditor();
    auto& knob = patternEditor.randomizerKnobs[2];
    ASSERT_TRUE (knob.isShowing());
    EXPECT_EQ (knob.label.getText(), "SD");

    product.move (knob, knob.getLocalBounds().getCentre());
    EXPECT_EQ (patternEditor.highlightedRow, 2);
    EXPECT_TRUE (knob.knob.isMouseOver()) << "where the display server has the pointer too";
    // Moving the pointer to the editor's corner, away from every knob, clears the row highlight to
    // -1.
    product.move (*product.editor, { 1, 1 });
    EXPECT_EQ (patternEditor.highlightedRow, -1);
    EXPECT_FALSE (knob.isMouseOver (true));

    auto& pattern = product.rig.plugin().getSequencer().getBank().getPattern (0);
    // Empties pattern 0 and sets the snare density to 0, so after a seed is drawn the snare track
    // is empty and any later snare step comes from the drag.
    pattern.copyFrom (Pattern());
    product.set (81, 0); // SD Random Amount
    patternEditor.randomizer.drawNextSeed();
    EXPECT_TRUE (pattern.tracks[2].isEmpty());
    const auto othersBefore = pattern.toXmlText (false);
    const auto snareBefore = pattern.tracks[2].getStepsText();

    // An upward drag on the knob raises the density; the randomizer then writes snare steps.
    const auto centre = knob.getLocalBounds().getCentre();
    // Dragging upward 200 pixels in 10-pixel moves with the left button held raises the density
    // past half.
    product.press (knob, centre);
    for (int dy = 10; dy <= 200; dy += 10)
        product.mouse (knob, centre.translated (0, -dy), juce::ModifierKeys::leftButtonModifier);
    product.release (knob, centre.translated (0, -200));
    EXPECT_GT (product.manager().getParameter (81)->getNormalisedValue(), 0.5f);
    EXPECT_FALSE (pattern.tracks[2].isEmpty());
    // Putting the old snare text back into the new XML must give the old XML, so no other track
    // changed.
    EXPECT_EQ (pattern.toXmlText (false).replace (pattern.tracks[2].getStepsText(), snareBefore), othersBefore)
        << "only the snare track changed";
}
