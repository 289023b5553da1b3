/*
 * Helpers for string lists; comparisons are exact unless a unique-name helper is asked to ignore
 * case, and none reorders existing entries.
 */
#include "content/StringLists.h"

void addMissingStrings (juce::StringArray& target, const juce::StringArray& source)
{
    // Target grows as the loop runs, so a string repeated in source is added only once.
    for (const auto& s : source)
        if (! target.contains (s, false))
            target.add (s);
}

bool replaceStringInArray (juce::StringArray& list, const juce::String& old, const juce::String& replacement)
{
    const auto index = list.indexOf (old, false);
    // When old equals replacement, replacement is already present, so the call returns false and
    // nothing changes.
    if (index < 0 || list.contains (replacement, false))
        return false;

    list.set (index, replacement);
    return true;
}

bool containsAnyOf (const juce::StringArray& list, const juce::StringArray& candidates)
{
    for (const auto& c : candidates)
        if (list.contains (c, false))
            return true;
    return false;
}

namespace
{
juce::String numberedUniqueName (const juce::StringArray& names, const juce::String& base, bool ignoreCase)
{
    if (! names.contains (base, ignoreCase))
        return base;
    // Ends because the list is finite: with "a" and "a (1)" taken, base "a" gives "a (2)".
    for (int n = 1;; ++n)
    {
        const auto candidate = base + " (" + juce::String (n) + ")";
        if (! names.contains (candidate, ignoreCase))
            return candidate;
    }
}
} // namespace

juce::String makeUniqueName (const juce::StringArray& names, const juce::String& base)
{
    return numberedUniqueName (names, base, false);
}

juce::String makeUniqueNameIgnoringCase (const juce::StringArray& names, const juce::String& base)
{
    return numberedUniqueName (names, base, true);
}
