/*
 * Builds number texts by handing values to juce::String's own conversions. Floats are read back
 * through getFloatValue(), and integers by a hand-written scan that saturates instead of wrapping.
 * The two truncations cut a double toward zero and clamp it into the integer range, with NaN
 * giving 0.
 */
#include "parameters/NumberText.h"

#include <cmath>
#include <limits>

namespace NumberText
{
juce::String decimal (int value)
{
    return juce::String (value);
}

juce::String decimal (juce::int64 value)
{
    return juce::String (value);
}

juce::String fixed (float value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String shortForm (float value)
{
    return juce::String (value);
}

float readFloat (const juce::String& text)
{
    return text.getFloatValue();
}

int readInt (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Accumulated as a magnitude one beyond the int range so that INT_MIN itself is reachable.
    constexpr juce::int64 limit = juce::int64 (std::numeric_limits<int>::max()) + 1;
    juce::int64 magnitude = 0;

    for (;;)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            break;
        // Once the magnitude reaches the limit it stays there, so "99999999999" ends as 2147483648
        // instead of growing further.
        magnitude = std::min (limit, magnitude * 10 + (c - '0'));
        ++p;
    }

    // A magnitude of 2147483648 negates exactly to INT_MIN; larger negative inputs were already
    // held at that limit.
    if (negative)
        return int (-magnitude);

    return int (std::min (magnitude, limit - 1));
}

juce::int64 truncateToInt64 (double value)
{
    if (std::isnan (value))
        return 0;

    // 9e18 lies just under the int64 maximum of about 9.22e18, so the clamped value always
    // converts.
    constexpr double top = 9.0e18;
    return juce::int64 (juce::jlimit (-top, top, std::trunc (value)));
}

int truncateToInt (double value)
{
    if (std::isnan (value))
        return 0;

    return int (juce::jlimit (double (std::numeric_limits<int>::min()),
                              double (std::numeric_limits<int>::max()),
                              std::trunc (value)));
}
} // namespace NumberText
