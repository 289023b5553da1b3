#include "content/CaseInsensitiveMatcher.h"

#include <algorithm>
#include <type_traits>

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
    if (const auto found = isInAsciiName (name); found >= 0)
        return found == 1;
    haystack.clear();
    // Read by JUCE's own decoder up to the character it ends a text at, as its search does.
    auto p = name.getCharPointer();
    while (const auto c = p.getAndAdvance())
        haystack.push_back (upper (c));
    return std::search (haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

int CaseInsensitiveMatcher::isInAsciiName (const juce::String& name) const noexcept
{
    if constexpr (! std::is_same_v<juce::String::CharPointerType, juce::CharPointer_UTF8>)
        return -1;
    // Most names are plain ASCII: their bytes are their characters, and decoding each into the
    // haystack first cost most of the search. A byte past ASCII sends the name the decoding way.
    const auto* const bytes = reinterpret_cast<const juce::uint8*> (name.getCharPointer().getAddress());
    size_t length = 0;
    for (; bytes[length] != 0; ++length)
        if (bytes[length] >= 0x80)
            return -1;
    if (length < needle.size())
        return 0;
    const auto last = length - needle.size();
    for (size_t start = 0; start <= last; ++start)
    {
        size_t i = 0;
        while (i < needle.size() && asciiUpper[bytes[start + i]] == needle[i])
            ++i;
        if (i == needle.size())
            return 1;
    }
    return 0;
}
