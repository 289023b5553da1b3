/*
 * Renders every piece of skin artwork into JUCE images, with pixel sizes taken from the context's
 * scale. makeImage and makeStrip create the images and scale their Graphics, so each drawing
 * callback works in skin units. In a strip, each frame is offset and clipped to its own band. The
 * surface helpers and controls build on castShadow and litGradient, which keep one light falling
 * from the top left. Text goes through text(), which reports misfits through Context::error and
 * still draws. Each control works out its state (value, on, pressed, disabled, position) from the
 * frame index alone.
 */
#include "SkinArt.h"

#include <cmath>

namespace SkinArt
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

/** The point on a circle at an angle measured clockwise from twelve o'clock (degrees). */
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float degrees)
{
    // Sine for x and minus cosine for y because screen y grows downwards: 0° gives the point
    // straight above the centre, and 90° gives (centre.x + radius, centre.y), three o'clock.
    const float a = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::sin (a), centre.y - radius * std::cos (a) };
}

/** A gradient along the light: lighter where the light comes from. */
juce::ColourGradient litGradient (juce::Rectangle<float> area, juce::Colour light, juce::Colour dark)
{
    // A linear gradient from the top-left corner to the bottom-right corner, matching
    // lightDirection's 45° down-right vector.
    return juce::ColourGradient (light, area.getX(), area.getY(), dark, area.getRight(), area.getBottom(), false);
}

// Angles use the same convention as onCircle (degrees clockwise from twelve o'clock), which is
// also JUCE's addCentredArc convention. The stroke has rounded ends.
void arc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromDegrees, float toDegrees, float thickness)
{
    juce::Path p;
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::degreesToRadians (fromDegrees),
                     juce::degreesToRadians (toDegrees), true);
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

// Built once on the first call from Palette's member initialisers; the returned reference stays
// valid for the rest of the program.
const Palette& defaultPalette()
{
    static const Palette palette;
    return palette;
}

juce::Point<float> lightDirection()
{
    // 0.70710678 is 1/√2, so this is a unit vector pointing 45° right and down. castShadow
    // multiplies it by its distance.
    return { 0.70710678f, 0.70710678f };
}

int Context::px (float units) const
{
    // Rounded to whole pixels: for example, 10.3 units at scale 2 gives 20.6, which becomes 21 px.
    return juce::roundToInt (units * scale);
}

void Context::error (const juce::String& message) const
{
    // Without an errors list the message is dropped, so drawing carries on with no report.
    if (errors != nullptr)
        errors->add (message);
}

//==================================================================================================
juce::Image makeImage (const Context& c, float widthUnits, float heightUnits, const std::function<void (juce::Graphics&)>& draw)
{
    // jmax (1, …) keeps a zero or tiny size from producing an empty image.
    const int w = juce::jmax (1, c.px (widthUnits)), h = juce::jmax (1, c.px (heightUnits));
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    // The factor is the actual pixel size divided by the units, not c.scale, so the drawing fills
    // the rounded image exactly. For 10.3 units at scale 2 the image is 21 px wide and the factor
    // is about 2.039.
    g.addTransform (juce::AffineTransform::scale ((float) w / widthUnits, (float) h / heightUnits));
    draw (g);
    return image;
}

juce::Image makeStrip (const Context& c, float frameWidth, float frameHeight, int frames,
                       const std::function<void (juce::Graphics&, int)>& draw)
{
    const int w = juce::jmax (1, c.px (frameWidth)), h = juce::jmax (1, c.px (frameHeight));
    // The height is clamped to at least one frame, but the loop below draws nothing when frames is
    // 0, which leaves one transparent frame.
    juce::Image image (juce::Image::ARGB, w, h * juce::jmax (1, frames), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (int i = 0; i < frames; ++i)
    {
        // Restores the clip, origin and transform after each frame; without it the setOrigin
        // offsets and scales would pile up from frame to frame.
        const juce::Graphics::ScopedSaveState state (g);
        // The clip and origin are set in pixels before the scale is added, so a frame cannot bleed
        // into its neighbours. With 40 px frames, frame 2 covers rows 80 to 119.
        g.reduceClipRegion (0, i * h, w, h);
        g.setOrigin (0, i * h);
        g.addTransform (juce::AffineTransform::scale ((float) w / frameWidth, (float) h / frameHeight));
        draw (g, i);
    }
    return image;
}

//==================================================================================================
bool fits (const juce::String& t, const juce::Font& font, float width)
{
    // The 0.01 tolerance lets a text whose measured width equals the box width, give or take float
    // rounding, count as fitting.
    return font.getStringWidthFloat (t) <= width + 0.01f;
}

void text (juce::Graphics& g, const Context& c, const juce::String& t, juce::Rectangle<float> box,
           const juce::Font& font, juce::Justification justification, juce::Colour colour)
{
    // Font heights are in skin units, so this checks the size at 100 %.
    if (font.getHeight() < 9.0f)
        c.error ("the text \"" + t + "\" is smaller than 9 px at 100 % (" + juce::String (font.getHeight(), 1) + ")");
    // Both checks only report; the text is still drawn, unsqueezed and without ellipsis, so an
    // overflowing text spills past its box.
    if (! fits (t, font, box.getWidth()) || font.getHeight() > box.getHeight() + 0.01f)
        c.error ("the text \"" + t + "\" does not fit its box of " + juce::String (box.getWidth(), 1) + " x "
                 + juce::String (box.getHeight(), 1) + " units");
    g.setColour (colour);
    g.setFont (font);
    g.drawText (t, box, justification, false);
}

void engravedText (juce::Graphics& g, const Context& c, const juce::String& t, juce::Rectangle<float> box,
                   const juce::Font& font, juce::Justification justification, juce::Colour colour)
{
    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    // A dark copy 0.6 units up and a faint light copy 0.8 units down; text() then draws the real
    // colour over both. Only that last call is checked for size and fit.
    g.drawText (t, box.translated (0.0f, -0.6f), justification, false);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawText (t, box.translated (0.0f, 0.8f), justification, false);
    text (g, c, t, box, font, justification, colour);
}

//==================================================================================================
void panelSurface (juce::Graphics& g, const Context& c, juce::Rectangle<float> area)
{
    const auto& p = c.palette;
    g.setGradientFill (juce::ColourGradient (p.panelTop, area.getX(), area.getY(), p.panelBottom, area.getX(),
                                             area.getBottom(), false));
    g.fillRect (area);
    // A fine horizontal grain, the same everywhere (no noise: the same input gives the same bytes).
    for (float y = area.getY() + 1.0f; y < area.getBottom(); y += 3.0f)
    {
        // Grain lines every 3 units from 1 unit below the top. Their alpha swings between 0.006
        // and 0.030 with a sine of y, so the pattern depends only on position.
        const float shade = 0.018f + 0.012f * std::sin (y * 0.71f);
        g.setColour (juce::Colours::white.withAlpha (shade));
        g.fillRect (area.getX(), y, area.getWidth(), 0.6f);
    }
    // A 1-unit highlight along the top edge and, below, a darker 1-unit line along the bottom
    // edge, for light from above.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRect (area.getX(), area.getY(), area.getWidth(), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (area.getX(), area.getBottom() - 1.0f, area.getWidth(), 1.0f);
}

void castShadow (juce::Graphics& g, const Context&, const juce::Path& shape, float distance)
{
    // The offset follows the light: a distance of 1.5 moves the shadow by about (1.06, 1.06).
    const auto d = lightDirection() * distance;
    // Three translucent passes, widest first (a stroke 2.7 × distance wide), then narrower. Each
    // pass adds another 0.13-alpha layer nearer the shape, so the shadow darkens towards the shape
    // and fades outwards.
    for (int i = 3; i >= 1; --i)
    {
        const float spread = (float) i * distance * 0.45f;
        juce::Path grown (shape);
        grown.applyTransform (juce::AffineTransform::translation (d.x, d.y));
        g.setColour (juce::Colours::black.withAlpha (0.13f));
        g.strokePath (grown, juce::PathStrokeType (spread * 2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.fillPath (grown);
    }
}

void raisedPlate (juce::Graphics& g, const Context& c, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, corner);
    // The shadow is drawn before the body so the plate covers the part lying under it.
    castShadow (g, c, shape, 1.5f);
    g.setGradientFill (juce::ColourGradient (fill.brighter (0.12f), area.getX(), area.getY(), fill.darker (0.18f),
                                             area.getX(), area.getBottom(), false));
    g.fillPath (shape);
    // The bevel line runs from light at the top left to dark at the bottom right, so the plate
    // reads as raised.
    g.setGradientFill (litGradient (area, juce::Colours::white.withAlpha (0.28f), juce::Colours::black.withAlpha (0.35f)));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void recessedWell (juce::Graphics& g, const Context&, juce::Rectangle<float> area, float corner, juce::Colour fill)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, corner);
    g.setColour (fill);
    g.fillPath (shape);
    {
        // The inner shadow falls on the top and left inside edges.
        const juce::Graphics::ScopedSaveState state (g);
        // Clipping to the well keeps the inner-shadow stroke from showing outside it.
        g.reduceClipRegion (shape);
        juce::Path inner;
        // Shifted by 1.5 and grown by 0.5, the inner outline's top and left edges sit 1 unit
        // inside the well, while its right and bottom edges lie 2 units outside. Those two edges
        // are clipped away, leaving shadow only at the top left.
        inner.addRoundedRectangle (area.translated (1.5f, 1.5f).expanded (0.5f), corner);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (inner, juce::PathStrokeType (2.5f));
    }
    // The opposite of raisedPlate's bevel: dark at the top left, light at the bottom right, so the
    // well reads as sunken.
    g.setGradientFill (litGradient (area, juce::Colours::black.withAlpha (0.55f), juce::Colours::white.withAlpha (0.18f)));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void section (juce::Graphics& g, const Context& c, juce::Rectangle<float> area, const juce::String& title)
{
    const auto& p = c.palette;
    raisedPlate (g, c, area, 6.0f, p.plate);
    // An empty title leaves a plain plate with no strip or dash.
    if (title.isEmpty())
        return;
    // The title strip is the top 22 units, inset 10 at each side. An 18-unit accent dash sits at
    // its bottom left, and the text box is trimmed 2 units at the bottom so the letters clear the
    // dash.
    const auto strip = area.withHeight (22.0f).reduced (10.0f, 0.0f);
    g.setColour (p.accent.withAlpha (0.85f));
    g.fillRect (strip.getX(), strip.getBottom() - 1.0f, 18.0f, 1.5f);
    engravedText (g, c, title.toUpperCase(), strip.withTrimmedBottom (2.0f), c.font (SkinFonts::condensedBold, 12.0f),
                  juce::Justification::centredLeft, p.ink);
}

void slot (juce::Graphics& g, const Context& c, juce::Rectangle<float> area)
{
    // A corner of half the shorter side gives fully rounded ends: a 6 × 80 slot gets a corner of
    // 3.
    const float corner = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f;
    recessedWell (g, c, area, corner, c.palette.groove);
}

void screw (juce::Graphics& g, const Context& c, juce::Point<float> centre, float radius, float slotAngle)
{
    const auto area = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    juce::Path head;
    head.addEllipse (area);
    castShadow (g, c, head, 0.8f);
    g.setGradientFill (litGradient (area, c.palette.metalLight, c.palette.metalDark));
    g.fillPath (head);
    // The slot is a line through the centre at slotAngle, reaching 0.7 of the radius each way,
    // with a thickness of 0.3 radius.
    const auto a = onCircle (centre, radius * 0.7f, slotAngle), b = onCircle (centre, radius * 0.7f, slotAngle + 180.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawLine ({ a, b }, radius * 0.3f);
}

//==================================================================================================
juce::Image knob (const Context& c, float size, int frames, const KnobLook& look)
{
    const auto& p = c.palette;
    return makeStrip (c, size, size, frames, [&] (juce::Graphics& g, int frame) {
        // The value runs 0 to 1 across the frames. With 101 frames, frame 50 gives 0.5 and an
        // angle of 0° (twelve o'clock). A single frame gives value 0, at -135°.
        const float value = frames > 1 ? (float) frame / (float) (frames - 1) : 0.0f;
        const juce::Point<float> centre (size * 0.5f, size * 0.5f);
        // The ring sits 2.5 units inside the frame and the body 8 units inside, leaving a gap
        // between the body and the arc.
        const float ringRadius = size * 0.5f - 2.5f;
        const float bodyRadius = size * 0.5f - 8.0f;
        const float start = -135.0f, end = 135.0f, angle = start + value * (end - start);

        // The arc's track, then the value over it.
        g.setColour (p.groove);
        arc (g, centre, ringRadius, start, end, 3.0f);
        g.setColour (look.arc);
        // A bipolar arc starts at 0° (the top); jmin/jmax order the ends for the arc call. When
        // the arc would be under 0.5° long (for example the middle frame of a bipolar knob), a
        // 3-unit dot at the angle replaces it.
        const float from = look.bipolar ? 0.0f : start;
        if (std::abs (angle - from) > 0.5f)
            arc (g, centre, ringRadius, juce::jmin (from, angle), juce::jmax (from, angle), 3.0f);
        else
            g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (onCircle (centre, ringRadius, angle)));

        // The body: a rubber skirt and a metal cap, lit from the top left.
        const auto body = juce::Rectangle<float> (bodyRadius * 2.0f, bodyRadius * 2.0f).withCentre (centre);
        juce::Path bodyPath;
        bodyPath.addEllipse (body);
        castShadow (g, c, bodyPath, 2.0f);
        g.setGradientFill (litGradient (body, p.rubberLight, p.rubberDark));
        g.fillPath (bodyPath);
        // Grip ridges turn with the knob.
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // 24 ridges 15° apart go all the way round. Offsetting them by the knob's angle makes them
        // turn with the value.
        for (int i = 0; i < 24; ++i)
        {
            const float a = angle + (float) i * 15.0f;
            g.drawLine ({ onCircle (centre, bodyRadius - 0.5f, a), onCircle (centre, bodyRadius - 2.5f, a) }, 0.8f);
        }
        // The cap is inset by 24 % of the body radius, so its radius is 0.76 of the body's.
        const auto cap = body.reduced (bodyRadius * 0.24f);
        g.setGradientFill (litGradient (cap, p.metalLight, p.metalDark));
        g.fillEllipse (cap);
        // A radial highlight centred on the cap's upper left, fading to transparent towards the
        // bottom centre.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.35f), cap.getX() + cap.getWidth() * 0.3f,
                                    cap.getY() + cap.getHeight() * 0.25f, juce::Colours::transparentWhite,
                                    cap.getCentreX(), cap.getBottom(), true);
        g.setGradientFill (sheen);
        g.fillEllipse (cap);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawEllipse (cap, 0.8f);

        // The pointer: from the cap's middle to the skirt's edge.
        g.setColour (look.pointer);
        // The pointer runs from a quarter of the body radius out to 1.5 units inside the skirt's
        // edge.
        g.drawLine ({ onCircle (centre, bodyRadius * 0.25f, angle), onCircle (centre, bodyRadius - 1.5f, angle) }, 2.2f);
    });
}

juce::Image faderThumb (const Context& c, float width, float height, bool horizontal)
{
    const auto& p = c.palette;
    return makeImage (c, width, height, [&] (juce::Graphics& g) {
        const auto area = juce::Rectangle<float> (width, height).reduced (1.5f);
        juce::Path shape;
        // Trimmed one more unit at the right and bottom to leave room for the shadow, which is
        // cast down and to the right.
        shape.addRoundedRectangle (area.withTrimmedRight (1.0f).withTrimmedBottom (1.0f), 2.5f);
        castShadow (g, c, shape, 1.2f);
        g.setGradientFill (litGradient (area, p.rubberLight.brighter (0.3f), p.rubberDark));
        g.fillPath (shape);
        g.setColour (juce::Colours::white.withAlpha (0.25f));
        g.strokePath (shape, juce::PathStrokeType (0.8f));
        // Ridges across the cap, and the lit index line in its middle.
        const auto inner = area.reduced (3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        // Four ridges at ±3.5 and ±7 units from the middle. i == 0 is skipped because the accent
        // index line is drawn there.
        for (int i = -2; i <= 2; ++i)
        {
            if (i == 0)
                continue;
            if (horizontal)
                g.fillRect (inner.getCentreX() + (float) i * 3.5f - 0.5f, inner.getY(), 1.0f, inner.getHeight());
            else
                g.fillRect (inner.getX(), inner.getCentreY() + (float) i * 3.5f - 0.5f, inner.getWidth(), 1.0f);
        }
        g.setColour (p.accent);
        if (horizontal)
            g.fillRect (inner.getCentreX() - 1.0f, inner.getY(), 2.0f, inner.getHeight());
        else
            g.fillRect (inner.getX(), inner.getCentreY() - 1.0f, inner.getWidth(), 2.0f);
    });
}

//==================================================================================================
namespace
{
void keyFace (juce::Graphics& g, const Context& c, juce::Rectangle<float> area, bool pressed, juce::Colour fill)
{
    juce::Path shape;
    auto face = area.reduced (1.5f);
    // A pressed key moves 1 unit down and gets a shorter shadow and a weaker highlight.
    if (pressed)
        face = face.translated (0.0f, 1.0f);
    shape.addRoundedRectangle (face, 3.5f);
    castShadow (g, c, shape, pressed ? 0.6f : 1.6f);
    g.setGradientFill (litGradient (face, fill.brighter (pressed ? 0.05f : 0.22f), fill.darker (pressed ? 0.35f : 0.25f)));
    g.fillPath (shape);
    g.setGradientFill (litGradient (face, juce::Colours::white.withAlpha (pressed ? 0.12f : 0.3f),
                                    juce::Colours::black.withAlpha (0.45f)));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}
} // namespace

juce::Image button (const Context& c, float width, float height, int frames, const ButtonLook& look)
{
    const auto& p = c.palette;
    return makeStrip (c, width, height, frames, [&] (juce::Graphics& g, int frame) {
        // With 4 frames the order is off, off pressed, on, on pressed, so on is frame ≥ 2 and
        // pressed is an odd frame. With 2 frames only frame 1 is on, and nothing is pressed.
        const bool on = frames > 2 ? frame >= 2 : frame == 1;
        const bool pressed = frames > 2 && (frame % 2) == 1;
        const auto area = juce::Rectangle<float> (width, height);
        keyFace (g, c, area, pressed, p.rubberLight);
        // The content box is inset 4 units and follows the key down when pressed.
        auto face = area.reduced (4.0f).translated (0.0f, pressed ? 1.0f : 0.0f);
        if (look.lampStrip)
        {
            // removeFromTop takes the top 4 units for the lamp (narrowed by 18 % of the face width
            // at each side) and leaves the rest of the face for the label.
            const auto strip = face.removeFromTop (4.0f).reduced (face.getWidth() * 0.18f, 0.0f);
            // An unlit lamp is dimmed to 22 % brightness and 60 % saturation; a lit one also gets
            // a 25 %-alpha glow around it.
            g.setColour (on ? look.lamp : look.lamp.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.6f));
            g.fillRoundedRectangle (strip, 1.5f);
            if (on)
            {
                g.setColour (look.lamp.withAlpha (0.25f));
                g.fillRoundedRectangle (strip.expanded (2.0f, 1.5f), 3.0f);
            }
        }
        if (look.label.isNotEmpty())
            text (g, c, look.label, face, c.font (SkinFonts::condensedBold, 11.0f), juce::Justification::centred,
                  on ? p.ink : p.inkDim);
    });
}

juce::Image commandButton (const Context& c, float width, float height, int frames,
                           const std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)>& glyph)
{
    const auto& p = c.palette;
    return makeStrip (c, width, height, frames, [&] (juce::Graphics& g, int frame) {
        // With 4 frames: 0 normal, 1 over, 2 disabled, 3 pressed. With 2 frames: 0 normal, 1
        // pressed.
        const bool over = frames > 2 && frame == 1, disabled = frames > 2 && frame == 2;
        const bool pressed = frames > 2 ? frame == 3 : frame == 1;
        const auto area = juce::Rectangle<float> (width, height);
        keyFace (g, c, area, pressed, disabled ? p.plate : (over ? p.rubberLight.brighter (0.25f) : p.rubberLight));
        // The glyph box is inset by 26 % of the shorter side: a 24 × 24 button leaves a box about
        // 11.5 units square.
        const auto box = area.reduced (juce::jmin (width, height) * 0.26f).translated (0.0f, pressed ? 1.0f : 0.0f);
        glyph (g, box, disabled ? p.inkDim.withAlpha (0.5f) : (over || pressed ? p.accent : p.ink));
    });
}

//==================================================================================================
juce::Image rotarySwitch (const Context& c, float size, int positions, float sweepDegrees, bool extraDisabled)
{
    const auto& p = c.palette;
    // The extra disabled frame, when there is one, comes last and shows position 0 greyed out.
    const int frames = positions + (extraDisabled ? 1 : 0);
    return makeStrip (c, size, size, frames, [&] (juce::Graphics& g, int frame) {
        const bool disabled = frame >= positions;
        const int position = disabled ? 0 : frame;
        const juce::Point<float> centre (size * 0.5f, size * 0.5f);
        const float first = -sweepDegrees * 0.5f;
        // The detents are spread evenly and centred on the top: 4 positions over 90° give -45°,
        // -15°, 15° and 45°. A single position sits at -sweep/2.
        const float step = positions > 1 ? sweepDegrees / (float) (positions - 1) : 0.0f;
        const float angle = first + step * (float) position;
        const float radius = size * 0.5f - 7.0f;

        // Detent dots around the selector; the chosen one is lit.
        for (int i = 0; i < positions; ++i)
        {
            // The dots sit 3 units in from the frame edge, outside the body, whose radius is 7
            // units less than half the size.
            const auto dot = onCircle (centre, size * 0.5f - 3.0f, first + step * (float) i);
            g.setColour (i == position && ! disabled ? p.accent : p.inkDim.withAlpha (0.55f));
            g.fillEllipse (juce::Rectangle<float> (2.6f, 2.6f).withCentre (dot));
        }

        // A pointer-shaped selector: a round body with a tapered bar across it.
        const auto body = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
        juce::Path bodyPath;
        bodyPath.addEllipse (body);
        castShadow (g, c, bodyPath, 1.8f);
        g.setGradientFill (litGradient (body, p.rubberLight, p.rubberDark));
        g.fillPath (bodyPath);
        juce::Path bar;
        // The bar is built around the origin, then rotated and moved to the centre. At 2.04 radii
        // long it pokes slightly past the body on both sides.
        bar.addRoundedRectangle (-radius * 0.28f, -radius * 1.02f, radius * 0.56f, radius * 2.04f, radius * 0.25f);
        bar.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (angle)).translated (centre));
        g.setGradientFill (litGradient (body, p.rubberLight.brighter (0.5f), p.rubberDark.brighter (0.1f)));
        g.fillPath (bar);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (bar, juce::PathStrokeType (0.8f));
        g.setColour (disabled ? p.inkDim.withAlpha (0.5f) : p.ink);
        g.drawLine ({ onCircle (centre, radius * 0.35f, angle), onCircle (centre, radius * 0.92f, angle) }, 1.8f);
        if (disabled)
        {
            // The disabled frame veils the selector with the panel colour at 55 % alpha.
            g.setColour (p.panel.withAlpha (0.55f));
            g.fillEllipse (body);
        }
    });
}

juce::Image leverSwitch (const Context& c, float width, float height, int positions, bool vertical, float margin,
                         float thumb, bool extraDisabled)
{
    const auto& p = c.palette;
    const int frames = positions + (extraDisabled ? 1 : 0);
    return makeStrip (c, width, height, frames, [&] (juce::Graphics& g, int frame) {
        const bool disabled = frame >= positions;
        const int position = disabled ? 0 : frame;
        const float length = vertical ? height : width;
        const float cross = vertical ? width : height;
        const float first = margin + thumb * 0.5f, last = length - margin - thumb * 0.5f;
        // The lever's centre runs from first to last: with length 100, margin 5 and thumb 20 it
        // spans 15 to 85, so 3 positions give 15, 50 and 85. On a vertical lever these are
        // measured from the bottom.
        const float along = positions > 1 ? first + (last - first) * (float) position / (float) (positions - 1) : first;
        // Vertical levers count from the bottom.
        const float centreAlong = vertical ? length - along : along;

        // The slot across the travel, with a tick per position.
        const float slotCross = juce::jmax (4.0f, cross * 0.22f);
        const auto slotArea = vertical ? juce::Rectangle<float> ((width - slotCross) * 0.5f, margin, slotCross, height - 2.0f * margin)
                                       : juce::Rectangle<float> (margin, (height - slotCross) * 0.5f, width - 2.0f * margin, slotCross);
        slot (g, c, slotArea);
        for (int i = 0; i < positions; ++i)
        {
            const float a = positions > 1 ? first + (last - first) * (float) i / (float) (positions - 1) : first;
            const float at = vertical ? length - a : a;
            g.setColour (i == position && ! disabled ? p.accent : p.inkDim.withAlpha (0.6f));
            // Ticks sit along the leading edge of the frame (x 0.5 on a vertical lever, y 0.5 on a
            // horizontal one), 3 × 2 units each.
            if (vertical)
                g.fillRoundedRectangle (0.5f, at - 1.0f, 3.0f, 2.0f, 0.8f);
            else
                g.fillRoundedRectangle (at - 1.0f, 0.5f, 2.0f, 3.0f, 0.8f);
        }

        // The lever's handle.
        const float handleCross = cross * 0.78f;
        const auto handle = vertical ? juce::Rectangle<float> (handleCross, thumb - 2.0f).withCentre ({ width * 0.5f, centreAlong })
                                     : juce::Rectangle<float> (thumb - 2.0f, handleCross).withCentre ({ centreAlong, height * 0.5f });
        juce::Path shape;
        shape.addRoundedRectangle (handle, 2.5f);
        castShadow (g, c, shape, 1.4f);
        // A disabled handle uses the plate colours, and its index line is drawn dim instead of in
        // the accent colour.
        const auto fill = disabled ? p.plate : p.metalLight;
        g.setGradientFill (litGradient (handle, fill, disabled ? p.plate.darker (0.3f) : p.metalDark));
        g.fillPath (shape);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.strokePath (shape, juce::PathStrokeType (0.8f));
        g.setColour (disabled ? p.inkDim.withAlpha (0.4f) : p.accent);
        if (vertical)
            g.fillRect (handle.getX() + 2.0f, handle.getCentreY() - 0.75f, handle.getWidth() - 4.0f, 1.5f);
        else
            g.fillRect (handle.getCentreX() - 0.75f, handle.getY() + 2.0f, 1.5f, handle.getHeight() - 4.0f);
    });
}
} // namespace SkinArt
