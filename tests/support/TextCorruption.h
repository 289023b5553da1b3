#pragma once

#include <juce_core/juce_core.h>

#include <random>

namespace TestSupport
{
/** Seeded damage of a valid document, for readers that must survive any input: flipped bits,
    truncation, inserted and duplicated spans, and numbers replaced by huge, negative or "nan"
    values. The same seed gives the same sequence of damaged texts on every platform (the engine
    is a fixed Mersenne twister; distributions are not used). */
class TextCorruption
{
public:
    explicit TextCorruption (std::uint32_t seed) : engine (seed) {}

    /** One damaged copy of the bytes: one to three damages of the kinds above. */
    juce::MemoryBlock corrupt (const juce::MemoryBlock& original);
    /** The same on the UTF-8 bytes of a text, read back as UTF-8 (invalid sequences included). */
    juce::String corrupt (const juce::String& original);

    /** 0 .. n-1 (0 when n <= 0). */
    int below (int n);

private:
    void flipBits (juce::MemoryBlock& bytes);
    void truncate (juce::MemoryBlock& bytes);
    void insertSpan (juce::MemoryBlock& bytes);
    void duplicateSpan (juce::MemoryBlock& bytes);
    void replaceNumber (juce::MemoryBlock& bytes);

    std::mt19937 engine;
};
} // namespace TestSupport
