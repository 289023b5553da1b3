#pragma once

#include "SkinArt.h"

/** The product skin's look: its palette and the drawings the common skin art has no equivalent
    for (sections with a coloured header, per-LED meter segments, text buttons with display-state
    frames, toggles, state keys). Everything else comes from SkinArt. Every drawing works in
    reference pixels (the skin at 100 %) in a context the caller has scaled, so the 200 % package is
    drawn at 200 %, never scaled up from pixels. Light comes from the top left. */
namespace ProductArt
{
namespace Colours
{
    // The editor's own theme colours, which the code-drawn pattern grid uses too.
    const juce::Colour base { 0xff242626 };
    const juce::Colour cream { 0xffdcce9e };
    const juce::Colour rust { 0xff884130 };
    const juce::Colour orange { 0xfff9a042 };
    const juce::Colour dim { 0xff8a8574 };
    const juce::Colour label { 0xffcacac6 };

    const juce::Colour surface { 0xff2e3131 };
    const juce::Colour surfaceLight { 0xff383c3c };
    const juce::Colour well { 0xff1a1c1c };
    const juce::Colour line { 0xff464646 };
    // Under what the code draws in the theme colours (pattern grid, tap pads, density knobs):
    // their lines and texts are the dark base colour, so they stand on a light ground, the
    // drum machine's own pattern-editor background.
    const juce::Colour paper { 0xffa4a19a };

    // Section colours.
    const juce::Colour voices { 0xffdcce9e };
    const juce::Colour strips { 0xff7fa3b0 };
    const juce::Colour buses { 0xff98b07f };
    const juce::Colour master { 0xffc06a4f };
    const juce::Colour sequencer { 0xfff9a042 };

    const juce::Colour ledGreen { 0xff9bd35a };
    const juce::Colour ledRed { 0xffe5533b };
    const juce::Colour ledYellow { 0xfff4c542 };
} // namespace Colours

/** The colour of an instrument's family (kick, snare, conga, tom, metal, small percussion). */
juce::Colour familyColour (int instrumentType);

/** The common art's palette in the product's colours. */
SkinArt::Palette productPalette();

/** The faces the skin draws with (DejaVu Sans and DejaVu Sans Bold of the skin fonts). */
juce::Font plainFont (const SkinArt::Context& c, float height);
juce::Font boldFont (const SkinArt::Context& c, float height);

/** A raised plate or a recessed well (the common art's) in a colour of the product. */
void drawPlate (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, juce::Colour fill, float corner, bool raised);

/** A section: a plate with a header band in the section's colour and its title. */
void drawSection (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& title, juce::Colour colour,
                  float headerHeight = 18.0f);

/** One LED frame, round: a frame of the common art's lamp. */
void drawLed (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, juce::Colour colour, bool lit);

/** One meter segment frame, rectangular. */
void drawSegment (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour, bool lit);

/** Button looks: 0 normal, 1 lit (selected or hovered), 2 disabled, 3 pressed, 4 lit and pressed,
    5 pending (selected but not playing). */
enum class ButtonLook { normal, lit, disabled, pressed, litPressed, pending };
void drawButton (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& text, ButtonLook look,
                 juce::Colour accent, float fontHeight);

/** A toggle with a small LED on its left and its caption. */
void drawToggle (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& text, bool on, float fontHeight);

/** A small LCD window with a text (value read-outs of switches, names). */
void drawLcd (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& text, juce::Colour textColour,
              float fontHeight, bool lit = true);

/** A piano key: frame 0 unmapped, 1 mapped (or pressed), 2 mapped and pressed. */
void drawKey (juce::Graphics& g, juce::Rectangle<float> r, bool black, int frame);

/** A caption, centred in its box. */
void drawCaption (juce::Graphics& g, const SkinArt::Context& c, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour,
                  float fontHeight, bool bold = false, juce::Justification j = juce::Justification::centred);
} // namespace ProductArt
