#include "engine/MidiBufferCursor.h"

void MidiBufferCursor::reset (const juce::MidiBuffer& bufferToRead) noexcept
{
    buffer = &bufferToRead;
    readPosition = bufferToRead.findNextSamplePosition (0);
    pending = false;
    pendingSample = -1;
    hasMore = readPosition != bufferToRead.cend();
}

bool MidiBufferCursor::nextEventAt (juce::MidiMessage& message, const int sample) noexcept
{
    if (! hasMore)
        return false;

    if (pending)
    {
        if (sample != pendingSample)
            return false;
        pending = false;
        return true;
    }

    if (buffer == nullptr || readPosition == buffer->cend())
    {
        hasMore = false;
        return false;
    }

    const auto event = *readPosition;
    ++readPosition;
    message = juce::MidiMessage (event.data, event.numBytes, (double) event.samplePosition);
    pendingSample = event.samplePosition;
    hasMore = true;
    if (event.samplePosition == sample)
        return true;
    pending = true;
    return false;
}
