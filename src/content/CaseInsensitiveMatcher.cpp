#include "content/CaseInsensitiveMatcher.h"

#include <algorithm>

CaseInsensitiveMatcher::CaseInsensitiveMatcher (const juce::String& text)
{
    for (juce::juce_wchar c = 0; c < 128; ++c)
        asciiUpper[c] = juce::CharacterFunctions::toUpperCase (c);
    auto p = text.getCharPointer();
    while (const auto c = p.getAndAdvance())
        needle.push_back (upper (c));
}

juce::juce_wchar CaseInsensitiveMatcher::upper (juce::juce_wchar c) const noexcept
{
    return (juce::uint32) c < 128 ? asciiUpper[c] : juce::CharacterFunctions::toUpperCase (c);
}

bool CaseInsensitiveMatcher::isIn (const juce::String& name)
{
    if (needle.empty())
        return true;
    haystack.clear();
    // Read by JUCE's own decoder up to the character it ends a text at, as its search does.
    auto p = name.getCharPointer();
    while (const auto c = p.getAndAdvance())
        haystack.push_back (upper (c));
    return std::search (haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}
