/*
 * Implements the seeded damages. corrupt picks one to three damages, each of five kinds with the
 * same odds, and applies them in turn to one copy, so later damages act on what earlier ones left.
 * Every random choice goes through below, which reduces the twister's raw output modulo n, so one
 * seed always yields the same damaged bytes. The text overload works on the UTF-8 bytes and
 * decodes the result back.
 */
#include "support/TextCorruption.h"

namespace TestSupport
{
namespace
{
bool isDigit (char c) { return c >= '0' && c <= '9'; }

const char* const replacementNumbers[] = { "99999999999999999999", "-99999999999999999999", "-1", "-2147483648",
                                           "2147483648", "nan", "inf", "-inf", "1e400", "0x10", "", "1/2", "64/1" };

const char* const insertedSpans[] = { "<", ">", "</Tracks>", "<Tracks>", "<Pattern>", "\"", "=\"", "&", "&#0;",
                                      "<!--", "]]>", "<BD steps=\"oooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooooo\"/>",
                                      "\xc3\xa9", "\xff\xfe", "\xe2\x82", "\0", "\x01", " name=\"../x\"", "<GA steps=\"\"/>" };
} // namespace

// E.g. n = 5 takes the next raw output modulo 5. When n <= 0 nothing is drawn and 0 is returned,
// so an empty block never reaches a modulo by zero.
int TextCorruption::below (const int n)
{
    return n <= 0 ? 0 : (int) (engine() % (std::uint32_t) n);
}

juce::MemoryBlock TextCorruption::corrupt (const juce::MemoryBlock& original)
{
    auto bytes = original;
    const int damages = 1 + below (3);
    for (int i = 0; i < damages; ++i)
    {
        // Values 0..3 pick their own kind and 4 falls to default, so replacing a number is one of
        // five equally likely kinds.
        switch (below (5))
        {
            case 0: flipBits (bytes); break;
            case 1: truncate (bytes); break;
            case 2: insertSpan (bytes); break;
            case 3: duplicateSpan (bytes); break;
            default: replaceNumber (bytes); break;
        }
    }
    return bytes;
}

juce::String TextCorruption::corrupt (const juce::String& original)
{
    const auto bytes = corrupt (juce::MemoryBlock (original.toRawUTF8(), original.getNumBytesAsUTF8()));
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
}

void TextCorruption::flipBits (juce::MemoryBlock& bytes)
{
    if (bytes.getSize() == 0)
        return;
    // Makes 1..8 flips, each XORing one bit of a random byte. The same bit may be hit twice, and
    // the two flips cancel.
    const int flips = 1 + below (8);
    for (int i = 0; i < flips; ++i)
        bytes[(size_t) below ((int) bytes.getSize())] ^= (char) (1 << below (8));
}

void TextCorruption::truncate (juce::MemoryBlock& bytes)
{
    // below(size + 1) gives 0..size, so the block may stay whole or become empty.
    bytes.setSize ((size_t) below ((int) bytes.getSize() + 1));
}

void TextCorruption::insertSpan (juce::MemoryBlock& bytes)
{
    const auto* span = insertedSpans[below ((int) juce::numElementsInArray (insertedSpans))];
    // The "\0" entry has strlen 0, so its length is forced to 1 to insert one zero byte.
    const auto length = span[0] == 0 ? (size_t) 1 : strlen (span);
    // The position is 0..size, so a span may also be appended at the very end.
    bytes.insert (span, length, (size_t) below ((int) bytes.getSize() + 1));
}

void TextCorruption::duplicateSpan (juce::MemoryBlock& bytes)
{
    if (bytes.getSize() == 0)
        return;
    const int start = below ((int) bytes.getSize());
    // The span always stays inside the block: e.g. size 10 and start 7 allow lengths 1..3. Its
    // length is also capped at 400 bytes.
    const int length = 1 + below (juce::jmin (400, (int) bytes.getSize() - start));
    // The span is copied out first, because each insert may move the block's data.
    const juce::MemoryBlock span (static_cast<const char*> (bytes.getData()) + start, (size_t) length);
    const int copies = 1 + below (3);
    for (int i = 0; i < copies; ++i)
        bytes.insert (span.getData(), span.getSize(), (size_t) below ((int) bytes.getSize() + 1));
}

void TextCorruption::replaceNumber (juce::MemoryBlock& bytes)
{
    // The digits runs of the text, then one of them replaced.
    std::vector<std::pair<int, int>> runs;
    const auto* data = static_cast<const char*> (bytes.getData());
    for (int i = 0; i < (int) bytes.getSize();)
    {
        if (! isDigit (data[i]))
        {
            ++i;
            continue;
        }
        const int start = i;
        // A run starts at a digit and takes digits and dots, so "1.25" is one run, and a leading
        // "-" stays in front of it.
        while (i < (int) bytes.getSize() && (isDigit (data[i]) || data[i] == '.'))
            ++i;
        runs.emplace_back (start, i - start);
    }
    if (runs.empty())
        return;

    const auto run = runs[(size_t) below ((int) runs.size())];
    const auto* replacement = replacementNumbers[below ((int) juce::numElementsInArray (replacementNumbers))];
    // The run is removed and the replacement inserted at its start, so the text may grow or
    // shrink.
    bytes.removeSection ((size_t) run.first, (size_t) run.second);
    bytes.insert (replacement, strlen (replacement), (size_t) run.first);
}
} // namespace TestSupport
