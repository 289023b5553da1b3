#include "content/TagsText.h"

namespace
{
// Every separator counts, so "a||b" has an empty middle piece; only an empty text has no pieces.
juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator)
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
        start = end + 1;
    }
}
} // namespace

juce::StringArray parseTagsText (const juce::String& text)
{
    if (! text.containsChar (':'))
        return splitKeepingEmpty (text, '|');

    juce::StringArray tags;
    for (const auto& group : splitKeepingEmpty (text, ';'))
    {
        // The text between the first and the second ":"; a group without ":" has none.
        const auto parts = splitKeepingEmpty (group, ':');
        if (parts.size() >= 2)
            tags.addArray (splitKeepingEmpty (parts[1], '|'));
    }
    return tags;
}
