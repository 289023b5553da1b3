#include "skin/FrameComponent.h"

#include "skin/SkinValues.h"

#include <cmath>

FrameComponent::FrameComponent() = default;

FrameComponent::FrameComponent (const juce::ValueTree& element)
{
    using namespace SkinValues;
    // Every attribute but "name" is read only when present, so absent ones keep the member
    // defaults.
    setName (getText (element, "name"));
    if (element.hasProperty ("header"))
        header = getText (element, "header");
    if (element.hasProperty ("hdrPos"))
        hdrPos = parseJustification (getText (element, "hdrPos")).getFlags();
    if (element.hasProperty ("hdrJust"))
        hdrJust = parseJustification (getText (element, "hdrJust")).getFlags();
    if (element.hasProperty ("border"))
    {
        // Each band is limited like any other size in a description.
        auto widths = parseFourInts (getText (element, "border"));
        // Example: with maximumPixels at 1000, a band of -5000 becomes -1000.
        for (auto& width : widths)
            width = juce::jlimit (-maximumPixels, maximumPixels, width);
        // The four numbers go in top, left, bottom, right order.
        border = juce::BorderSize<int> (widths[0], widths[1], widths[2], widths[3]);
    }
    setColourFromAttribute (*this, backgroundColourId, element, "bkgCol");
    setColourFromAttribute (*this, borderColourId, element, "borderCol");
    setColourFromAttribute (*this, textColourId, element, "textCol");
    // Insets are computed only after border, header and hdrPos have all been read.
    updateInsets();
}

void FrameComponent::updateInsets()
{
    insets = border;
    // Without a header the insets equal the border.
    if (! hasHeader())
        return;
    const auto h = getHeaderHeight();
    // Example: top border 2, hdrPos 8 and header height 20 give a top inset of 20. Any other
    // hdrPos leaves the insets as the border.
    switch (hdrPos)
    {
        case 1: insets.setLeft (juce::jmax (insets.getLeft(), h)); break;
        case 2: insets.setRight (juce::jmax (insets.getRight(), h)); break;
        case 8: insets.setTop (juce::jmax (insets.getTop(), h)); break;
        case 16: insets.setBottom (juce::jmax (insets.getBottom(), h)); break;
        default: break;
    }
}

juce::Colour FrameComponent::getFrameColour (int colourId) const
{
    // A colour set on the component or its look-and-feel wins. Otherwise border and text get fixed
    // opaque defaults and every other id is fully transparent.
    if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
        return findColour (colourId);
    switch (colourId)
    {
        case borderColourId: return juce::Colour (0xff000000);
        case textColourId: return juce::Colour (0xffffffff);
        default: return juce::Colour (0x00000000);
    }
}

void FrameComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    // Panels clear fillsBackground while an image shows, so the image is not covered.
    if (fillsBackground)
    {
        const auto background = getFrameColour (backgroundColourId);
        if (background.getAlpha() != 0)
        {
            g.setColour (background);
            g.fillRect (getLocalBounds());
        }
    }

    // The bands come from the insets, so a header band is filled in the border colour too. Corners
    // are filled twice, which is harmless.
    if (insets.getTop() + insets.getLeft() + insets.getBottom() + insets.getRight() != 0)
    {
        g.setColour (getFrameColour (borderColourId));
        g.fillRect (0, 0, w, insets.getTop());
        g.fillRect (0, 0, insets.getLeft(), h);
        g.fillRect (0, h - insets.getBottom(), w, insets.getBottom());
        g.fillRect (w - insets.getRight(), 0, insets.getRight(), h);
    }

    if (header.isNotEmpty())
        paintHeader (g);
}

void FrameComponent::paintHeader (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto indent = getHeaderTextIndent();
    const auto top = insets.getTop(), left = insets.getLeft(), bottom = insets.getBottom(), right = insets.getRight();

    // The band is the inset on the header's side. For any other hdrPos nothing is drawn, which
    // matches updateInsets.
    int band = 0;
    switch (hdrPos)
    {
        case 1: band = left; break;
        case 2: band = right; break;
        case 8: band = top; break;
        case 16: band = bottom; break;
        default: return;
    }
    // Example: a band of 20 gives a 16-pixel bold font, a 16-pixel text box and a 2-pixel offset
    // into the band.
    const auto fh = 0.8f * (float) band;
    const auto boxHeight = (int) std::ceil (fh);
    const auto offset = (int) (fh / 8.0f);

    g.setColour (getFrameColour (textColourId));
    g.setFont (g.getCurrentFont().withHeight (fh).boldened());
    const auto justification = juce::Justification (hdrJust);

    switch (hdrPos)
    {
        case 8:
        case 16:
            // No text is drawn when the side insets leave no width.
            if (w > left + right)
            {
                // Example: w 200, left and right 2, indent 4 give x 4 and a width of 192.
                const auto x = juce::jmax (indent, left);
                const auto y = hdrPos == 8 ? offset : h - bottom + offset;
                g.drawText (header, x, y, w - juce::jmax (2 * indent, left + right), boxHeight, justification, true);
            }
            break;
        case 1:
            if (h > top + bottom)
            {
                juce::Graphics::ScopedSaveState state (g);
                // (x, y) -> (y - H, H - x): a quarter turn counter-clockwise, so the text reads from
                // the bottom up with the tops of the letters toward the left edge.
                g.addTransform (juce::AffineTransform (0.0f, 1.0f, (float) -h, -1.0f, 0.0f, (float) h));
                // In the turned space, text x counts up from the bottom edge, starting past the
                // bottom inset or the indent. y = h + offset lands offset pixels right of the left
                // edge. The length leaves the top and bottom clear.
                g.drawText (header, juce::jmax (indent, bottom), h + offset,
                            h - juce::jmax (indent, top) - juce::jmax (indent, bottom), boxHeight, justification, true);
            }
            break;
        case 2:
            if (h > top + bottom)
            {
                juce::Graphics::ScopedSaveState state (g);
                const auto length = h - juce::jmax (indent, top) - juce::jmax (indent, bottom);
                // The same quarter turn, shifted by the width: a text x of w - t lands at height
                // t, and a text y of offset - right lands at w - right + offset, offset pixels
                // into the right band.
                g.addTransform (juce::AffineTransform (0.0f, 1.0f, (float) w, -1.0f, 0.0f, (float) w));
                g.drawText (header, w - juce::jmax (indent, top) - length, offset - right, length, boxHeight,
                            justification, true);
            }
            break;
        default: break;
    }
}
