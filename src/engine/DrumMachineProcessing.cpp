// The block processing of the drum machine: the block start (sequencer settings, host transport),
// the walk through the block one sample at a time so that every MIDI event, sequencer event, tap
// and preview takes effect at its sample, the core rendered in chunks between them, the mix of the
// routed sources into the host's outputs, and the MIDI output.
//
// Audio thread: nothing here allocates. The MIDI buffers are reserved in prepare() and every
// addition checks the reserve first; an event that does not fit is dropped.
#include "engine/DrumMachine.h"

#include "engine/DrumMachineCore.h"
#include "engine/DrumMachineParameterManager.h"

#include <cmath>

namespace
{
// Controller 123, All Notes Off, on channel 1.
constexpr std::uint8_t allNotesOff[3] { 0xb0, 0x7b, 0x00 };

// What one event takes in a juce::MidiBuffer: its sample position, its size and its bytes.
constexpr int midiEventOverhead = (int) (sizeof (std::int32_t) + sizeof (std::uint16_t));
constexpr int reservedBytesPerEvent = midiEventOverhead + 3;

bool isUsableTempo (const juce::Optional<double>& bpm) noexcept
{
    return bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0;
}
} // namespace

//==================================================================================================
// Preparation

void DrumMachine::prepare (bool sampleRateChanged, bool blockSizeChanged)
{
    const double rate = getSampleRateConstants().sampleRate;
    if (sampleRateChanged && rate > 0.0)
        sequencer.setSampleRate (rate);

    // The plug-in base holds the core lock around this call, so no parameter change on another
    // thread meets the core while its rings and delays are resized.
    if ((sampleRateChanged || blockSizeChanged) && engineCore != nullptr)
        engineCore->prepare (rate > 0.0, getBlockSize() > 0);
    // Values left for a block apply now: the latency reported after this sees them.
    if (engineCore != nullptr)
        applyWaitingCoreChanges();

    if (reservedMidiBytes == 0)
    {
        reservedMidiBytes = midiEventCapacity * reservedBytesPerEvent;
        for (auto& buffer : midiInputs)
            buffer.ensureSize ((size_t) reservedMidiBytes);
        midiOutBuffer.ensureSize ((size_t) reservedMidiBytes);
    }
    resetMidiInput();
}

void DrumMachine::resetMidiInput() noexcept
{
    for (auto& buffer : midiInputs)
        buffer.clear();
    midiCursor.reset (*currentMidiInput);
}

//==================================================================================================
// The block

void DrumMachine::processBlock (ProcessContext& context)
{
    if (context.audio == nullptr || context.midi == nullptr)
        return;

    // One hold of the core lock for the whole block: every core call below enters it again for
    // free, the values the host set just before the block apply first, and a preparation on
    // another thread (which resizes the core's buffers and clears the MIDI input) waits for the
    // block's end instead of changing them under it.
    const CoreLock::Scoped hold (getCoreLock(), CoreLock::audioSide);
    if (engineCore != nullptr && applyWaitingCoreChanges())
        reportLatency();

    auto& buffer = *context.audio;
    auto& hostMidi = *context.midi;
    const int numSamples = buffer.getNumSamples();
    const bool bypassed = context.bypassed;
    const auto& manager = getDrumMachineManager();
    const bool midiOutEnabled = manager.enableMidiOut != nullptr && manager.enableMidiOut->getBoolValue();

    // 1.
    midiOutBuffer.clear();
    pendingSamples = 0;
    renderedSamples = 0;

    // 2. A finished scene load silences whatever the receiving instruments still hold.
    if (sceneLoaded.exchange (false))
        addMidiOut (allNotesOff, 3, 0);

    // 3.-5. The sequencer settings requested since the last block, before any of its samples.
    bool intSeqSwitchedOff = false;
    const bool intSeq = intSeqRequested.load();
    if (intSeq != intSeqActive)
    {
        intSeqActive = intSeq;
        addMidiOut (allNotesOff, 3, 0);
        sequencer.stop();
        sequencer.setEnabled (intSeq);
        intSeqSwitchedOff = ! intSeq;
    }
    const int mode = sequencerModeRequested.load();
    if (mode != sequencerModeActive)
    {
        sequencerModeActive = mode;
        if (sequencer.getMode() != mode)
            sequencer.setMode (mode);
    }
    const bool hostLink = hostLinkRequested.load();
    if (hostLink != hostLinkActive)
    {
        hostLinkActive = hostLink;
        sequencer.setHostLink (hostLink);
    }
    // A stop above released the sounding notes: their note-offs go out at the block's start.
    sendSequencerMidi (0);

    // 6., 7. Silence everywhere, and where each stereo output lies in the host's buffer.
    buffer.clear();
    outputPointers = {};
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto channelPointer = [&] (int channel) -> float* {
        return channel >= 0 && channel < numChannels ? channels[channel] : nullptr;
    };
    if (auto* hostProcessor = getProcessor())
    {
        const int numBuses = juce::jmin (OutputMixer::numOutputs, hostProcessor->getBusCount (false));
        for (int bus = 0; bus < numBuses; ++bus)
        {
            const auto* output = hostProcessor->getBus (false, bus);
            if (output == nullptr || ! output->isEnabled() || output->getNumberOfChannels() < 1)
                continue;
            const int first = hostProcessor->getChannelIndexInProcessBlockBuffer (false, bus, 0);
            auto& pointers = outputPointers[(size_t) bus];
            pointers.left = channelPointer (first);
            pointers.right = output->getNumberOfChannels() >= 2 && pointers.left != nullptr ? channelPointer (first + 1) : nullptr;
        }
    }
    else
    {
        // Without a processor the buffer is read as consecutive stereo outputs.
        for (int output = 0; output < OutputMixer::numOutputs; ++output)
        {
            outputPointers[(size_t) output].left = channelPointer (2 * output);
            outputPointers[(size_t) output].right = channelPointer (2 * output + 1);
        }
    }

    // 8. This block's events join those carried over; events before the block are dropped, and so
    // is one the reserve has no room for (a long system-exclusive dump), but not those after it.
    for (const auto metadata : hostMidi)
    {
        if (metadata.samplePosition < 0)
            continue;
        if (currentMidiInput->data.size() + midiEventOverhead + metadata.numBytes > reservedMidiBytes)
            continue;
        currentMidiInput->addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
    }
    midiCursor.reset (*currentMidiInput);

    // 9. The host's transport.
    readPlayHead (context.playHead);

    // 10. The walk.
    for (int i = 0; i < numSamples; ++i)
    {
        if (midiCursor.nextEventAt (cursorEvent, i))
        {
            renderPendingSamples (bypassed);
            do
                handleMidiEvent (cursorEvent, i);
            while (midiCursor.nextEventAt (cursorEvent, i));
        }

        if (intSeqActive)
        {
            if (sequencer.processSample())
            {
                renderPendingSamples (bypassed);
                for (int m = 0; m < sequencer.getNumMidiOut(); ++m)
                {
                    const auto& bytes = sequencer.getMidiOut (m);
                    if ((bytes.status & 0xf0) == 0x90 && bytes.data2 > 0)
                    {
                        const int instrument = drumMap.getInstrumentForNote (juce::jmin (127, (int) bytes.data1));
                        if (instrument >= 0 && instrument < numInstruments)
                            noteOnUnderLock (instrument, (double) ((float) bytes.data2 * (1.0f / 127.0f)));
                    }
                    const std::uint8_t raw[3] { bytes.status, bytes.data1, bytes.data2 };
                    addMidiOut (raw, 3, i);
                }
                sequencer.clearMidiOut();
            }

            if (sequencer.isTapMode())
            {
                // Track and accent come in one word: a press never pairs with another's accent.
                const int word = tapSlot.exchange (-1);
                const int slot = tapTrackOf (word);
                const bool accented = (word & tapAccentBit) != 0 && word >= 0;
                if (slot >= 0 && slot < numInstruments)
                {
                    renderPendingSamples (bypassed);
                    noteOnUnderLock (slot, accented ? 1.0 : 0.5);
                    sequencer.recordStep (slot, accented);
                }
                else if (slot == globalAccentSlot)
                {
                    sequencer.recordStep (slot, accented);
                }
            }
        }

        if (previewRequested.load (std::memory_order_relaxed))
        {
            previewRequested.store (false);
            renderPendingSamples (bypassed);
            for (int t = 0; t < numInstruments; ++t)
                if (previewFlags[(size_t) t].exchange (0) == 1)
                    noteOnUnderLock (t, 0.5);
        }

        ++pendingSamples;
    }

    // 11.
    renderPendingSamples (bypassed);

    // 12. Events beyond the block wait, re-timed, for the next one.
    spareMidiInput->clear();
    for (const auto metadata : *currentMidiInput)
        if (metadata.samplePosition >= numSamples)
            spareMidiInput->addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - numSamples);
    currentMidiInput->clear();
    std::swap (currentMidiInput, spareMidiInput);
    midiCursor.reset (*currentMidiInput);

    // 13.
    if (! midiOutEnabled)
        hostMidi.clear();
    else if (intSeqActive)
    {
        hostMidi.clear();
        hostMidi.addEvents (midiOutBuffer, 0, -1, 0);
    }
    else
    {
        finishMidiOutput (hostMidi, intSeqSwitchedOff);
    }
}

void DrumMachine::finishMidiOutput (juce::MidiBuffer& hostMidi, bool intSeqSwitchedOff) noexcept
{
    // The input passes through unchanged. In the block that switched Int Seq off, the all-notes-off
    // and the sequencer's note-offs lead it at sample 0, so no note it sent is left hanging.
    if (! intSeqSwitchedOff || midiOutBuffer.isEmpty())
        return;

    for (const auto metadata : hostMidi)
        addMidiOut (metadata.data, metadata.numBytes, metadata.samplePosition);
    hostMidi.clear();
    hostMidi.addEvents (midiOutBuffer, std::numeric_limits<int>::min() / 2, -1, 0);
}

void DrumMachine::readPlayHead (juce::AudioPlayHead* playHead) noexcept
{
    if (playHead == nullptr)
        return;
    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return;

    const auto bpm = position->getBpm();
    const auto ppq = position->getPpqPosition();
    const bool usableTempo = isUsableTempo (bpm);
    const bool usablePosition = ppq.hasValue() && std::isfinite (*ppq);
    const bool playing = position->getIsPlaying();

    if (usableTempo && engineCore != nullptr)
    {
        const CoreLock::Scoped lock (getCoreLock(), CoreLock::audioSide);
        engineCore->setHostTempo (*bpm);
    }
    if (usablePosition && engineCore != nullptr)
    {
        const CoreLock::Scoped lock (getCoreLock(), CoreLock::audioSide);
        engineCore->syncToHostPosition (*ppq);
    }

    // A play-state change counts only with a position; without one it waits for the next block
    // that brings one, instead of being lost.
    const bool playStateChanged = usablePosition && playing != lastHostPlaying;
    if (usablePosition)
        lastHostPlaying = playing;

    sequencer.syncToHost (usableTempo ? std::optional<double> (*bpm) : std::nullopt,
                          usablePosition ? std::optional<double> (*ppq) : std::nullopt,
                          playing, playStateChanged);
    sendSequencerMidi (0);
}

//==================================================================================================
// Rendering

void DrumMachine::renderPendingSamples (bool bypassed) noexcept
{
    if (pendingSamples <= 0)
        return;

    // The core's buffers hold the prepared block size; a host may send longer blocks, which are
    // rendered and mixed in pieces no longer than those buffers. The size is the core's own, read
    // under the block's hold, so a chunk is never longer than what the core renders and the mix
    // never reads past it.
    const int longestChunk = engineCore != nullptr ? juce::jmin (getBlockSize(), engineCore->getPreparedBlockSize()) : 0;
    while (pendingSamples > 0)
    {
        if (engineCore == nullptr || longestChunk <= 0)
        {
            OutputMixer::mix (sourceSignals, outputRouting, outputPointers, pendingSamples, true);
            renderedSamples += pendingSamples;
            pendingSamples = 0;
            break;
        }

        const int n = juce::jmin (pendingSamples, longestChunk);
        {
            // The source signals point into the core's buffers, which a load on another thread
            // clears (and a prepare resizes) under the lock: they are mixed before it is released.
            const CoreLock::Scoped lock (getCoreLock(), CoreLock::audioSide);
            engineCore->renderBlock (n, bypassed);
            engineCore->getSourceSignals (sourceSignals);
            OutputMixer::mix (sourceSignals, outputRouting, outputPointers, n, bypassed);
        }
        renderedSamples += n;
        pendingSamples -= n;
    }
}

void DrumMachine::noteOnUnderLock (int instrument, double velocity) noexcept
{
    if (engineCore == nullptr)
        return;
    const CoreLock::Scoped lock (getCoreLock(), CoreLock::audioSide);
    engineCore->noteOn (instrument, velocity);
}

//==================================================================================================
// MIDI

void DrumMachine::handleMidiEvent (const juce::MidiMessageMetadata& event, int sample) noexcept
{
    // Only channel messages (three bytes at most) mean anything here; they fit a message's own
    // storage, so making one copies them and allocates nothing. Longer input (system exclusive)
    // only passes through to the output.
    if (event.numBytes <= 0 || event.numBytes > 3)
        return;
    const juce::MidiMessage message (event.data, event.numBytes, (double) event.samplePosition);

    if (message.isController())
    {
        getMidiControlMap().handleController (message);
    }
    else if (message.isNoteOn())
    {
        const int note = juce::jlimit (0, 127, message.getNoteNumber());
        const auto& manager = getDrumMachineManager();
        if (manager.drumMapMidiLearn != nullptr && manager.drumMapMidiLearn->getBoolValue())
            learnDrumMapNote (note, false);

        drumMap.noteActivity[(size_t) note].store (1);

        if (! intSeqActive || sequencer.isTapMode())
        {
            const int instrument = drumMap.getInstrumentForNote (note);
            if (instrument >= 0)
                noteOnUnderLock (instrument, (double) message.getFloatVelocity());
        }
    }

    if (intSeqActive)
    {
        sequencer.handleMidiInput (message);
        // A stop it caused (controller 123, a note-off in Host mode) releases the sounding notes
        // here, at this event's sample.
        sendSequencerMidi (sample);
    }
}

void DrumMachine::sendSequencerMidi (int sample) noexcept
{
    for (int m = 0; m < sequencer.getNumMidiOut(); ++m)
    {
        const auto& bytes = sequencer.getMidiOut (m);
        const std::uint8_t raw[3] { bytes.status, bytes.data1, bytes.data2 };
        addMidiOut (raw, 3, sample);
    }
    sequencer.clearMidiOut();
}

bool DrumMachine::addMidiOut (const std::uint8_t* bytes, int numBytes, int sample) noexcept
{
    if (midiOutBuffer.data.size() + midiEventOverhead + numBytes > reservedMidiBytes)
        return false;
    return midiOutBuffer.addEvent (bytes, numBytes, sample);
}

void DrumMachine::requestPreview (int instrument) noexcept
{
    if (instrument < 0 || instrument >= numInstruments)
        return;
    previewFlags[(size_t) instrument].store (1);
    previewRequested.store (true);
}
