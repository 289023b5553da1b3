#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The value forms of GUI-description attributes and their shared parsers. Every reader falls
    back silently (0, false, empty, top-left) on text that does not fit its form: skins are
    outside input, so nothing here trusts a number's size. */
namespace SkinValues
{
/** Positions and sizes from a description are limited to this many skin pixels either way, so
    a skin cannot ask for a component (and so an image or a layout loop) of absurd size. */
constexpr int maximumPixels = 32768;

/** Optional white space, sign and leading decimal digits; 0 without digits; saturates at the
    limits of int instead of overflowing. */
int parseInteger (const juce::String& text);
/** Decimal floating-point text; 0 for text that is none or for a non-finite result. */
double parseNumber (const juce::String& text);
/** True for a non-zero integer value or for "true" / "yes" (trimmed, any case). */
bool parseBoolean (const juce::String& text);
/** Every hexadecimal digit of the text in order, others skipped; only the last eight count. */
juce::uint32 parseHex32 (const juce::String& text);
/** parseHex32 read as AARRGGBB. */
juce::Colour parseColour (const juce::String& text);

int getInt (const juce::ValueTree& element, const juce::Identifier& name);
/** An integer limited to +/- maximumPixels. */
int getPixels (const juce::ValueTree& element, const juce::Identifier& name);
double getNumber (const juce::ValueTree& element, const juce::Identifier& name, double fallback = 0.0);
bool getBool (const juce::ValueTree& element, const juce::Identifier& name);
juce::String getText (const juce::ValueTree& element, const juce::Identifier& name);

/** Sets the component's colour from the attribute, only when the element has it. */
void setColourFromAttribute (juce::Component& component, int colourId, const juce::ValueTree& element,
                             const juce::Identifier& name);
} // namespace SkinValues

/** Justification flags by exact name; empty and unknown names give top-left (9). */
juce::Justification parseJustification (const juce::String& text);

/** Four integers in the order written: "" gives zeros, one number fills all four, otherwise the
    first four ";" items (missing ones 0). */
std::array<int, 4> parseFourInts (const juce::String& text);

/** (smaller, larger) of the first two ";" items; one number n gives (n, n); "" gives (0, 0). */
juce::Range<int> parseIntRange (const juce::String& text);

/** The ";" items joined with new lines become the label's text (no notification); returns the
    number of items. */
int parseTextLines (juce::Label& label, const juce::String& text);

/** As parseTextLines, and the widest single item in the font goes to maximumWidth. */
int parseItemList (juce::Label& label, const juce::String& text, const juce::Font& font, float& maximumWidth);

/** "major.minor.patch" as major * 65536 + minor * 256 + patch, each part cut to 8 bits; a text
    without "." is all patch. */
int parseVersionText (const juce::String& text);
