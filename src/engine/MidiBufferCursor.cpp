/*
 * Hands out a MIDI buffer's events at the sample the caller asks for, reading at most one event
 * ahead. An event that lies at a later sample is held back until the caller reaches that sample.
 */
#include "engine/MidiBufferCursor.h"

void MidiBufferCursor::reset (const juce::MidiBuffer& bufferToRead) noexcept
{
    buffer = &bufferToRead;
    readPosition = bufferToRead.findNextSamplePosition (0);
    pending = false;
    pendingSample = -1;
    hasMore = readPosition != bufferToRead.cend();
}

bool MidiBufferCursor::nextEventAt (juce::MidiMessageMetadata& event, const int sample) noexcept
{
    if (! hasMore)
        return false;

    if (pending)
    {
        // The held event is still in the caller's object from the read that fetched it, so
        // returning true hands it out without reading again.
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

    event = *readPosition;
    ++readPosition;
    pendingSample = event.samplePosition;
    hasMore = true;
    if (event.samplePosition == sample)
        return true;
    pending = true;
    return false;
}
