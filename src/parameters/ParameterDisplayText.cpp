/*
 * Turns a parameter's current value into the text the user and the host see, choosing the
 * rendering by the parameter's display-format code, and maps those codes to and from their
 * keywords. format() reads the code, unit and formatter from the Parameter and switches to a
 * rendering that builds its digits through NumberText and the local helpers. The keyword table is
 * indexed by the same codes, so its order has to follow the DisplayFormat enum.
 */
#include "parameters/ParameterDisplayText.h"

#include "parameters/NumberText.h"
#include "parameters/Parameter.h"
#include "parameters/ParameterFormatter.h"

#include <cmath>

namespace ParameterDisplayText
{
namespace
{
    // Indexed by display-format code; entry 0 belongs to formatDefault.
    const char* const keywords[] = {
        "",
        "integer",
        "decimal_nosign.1",
        "decimal_nosign.2",
        "decimal",
        "decimal.1",
        "decimal.2",
        "decimal.3",
        "decimal.1-inf",
        "decimalKilo.1",
        "decimalKilo.2",
        "decimalOrKilo",
        "decimalOrKilo.1",
        "decimalOrKilo.2",
        "significantPlaces.2",
        "significantPlaces.3",
        "significantPlaces.4",
        "crossfade",
        "panning",
        "nanosMillis",
        "nanosMillisShort",
    };

    // Checks only the count: a reordered enum or table still compiles but pairs codes with the
    // wrong keywords.
    static_assert (juce::numElementsInArray (keywords) == Parameter::numDisplayFormats, "one keyword per display format");

    // Single precision throughout, like the value itself.
    juce::String signedFixed (float v, int decimals, const juce::String& unit)
    {
        // Zero, negative zero included, gets neither a sign nor decimals.
        if (v == 0.0f)
            return "0" + unit;
        if (v > 0.0f)
            return "+" + NumberText::fixed (v, decimals) + unit;
        return NumberText::fixed (v, decimals) + unit;
    }

    // i / 10 truncated, times 0.01: the integer value in thousands with two decimals kept.
    float thousandsOf (int i)
    {
        // Integer division truncates toward zero first: 12345 gives 1234, then 12.34, and -12345
        // gives -12.34.
        return float (i / 10) * 0.01f;
    }

    juce::String thousandsText (float t, int decimals)
    {
        // A value with no fractional part is written by shortForm without decimals; any other
        // value uses the fixed count.
        if (t != std::trunc (t))
            return NumberText::fixed (t, decimals);
        return NumberText::shortForm (t);
    }

    juce::String significantPlaces (float v, int places)
    {
        const auto s = NumberText::fixed (v, places);
        // p counts the characters before the point, a minus sign included, and decides how many
        // digits are kept.
        const int p = s.indexOfChar ('.');

        // Beyond 99999 no place count fits; the thousands are shown whole.
        if (p >= 6)
            return s.substring (0, p - 3) + "k";

        switch (places)
        {
            case 2:
                // With two places, 0.123 gives "0.1", 12.3 gives "12", 123.4 gives "123", 1234.5
                // gives "1.2k" and 12345 gives "12.3k".
                if (p < 2) return s.substring (0, 3);
                if (p == 2) return s.substring (0, 2);
                if (p == 3) return s.substring (0, 3);
                if (p == 4) return s.substring (0, 1) + "." + s.substring (1, 2) + "k";
                return s.substring (0, 2) + "." + s.substring (2, 3) + "k";
            case 3:
                // With three places, 1.234 gives "1.23", 123.456 gives "123" and 1234.567 gives
                // "1.23k".
                if (p < 3) return s.substring (0, 4);
                if (p == 3) return s.substring (0, 3);
                if (p == 4) return s.substring (0, 1) + "." + s.substring (1, 3) + "k";
                return s.substring (0, 2) + "." + s.substring (2, 3) + "k";
            default:
                // With four places, 1.2345 gives "1.234", 1234.5 gives "1234" and 12345.6 gives
                // "12.34k".
                if (p < 4) return s.substring (0, 5);
                if (p == 4) return s.substring (0, 4);
                return s.substring (0, 2) + "." + s.substring (2, 4) + "k";
        }
    }

    juce::String panning (float n, const juce::String& unit)
    {
        // The unit holds the left and right labels, split at ';'. Without a ';' the whole unit is
        // the left label and the right label is empty.
        const int split = unit.indexOfChar (';');
        const auto left = split < 0 ? unit : unit.substring (0, split);
        const auto right = split < 0 ? juce::String() : unit.substring (split + 1);
        // Each side is at 100% from its own end to the centre and falls toward the other end: n =
        // 0.25 gives 100% / 50%, n = 0.5 gives 100% / 100%, and n = 1 gives 0% / 100%.
        const int l = NumberText::truncateToInt (std::min (2.0f - 2.0f * n, 1.0f) * 100.0f);
        const int r = NumberText::truncateToInt (std::min (2.0f * n, 1.0f) * 100.0f);
        return left + " " + NumberText::decimal (l) + "% / " + NumberText::decimal (r) + "% " + right;
    }

    juce::String time (float value, bool shortPrefixes, const juce::String& unit)
    {
        const double v = value;
        // Scaling by 1e10 makes the thresholds whole powers of ten. A value under 1e-6 takes nano,
        // under 1e-3 micro, and under 1 milli; 2.5e-7 gives x = 2500 and t = 250.
        const double x = v * 1e10;
        double t = v;
        const char* prefix = " ";

        // Values of 1000 units or more keep the plain unit, like those of one unit or more.
        if (x < 1e4)
        {
            t = x * 0.1;
            prefix = shortPrefixes ? " n" : " nano ";
        }
        else if (x < 1e7)
        {
            t = x * 1e-4;
            // The short micro prefix is written as UTF-8 bytes and decoded as UTF-8 when the text
            // is built.
            prefix = shortPrefixes ? " \xc2\xb5" : " micro ";
        }
        else if (x < 1e10)
        {
            t = x * 1e-7;
            prefix = shortPrefixes ? " m" : " milli ";
        }

        juce::String number;
        // Fewer decimals as the number grows: 250 shows as "250" (truncated), 25 as "25.0" and 2.5
        // as "2.50"; exactly 100 still takes one decimal.
        if (t > 100.0)
            number = NumberText::decimal (NumberText::truncateToInt64 (t));
        else if (t > 10.0)
            number = NumberText::fixed (t, 1);
        else
            number = NumberText::fixed (t, 2);

        return number + juce::String (juce::CharPointer_UTF8 (prefix)) + unit;
    }
} // namespace

juce::String format (const Parameter& parameter)
{
    const auto& u = parameter.getUnit();
    const int code = parameter.getDisplayFormat();

    switch (code)
    {
        case Parameter::formatDefault:
            // A formatter supplies the whole text, unit included; without one, the unit is
            // appended to the kind's own text.
            if (auto* formatter = parameter.getFormatter())
                return formatter->formatValue (&parameter);
            return parameter.getText() + u;

        case Parameter::formatInteger:
            return NumberText::decimal (parameter.getIntValue()) + u;

        case Parameter::formatDecimalNoSign1:
            return NumberText::fixed (parameter.getValue(), 1) + u;

        case Parameter::formatDecimalNoSign2:
            return NumberText::fixed (parameter.getValue(), 2) + u;

        case Parameter::formatDecimal:
        {
            const float v = parameter.getValue();
            // The sign comes from the float value, but the digits come from the kind's integer
            // value.
            if (v == 0.0f)
                return "0" + u;
            const auto digits = NumberText::decimal (parameter.getIntValue());
            return (v > 0.0f ? "+" + digits : digits) + u;
        }

        case Parameter::formatDecimal1: return signedFixed (parameter.getValue(), 1, u);
        case Parameter::formatDecimal2: return signedFixed (parameter.getValue(), 2, u);
        case Parameter::formatDecimal3: return signedFixed (parameter.getValue(), 3, u);

        case Parameter::formatDecimal1Inf:
        {
            // A normalised value under 1e-8 shows as "-inf." with no unit.
            if (parameter.getNormalisedValue() < 1e-8f)
                return "-inf.";
            // Truncating to one decimal first keeps the fixed formatting from rounding: -3.97
            // shows as "-3.9", not "-4.0".
            const float t = std::trunc (parameter.getValue() * 10.0f) * 0.1f;
            return signedFixed (t, 1, u);
        }

        case Parameter::formatDecimalKilo1:
            return thousandsText (thousandsOf (parameter.getIntValue()), 1) + u;

        case Parameter::formatDecimalKilo2:
            return thousandsText (thousandsOf (parameter.getIntValue()), 2) + u;

        case Parameter::formatDecimalOrKilo:
        {
            const float v = parameter.getValue();
            // 1500 shows as "1.5k"; 999.9 is truncated to "999".
            if (v >= 1000.0f)
                return NumberText::shortForm (v * 0.001f) + "k" + u;
            return NumberText::decimal (NumberText::truncateToInt64 (v)) + u;
        }

        case Parameter::formatDecimalOrKilo1:
        case Parameter::formatDecimalOrKilo2:
        {
            const int i = parameter.getIntValue();
            // From 1000 up, 12345 becomes 12.34, shown as "12.3k" with one decimal or "12.34k"
            // with two.
            if (i < 1000)
                return NumberText::decimal (i) + u;
            const int decimals = code == Parameter::formatDecimalOrKilo1 ? 1 : 2;
            return thousandsText (thousandsOf (i), decimals) + "k" + u;
        }

        case Parameter::formatSignificantPlaces2: return significantPlaces (parameter.getValue(), 2) + u;
        case Parameter::formatSignificantPlaces3: return significantPlaces (parameter.getValue(), 3) + u;
        case Parameter::formatSignificantPlaces4: return significantPlaces (parameter.getValue(), 4) + u;

        case Parameter::formatCrossfade:
        {
            // The second number follows the normalised value and the first is its complement: 0.25
            // shows as "75/25".
            const int a = NumberText::truncateToInt (parameter.getNormalisedValue() * 100.0f);
            return NumberText::decimal (100 - a) + "/" + NumberText::decimal (a) + u;
        }

        case Parameter::formatPanning:
            return panning (parameter.getNormalisedValue(), u);

        case Parameter::formatNanosMillis:
            return time (parameter.getValue(), false, u);

        case Parameter::formatNanosMillisShort:
            return time (parameter.getValue(), true, u);

        default:
            // Codes outside the enum give an empty text.
            return {};
    }
}

int formatForKeyword (const juce::String& keyword)
{
    // An empty keyword means formatDefault; the loop below starts at 1, so it never compares
    // against the empty entry.
    if (keyword.isEmpty())
        return Parameter::formatDefault;

    for (int code = 1; code < Parameter::numDisplayFormats; ++code)
        if (keyword == keywords[code])
            return code;

    return Parameter::formatDefault;
}

juce::String keywordForFormat (int format)
{
    // The range check comes before the table is indexed.
    if (format <= Parameter::formatDefault || format >= Parameter::numDisplayFormats)
        return {};
    return keywords[format];
}
} // namespace ParameterDisplayText
