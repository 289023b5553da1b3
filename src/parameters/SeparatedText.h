#pragma once

#include <juce_core/juce_core.h>

/** Splits texts of items joined by one separator character, as item lists and tag texts are
    stored. */
namespace SeparatedText
{
/** Every separator counts, so "a||b" has an empty middle piece; only an empty text has no
    pieces. */
juce::StringArray splitKeepingEmpty (const juce::String& text, juce::juce_wchar separator);
} // namespace SeparatedText
