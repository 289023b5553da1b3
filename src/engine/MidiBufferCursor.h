#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Reads a block's incoming MIDI events sample by sample, in buffer order. The block processing
    points it at the block's input buffer and asks, at every sample, for the events at exactly that
    sample. Audio thread; allocates nothing for short messages. */
class MidiBufferCursor
{
public:
    MidiBufferCursor() = default;

    /** Points at the first event of the buffer whose sample position is not negative; nothing is
        fetched yet. The buffer must outlive the cursor's use of it. */
    void reset (const juce::MidiBuffer& buffer) noexcept;

    /** True when the next event lies at exactly this sample; it is then in message (time stamp =
        its sample). Call again after each true result: several events at one sample come one by
        one. The caller passes the same message object every time, since an event read ahead of
        its sample waits there. */
    bool nextEventAt (juce::MidiMessage& message, int sample) noexcept;

private:
    const juce::MidiBuffer* buffer = nullptr;
    juce::MidiBufferIterator readPosition;
    bool hasMore = false;
    bool pending = false;
    int pendingSample = -1;
};
