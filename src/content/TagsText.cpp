#include "content/TagsText.h"

#include "parameters/SeparatedText.h"

juce::StringArray parseTagsText (const juce::String& text)
{
    if (! text.containsChar (':'))
        return SeparatedText::splitKeepingEmpty (text, '|');

    juce::StringArray tags;
    for (const auto& group : SeparatedText::splitKeepingEmpty (text, ';'))
    {
        // The text between the first and the second ":"; a group without ":" has none.
        const auto parts = SeparatedText::splitKeepingEmpty (group, ':');
        if (parts.size() >= 2)
            tags.addArray (SeparatedText::splitKeepingEmpty (parts[1], '|'));
    }
    return tags;
}
