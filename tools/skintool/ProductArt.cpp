/*
 * Draws the product skin's own elements on top of the common SkinArt routines: family colours, the
 * palette and fonts, and painters for plates, sections, LEDs, meter segments, buttons, toggles,
 * LCD windows, piano keys and captions. Sections, buttons, toggles and LCDs are all built from
 * drawPlate and drawCaption, so changing those two changes all of them. Each routine paints only
 * into the rectangle it is given, with the context it is given, and holds no state of its own
 * between calls.
 */
#include "ProductArt.h"


#include <cmath>

namespace ProductArt
{
namespace
{
// Black at a given opacity, used for the shadows and dark edges of segments and keys.
juce::Colour shadowColour (float alpha) { return juce::Colours::black.withAlpha (alpha); }
} // namespace

// Maps an instrument type index to a colour by ranges: 0–1, 2–4, 5–7, 8–10, 11–13, and anything
// above 13. A negative index falls into the first range. For example, type 9 fails the first three
// tests and gets the fourth colour.
juce::Colour familyColour (int t)
{
    if (t <= 1)
        return juce::Colour (0xffd0684a); // bass drum, laser gun
    if (t <= 4)
        return juce::Colour (0xfff9a042); // snare, rim shot, clap
    if (t <= 7)
        return juce::Colour (0xffd9c36a); // congas
    if (t <= 10)
        return juce::Colour (0xff98b07f); // toms
    if (t <= 13)
        return juce::Colour (0xff7fa3b0); // hats and cymbal
    return juce::Colour (0xffb79ac0);     // claves, maracas, cow bell
}

// Screen and groove share the well colour, and screen text uses the accent orange, so LCD-like
// areas match the recessed wells.
SkinArt::Palette productPalette()
{
    SkinArt::Palette p;
    p.panel = Colours::base;
    p.panelTop = Colours::base.brighter (0.08f);
    p.panelBottom = Colours::base.darker (0.2f);
    p.plate = Colours::surfaceLight;
    p.plateEdge = Colours::line;
    p.groove = Colours::well;
    p.ink = Colours::cream;
    p.inkDim = Colours::dim;
    p.inkDark = juce::Colour (0xff1c1e1e);
    p.accent = Colours::orange;
    p.accentDim = Colours::rust;
    p.green = Colours::ledGreen;
    p.red = Colours::ledRed;
    p.screen = Colours::well;
    p.screenInk = Colours::orange;
    p.screenGhost = Colours::well.brighter (0.1f);
    p.rubberLight = juce::Colour (0xff4a4e4e);
    p.rubberDark = juce::Colour (0xff1e2020);
    return p;
}

juce::Font plainFont (const SkinArt::Context& c, float height) { return c.font (SkinFonts::sans, height); }
juce::Font boldFont (const SkinArt::Context& c, float height) { return c.font (SkinFonts::sansBold, height); }

// A raised plate when raised is set, otherwise a recessed well (the look that LCDs and pressed
// buttons use).
void drawPlate (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, juce::Colour fill, float corner, bool raised)
{
    if (raised)
        SkinArt::raisedPlate (g, c, r, corner, fill);
    else
        SkinArt::recessedWell (g, c, r, corner, fill);
}

void drawSection (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& title, juce::Colour colour, float headerHeight)
{
    drawPlate (g, c, r, Colours::surface, 4.0f, true);
    // The header band is the top headerHeight of the section, inset by one unit. It is rounded
    // only on its top corners, so its lower edge is straight where it meets the plate body.
    auto header = r.withHeight (headerHeight).reduced (1.0f, 1.0f);
    juce::Path band;
    band.addRoundedRectangle (header.getX(), header.getY(), header.getWidth(), header.getHeight(), 3.0f, 3.0f, true, true, false, false);
    // The gradient fades from 42 % to 22 % opacity downward, and a one-unit line at 85 % marks the
    // band's bottom edge.
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.42f), header.getX(), header.getY(),
                                             colour.withAlpha (0.22f), header.getX(), header.getBottom(), false));
    g.fillPath (band);
    g.setColour (colour.withAlpha (0.85f));
    g.fillRect (header.getX(), header.getBottom() - 1.0f, header.getWidth(), 1.0f);
    if (title.isNotEmpty())
        drawCaption (g, c, header.reduced (8.0f, 0.0f), title, Colours::cream, 11.0f, true, juce::Justification::centredLeft);
}

void drawLed (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, juce::Colour colour, bool lit)
{
    // A frame of the common lamp, drawn at this context's scale (pixel for pixel).
    const float d = juce::jmin (r.getWidth(), r.getHeight());
    // The lamp image is a strip of two stacked frames, unlit on top and lit below. One frame is
    // cut out and stretched into a d-by-d square centred in r. For r 20 wide and 12 high, d is 12.
    const auto strip = SkinArt::lamp (c, d, colour);
    // Integer halving, so an odd strip height leaves its last row unused.
    const int frameHeight = strip.getHeight() / 2;
    const auto frame = strip.getClippedImage ({ 0, lit ? frameHeight : 0, strip.getWidth(), frameHeight });
    g.drawImage (frame, r.withSizeKeepingCentre (d, d), juce::RectanglePlacement::stretchToFit);
}

void drawSegment (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool lit)
{
    // Two nested rounded cells: a half-transparent dark cell 0.5 in from r, then the face 0.75
    // further in. An unlit face is the colour darkened and desaturated.
    auto cell = r.reduced (0.5f);
    g.setColour (shadowColour (0.5f));
    g.fillRoundedRectangle (cell, 1.0f);
    cell = cell.reduced (0.75f);
    g.setColour (lit ? colour : colour.darker (2.6f).withSaturation (0.3f));
    g.fillRoundedRectangle (cell, 1.0f);
    if (lit)
    {
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // The lit highlight covers the top 30 % of the face and is at least one unit high.
        g.fillRect (cell.withHeight (juce::jmax (1.0f, cell.getHeight() * 0.3f)));
    }
}

void drawButton (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& text, ButtonLook look,
                 juce::Colour accent, float fontHeight)
{
    // The six looks reduce to two flags: litPressed sets both, and pending sets neither but gets
    // its own pale accent fill and accent text below.
    const bool pressed = look == ButtonLook::pressed || look == ButtonLook::litPressed;
    const bool lit = look == ButtonLook::lit || look == ButtonLook::litPressed;
    auto face = r.reduced (1.0f);
    // A pressed face moves down 0.6 units, is darkened, and is drawn as a recessed well instead of
    // a raised plate.
    if (pressed)
        face = face.translated (0.0f, 0.6f);
    juce::Colour fill = Colours::surfaceLight;
    // The proportion is how far the fill goes toward the surface colour: lit keeps 55 % accent,
    // pending only 22 %.
    if (lit)
        fill = accent.interpolatedWith (Colours::surfaceLight, 0.45f);
    else if (look == ButtonLook::pending)
        fill = accent.interpolatedWith (Colours::surfaceLight, 0.78f);
    drawPlate (g, c, face, pressed ? fill.darker (0.2f) : fill, 3.0f, ! pressed);
    // Lit faces are light, so their text is dark. Disabled text is dimmed, and pending text is a
    // brighter accent.
    juce::Colour textColour = lit ? juce::Colour (0xff1c1e1e) : Colours::cream;
    if (look == ButtonLook::disabled)
        textColour = Colours::dim.withAlpha (0.6f);
    else if (look == ButtonLook::pending)
        textColour = accent.brighter (0.3f);
    drawCaption (g, c, face, text, textColour, fontHeight, true);
}

void drawToggle (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& text, bool on, float fontHeight)
{
    auto face = r.reduced (1.0f);
    drawPlate (g, c, face, on ? Colours::surfaceLight.brighter (0.1f) : Colours::surfaceLight, 3.0f, true);
    // The LED is at most 8 units wide and shrinks on short faces: a face 12 high gives 6.
    const float d = juce::jmin (8.0f, face.getHeight() - 6.0f);
    auto led = juce::Rectangle<float> (face.getX() + 4.0f, face.getCentreY() - d * 0.5f, d, d);
    drawLed (g, c, led, Colours::orange, on);
    if (text.isNotEmpty())
        drawCaption (g, c, face.withTrimmedLeft (d + 6.0f).withTrimmedRight (2.0f), text, on ? Colours::cream : Colours::dim,
                     fontHeight, true);
}

void drawLcd (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& text, juce::Colour textColour,
              float fontHeight, bool lit)
{
    drawPlate (g, c, r, Colours::well, 2.5f, false);
    // Unlit text is drawn at 45 % opacity, so a faint read-out remains.
    drawCaption (g, c, r.reduced (3.0f, 0.0f), text, lit ? textColour : textColour.withAlpha (0.45f), fontHeight, true);
}

void drawKey (juce::Graphics& g, juce::Rectangle<float> r, bool black, int frame)
{
    // Any frame above 2 counts as mapped but not down.
    const bool mapped = frame >= 1;
    const bool down = frame == 2;
    auto key = r.reduced (0.5f, 0.0f);
    if (black)
    {
        // Black keys get a drop shadow offset right and down, a gradient body, and a one-unit
        // highlight stripe on the left. The stripe is fainter and shorter when the key is down.
        g.setColour (shadowColour (0.5f));
        g.fillRoundedRectangle (key.translated (1.0f, 1.5f), 2.0f);
        const auto top = mapped ? juce::Colour (0xff5a3a2e) : juce::Colour (0xff3a3c3c);
        const auto bottom = mapped ? juce::Colour (0xff3a2018) : juce::Colour (0xff141515);
        g.setGradientFill (juce::ColourGradient (top, key.getX(), key.getY(), bottom, key.getX(), key.getBottom(), false));
        g.fillRoundedRectangle (key, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (down ? 0.05f : 0.14f));
        g.fillRect (key.reduced (2.0f, 0.0f).withTrimmedTop (2.0f).withHeight (key.getHeight() - (down ? 5.0f : 7.0f)).withWidth (1.0f));
        if (mapped)
        {
            g.setColour (Colours::orange);
            // The mapped mark is 3 units high and sits 2 units above the key's bottom, inset 2.5
            // on each side.
            g.fillRoundedRectangle (key.reduced (2.5f, 0.0f).withTrimmedTop (key.getHeight() - 5.0f).withTrimmedBottom (2.0f), 1.0f);
        }
    }
    else
    {
        // Mid-dark naturals: the editor writes light instrument names on every key.
        const auto top = mapped ? juce::Colour (0xff8a6a48) : juce::Colour (0xff6c6f6d);
        const auto bottom = mapped ? juce::Colour (0xff6a4c32) : juce::Colour (0xff4e5150);
        g.setGradientFill (juce::ColourGradient (top, key.getX(), key.getY(), bottom, key.getX(), key.getBottom(), false));
        g.fillRoundedRectangle (key, 2.5f);
        // Naturals have no drop shadow. An outline and a bottom shadow band give their depth: 4
        // units at 15 % when up, 2 units at 30 % when down.
        g.setColour (shadowColour (0.55f));
        g.drawRoundedRectangle (key.reduced (0.25f), 2.5f, 0.8f);
        g.setColour (shadowColour (down ? 0.3f : 0.15f));
        g.fillRect (key.withTrimmedTop (key.getHeight() - (down ? 2.0f : 4.0f)).reduced (1.0f, 0.0f));
        if (mapped)
        {
            g.setColour (Colours::orange);
            // The mapped mark is 3 units high, sits 4 units above the bottom, and is inset 3 on
            // each side.
            g.fillRoundedRectangle (key.reduced (3.0f, 0.0f).withTrimmedTop (key.getHeight() - 7.0f).withTrimmedBottom (4.0f), 1.0f);
        }
    }
}

void drawCaption (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& text,
                  juce::Colour colour, float fontHeight, bool bold, juce::Justification j)
{
    const auto font = bold ? boldFont (c, fontHeight) : plainFont (c, fontHeight);
    const auto lines = juce::StringArray::fromLines (text);
    // A text without line breaks is drawn once in the whole box with the given justification.
    if (lines.size() <= 1)
    {
        SkinArt::text (g, c, text, r, font, j, colour);
        return;
    }
    // Several lines: one row each from the top, keeping the horizontal placement.
    const float rowHeight = std::ceil (fontHeight * 1.25f);
    // Only the horizontal flags of j are kept; each row is centred vertically in its own slot.
    const auto rowJustification = juce::Justification (j.getOnlyHorizontalFlags() | juce::Justification::verticallyCentred);
    for (int i = 0; i < lines.size(); ++i)
        SkinArt::text (g, c, lines[i], { r.getX(), r.getY() + (float) i * rowHeight, r.getWidth(), rowHeight }, font,
                       rowJustification, colour);
}
} // namespace ProductArt
