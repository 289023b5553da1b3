/*
 * Reads the texts, colour, tick pattern and arc angle from the element, then lays out spokes, end
 * texts, a top text and a caption around the control and paints them. updateLayout measures in the
 * control's own coordinates with the knob's centre at half its shorter side, unions all areas,
 * turns how far that union reaches past the control into insets, and shifts every area so the
 * union starts at 0,0. paintDecoration draws from the centre and areas updateLayout stored, so
 * layout runs before painting.
 */
#include "skin/CircularScaleContainer.h"

#include "skin/SkinValues.h"

#include <cmath>

CircularScaleContainer::CircularScaleContainer (const juce::ValueTree& element, juce::Component& controlToScale)
    : Container (controlToScale)
{
    // Reset to null in the destructor, so the label keeps no look-and-feel pointer past this
    // object.
    label.setLookAndFeel (&labelLF);
    using namespace SkinValues;
    minText = getText (element, "min");
    midText = getText (element, "mid");
    maxText = getText (element, "max");
    if (element.hasProperty ("txtCol"))
        textColour = parseColour (getText (element, "txtCol"));
    positionCount = LinearScaleContainer::parseScale (
        element.hasProperty ("scale") ? getText (element, "scale") : juce::String ("-....-....-"), major);
    // Clamped to -180 ... 0: the spokes run from angle to -angle, so -150 spans 300 degrees.
    angle = (float) juce::jlimit (-180.0, 0.0, getNumber (element, "angle", -150.0));
    labelLines = parseItemList (label, getText (element, "label"), labelLF.labelFont, labelMaxLineWidth);

    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centred);
    addChildComponent (label);
    updateLabelVisibility();
}

CircularScaleContainer::~CircularScaleContainer()
{
    label.setLookAndFeel (nullptr);
}

void CircularScaleContainer::updateLayout()
{
    const auto w = (float) getControl().getWidth();
    const auto h = (float) getControl().getHeight();
    const auto d = juce::jmin (w, h);
    // The spokes reach 8 past the knob's edge; side is the square around them, from -8 to d + 8.
    const auto r = d / 2.0f + 8.0f;
    const auto side = d + 16.0f;
    const auto fh = textFont.getHeight();
    diameter = d;
    centre = { d / 2.0f, d / 2.0f };

    midArea = minArea = maxArea = labelArea = {};
    if (midText.isNotEmpty())
    {
        const auto midWidth = juce::jmax (side, 60.0f);
        // Just above that square, at least 60 wide and one font height plus 2 tall.
        midArea = { d / 2.0f - midWidth / 2.0f, -8.0f - (fh + 2.0f), midWidth, fh + 2.0f };
    }
    if (minText.isNotEmpty() || maxText.isNotEmpty())
    {
        // The points of the circle at -150 and +150 degrees.
        const auto a = r * 0.5f;
        // At 150 degrees from twelve o'clock the point lies r times 0.5 sideways and r times 0.866
        // below the centre.
        const auto c = r * 0.8660254f;
        // e.g. d 40: r 28, a 14, c about 24.2, so minArea starts at x -56, y about 39.2; each box
        // sits 2 beyond the point.
        minArea = { d / 2.0f - a - 62.0f, d / 2.0f + c - 5.0f, 60.0f, fh };
        maxArea = { d / 2.0f + a + 2.0f, d / 2.0f + c - 5.0f, 60.0f, fh };
    }
    // The union may start left of or above 0, since areas are in the control's coordinates.
    const auto u = juce::Rectangle<float> (-8.0f, -8.0f, side, side).getUnion (midArea).getUnion (minArea).getUnion (maxArea);

    if (label.getText().isNotEmpty())
    {
        // At most maximumLayoutLines lines get room, however many the caption has.
        const auto lines = juce::jmin (labelLines, LabelContainer::maximumLayoutLines);
        labelArea = { u.getX(), u.getBottom() + 2.0f, u.getWidth(), (float) lines * labelLF.labelFont.getHeight() };
        if (labelArea.getWidth() < 120.0f)
            labelArea = labelArea.withSizeKeepingCentre (120.0f, labelArea.getHeight());
    }
    const auto t = u.getUnion (labelArea);
    // Each inset is how far the union reaches past that edge (top, left, bottom, right); e.g. a
    // top at -30 gives 30, passed through limitInset.
    insets = { LinearScaleContainer::limitInset (-t.getY()), LinearScaleContainer::limitInset (-t.getX()),
               LinearScaleContainer::limitInset (t.getBottom() - h), LinearScaleContainer::limitInset (t.getRight() - w) };
    // Everything moves with the union's top left to 0,0, the centre too, so the spokes stay around
    // the knob.
    const auto shift = juce::Point<float> (-t.getX(), -t.getY());
    midArea += shift;
    minArea += shift;
    maxArea += shift;
    labelArea += shift;
    centre += shift;
    label.setBounds (labelArea.toNearestInt());
}

juce::Array<float> CircularScaleContainer::getSpokeAngles() const
{
    // One position has no step to spread by: its spoke sits at the arc's start.
    const auto step = positionCount > 1 ? std::abs (2.0f * angle) / (float) (positionCount - 1) : 0.0f;
    juce::Array<float> angles;
    for (int i = 0; i < positionCount; ++i)
        angles.add (angle + (float) i * step);
    return angles;
}

void CircularScaleContainer::paintDecoration (juce::Graphics& g)
{
    g.setColour (textColour);
    const auto r = diameter / 2.0f + 8.0f;
    const auto angles = getSpokeAngles();
    for (int i = 0; i < angles.size(); ++i)
    {
        // Degrees to radians; y grows downward, so angle 0 points up and positive angles turn
        // clockwise.
        const auto radians = angles[i] * 0.017453294f;
        g.drawLine ({ centre, { centre.x + r * std::sin (radians), centre.y - r * std::cos (radians) } },
                    major[(size_t) i] ? 3.0f : 1.2f);
    }
    g.setFont (textFont);
    if (midText.isNotEmpty())
        g.drawText (midText, midArea, juce::Justification::centred, false);
    // The min text is right-aligned towards its spoke end, the max text left-aligned.
    if (minText.isNotEmpty())
        g.drawText (minText, minArea, juce::Justification::centredRight, false);
    if (maxText.isNotEmpty())
        g.drawText (maxText, maxArea, juce::Justification::centredLeft, false);
}
