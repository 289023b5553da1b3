// Lamps, meters, digits, text strips, keys, mixer bars and pictures.

#include "SkinArt.h"

#include <cmath>

namespace SkinArt
{
namespace
{
// A linear, not radial, gradient from light at the top-left corner to dark at the bottom-right
// corner, so a surface reads as lit from the upper left.
juce::ColourGradient litGradient (juce::Rectangle<float> area, juce::Colour light, juce::Colour dark)
{
    return juce::ColourGradient (light, area.getX(), area.getY(), dark, area.getRight(), area.getBottom(), false);
}

/** A lit element: a glow around, the colour, a hot spot towards the light. */
void glow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool round)
{
    // The halo goes down first at 22 % alpha, so the solid colour and hot spot then cover its
    // middle. A round halo grows by a quarter of the width on each side: a 10-pixel lens gets a
    // 15-pixel halo.
    g.setColour (colour.withAlpha (0.22f));
    if (round)
        g.fillEllipse (area.expanded (area.getWidth() * 0.25f));
    else
        g.fillRoundedRectangle (area.expanded (1.5f), 2.0f);
    g.setColour (colour);
    if (round)
        g.fillEllipse (area);
    else
        g.fillRoundedRectangle (area, 1.0f);
    // A radial gradient centred 35 % across and 30 % down, fading from 55 % white to clear by the
    // bottom centre, so the hot spot sits towards the upper left.
    juce::ColourGradient hot (juce::Colours::white.withAlpha (0.55f), area.getX() + area.getWidth() * 0.35f,
                              area.getY() + area.getHeight() * 0.3f, juce::Colours::transparentWhite,
                              area.getCentreX(), area.getBottom(), true);
    g.setGradientFill (hot);
    if (round)
        g.fillEllipse (area);
    else
        g.fillRoundedRectangle (area, 1.0f);
}

// Keeps the hue but drops to a quarter of the brightness and 55 % of the saturation, so the off
// state still reads as the same colour.
juce::Colour unlit (juce::Colour colour)
{
    return colour.withMultipliedBrightness (0.25f).withMultipliedSaturation (0.55f);
}
} // namespace

// Two frames: frame 0 off, frame 1 lit. The bezel sits one pixel inside the cell, and the lens is
// inset a further 20 % of the bezel's width on each side. For a diameter of 20 that gives an
// 18-pixel bezel and a 10.8-pixel lens.
juce::Image lamp (const Context& c, float diameter, juce::Colour colour)
{
    return makeStrip (c, diameter, diameter, 2, [&] (juce::Graphics& g, int frame) {
        const auto bezel = juce::Rectangle<float> (diameter, diameter).reduced (1.0f);
        recessedWell (g, c, bezel, bezel.getWidth() * 0.5f, c.palette.groove);
        const auto lens = bezel.reduced (bezel.getWidth() * 0.2f);
        if (frame == 1)
            glow (g, lens, colour, true);
        else
        {
            // The off lens keeps the lit surface's diagonal gradient, from a brightened dark tone
            // to the dark tone, so it still shows some shape.
            g.setGradientFill (litGradient (lens, unlit (colour).brighter (0.4f), unlit (colour)));
            g.fillEllipse (lens);
        }
    });
}

// Has segments + 1 frames: frame n lights the first n segments, so frame 0 is all dark and the
// last frame is all lit. A square area counts as vertical.
juce::Image meter (const Context& c, float width, float height, int segments)
{
    const auto& p = c.palette;
    const bool vertical = height >= width;
    return makeStrip (c, width, height, segments + 1, [&] (juce::Graphics& g, int frame) {
        const auto area = juce::Rectangle<float> (width, height);
        recessedWell (g, c, area, 2.0f, p.groove);
        const auto inner = area.reduced (2.5f);
        const float length = vertical ? inner.getHeight() : inner.getWidth();
        // For a vertical meter 100 high, inner is 95 high, and 10 segments give 9.5-pixel cells.
        const float cell = length / (float) segments;
        for (int i = 0; i < segments; ++i)
        {
            // Spreads i over 0..1 across the segments; jmax keeps a one-segment meter from
            // dividing by zero. With 10 segments, i = 0..5 stay green (5/9 ≈ 0.56), 6 and 7 take
            // the accent (0.67, 0.78), and 8 and 9 are red (0.89, 1.0).
            const float fraction = (float) i / (float) juce::jmax (1, segments - 1);
            const auto colour = fraction > 0.85f ? p.red : (fraction > 0.65f ? p.accent : p.green);
            // Vertical meters stack from the bottom, so segment 0 is the lowest. Horizontal ones
            // run left to right.
            const auto segment = vertical ? juce::Rectangle<float> (inner.getX(), inner.getBottom() - cell * (float) (i + 1), inner.getWidth(), cell)
                                          : juce::Rectangle<float> (inner.getX() + cell * (float) i, inner.getY(), cell, inner.getHeight());
            // Trims more along the run than across it, which leaves a visible gap between
            // neighbouring cells.
            const auto lit = segment.reduced (vertical ? 0.5f : 0.8f, vertical ? 0.8f : 0.5f);
            if (i < frame)
                glow (g, lit, colour, false);
            else
            {
                g.setColour (unlit (colour));
                g.fillRoundedRectangle (lit, 1.0f);
            }
        }
    });
}

//==================================================================================================
namespace
{
/** Which of the seven segments (a top, b top right, c bottom right, d bottom, e bottom left,
    f top left, g middle) a digit lights. */
int segmentsOf (int digit)
{
    // Bit n of an entry lights segment n in the order named above, matching the shift in
    // sevenSegments. Anything outside 0..9 gives 0, with every segment dark.
    static const int table[] = { 0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f };
    return digit >= 0 && digit <= 9 ? table[digit] : 0;
}

void sevenSegments (juce::Graphics& g, juce::Rectangle<float> cell, int lit, juce::Colour on, juce::Colour off)
{
    // Thickness follows the cell's width and lean follows its height, so the digit scales with the
    // cell.
    const float t = cell.getWidth() * 0.2f;         // segment thickness
    const float slant = cell.getHeight() * 0.08f;    // italic lean
    const float x = cell.getX(), y = cell.getY(), w = cell.getWidth(), h = cell.getHeight();
    const float mid = y + h * 0.5f;
    // Builds a hexagon t wide along a→b, with pointed tips 0.1 t in from each endpoint. A
    // zero-length segment draws nothing.
    auto segment = [&] (int index, juce::Point<float> a, juce::Point<float> b) {
        juce::Path s;
        const auto d = (b - a);
        const float len = d.getDistanceFromOrigin();
        if (len <= 0.0f)
            return;
        const auto u = d / len;
        const juce::Point<float> n (-u.y, u.x);
        const float half = t * 0.5f;
        s.startNewSubPath (a + u * half * 0.2f);
        s.lineTo (a + u * half + n * half);
        s.lineTo (b - u * half + n * half);
        s.lineTo (b - u * half * 0.2f);
        s.lineTo (b - u * half - n * half);
        s.lineTo (a + u * half - n * half);
        s.closeSubPath();
        // Lean the digit to the right: the top moves right, the bottom left.
        s.applyTransform (juce::AffineTransform::shear (-slant / h, 0.0f).translated (slant * (mid / h), 0.0f));
        // Unlit segments are still filled in the off colour, so every segment's faint shape always
        // shows behind the digit.
        g.setColour ((lit >> index) & 1 ? on : off);
        g.fillPath (s);
    };
    // Endpoints are inset by half the thickness so each stroke stays inside the cell.
    const float l = x + t * 0.5f, r = x + w - t * 0.5f, top = y + t * 0.5f, bottom = y + h - t * 0.5f;
    segment (0, { l, top }, { r, top });
    segment (1, { r, top }, { r, mid });
    segment (2, { r, mid }, { r, bottom });
    segment (3, { l, bottom }, { r, bottom });
    segment (4, { l, mid }, { l, bottom });
    segment (5, { l, top }, { l, mid });
    segment (6, { l, mid }, { r, mid });
}
} // namespace

// Frame f shows firstValue + f on `digits` cells. weight starts at 10^(digits − 1) and divides by
// 10 per cell. Leading zeros are blanked, but the last cell never is, so zero shows "0". With 3
// digits, 7 gives blank, blank, 7, and 1234 gives 234. The sign is not drawn.
juce::Image digitStrip (const Context& c, float width, float height, int count, int digits, int firstValue)
{
    const auto& p = c.palette;
    return makeStrip (c, width, height, count, [&] (juce::Graphics& g, int frame) {
        const auto area = juce::Rectangle<float> (width, height);
        recessedWell (g, c, area, 3.0f, p.screen);
        // The inset is 20 % of the height at the sides and 18 % at the top and bottom.
        const auto inner = area.reduced (height * 0.2f, height * 0.18f);
        const float cellWidth = inner.getWidth() / (float) digits;
        const int value = firstValue + frame;
        int weight = 1;
        for (int i = 1; i < digits; ++i)
            weight *= 10;
        for (int i = 0; i < digits; ++i, weight /= 10)
        {
            const int digit = (std::abs (value) / weight) % 10;
            const bool blank = weight > 1 && std::abs (value) < weight;
            const auto cell = juce::Rectangle<float> (inner.getX() + cellWidth * (float) i, inner.getY(), cellWidth, inner.getHeight())
                                  .reduced (cellWidth * 0.14f, 0.0f);
            sevenSegments (g, cell, blank ? 0 : segmentsOf (digit), p.screenInk, p.screenGhost);
        }
    });
}

// Frame i shows items[i], centred in a screen-coloured well, so the frame index and the item index
// agree.
juce::Image textStrip (const Context& c, float width, float height, const juce::StringArray& items,
                       const juce::String& face, float fontHeight)
{
    const auto& p = c.palette;
    return makeStrip (c, width, height, items.size(), [&] (juce::Graphics& g, int frame) {
        const auto area = juce::Rectangle<float> (width, height);
        recessedWell (g, c, area, 3.0f, p.screen);
        text (g, c, items[frame], area.reduced (5.0f, 1.0f), c.font (face, fontHeight), juce::Justification::centred, p.screenInk);
    });
}

// Frame i shows items[i] on a raised plate. The cell is filled with the panel colour first, so the
// corners outside the rounded plate are not left empty.
juce::Image tileStrip (const Context& c, float width, float height, const juce::StringArray& items,
                       const juce::String& face, float fontHeight)
{
    const auto& p = c.palette;
    return makeStrip (c, width, height, items.size(), [&] (juce::Graphics& g, int frame) {
        const auto area = juce::Rectangle<float> (width, height);
        g.setColour (p.panelBottom);
        g.fillRect (area);
        raisedPlate (g, c, area.reduced (2.0f), 3.0f, p.rubberLight);
        text (g, c, items[frame], area.reduced (6.0f, 2.0f), c.font (face, fontHeight), juce::Justification::centred, p.ink);
    });
}

//==================================================================================================
juce::Image whiteKey (const Context& c, float width, float height, int left, int right)
{
    // A side counts if it has a black neighbour (the value is clamped to 0 or 1). half =
    // 2^neighbours states of those neighbours, and the first half frames are the key up, the rest
    // down. With both sides, half is 4 and there are 8 frames. Frame 6 is down with bits 2: lower
    // neighbour up, upper down.
    const int neighbours = juce::jlimit (0, 1, left) + juce::jlimit (0, 1, right);
    const int half = 1 << neighbours;
    return makeStrip (c, width, height, half * 2, [&] (juce::Graphics& g, int frame) {
        const bool down = frame >= half;
        const int bits = frame % half;
        // Bit 0 is the lower neighbour when there is one; the upper one takes the next bit.
        const bool lowerDown = left > 0 && (bits & 1) != 0;
        // With no left neighbour the upper one reads bit 0. So with only a right neighbour, half
        // is 2, and frame 1 is the key up with the upper neighbour down.
        const bool upperDown = right > 0 && (bits & (left > 0 ? 2 : 1)) != 0;

        // Trimming only 1 pixel instead of 2.5 makes a pressed key 1.5 pixels longer, and it also
        // gets the darker face gradient.
        const auto key = juce::Rectangle<float> (width, height).reduced (0.5f, 0.0f).withTrimmedBottom (down ? 1.0f : 2.5f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (down ? 0xffd8d4cc : 0xfff4f1ea), 0.0f, 0.0f,
                                                 juce::Colour (down ? 0xffc4c0b8 : 0xffe2ded6), 0.0f, height, false));
        g.fillRoundedRectangle (key, 2.0f);
        // The key's front lip (light from above, the front edge in shade).
        g.setColour (juce::Colours::black.withAlpha (down ? 0.10f : 0.22f));
        // A 3-pixel band across the bottom, darker while the key is up.
        g.fillRect (key.getX(), key.getBottom() - 3.0f, key.getWidth(), 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (key, 2.0f, 0.8f);
        // A pressed black neighbour sinks and lets more light onto this key's upper edge: its
        // shade shortens, drawn as a lighter band where the neighbour sits.
        const float shadeHeight = height * 0.62f;
        // Each band covers 22 % of the key's width on the neighbour's side, dark at the outer edge
        // and fading inward. At height 100 it is 65 pixels long with the neighbour up and 55.8
        // with it down, and also fainter.
        auto shade = [&] (bool atLeft, bool neighbourDown) {
            const float w = width * 0.22f;
            const auto band = juce::Rectangle<float> (atLeft ? key.getX() : key.getRight() - w, 0.0f, w,
                                                      neighbourDown ? shadeHeight * 0.9f : shadeHeight + 3.0f);
            juce::ColourGradient gradient (juce::Colours::black.withAlpha (neighbourDown ? 0.10f : 0.22f),
                                           atLeft ? band.getX() : band.getRight(), 0.0f, juce::Colours::transparentBlack,
                                           atLeft ? band.getRight() : band.getX(), 0.0f, false);
            g.setGradientFill (gradient);
            g.fillRect (band);
        };
        if (left > 0)
            shade (true, lowerDown);
        if (right > 0)
            shade (false, upperDown);
    });
}

juce::Image blackKey (const Context& c, float width, float height)
{
    // Two frames, up then down. The pressed body is half a pixel shorter.
    return makeStrip (c, width, height, 2, [&] (juce::Graphics& g, int frame) {
        const bool down = frame == 1;
        const auto key = juce::Rectangle<float> (width, height).reduced (0.5f, 0.0f).withTrimmedBottom (down ? 0.5f : 0.0f);
        g.setGradientFill (litGradient (key, juce::Colour (0xff3a3c40), juce::Colour (0xff0c0c0e)));
        g.fillRoundedRectangle (key, 1.5f);
        // The key's top face: shorter when pressed (it tilts away).
        const auto top = key.reduced (2.0f, 0.0f).withTrimmedBottom (down ? 3.0f : 6.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (down ? 0xff26282b : 0xff34363b), 0.0f, 0.0f,
                                                 juce::Colour (down ? 0xff141517 : 0xff1b1c1f), 0.0f, top.getBottom(), false));
        g.fillRoundedRectangle (top, 1.0f);
        // A 1-pixel highlight along the top face's left edge, fainter when pressed.
        g.setColour (juce::Colours::white.withAlpha (down ? 0.08f : 0.18f));
        g.fillRect (top.getX(), top.getY(), 1.0f, top.getHeight());
    });
}

// Ten frames that alternate between two looks: even frames are the key up, odd frames down.
juce::Image blackKeyShadow (const Context& c, float width, float height)
{
    return makeStrip (c, width, height, 10, [&] (juce::Graphics& g, int frame) {
        const bool down = (frame % 2) == 1;
        // Cast to the bottom right, shorter when the key is down.
        const float length = down ? height * 0.55f : height;
        // Fades horizontally from dark at the left to clear at the right. It runs the full height,
        // or 55 % of it when down.
        juce::ColourGradient gradient (juce::Colours::black.withAlpha (down ? 0.18f : 0.3f), 0.0f, 0.0f,
                                       juce::Colours::transparentBlack, width, 0.0f, false);
        g.setGradientFill (gradient);
        g.fillRect (juce::Rectangle<float> (width, length));
    });
}

//==================================================================================================
juce::Image mixerBar (const Context& c, float width, float height, int frames)
{
    // value runs 0..1 over the frames, e.g. frame 2 of 5 gives 0.5. A single frame gives 0, which
    // avoids dividing by zero.
    const auto& p = c.palette;
    return makeStrip (c, width, height, frames, [&] (juce::Graphics& g, int frame) {
        const float value = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
        const auto area = juce::Rectangle<float> (width, height);
        recessedWell (g, c, area, 2.0f, p.groove);
        const auto inner = area.reduced (2.5f);
        const float fill = inner.getHeight() * value;
        if (fill > 0.0f)
        {
            // The column grows up from the inner bottom. A 1.2-pixel white line marks its top.
            const auto column = inner.withTop (inner.getBottom() - fill);
            g.setGradientFill (juce::ColourGradient (p.accent.brighter (0.3f), 0.0f, inner.getY(), p.accent.darker (0.4f),
                                                     0.0f, inner.getBottom(), false));
            g.fillRoundedRectangle (column, 1.0f);
            g.setColour (juce::Colours::white.withAlpha (0.7f));
            g.fillRect (column.getX(), column.getY(), column.getWidth(), 1.2f);
        }
        // Scale lines every quarter.
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // Draws lines at 1/4, 2/4 and 3/4 of the height, after the column so they also cross it.
        for (int i = 1; i < 4; ++i)
            g.fillRect (inner.getX(), inner.getY() + inner.getHeight() * (float) i / 4.0f, inner.getWidth(), 0.6f);
    });
}

juce::Image mixerIndicator (const Context& c, float width, float height, int frames)
{
    // The lens diameter is the shorter side less 3. The colour blends from the dark tone to full
    // cool by value, so frame 1 of 5 is a quarter of the way. Frame 0 is a plain disc; every later
    // frame glows.
    const auto& p = c.palette;
    return makeStrip (c, width, height, frames, [&] (juce::Graphics& g, int frame) {
        const float value = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
        const float d = juce::jmin (width, height) - 3.0f;
        const auto lens = juce::Rectangle<float> (d, d).withCentre ({ width * 0.5f, height * 0.5f });
        // The well is one pixel larger than the lens all round, and its corner radius is half its
        // size, so it is a circle.
        recessedWell (g, c, lens.expanded (1.0f), d * 0.5f + 1.0f, p.groove);
        const auto colour = unlit (p.cool).interpolatedWith (p.cool, value);
        if (value > 0.0f)
            glow (g, lens.reduced (1.0f), colour, true);
        else
        {
            g.setColour (colour);
            g.fillEllipse (lens.reduced (1.0f));
        }
    });
}

//==================================================================================================
juce::Image picture (const Context& c, float width, float height, Picture which)
{
    // A single image, not a strip. The glyph box is inset 16 % of the shorter side, r is half the
    // box's shorter side, and every outline uses the screen ink.
    const auto& p = c.palette;
    return makeImage (c, width, height, [&] (juce::Graphics& g) {
        const auto area = juce::Rectangle<float> (width, height);
        recessedWell (g, c, area, 4.0f, p.screen);
        const auto box = area.reduced (juce::jmin (width, height) * 0.16f);
        const auto centre = box.getCentre();
        const float r = juce::jmin (box.getWidth(), box.getHeight()) * 0.5f;
        g.setColour (p.screenInk);
        switch (which)
        {
            case Picture::kick:
            {
                // A bass drum seen from the front: shell, head and the beater.
                g.drawEllipse (juce::Rectangle<float> (r * 1.8f, r * 1.8f).withCentre (centre), 1.6f);
                g.drawEllipse (juce::Rectangle<float> (r * 1.35f, r * 1.35f).withCentre (centre), 0.9f);
                g.fillEllipse (juce::Rectangle<float> (r * 0.32f, r * 0.32f).withCentre (centre.translated (0.0f, r * 0.15f)));
                g.drawLine (centre.x, centre.y + r * 0.15f, centre.x, centre.y + r * 0.95f, 1.4f);
                break;
            }
            case Picture::snare:
            {
                // The shell is 1.9 r by 0.9 r. Its top ellipse is the upper half, and the sides
                // start at 0.22 r, the ellipse's middle. Five lines mark the sixths of the shell,
                // and a diagonal stick sits above.
                const auto shell = juce::Rectangle<float> (r * 1.9f, r * 0.9f).withCentre (centre);
                g.drawEllipse (shell.withHeight (r * 0.45f), 1.4f);
                g.drawLine (shell.getX(), shell.getY() + r * 0.22f, shell.getX(), shell.getBottom(), 1.4f);
                g.drawLine (shell.getRight(), shell.getY() + r * 0.22f, shell.getRight(), shell.getBottom(), 1.4f);
                g.drawLine (shell.getX(), shell.getBottom(), shell.getRight(), shell.getBottom(), 1.4f);
                for (int i = 1; i < 6; ++i)
                {
                    const float x = shell.getX() + shell.getWidth() * (float) i / 6.0f;
                    g.drawLine (x, shell.getY() + r * 0.45f, x, shell.getBottom(), 0.7f);
                }
                g.drawLine (centre.x - r * 0.9f, centre.y - r * 0.95f, centre.x + r * 0.1f, centre.y - r * 0.35f, 1.6f);
                break;
            }
            case Picture::hiHat:
            {
                // Shows a filled upper cymbal, an outlined lower one 0.3 r below, a stand through
                // both and a base line.
                const auto top = juce::Rectangle<float> (r * 1.9f, r * 0.35f).withCentre (centre.translated (0.0f, -r * 0.25f));
                g.fillEllipse (top);
                g.drawEllipse (top.translated (0.0f, r * 0.3f), 1.2f);
                g.drawLine (centre.x, top.getY() - r * 0.4f, centre.x, centre.y + r * 0.95f, 1.4f);
                g.drawLine (centre.x - r * 0.5f, centre.y + r * 0.95f, centre.x + r * 0.5f, centre.y + r * 0.95f, 1.4f);
                break;
            }
            case Picture::clap:
            {
                // Two hands meeting, and the burst.
                juce::Path hand;
                // The hand is centred on the origin, so each rotation pivots on its middle before
                // it moves into place. The ±0.35 rad tilts mirror the two hands.
                hand.addRoundedRectangle (-r * 0.28f, -r * 0.6f, r * 0.56f, r * 1.2f, r * 0.26f);
                g.fillPath (hand, juce::AffineTransform::rotation (-0.35f).translated (centre.x - r * 0.28f, centre.y + r * 0.2f));
                g.fillPath (hand, juce::AffineTransform::rotation (0.35f).translated (centre.x + r * 0.28f, centre.y + r * 0.2f));
                for (int i = 0; i < 5; ++i)
                {
                    // Five burst lines at −60° to +60° in 30° steps. Each starts on an arc above
                    // the hands and points outward along its angle, 0.35 r long.
                    const float a = juce::degreesToRadians (-60.0f + 30.0f * (float) i);
                    const juce::Point<float> from (centre.x + r * 0.55f * std::sin (a), centre.y - r * 0.55f - r * 0.1f * std::cos (a));
                    g.drawLine ({ from, from + juce::Point<float> (std::sin (a), -std::cos (a)) * (r * 0.35f) }, 1.2f);
                }
                break;
            }
        }
    });
}

// Eight teeth sit at 45° steps. Each spans −r to −0.5 r on the y axis before rotating about the
// origin, over a body disc of radius 0.72 r. The whole path is built around the origin, then moved
// to the box centre, and a dark hub is drawn on top.
void gearGlyph (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    const auto centre = box.getCentre();
    const float r = juce::jmin (box.getWidth(), box.getHeight()) * 0.5f;
    juce::Path gear;
    for (int i = 0; i < 8; ++i)
    {
        juce::Path tooth;
        tooth.addRoundedRectangle (-r * 0.16f, -r, r * 0.32f, r * 0.5f, r * 0.06f);
        gear.addPath (tooth, juce::AffineTransform::rotation ((float) i * juce::MathConstants<float>::pi / 4.0f));
    }
    gear.addEllipse (-r * 0.72f, -r * 0.72f, r * 1.44f, r * 1.44f);
    gear.applyTransform (juce::AffineTransform::translation (centre));
    g.setColour (colour);
    g.fillPath (gear);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (juce::Rectangle<float> (r * 0.62f, r * 0.62f).withCentre (centre));
}

// A triangle fills the box inset 12 % at the sides and 5 % at the top and bottom, with its point
// at the vertical centre of the side it faces.
void arrowGlyph (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour, bool pointsRight)
{
    const auto b = box.reduced (box.getWidth() * 0.12f, box.getHeight() * 0.05f);
    juce::Path arrow;
    if (pointsRight)
        arrow.addTriangle (b.getX(), b.getY(), b.getRight(), b.getCentreY(), b.getX(), b.getBottom());
    else
        arrow.addTriangle (b.getRight(), b.getY(), b.getX(), b.getCentreY(), b.getRight(), b.getBottom());
    g.setColour (colour);
    g.fillPath (arrow);
}

void diskGlyph (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour colour)
{
    // A rounded body, then a dark shutter at the top and a dark label below, both at 70 % black
    // over it.
    const auto b = box.reduced (box.getWidth() * 0.05f);
    g.setColour (colour);
    juce::Path body;
    body.addRoundedRectangle (b, b.getWidth() * 0.12f);
    g.fillPath (body);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRect (b.getX() + b.getWidth() * 0.22f, b.getY(), b.getWidth() * 0.5f, b.getHeight() * 0.32f);
    g.fillRoundedRectangle (b.getX() + b.getWidth() * 0.18f, b.getY() + b.getHeight() * 0.55f, b.getWidth() * 0.64f,
                            b.getHeight() * 0.36f, 1.0f);
}
} // namespace SkinArt
