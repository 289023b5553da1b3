/*
 * Splits a text at every separator character into the pieces between them, empty ones included.
 */
#include "parameters/SeparatedText.h"

namespace SeparatedText
{
juce::StringArray splitKeepingEmpty (const juce::String& text, const juce::juce_wchar separator)
{
    juce::StringArray pieces;
    if (text.isEmpty())
        return pieces;

    for (int start = 0;;)
    {
        const int end = text.indexOfChar (start, separator);
        if (end < 0)
        {
            pieces.add (text.substring (start));
            return pieces;
        }
        pieces.add (text.substring (start, end));
        // start moves past the separator, so a trailing one gives a final empty piece: "a|" gives
        // "a" and "".
        start = end + 1;
    }
}
} // namespace SeparatedText
