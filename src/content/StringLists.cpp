#include "content/StringLists.h"

void addMissingStrings (juce::StringArray& target, const juce::StringArray& source)
{
    for (const auto& s : source)
        if (! target.contains (s, false))
            target.add (s);
}

bool replaceStringInArray (juce::StringArray& list, const juce::String& old, const juce::String& replacement)
{
    const auto index = list.indexOf (old, false);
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

juce::String makeUniqueName (const juce::StringArray& names, const juce::String& base)
{
    if (! names.contains (base))
        return base;
    for (int n = 1;; ++n)
    {
        const auto candidate = base + " (" + juce::String (n) + ")";
        if (! names.contains (candidate))
            return candidate;
    }
}
