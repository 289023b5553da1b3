/*
 * Implements a pattern row's step operations over its atomic step words and length: copying,
 * rotating, checking for emptiness, and converting between step words and a text with one
 * character per step. Each operation reads and writes through getStep, setStep and setLength, so
 * each word is read or written on its own rather than under a lock.
 */
#include "engine/Track.h"

void Track::copyFrom (const Track& other) noexcept
{
    // Without this guard, a copy onto itself would zero the steps beyond the length.
    if (&other == this)
        return;
    const int count = other.getLength();
    setLength (count);
    for (int i = 0; i < maxSteps; ++i)
        setStep (i, i < count ? other.getStep (i) : 0);
}

void Track::rotate (const int n) noexcept
{
    const int count = getLength();
    if (n == 0 || count <= 0)
        return;

    // The steps are copied first because the loop below overwrites positions it still has to read.
    std::array<std::int32_t, maxSteps> copy {};
    for (int i = 0; i < count; ++i)
        copy[(size_t) i] = getStep (i);

    // |n| without overflowing at the smallest int.
    const int k = (int) ((n < 0 ? -(long long) n : (long long) n) % count);
    for (int i = 0; i < count; ++i)
    {
        // With length 4 and n = 1, step 0 moves to 1 and step 3 moves to 0; with n = -1, step 1
        // moves to 0. With n = 4, k is 0 and the steps stay in place.
        if (n > 0)
            setStep ((i + k) % count, copy[(size_t) i]);
        else
            setStep (i, copy[(size_t) ((i + k) % count)]);
    }
}

juce::juce_wchar Track::stepCharacter (const std::int32_t word) noexcept
{
    if (word == 0)
        return '.';
    const bool accented = (word & StepAccent) != 0;
    // Flam wins over the sub-step bits, and sub-step 2 wins over 3, which wins over 4, so a word
    // with several of these bits shows only the first one found.
    if ((word & StepFlam) != 0)
        return accented ? 'X' : 'x';
    if ((word & StepSubStep2) != 0)
        return accented ? '@' : '2';
    if ((word & StepSubStep3) != 0)
        return accented ? '#' : '3';
    if ((word & StepSubStep4) != 0)
        return accented ? '$' : '4';
    return accented ? 'O' : 'o';
}

std::int32_t Track::stepWordForCharacter (const juce::juce_wchar character) noexcept
{
    switch (character)
    {
        case 'o': return StepOn;
        case 'O': return StepOn | StepAccent;
        case 'x': return StepOn | StepFlam;
        case 'X': return StepOn | StepAccent | StepFlam;
        case '2': return StepOn | StepSubStep2;
        case '@': return StepOn | StepAccent | StepSubStep2;
        case '3': return StepOn | StepSubStep3;
        case '#': return StepOn | StepAccent | StepSubStep3;
        case '4': return StepOn | StepSubStep4;
        case '$': return StepOn | StepAccent | StepSubStep4;
        default: return 0;
    }
}

void Track::parseStepsText (const juce::String& text) noexcept
{
    // An empty text clamps to length 1. A text longer than 64 characters keeps length 64, and only
    // its first 64 characters are read.
    setLength (text.length());

    int i = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && i < maxSteps; ++i)
        setStep (i, stepWordForCharacter (p.getAndAdvance()));
    for (; i < maxSteps; ++i)
        setStep (i, 0);
}

juce::String Track::getStepsText (int count) const
{
    if (count < 0)
        count = getLength();
    count = juce::jmin (count, maxSteps);

    juce::String text;
    text.preallocateBytes ((size_t) count + 1);
    for (int i = 0; i < count; ++i)
        text += juce::String::charToString (stepCharacter (getStep (i)));
    return text;
}

void Track::setLength (const int newLength) noexcept
{
    length.store (juce::jlimit (1, maxSteps, newLength), std::memory_order_relaxed);
}

bool Track::isEmpty() const noexcept
{
    const int count = getLength();
    for (int i = 0; i < count; ++i)
        if (getStep (i) != 0)
            return false;
    return true;
}
