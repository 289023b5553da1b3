#include "ProductArt.h"

#include "gui/GuiFonts.h"

#include <cmath>

namespace ProductArt
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
// The knob's travel: 7 o'clock to 5 o'clock, as JUCE's rotary sliders turn.
constexpr float knobStart = -0.75f * pi;
constexpr float knobEnd = 0.75f * pi;

juce::Colour shadowColour (float alpha) { return juce::Colours::black.withAlpha (alpha); }
} // namespace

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

juce::Font plainFont (float height) { return juce::Font (GuiFonts::get().sansTypeface).withHeight (height); }
juce::Font boldFont (float height) { return juce::Font (GuiFonts::get().sansBoldTypeface).withHeight (height); }

void drawPlate (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill, float corner, bool raised)
{
    if (raised)
    {
        g.setColour (shadowColour (0.45f));
        g.fillRoundedRectangle (r.translated (0.8f, 1.2f), corner);
    }
    const auto top = raised ? fill.brighter (0.12f) : fill.darker (0.25f);
    const auto bottom = raised ? fill.darker (0.12f) : fill.brighter (0.04f);
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);

    // Bevel: the lit edge faces the light at the top left, the dark edge away from it.
    const auto edge = r.reduced (0.5f);
    g.setColour (raised ? juce::Colours::white.withAlpha (0.14f) : shadowColour (0.5f));
    g.drawLine (edge.getX() + corner, edge.getY(), edge.getRight() - corner, edge.getY(), 1.0f);
    g.setColour (raised ? shadowColour (0.5f) : juce::Colours::white.withAlpha (0.08f));
    g.drawLine (edge.getX() + corner, edge.getBottom(), edge.getRight() - corner, edge.getBottom(), 1.0f);
    g.setColour (shadowColour (0.35f));
    g.drawRoundedRectangle (edge, corner, 1.0f);
}

void drawSection (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, juce::Colour colour, float headerHeight)
{
    drawPlate (g, r, Colours::surface, 4.0f, true);
    auto header = r.withHeight (headerHeight).reduced (1.0f, 1.0f);
    juce::Path band;
    band.addRoundedRectangle (header.getX(), header.getY(), header.getWidth(), header.getHeight(), 3.0f, 3.0f, true, true, false, false);
    g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.42f), header.getX(), header.getY(),
                                             colour.withAlpha (0.22f), header.getX(), header.getBottom(), false));
    g.fillPath (band);
    g.setColour (colour.withAlpha (0.85f));
    g.fillRect (header.getX(), header.getBottom() - 1.0f, header.getWidth(), 1.0f);
    if (title.isNotEmpty())
        drawCaption (g, header.reduced (8.0f, 0.0f), title, Colours::cream, 11.0f, true, juce::Justification::centredLeft);
}

void drawKnob (juce::Graphics& g, juce::Rectangle<float> r, float value, juce::Colour arcColour)
{
    const auto centre = r.getCentre();
    const float radius = juce::jmin (r.getWidth(), r.getHeight()) * 0.5f;
    const float ringRadius = radius - 2.0f;
    const float ringWidth = juce::jmax (2.0f, radius * 0.13f);
    const float angle = knobStart + value * (knobEnd - knobStart);

    // Scale: the dark track, then the value arc over it.
    juce::Path track;
    track.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, knobStart, knobEnd, true);
    g.setColour (Colours::well);
    g.strokePath (track, juce::PathStrokeType (ringWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    if (value > 0.001f)
    {
        juce::Path arc;
        arc.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, knobStart, angle, true);
        g.setColour (arcColour);
        g.strokePath (arc, juce::PathStrokeType (ringWidth * 0.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Body with its shadow below right and the light at the top left.
    const float bodyRadius = ringRadius - ringWidth * 0.5f - juce::jmax (1.5f, radius * 0.1f);
    g.setColour (shadowColour (0.55f));
    g.fillEllipse (centre.x - bodyRadius + 0.8f, centre.y - bodyRadius + 1.4f, bodyRadius * 2.0f, bodyRadius * 2.0f);
    juce::ColourGradient body (juce::Colour (0xff5a5f5f), centre.x - bodyRadius * 0.6f, centre.y - bodyRadius * 0.7f,
                               juce::Colour (0xff1e2020), centre.x + bodyRadius * 0.7f, centre.y + bodyRadius * 0.9f, true);
    g.setGradientFill (body);
    g.fillEllipse (centre.x - bodyRadius, centre.y - bodyRadius, bodyRadius * 2.0f, bodyRadius * 2.0f);
    const float capRadius = bodyRadius * 0.78f;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3f4343), centre.x, centre.y - capRadius,
                                             juce::Colour (0xff2a2d2d), centre.x, centre.y + capRadius, false));
    g.fillEllipse (centre.x - capRadius, centre.y - capRadius, capRadius * 2.0f, capRadius * 2.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawEllipse (centre.x - bodyRadius + 0.5f, centre.y - bodyRadius + 0.5f, bodyRadius * 2.0f - 1.0f, bodyRadius * 2.0f - 1.0f, 1.0f);

    // Pointer.
    const auto dir = juce::Point<float> (std::sin (angle), -std::cos (angle));
    const auto inner = centre + dir * (bodyRadius * 0.25f);
    const auto outer = centre + dir * (bodyRadius * 0.92f);
    g.setColour (Colours::cream);
    g.drawLine ({ inner, outer }, juce::jmax (1.6f, radius * 0.11f));
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool lit)
{
    const auto d = juce::jmin (r.getWidth(), r.getHeight());
    auto lens = r.withSizeKeepingCentre (d, d).reduced (d * 0.12f);
    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (0.55f), lens.getCentreX(), lens.getCentreY(),
                                                 colour.withAlpha (0.0f), lens.getCentreX(), r.getY(), true));
        g.fillEllipse (r.withSizeKeepingCentre (d, d));
    }
    g.setColour (shadowColour (0.6f));
    g.fillEllipse (lens.expanded (1.0f).translated (0.3f, 0.5f));
    const auto top = lit ? colour.brighter (0.6f) : colour.darker (2.2f).withSaturation (0.35f);
    const auto bottom = lit ? colour : colour.darker (3.0f).withSaturation (0.3f);
    g.setGradientFill (juce::ColourGradient (top, lens.getX(), lens.getY(), bottom, lens.getRight(), lens.getBottom(), false));
    g.fillEllipse (lens);
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.6f : 0.18f));
    g.fillEllipse (lens.getX() + lens.getWidth() * 0.22f, lens.getY() + lens.getHeight() * 0.16f,
                   lens.getWidth() * 0.3f, lens.getHeight() * 0.24f);
}

void drawSegment (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool lit)
{
    auto cell = r.reduced (0.5f);
    g.setColour (shadowColour (0.5f));
    g.fillRoundedRectangle (cell, 1.0f);
    cell = cell.reduced (0.75f);
    g.setColour (lit ? colour : colour.darker (2.6f).withSaturation (0.3f));
    g.fillRoundedRectangle (cell, 1.0f);
    if (lit)
    {
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillRect (cell.withHeight (juce::jmax (1.0f, cell.getHeight() * 0.3f)));
    }
}

void drawButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, ButtonLook look,
                 juce::Colour accent, float fontHeight)
{
    const bool pressed = look == ButtonLook::pressed || look == ButtonLook::litPressed;
    const bool lit = look == ButtonLook::lit || look == ButtonLook::litPressed;
    auto face = r.reduced (1.0f);
    if (pressed)
        face = face.translated (0.0f, 0.6f);
    juce::Colour fill = Colours::surfaceLight;
    if (lit)
        fill = accent.interpolatedWith (Colours::surfaceLight, 0.45f);
    else if (look == ButtonLook::pending)
        fill = accent.interpolatedWith (Colours::surfaceLight, 0.78f);
    drawPlate (g, face, pressed ? fill.darker (0.2f) : fill, 3.0f, ! pressed);
    juce::Colour textColour = lit ? juce::Colour (0xff1c1e1e) : Colours::cream;
    if (look == ButtonLook::disabled)
        textColour = Colours::dim.withAlpha (0.6f);
    else if (look == ButtonLook::pending)
        textColour = accent.brighter (0.3f);
    drawCaption (g, face, text, textColour, fontHeight, true);
}

void drawToggle (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool on, float fontHeight)
{
    auto face = r.reduced (1.0f);
    drawPlate (g, face, on ? Colours::surfaceLight.brighter (0.1f) : Colours::surfaceLight, 3.0f, true);
    const float d = juce::jmin (8.0f, face.getHeight() - 6.0f);
    auto led = juce::Rectangle<float> (face.getX() + 4.0f, face.getCentreY() - d * 0.5f, d, d);
    drawLed (g, led, Colours::orange, on);
    if (text.isNotEmpty())
        drawCaption (g, face.withTrimmedLeft (d + 6.0f).withTrimmedRight (2.0f), text, on ? Colours::cream : Colours::dim,
                     fontHeight, true);
}

void drawLcd (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour textColour,
              float fontHeight, bool lit)
{
    drawPlate (g, r, Colours::well, 2.5f, false);
    drawCaption (g, r.reduced (3.0f, 0.0f), text, lit ? textColour : textColour.withAlpha (0.45f), fontHeight, true);
}

void drawKey (juce::Graphics& g, juce::Rectangle<float> r, bool black, int frame)
{
    const bool mapped = frame >= 1;
    const bool down = frame == 2;
    auto key = r.reduced (0.5f, 0.0f);
    if (black)
    {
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
        g.setColour (shadowColour (0.55f));
        g.drawRoundedRectangle (key.reduced (0.25f), 2.5f, 0.8f);
        g.setColour (shadowColour (down ? 0.3f : 0.15f));
        g.fillRect (key.withTrimmedTop (key.getHeight() - (down ? 2.0f : 4.0f)).reduced (1.0f, 0.0f));
        if (mapped)
        {
            g.setColour (Colours::orange);
            g.fillRoundedRectangle (key.reduced (3.0f, 0.0f).withTrimmedTop (key.getHeight() - 7.0f).withTrimmedBottom (4.0f), 1.0f);
        }
    }
}

void drawCaption (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour,
                  float fontHeight, bool bold, juce::Justification j)
{
    g.setFont (bold ? boldFont (fontHeight) : plainFont (fontHeight));
    g.setColour (colour);
    g.drawText (text, r, j, false);
}
} // namespace ProductArt
