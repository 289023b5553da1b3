/*
 * Parses the text forms of GUI-description attributes into integers, numbers, booleans, colours,
 * justification, small integer lists and ranges, label texts and the packed description version.
 * The ValueTree getters read an attribute's text and hand it to these parsers, which never fail
 * but fall back to 0, false or empty. Integers saturate through leadingDigits instead of
 * overflowing, and the list forms share splitItems, which cuts text at each ";".
 */
#include "skin/SkinValues.h"

#include <cmath>
#include <limits>

namespace
{
juce::StringArray splitItems (const juce::String& text)
{
    juce::StringArray items;
    // Empty text gives no items at all, so a label fed "" gets empty text and a count of 0.
    if (text.isEmpty())
        return items;
    // Empty items between two ";" are kept: a list of n separators has n + 1 items.
    int start = 0;
    for (;;)
    {
        // For "a;;b" this gives "a", "", "b"; a lone ";" gives two empty items.
        const auto end = text.indexOfChar (start, ';');
        if (end < 0)
        {
            items.add (text.substring (start));
            return items;
        }
        items.add (text.substring (start, end));
        start = end + 1;
    }
}

/** The leading decimal digits of the text as a non-negative number, saturating. */
juce::int64 leadingDigits (juce::String::CharPointerType p)
{
    juce::int64 value = 0;
    while (p.isDigit())
    {
        // Capping at INT_MAX + 1 keeps the product small on long digit runs and still lets the
        // negated value reach INT_MIN: "-2147483648" yields exactly the int minimum, while
        // "99999999999" stops at 2147483648 and is then clamped to INT_MAX.
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (p.getAndAdvance() - '0'));
    }
    return value;
}
} // namespace

namespace SkinValues
{
int parseInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    // Whitespace is skipped only before the sign, and digits must follow the sign directly, so "-
    // 5" gives 0 and "12px" gives 12.
    p.incrementToEndOfWhitespace();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = p.getAndAdvance() == '-';
    const auto magnitude = leadingDigits (p);
    const auto value = negative ? -magnitude : magnitude;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), value);
}

double parseNumber (const juce::String& text)
{
    const auto value = text.getDoubleValue();
    // Any infinite or NaN result becomes 0.
    return std::isfinite (value) ? value : 0.0;
}

bool parseBoolean (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Any non-zero leading integer counts, so "2" and "-1" are true; "no", "false" and "0" are
    // false because they parse to 0 and match neither word.
    return parseInteger (trimmed) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
}

juce::uint32 parseHex32 (const juce::String& text)
{
    // Unsigned, so digits shifted past the top simply fall off.
    juce::uint32 value = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
        if (digit >= 0)
            value = (value << 4) | (juce::uint32) digit;
    }
    return value;
}

juce::Colour parseColour (const juce::String& text)
{
    // Fewer than eight digits leave the top (alpha) byte at 0, so "FF0000" is fully transparent.
    return juce::Colour (parseHex32 (text));
}

int getInt (const juce::ValueTree& element, const juce::Identifier& name)
{
    return parseInteger (element.getProperty (name).toString());
}

int getPixels (const juce::ValueTree& element, const juce::Identifier& name)
{
    // Applied after parseInteger's own saturation, so "99999" becomes 32768.
    return juce::jlimit (-maximumPixels, maximumPixels, getInt (element, name));
}

double getNumber (const juce::ValueTree& element, const juce::Identifier& name, double fallback)
{
    // The fallback is used only when the attribute is absent; a value that is present but
    // unreadable gives 0.
    return element.hasProperty (name) ? parseNumber (element.getProperty (name).toString()) : fallback;
}

bool getBool (const juce::ValueTree& element, const juce::Identifier& name)
{
    return element.hasProperty (name) && parseBoolean (element.getProperty (name).toString());
}

juce::String getText (const juce::ValueTree& element, const juce::Identifier& name)
{
    return element.getProperty (name).toString();
}

void setColourFromAttribute (juce::Component& component, int colourId, const juce::ValueTree& element,
                             const juce::Identifier& name)
{
    // Without the attribute, the component keeps whatever colour it already had.
    if (element.hasProperty (name))
        component.setColour (colourId, parseColour (getText (element, name)));
}
} // namespace SkinValues

juce::Justification parseJustification (const juce::String& text)
{
    static const std::pair<const char*, int> names[] = {
        { "left", 1 },          { "right", 2 },         { "horizontallyCentred", 4 }, { "top", 8 },
        { "bottom", 16 },       { "verticallyCentred", 32 }, { "horizontallyJustified", 64 },
        { "centred", 36 },      { "centredLeft", 33 },  { "centredRight", 34 },       { "centredTop", 12 },
        { "centredBottom", 20 }, { "topLeft", 9 },      { "topRight", 10 },           { "bottomLeft", 17 },
        { "bottomRight", 18 },
    };
    // The comparison is exact and case-sensitive; a name not in the table, including the empty
    // one, falls through to top-left.
    for (const auto& [name, flags] : names)
        if (text == name)
            return juce::Justification (flags);
    return juce::Justification (9);
}

std::array<int, 4> parseFourInts (const juce::String& text)
{
    std::array<int, 4> values { 0, 0, 0, 0 };
    if (text.isEmpty())
        return values;
    // Without ";", one value fills all four: "5" gives {5, 5, 5, 5}. With it, "1;2" gives {1, 2,
    // 0, 0}, and items past the fourth are ignored.
    if (! text.containsChar (';'))
    {
        values.fill (SkinValues::parseInteger (text));
        return values;
    }
    const auto items = splitItems (text);
    for (int i = 0; i < 4 && i < items.size(); ++i)
        values[(size_t) i] = SkinValues::parseInteger (items[i]);
    return values;
}

juce::Range<int> parseIntRange (const juce::String& text)
{
    if (text.isEmpty())
        return {};
    if (! text.containsChar (';'))
    {
        const auto v = SkinValues::parseInteger (text);
        return { v, v };
    }
    const auto items = splitItems (text);
    // A ";" guarantees at least two items, so items[1] exists; later items are ignored. "10;3"
    // gives the range 3 to 10.
    const auto a = SkinValues::parseInteger (items[0]);
    const auto b = SkinValues::parseInteger (items[1]);
    return { juce::jmin (a, b), juce::jmax (a, b) };
}

int parseTextLines (juce::Label& label, const juce::String& text)
{
    const auto items = splitItems (text);
    // "a;b;" becomes "a", "b" and an empty last line, and 3 is returned.
    label.setText (items.joinIntoString ("\n"), juce::dontSendNotification);
    return items.size();
}

int parseItemList (juce::Label& label, const juce::String& text, const juce::Font& font, float& maximumWidth)
{
    const auto items = splitItems (text);
    label.setText (items.joinIntoString ("\n"), juce::dontSendNotification);
    // Reset first, so an empty list reports a width of 0.
    maximumWidth = 0.0f;
    for (const auto& item : items)
        maximumWidth = juce::jmax (maximumWidth, font.getStringWidthFloat (item));
    return items.size();
}

int parseVersionText (const juce::String& text)
{
    // Each part's leading digits are masked to 8 bits; a part without digits gives 0.
    const auto part = [] (const juce::String& t) { return (int) (leadingDigits (t.getCharPointer()) & 0xff); };
    const auto firstDot = text.indexOfChar ('.');
    if (firstDot < 0)
        return part (text);
    const auto secondDot = text.indexOfChar (firstDot + 1, '.');
    const auto major = part (text.substring (0, firstDot));
    const auto minor = part (secondDot < 0 ? text.substring (firstDot + 1) : text.substring (firstDot + 1, secondDot));
    const auto patch = secondDot < 0 ? 0 : part (text.substring (secondDot + 1));
    // "1.1.1" gives 65536 + 256 + 1 = 65793; "2.300" cuts 300 to 44 and gives 131072 + 11264 =
    // 142336; "7" gives 7.
    return major * 65536 + minor * 256 + patch;
}
