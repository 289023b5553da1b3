#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The bits of a step word. A word of 0 is an empty step. */
enum StepFlags : std::int32_t
{
    StepOn = 1,
    StepAccent = 2,
    StepFlam = 4,
    StepSubStep2 = 8,
    StepSubStep3 = 16,
    StepSubStep4 = 32
};

/** One row of a pattern: up to 64 step words and the number of steps in use. The editor writes the
    words on the message thread while the sequencer reads them on the audio thread, so each word
    (and the length) is an atomic 32-bit value and no lock is taken. */
class Track
{
public:
    static constexpr int maxSteps = 64;

    Track() = default;
    Track (const Track&) = delete;
    Track& operator= (const Track&) = delete;

    /** Copies the length, then the steps in use; the steps beyond become 0. The instrument stays. */
    void copyFrom (const Track& other) noexcept;

    /** Moves the steps in use n places later (n > 0) or earlier (n < 0), wrapping at the length.
        Steps beyond the length do not move. */
    void rotate (int n) noexcept;

    /** Reads a steps text: one character per step; its length (1..64) becomes the track's length,
        unknown characters and the steps after the text are empty. */
    void parseStepsText (const juce::String& text) noexcept;

    /** The steps text of the first count steps (-1: the track's own length). */
    juce::String getStepsText (int count = -1) const;

    /** A tree named by the track's abbreviation ("GA" for the accent track) whose "steps" holds
        the steps text of count steps (-1: the track's own length). */
    juce::ValueTree createValueTree (int count = -1) const;
    /** Reads the tree's "steps" (a missing one reads as the empty text: length 1, no steps). */
    void readFromValueTree (const juce::ValueTree& tree) noexcept;

    /** The character that stands for one step word in a steps text. */
    static juce::juce_wchar stepCharacter (std::int32_t word) noexcept;
    /** The step word of one steps-text character; 0 for "." and every unknown character. */
    static std::int32_t stepWordForCharacter (juce::juce_wchar character) noexcept;

    std::int32_t getStep (int index) const noexcept { return steps[(size_t) index].load (std::memory_order_relaxed); }
    void setStep (int index, std::int32_t word) noexcept { steps[(size_t) index].store (word, std::memory_order_relaxed); }

    int getLength() const noexcept { return length.load (std::memory_order_relaxed); }
    /** Clamped to 1..64. */
    void setLength (int newLength) noexcept;

    /** True when every step below the length is 0. */
    bool isEmpty() const noexcept;

    /** 0..16 for an instrument track, 17 for the global-accent track; -1 until the pattern sets it. */
    int instrument = -1;
    std::array<std::atomic<std::int32_t>, maxSteps> steps {};

private:
    std::atomic<int> length { 16 };
};
