#pragma once

#include <juce_core/juce_core.h>

/** The number texts shared by the parameter kinds and the display formats, and the two readers
    that turn the start of a text back into a number. */
namespace NumberText
{
/** The integer in decimal, with a leading "-" when negative. */
juce::String decimal (int value);
juce::String decimal (juce::int64 value);

/** Fixed notation with exactly the given number of decimals, rounded to nearest. */
juce::String fixed (float value, int decimals);
juce::String fixed (double value, int decimals);

/** Shortest general notation: at most six significant digits, no trailing zeros. */
juce::String shortForm (float value);

/** The number at the start of the text (white space, sign, digits, point, exponent); 0 when none. */
float readFloat (const juce::String& text);

/** The leading decimal integer (white space skipped, optional sign); 0 when none. Saturates at
    the int range instead of wrapping. */
int readInt (const juce::String& text);

/** Truncation toward zero that cannot overflow: saturates at the int range, NaN gives 0. */
int truncateToInt (double value);
juce::int64 truncateToInt64 (double value);
} // namespace NumberText
