#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** Reads a block's incoming MIDI events sample by sample, in buffer order. The block processing
    points it at the block's input buffer and asks, at every sample, for the events at exactly that
    sample. Audio thread; events are handed out where they lie in the buffer, never copied, so a
    system-exclusive message of any length allocates nothing. */
class MidiBufferCursor
{
public:
    MidiBufferCursor() = default;

    /** Points at the first event of the buffer whose sample position is not negative; nothing is
        fetched yet. The buffer must outlive the cursor's use of it and stay unchanged meanwhile:
        the events handed out point into it. */
    void reset (const juce::MidiBuffer& buffer) noexcept;

    /** True when the next event lies at exactly this sample; it is then in event (its bytes in
        the buffer, its sample position). Call again after each true result: several events at
        one sample come one by one. The caller passes the same event object every time, since an
        event read ahead of its sample waits there. */
    bool nextEventAt (juce::MidiMessageMetadata& event, int sample) noexcept;

private:
    const juce::MidiBuffer* buffer = nullptr;
    juce::MidiBufferIterator readPosition;
    bool hasMore = false;
    bool pending = false;
    int pendingSample = -1;
};
