#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Whether a text occurs in names, ignoring case, exactly as juce::String::containsIgnoreCase
    decides it (characters compared by their upper case), for one text over many names: the text
    is upper-cased once and each name once, not every pair of characters at every position, which
    made a search over thousands of names cost more than the rest of a keystroke. Not thread-safe:
    one matcher per search. */
class CaseInsensitiveMatcher
{
public:
    explicit CaseInsensitiveMatcher (const juce::String& text);

    /** True for every name when the text is empty. */
    bool isIn (const juce::String& name);

private:
    juce::juce_wchar upper (juce::juce_wchar c) const noexcept;
    /** 1 or 0 for a name of ASCII characters only, -1 for any other name. */
    int isInAsciiName (const juce::String& name) const noexcept;

    std::vector<juce::juce_wchar> needle;
    /** The upper case of the first 128 characters, taken once from the same function. */
    juce::juce_wchar asciiUpper[128] {};
    /** The name being searched, upper-cased; kept so no name allocates. */
    std::vector<juce::juce_wchar> haystack;
};
