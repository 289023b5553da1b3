#pragma once

#include <juce_core/juce_core.h>

// String-list helpers of the content sources and the browser's tag code. Every comparison is
// exact, letter case included, unless a helper's name says otherwise.

/** Appends each string of source that target lacks, in source's order. */
void addMissingStrings (juce::StringArray& target, const juce::StringArray& source);

/** When old is present and replacement absent, overwrites the first old in place and returns
    true; otherwise changes nothing and returns false. */
bool replaceStringInArray (juce::StringArray& list, const juce::String& old, const juce::String& replacement);

/** True when at least one candidate is in the list. */
bool containsAnyOf (const juce::StringArray& list, const juce::StringArray& candidates);

/** The base itself when it is not in the list, else the first "base (n)" that is not (exact
    comparison, n from 1). */
juce::String makeUniqueName (const juce::StringArray& names, const juce::String& base);

/** makeUniqueName with the names compared ignoring letter case: for item names, which a source
    looks up ignoring case and whose files must not meet another item's on a volume that ignores
    case ("kick" beside "Kick" becomes "kick (1)"). */
juce::String makeUniqueNameIgnoringCase (const juce::StringArray& names, const juce::String& base);
