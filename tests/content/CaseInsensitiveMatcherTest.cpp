#include <gtest/gtest.h>

#include "content/CaseInsensitiveMatcher.h"

#include <clocale>

// The search box's matcher decides as juce::String::containsIgnoreCase does, which it replaces in
// the sources' search for speed. Beyond ASCII both take upper cases from the C library, so they
// are compared in the "C" locale and, where the machine has it, in "C.UTF-8" (a host may set one).

namespace
{
/** Runs the check in each locale this machine has of "C" and "C.UTF-8", then restores the one before. */
template <typename Check>
void inEachLocale (Check&& check)
{
    const std::string before = std::setlocale (LC_CTYPE, nullptr);
    for (const char* name : { "C", "C.UTF-8" })
    {
        if (std::setlocale (LC_CTYPE, name) == nullptr)
            continue;
        SCOPED_TRACE (name);
        check();
    }
    std::setlocale (LC_CTYPE, before.c_str());
}

juce::String fromCodePoints (std::initializer_list<juce::juce_wchar> characters)
{
    juce::String s;
    for (auto c : characters)
        s += juce::String::charToString (c);
    return s;
}
} // namespace

TEST (CaseInsensitiveMatcher, DecidesAsJucesSearchIgnoringCase)
{
    const auto eAcute = fromCodePoints ({ 0xe9 }), capitalEAcute = fromCodePoints ({ 0xc9 });
    const auto sigma = fromCodePoints ({ 0x3c3 }), capitalSigma = fromCodePoints ({ 0x3a3 }), finalSigma = fromCodePoints ({ 0x3c2 });
    // found: 1 or 0 where every locale agrees (ASCII), -1 where the locale decides.
    struct Case
    {
        juce::String name, text;
        int found;
    };
    const Case cases[] = {
        { "Snare 12 Dark", "snare 12", 1 },
        { "Snare 12 Dark", "ARE 1", 1 },
        { "Snare 12 Dark", "dark", 1 },
        { "Snare 12 Dark", "Dark ", 0 },
        { "Snare 12 Dark", "snare 13", 0 },
        { "Snare", "Snare 12", 0 },
        { "", "a", 0 },
        { "abc", "", 1 },
        { "", "", 1 },
        { "aaab", "aab", 1 },
        { "Caf" + eAcute, "CAF" + capitalEAcute, -1 },
        { "Caf" + capitalEAcute + " Noir", eAcute + " n", -1 },
        { "Caf" + eAcute, "CAFE", 0 },
        { capitalSigma + "igma", sigma, -1 },
        { capitalSigma + "igma", finalSigma, -1 },
        { "Stra" + fromCodePoints ({ 0xdf }) + "e", "STRASSE", 0 },
        { "Kick " + fromCodePoints ({ 0x1f941 }) + " Loud", fromCodePoints ({ 0x1f941 }) + " l", 1 },
    };
    inEachLocale ([&] {
        for (const auto& c : cases)
        {
            CaseInsensitiveMatcher matcher (c.text);
            const auto found = matcher.isIn (c.name);
            if (c.found >= 0)
            {
                EXPECT_EQ (found, c.found == 1) << "'" << c.text << "' in '" << c.name << "'";
            }
            EXPECT_EQ (found, c.name.containsIgnoreCase (c.text)) << "'" << c.text << "' in '" << c.name << "'";
        }
    });
}

TEST (CaseInsensitiveMatcher, AgreesWithJuceOverSeededNamesAndTexts)
{
    // Letters whose upper case is another letter, some that have none and some whose upper case
    // is shared (final and medial sigma), over short alphabets so that matches are frequent.
    const juce::juce_wchar alphabet[] = { 'a', 'A', 'b', 'B', 's', 'S', ' ', '1', 0xe9, 0xc9, 0xdf, 0x3c3, 0x3c2, 0x3a3, 0x131, 0x130, 0x1f941 };
    juce::Random random (2512);
    const auto randomText = [&] (int maxLength) {
        juce::String s;
        for (int i = random.nextInt (maxLength + 1); --i >= 0;)
            s += juce::String::charToString (alphabet[random.nextInt ((int) std::size (alphabet))]);
        return s;
    };
    inEachLocale ([&] {
        int found = 0;
        for (int i = 0; i < 400; ++i)
        {
            const auto text = randomText (3);
            CaseInsensitiveMatcher matcher (text);
            for (int n = 0; n < 10; ++n)
            {
                const auto name = randomText (12);
                const auto expected = name.containsIgnoreCase (text);
                found += expected ? 1 : 0;
                ASSERT_EQ (matcher.isIn (name), expected) << "'" << text << "' in '" << name << "'";
            }
        }
        EXPECT_GT (found, 400) << "the seeded texts should often be found";
        EXPECT_LT (found, 3600) << "and often not";
    });
}

TEST (CaseInsensitiveMatcher, AgreesWithJuceOverPlainAsciiNames)
{
    // Names of ASCII characters only, as most are, searched for texts of ASCII and of letters
    // beyond it, some of whose upper case is an ASCII letter (dotless i, long s, Kelvin sign).
    const juce::juce_wchar nameAlphabet[] = { 'a', 'A', 'i', 'I', 's', 'S', 'k', 'K', ' ', '1', '-', '~' };
    const juce::juce_wchar textAlphabet[] = { 'a', 'A', 'i', 'I', 's', 'S', 'k', ' ', '1', 0x131, 0x17f, 0x212a, 0xe9 };
    juce::Random random (4117);
    const auto randomText = [&] (const auto& alphabet, int minLength, int maxLength) {
        juce::String s;
        for (int i = minLength + random.nextInt (maxLength - minLength + 1); --i >= 0;)
            s += juce::String::charToString (alphabet[random.nextInt ((int) std::size (alphabet))]);
        return s;
    };
    inEachLocale ([&] {
        int found = 0, tried = 0;
        for (int i = 0; i < 600; ++i)
        {
            const auto text = randomText (textAlphabet, 0, 3);
            CaseInsensitiveMatcher matcher (text);
            for (int n = 0; n < 10; ++n, ++tried)
            {
                const auto name = randomText (nameAlphabet, 0, 16);
                const auto expected = name.containsIgnoreCase (text);
                found += expected ? 1 : 0;
                ASSERT_EQ (matcher.isIn (name), expected) << "'" << text << "' in '" << name << "'";
            }
        }
        EXPECT_GT (found, tried / 10) << "the seeded texts should often be found";
        EXPECT_LT (found, tried - tried / 10) << "and often not";
    });
}
