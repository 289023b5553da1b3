/*
 * Checks how each display format turns a parameter's value and unit into text. Table rows of
 * format, range, value, unit and expected text go through helpers that build a fresh float or
 * integer parameter per row. Each helper sets the unit and format and returns getDisplayText, and
 * failures report the row's format, value and unit. Further tests show that a formatter takes over
 * only the default format, and that an enumeration's default text is its selected item.
 */
#include <gtest/gtest.h>

#include "parameters/EnumParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterFormatter.h"

namespace
{
// One row holds the format number, the range and initial value to construct with, the unit, and
// the expected text. Both strings are UTF-8.
struct Case
{
    // The format is a plain int so that numbers outside the table, such as -1 and
    // numDisplayFormats, can be tried.
    int format;
    float minimum, maximum, value;
    const char* unit;
    const char* expected;
};

// Each row gets its own parameter, so nothing set by an earlier row affects a later one.
juce::String displayOfFloat (const Case& c)
{
    FloatParameter p (1, "P", c.minimum, c.maximum, c.value);
    // The unit is read as UTF-8 so that multibyte units compare correctly with the expected text.
    p.setUnit (juce::CharPointer_UTF8 (c.unit));
    p.setDisplayFormat (c.format);
    return p.getDisplayText();
}

juce::String displayOfInt (const Case& c)
{
    // The int casts truncate the float fields toward zero, so integer tables must hold whole
    // numbers to mean what they say.
    IntParameter p (1, "P", int (c.minimum), int (c.maximum), int (c.value));
    p.setUnit (juce::CharPointer_UTF8 (c.unit));
    p.setDisplayFormat (c.format);
    return p.getDisplayText();
}

// Taking the display helper as a function pointer lets the same loop serve both float and integer
// tables.
void check (const Case* begin, const Case* end, juce::String (*display) (const Case&))
{
    // EXPECT_EQ does not stop the loop, so every row is checked even after one fails.
    for (auto* c = begin; c != end; ++c)
        EXPECT_EQ (display (*c), juce::String (juce::CharPointer_UTF8 (c->expected)))
            << "format " << c->format << " value " << c->value << " unit '" << c->unit << "'";
}
} // namespace

TEST (DisplayFormat, FloatValuedFormats)
{
    using P = Parameter;
    // Most value formats truncate rather than round: integer -3.9 gives -3, decimal 0.4 gives +0,
    // Decimal1Inf -3.27 gives -3.2, and 476.8 nanoseconds gives 476. Decimal1 and Decimal2 round,
    // so 1.26 gives +1.3. An exact zero shows no sign and no decimals in the signed formats, and
    // Decimal1Inf -0.05 truncates to that zero.
    const Case cases[] = {
        // default: the kind's own text with the unit
        { P::formatDefault, 0, 10, 2.5f, "dB", "2.5dB" },
        // integer: the truncated value
        { P::formatInteger, -10, 100, 42.7f, "%", "42%" },
        { P::formatInteger, -10, 100, -3.9f, " dB", "-3 dB" },
        // fixed decimals, no sign
        { P::formatDecimalNoSign1, 0, 10, 3.14159f, " ms", "3.1 ms" },
        { P::formatDecimalNoSign2, 0, 10, 3.14159f, " ms", "3.14 ms" },
        { P::formatDecimalNoSign2, 0, 10, 0.0f, "", "0.00" },
        // signed whole numbers
        { P::formatDecimal, -10, 10, 0.0f, "dB", "0dB" },
        { P::formatDecimal, -10, 10, 5.7f, "dB", "+5dB" },
        { P::formatDecimal, -10, 10, -5.7f, "dB", "-5dB" },
        { P::formatDecimal, -10, 10, 0.4f, "dB", "+0dB" },
        // signed fixed decimals
        { P::formatDecimal1, -10, 10, 0.0f, "dB", "0dB" },
        { P::formatDecimal1, -10, 10, 1.26f, "dB", "+1.3dB" },
        { P::formatDecimal1, -10, 10, -3.0f, "dB", "-3.0dB" },
        { P::formatDecimal2, -10, 10, 1.26f, "", "+1.26" },
        { P::formatDecimal2, -10, 10, -0.5f, "", "-0.50" },
        { P::formatDecimal2, -10, 10, 0.0f, " st", "0 st" },
        { P::formatDecimal3, -10, 10, 0.1234f, "", "+0.123" },
        { P::formatDecimal3, -10, 10, -2.0f, "s", "-2.000s" },
        // decimal with minus infinity at the bottom of the range
        { P::formatDecimal1Inf, -48, 0, -48.0f, "dB", "-inf." },
        { P::formatDecimal1Inf, -48, 0, -0.05f, "dB", "0dB" },
        { P::formatDecimal1Inf, -48, 0, -3.27f, "dB", "-3.2dB" },
        { P::formatDecimal1Inf, -48, 12, 6.0f, "dB", "+6.0dB" },
        // plain or kilo, from the float value
        { P::formatDecimalOrKilo, 0, 22000, 440.7f, "Hz", "440Hz" },
        { P::formatDecimalOrKilo, 0, 22000, 999.9f, "Hz", "999Hz" },
        { P::formatDecimalOrKilo, 0, 22000, 1000.0f, "Hz", "1kHz" },
        { P::formatDecimalOrKilo, 0, 22000, 2500.0f, "Hz", "2.5kHz" },
        // the kilo form with decimals reads the integer value: 2005 gives 200 tens, a whole 2
        { P::formatDecimalOrKilo1, 0, 22000, 2005.7f, "Hz", "2kHz" },
        // significant places
        { P::formatSignificantPlaces2, 0, 22000, 2.0f, "Hz", "2.0Hz" },
        { P::formatSignificantPlaces2, 0, 22000, 44.0f, "Hz", "44Hz" },
        { P::formatSignificantPlaces2, 0, 22000, 440.0f, "Hz", "440Hz" },
        { P::formatSignificantPlaces2, 0, 22000, 1000.0f, "Hz", "1.0kHz" },
        { P::formatSignificantPlaces2, 0, 22000, 22000.0f, "Hz", "22.0kHz" },
        { P::formatSignificantPlaces3, 0, 22000, 2.0f, "Hz", "2.00Hz" },
        { P::formatSignificantPlaces3, 0, 22000, 44.5f, "Hz", "44.5Hz" },
        { P::formatSignificantPlaces3, 0, 22000, 440.0f, "Hz", "440Hz" },
        { P::formatSignificantPlaces3, 0, 22000, 1000.0f, "Hz", "1.00kHz" },
        { P::formatSignificantPlaces3, 0, 22000, 22000.0f, "Hz", "22.0kHz" },
        { P::formatSignificantPlaces4, 0, 22000, 2.0f, "Hz", "2.000Hz" },
        { P::formatSignificantPlaces4, 0, 22000, 440.0f, "Hz", "440.0Hz" },
        { P::formatSignificantPlaces4, 0, 22000, 1234.5f, "Hz", "1234Hz" },
        { P::formatSignificantPlaces4, 0, 22000, 22000.0f, "Hz", "22.00kHz" },
        // magnitudes beyond the place rules show whole thousands
        { P::formatSignificantPlaces3, 0, 1e6f, 123456.0f, "Hz", "123kHz" },
        // crossfade from the normalised value
        { P::formatCrossfade, 0, 1, 1.0f, "% (Dry/Wet)", "0/100% (Dry/Wet)" },
        { P::formatCrossfade, 0, 1, 0.0f, "%", "100/0%" },
        { P::formatCrossfade, 0, 100, 25.0f, "%", "75/25%" },
        // panning: both side labels come from the unit, which is not appended again
        { P::formatPanning, -1, 1, 0.0f, "L;R", "L 100% / 100% R" },
        { P::formatPanning, -1, 1, -1.0f, "L;R", "L 100% / 0% R" },
        { P::formatPanning, -1, 1, 0.5f, "L;R", "L 50% / 100% R" },
        { P::formatPanning, -1, 1, 1.0f, "Pan", "Pan 0% / 100% " },
        // times with long prefixes
        { P::formatNanosMillis, 0, 10, 4.76837158203125e-07f, "s", "476 nano s" },
        { P::formatNanosMillis, 0, 10, 0.00002f, "s", "20.0 micro s" },
        { P::formatNanosMillis, 0, 10, 0.002f, "s", "2.00 milli s" },
        { P::formatNanosMillis, 0, 10, 0.05f, "s", "50.0 milli s" },
        { P::formatNanosMillis, 0, 10, 0.15f, "s", "150 milli s" },
        { P::formatNanosMillis, 0, 10, 2.0f, "s", "2.00 s" },
        // and with short prefixes
        { P::formatNanosMillisShort, 0, 10, 4.76837158203125e-07f, "s", "476 ns" },
        { P::formatNanosMillisShort, 0, 10, 0.00002f, "s", "20.0 \xc2\xb5s" },
        { P::formatNanosMillisShort, 0, 10, 0.002f, "s", "2.00 ms" },
        { P::formatNanosMillisShort, 0, 10, 2.0f, "s", "2.00 s" },
        // two decimals up to 10 included, one up to 100 included, none above
        { P::formatNanosMillis, 0, 1000, 10.0f, "s", "10.00 s" },
        { P::formatNanosMillis, 0, 1000, 100.0f, "s", "100.0 s" },
        { P::formatNanosMillisShort, 0, 1000, 250.0f, "s", "250 s" },
        // formats outside the table show nothing
        { P::numDisplayFormats, 0, 10, 2.0f, "s", "" },
        { -1, 0, 10, 2.0f, "s", "" },
    };
    // Crossfade works from the position: 25 in 0..100 is 0.25, shown as 75/25. Panning splits the
    // unit at ';' into left and right labels. Position 0.75 (value 0.5 of -1..1) gives left 50%
    // and right 100%. A unit with no ';' leaves the right label empty.
    check (std::begin (cases), std::end (cases), displayOfFloat);
}

// These kilo formats need an integer parameter, since they read the integer value.
TEST (DisplayFormat, IntegerValuedKiloFormats)
{
    using P = Parameter;
    // The value loses its units digit before being scaled: 1239 becomes 123 tens, shown as 1.23k,
    // and one decimal shows 1234 as 1.2k. A whole thousand drops its decimals (2000 gives 2kHz),
    // while 1500 keeps 1.50 with two places. The OrKilo forms stay plain below 1000.
    const Case cases[] = {
        { P::formatDecimalKilo1, 0, 30000, 1500, "kHz", "1.5kHz" },
        { P::formatDecimalKilo1, 0, 30000, 2000, "kHz", "2kHz" },
        { P::formatDecimalKilo1, 0, 30000, 1234, "kHz", "1.2kHz" },
        { P::formatDecimalKilo2, 0, 30000, 1234, "kHz", "1.23kHz" },
        { P::formatDecimalKilo2, 0, 30000, 1500, "kHz", "1.50kHz" },
        { P::formatDecimalKilo2, 0, 30000, 2000, "kHz", "2kHz" },
        { P::formatDecimalOrKilo1, 0, 30000, 999, "Hz", "999Hz" },
        { P::formatDecimalOrKilo1, 0, 30000, 1500, "Hz", "1.5kHz" },
        { P::formatDecimalOrKilo1, 0, 30000, 2000, "Hz", "2kHz" },
        { P::formatDecimalOrKilo2, 0, 30000, 1234, "Hz", "1.23kHz" },
        { P::formatDecimalOrKilo2, 0, 30000, 1500, "Hz", "1.50kHz" },
        { P::formatDecimalOrKilo2, 0, 30000, 12, "Hz", "12Hz" },
        // the units digit is dropped before scaling, never rounded in
        { P::formatDecimalOrKilo1, 0, 30000, 2005, "Hz", "2kHz" },
        { P::formatDecimalKilo2, 0, 30000, 1239, "kHz", "1.23kHz" },
    };
    check (std::begin (cases), std::end (cases), displayOfInt);
}

TEST (DisplayFormat, FormatterTextIsShownWithoutTheUnit)
{
    struct Formatter : public ParameterFormatter
    {
        // The returned text is shown as it is; the parameter's unit is not appended to it.
        juce::String formatValue (const Parameter* p) override { return "Slot " + juce::String (p->getIntValue() + 1); }
    } formatter;

    IntParameter p (1, "P", 0, 10, 3);
    p.setUnit ("dB");
    // Without a formatter, the default format shows the integer with the unit and no space between
    // them.
    EXPECT_EQ (p.getDisplayText(), "3dB");
    p.setFormatter (&formatter);
    // The value 3 becomes "Slot 4" because this formatter adds one to the integer value.
    EXPECT_EQ (p.getDisplayText(), "Slot 4");

    // Only the default format consults the formatter.
    p.setDisplayFormat (Parameter::formatInteger);
    // A format other than the default ignores the formatter and falls back to the built-in text
    // with the unit.
    EXPECT_EQ (p.getDisplayText(), "3dB");
}

TEST (DisplayFormat, DefaultFormatOfAnEnumerationShowsTheItem)
{
    // "Bus 1" is the item at index 1, and the default display shows that item's text, not the
    // number 1.
    EnumParameter p (1, "Route", "Bus 2;Bus 1;Master", "Bus 1");
    EXPECT_EQ (p.getDisplayText(), "Bus 1");
}
