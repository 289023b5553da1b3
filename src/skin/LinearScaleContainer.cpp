/*
 * Draws a scale of ticks, value texts, an optional plate and a caption around a control. The
 * constructor parses the description once. updateLayout places the ticks, values and caption in
 * control coordinates, then shifts everything so that no area starts below 0, and derives the
 * insets from that shift and the total extent. paintDecoration draws with those shifted areas, so
 * it relies on updateLayout having run since the last change.
 */
#include "skin/LinearScaleContainer.h"

#include "parameters/SeparatedText.h"
#include "skin/SkinValues.h"

#include <cmath>

namespace
{
juce::BorderSize<int> borderOf (const juce::String& text)
{
    // BorderSize takes top, left, bottom, right, so the four numbers are read in that order, each
    // limited to the largest skin size either way.
    const auto four = parseFourInts (text);
    const auto limit = [] (int v) { return juce::jlimit (-SkinValues::maximumPixels, SkinValues::maximumPixels, v); };
    return { limit (four[0]), limit (four[1]), limit (four[2]), limit (four[3]) };
}
} // namespace

int LinearScaleContainer::parseScale (const juce::String& text, std::array<bool, maximumPositions>& major)
{
    major.fill (false);
    int count = 0;
    // Each character is one position, up to 32. For example, "-..-" gives 4 positions, with majors
    // at 0 and 3.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && count < maximumPositions; ++p)
        major[(size_t) count++] = *p == '-';
    return count;
}

int LinearScaleContainer::limitInset (float inset)
{
    // NaN and infinity give 0, and a negative inset gives 0 as well.
    return std::isfinite (inset) ? (int) juce::jlimit (0.0f, (float) SkinValues::maximumPixels, inset) : 0;
}

LinearScaleContainer::LinearScaleContainer (const juce::ValueTree& element, juce::Component& controlToScale)
    : Container (controlToScale)
{
    label.setLookAndFeel (&labelLF);
    using namespace SkinValues;
    positionCount = parseScale (getText (element, "scale"), major);
    // Only parsed positions count; the flags after them stay false from the fill.
    anyMajor = std::any_of (major.begin(), major.begin() + positionCount, [] (bool b) { return b; });

    values = SeparatedText::splitKeepingEmpty (getText (element, "values"), ';');
    // Texts beyond 256 are dropped before any widths are measured.
    values.removeRange (maximumValues, values.size());
    for (const auto& v : values)
        maxValueWidth = juce::jmax (maxValueWidth, valueFont.getStringWidthFloat (v));

    if (element.hasProperty ("txtCol"))
        textColour = parseColour (getText (element, "txtCol"));
    if (element.hasProperty ("position"))
        position = parseJustification (getText (element, "position")).getFlags();
    padding = borderOf (getText (element, "padding"));
    bkgInset = borderOf (getText (element, "bkgInset"));
    if (element.hasProperty ("bkgCol"))
        bkgColour = parseColour (getText (element, "bkgCol"));
    bkgState = getBool (element, "bkgState");
    labelLines = parseItemList (label, getText (element, "label"), labelLF.labelFont, labelMaxLineWidth);

    label.setColour (juce::Label::textColourId, textColour);
    label.setJustificationType (juce::Justification::centred);
    addChildComponent (label);
    updateLabelVisibility();
}

LinearScaleContainer::~LinearScaleContainer()
{
    label.setLookAndFeel (nullptr);
}

bool LinearScaleContainer::isSide() const noexcept
{
    return position == juce::Justification::left || position == juce::Justification::right
        || position == juce::Justification::top || position == juce::Justification::bottom;
}

void LinearScaleContainer::updateLayout()
{
    const auto w = (float) getControl().getWidth();
    const auto h = (float) getControl().getHeight();
    // The band is as deep as the longest tick: majors are 12 px and minors 9 px, matching
    // paintDecoration.
    const auto tick = anyMajor ? 12.0f : 9.0f;
    const auto fh = valueFont.getHeight();
    const auto pt = (float) padding.getTop(), pl = (float) padding.getLeft();
    const auto pb = (float) padding.getBottom(), pr = (float) padding.getRight();
    const bool hasValues = ! values.isEmpty();

    insets = {};
    ticksArea = valuesArea = {};
    float farPadding = 0.0f;
    // With neither positions nor values, both areas stay empty and only the caption can add room.
    if (positionCount > 0 || hasValues)
    {
        switch (position)
        {
            case juce::Justification::left:
                // The band ends the right padding before the control's left edge and is shortened
                // by the top and bottom padding. For example, pr = 2 and tick = 12 give x from -14
                // to -2.
                ticksArea = { -pr - tick, pt, tick, h - pt - pb };
                if (hasValues)
                    valuesArea = positionCount == 0
                                     ? juce::Rectangle<float> (-pr - maxValueWidth - 1.0f, ticksArea.getY(), maxValueWidth + 1.0f, ticksArea.getHeight())
                                     : juce::Rectangle<float> (ticksArea.getX() - 1.0f - maxValueWidth, ticksArea.getY(), maxValueWidth, ticksArea.getHeight());
                farPadding = pl;
                break;
            case juce::Justification::right:
                ticksArea = { w + pl, pt, tick, h - pt - pb };
                if (hasValues)
                    valuesArea = positionCount == 0
                                     ? juce::Rectangle<float> (ticksArea.getX(), ticksArea.getY(), maxValueWidth, ticksArea.getHeight())
                                     : juce::Rectangle<float> (ticksArea.getRight() + 1.0f, ticksArea.getY(), maxValueWidth, ticksArea.getHeight());
                farPadding = pr;
                break;
            case juce::Justification::top:
                ticksArea = { pl, -pb - tick, w - pl - pr, tick };
                if (hasValues)
                    valuesArea = positionCount == 0
                                     ? juce::Rectangle<float> (ticksArea.getX(), ticksArea.getBottom() - fh, ticksArea.getWidth(), fh)
                                     : juce::Rectangle<float> (ticksArea.getX(), ticksArea.getY() - 1.0f - fh, ticksArea.getWidth(), fh);
                farPadding = pt;
                break;
            case juce::Justification::bottom:
                ticksArea = { pl, h + pt, w - pl - pr, tick };
                if (hasValues)
                    valuesArea = positionCount == 0
                                     ? juce::Rectangle<float> (ticksArea.getX(), ticksArea.getY(), ticksArea.getWidth(), fh)
                                     : juce::Rectangle<float> (ticksArea.getX(), ticksArea.getBottom() + 1.0f, ticksArea.getWidth(), fh);
                farPadding = pb;
                break;
            default: break;
        }
    }

    const juce::Rectangle<float> controlArea (0.0f, 0.0f, w, h);
    // Values always lie beyond the ticks on the same side, so their union with the control covers
    // the ticks too.
    const auto u = controlArea.getUnion (hasValues ? valuesArea : ticksArea);

    const auto lines = juce::jmin (labelLines, LabelContainer::maximumLayoutLines);
    // The caption is at least as wide as control plus scale, and its own longest line counts only
    // up to 120 px.
    const auto labelWidth = juce::jmax (u.getWidth(), juce::jmin (labelMaxLineWidth, 120.0f));
    // The y is measured from the top of the union, which the shift below moves to 0, so it already
    // sits one pixel and the far padding below control and scale. That is why only its x is
    // shifted afterwards.
    labelArea = { u.getCentreX() - labelWidth / 2.0f, u.getHeight() + 1.0f + farPadding, labelWidth,
                  (float) lines * labelLF.labelFont.getHeight() };

    // The most negative origin, with 0 for the control itself. Shifting by it makes every area
    // non-negative and puts the control at (-dx, -dy).
    const auto dx = juce::jmin (0.0f, ticksArea.getX(), valuesArea.getX(), labelArea.getX());
    const auto dy = juce::jmin (0.0f, ticksArea.getY(), valuesArea.getY(), labelArea.getY());
    ticksArea.translate (-dx, -dy);
    valuesArea.translate (-dx, -dy);
    labelArea.setX (labelArea.getX() - dx);
    // A negative far padding can lift the caption above the top. It is held at 0.
    if (labelArea.getY() < 0.0f)
        labelArea.setY (0.0f);

    const auto r = juce::Rectangle<float> (-dx, -dy, w, h).getUnion (hasValues ? valuesArea : ticksArea);
    const auto t = r.getUnion (labelArea);
    // Top and left are the shift; bottom and right are whatever the total extent exceeds the
    // control by. For example, a bottom scale on 100 x 40 with no padding, 9 px ticks and one 16
    // px caption line puts the caption at y = 49 + 1 = 50 and gives t a height of 66, so the
    // bottom inset is 26.
    insets = { limitInset (-dy), limitInset (-dx), limitInset (t.getHeight() - h + dy), limitInset (t.getWidth() - w + dx) };
    label.setBounds (labelArea.toNearestInt());
}

juce::Colour LinearScaleContainer::getPlateColour() const
{
    // Any non-transparent plate colour from the description wins.
    if (bkgColour.getAlpha() != 0)
        return bkgColour;
    // Each channel moves two thirds of the way from the text colour to white. For example, black
    // text gives 85, a grey plate.
    const auto third = [] (juce::uint8 c) { return (juce::uint8) (255.0 - (255.0 - c) * 2.0 / 3.0); };
    return juce::Colour (third (textColour.getRed()), third (textColour.getGreen()), third (textColour.getBlue()),
                         textColour.getAlpha());
}

void LinearScaleContainer::paintDecoration (juce::Graphics& g)
{
    const auto controlArea = getControl().getBounds();
    if (bkgState)
    {
        g.setColour (getPlateColour());
        // The plate covers the control's bounds less the plate inset on each side.
        g.fillRect (juce::Rectangle<int> (controlArea.getX() + bkgInset.getLeft(), controlArea.getY() + bkgInset.getTop(),
                                          controlArea.getWidth() - bkgInset.getLeftAndRight(),
                                          controlArea.getHeight() - bkgInset.getTopAndBottom()));
    }
    // Ticks are drawn whenever the scale has positions: the layout keeps their band in any case.
    if (! isSide() || (positionCount == 0 && values.isEmpty()))
        return;

    g.setColour (textColour);
    g.setFont (valueFont);
    const bool vertical = position == juce::Justification::left || position == juce::Justification::right;
    const auto bandStart = vertical ? ticksArea.getY() : ticksArea.getX();
    const auto bandLength = vertical ? ticksArea.getHeight() : ticksArea.getWidth();
    // Ticks and values share the same n slots, spread evenly from the band's start to its end. For
    // example, a 100 px band with n = 5 gives slots at 0, 25, 50, 75 and 100, and n = 1 puts the
    // single slot at the start.
    const auto n = juce::jmax (values.size(), positionCount);
    const auto fh = valueFont.getHeight();
    for (int i = 0; i < n; ++i)
    {
        const auto p = n > 1 ? bandStart + (float) i * (bandLength / (float) (n - 1)) : bandStart;
        if (i < positionCount)
        {
            const auto length = major[(size_t) i] ? 12.0f : 9.0f;
            // When majors exist, minors are indented 3 px on left and top scales, so every tick
            // ends flush on the side facing the control.
            const auto s = ! major[(size_t) i] && anyMajor ? 3.0f : 0.0f;
            switch (position)
            {
                // Each tick is 2 px thick and centred on its slot.
                case juce::Justification::left: g.fillRect (ticksArea.getX() + s, p - 1.0f, length, 2.0f); break;
                case juce::Justification::right: g.fillRect (ticksArea.getX(), p - 1.0f, length, 2.0f); break;
                case juce::Justification::top: g.fillRect (p - 1.0f, ticksArea.getY() + s, 2.0f, length); break;
                default: g.fillRect (p - 1.0f, ticksArea.getY(), 2.0f, length); break;
            }
        }
        if (i < values.size())
        {
            switch (position)
            {
                case juce::Justification::left:
                    // Left-scale values are right-aligned against the ticks and vertically centred
                    // on the slot. Top and bottom values get a 60 px box centred on it.
                    g.drawText (values[i], juce::Rectangle<float> (valuesArea.getX(), p - fh / 2.0f, maxValueWidth, fh),
                                juce::Justification::centredRight, true);
                    break;
                case juce::Justification::right:
                    g.drawText (values[i], juce::Rectangle<float> (valuesArea.getX(), p - fh / 2.0f, maxValueWidth, fh),
                                juce::Justification::centredLeft, true);
                    break;
                case juce::Justification::top:
                    g.drawText (values[i], juce::Rectangle<float> (p - 30.0f, valuesArea.getY(), 60.0f, fh),
                                juce::Justification::centred, true);
                    break;
                default:
                    g.drawText (values[i], juce::Rectangle<float> (p - 30.0f, valuesArea.getY(), 60.0f, fh),
                                juce::Justification::centredTop, true);
                    break;
            }
        }
    }
}
