#pragma once

#include <juce_core/juce_core.h>

/** The tags of a tag text, in either form: plain ("a|b") or grouped by category
    ("mood:dark|warm;style:techno", the category words dropped). Empty pieces are kept, nothing is
    trimmed, letter case stays; an empty text gives no tags. */
juce::StringArray parseTagsText (const juce::String& text);
