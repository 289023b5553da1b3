/*
 * Drives the whole instrument headless for tests. InstrumentRig builds the host adapter and points
 * it at a TestPlayHead. render() splits a span into host blocks, gives each block the queued MIDI
 * that falls inside it, copies the block's audio and MIDI output into an InstrumentOutput, then
 * moves the play head on. Queued MIDI is cleared after every render, so event positions always
 * count from the start of the next render.
 */
#include "support/InstrumentRender.h"

#include "parameters/Parameter.h"
#include "parameters/ParameterManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace TestSupport
{
juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition() const
{
    // With no play head present the position is an empty Optional, as from a host without a
    // transport; tempo and position are set only when the test holds a value.
    if (! present)
        return {};
    PositionInfo info;
    info.setIsPlaying (playing);
    if (bpm.has_value())
        info.setBpm (*bpm);
    if (ppq.has_value())
        info.setPpqPosition (*ppq);
    return info;
}

void TestPlayHead::advance (int numSamples, double sampleRate)
{
    // Quarter notes advance by samples × bpm / (60 × rate): 480 samples at 120 bpm and 48000 Hz
    // move ppq by 0.02. Nothing moves while stopped or when either value is missing or not finite.
    if (playing && ppq.has_value() && bpm.has_value() && std::isfinite (*bpm) && std::isfinite (*ppq))
        *ppq += (double) numSamples * *bpm / (60.0 * sampleRate);
}

int InstrumentOutput::firstAbove (const std::vector<float>& channel, float threshold)
{
    for (size_t i = 0; i < channel.size(); ++i)
        if (std::abs (channel[i]) > threshold)
            return (int) i;
    return -1;
}

float InstrumentOutput::peak (const std::vector<float>& channel, int from, int to)
{
    // A negative `to` means the channel's end, and a `to` past the end is clamped. A negative
    // `from` starts at 0, so an empty or reversed range gives 0.
    const int end = to < 0 ? (int) channel.size() : std::min (to, (int) channel.size());
    float result = 0.0f;
    for (int i = std::max (0, from); i < end; ++i)
        result = std::max (result, std::abs (channel[(size_t) i]));
    return result;
}

bool InstrumentOutput::allFinite() const
{
    for (const auto& channel : channels)
        for (const float sample : channel)
            if (! std::isfinite (sample))
                return false;
    return true;
}

int InstrumentOutput::countNoteOns() const
{
    return (int) std::count_if (midiOut.begin(), midiOut.end(), [] (const TimedMidi& m) { return m.message.isNoteOn(); });
}

int InstrumentOutput::countNoteOffs() const
{
    // Passing true makes note-ons of velocity 0 count as note-offs too.
    return (int) std::count_if (midiOut.begin(), midiOut.end(), [] (const TimedMidi& m) { return m.message.isNoteOff (true); });
}

InstrumentRig::InstrumentRig (double sampleRate, int blockSize, int numOutputChannels,
                              const std::function<void (BasePlugin&)>& beforeSetUp, const juce::MemoryBlock& project)
    : rate (sampleRate), preparedBlockSize (blockSize), numChannels (numOutputChannels)
{
    host = std::make_unique<PluginAudioProcessor> (beforeSetUp);
    host->setPlayHead (&transport);
    // State goes in before the first prepareToPlay, the order a host uses when it reopens a
    // project.
    if (project.getSize() > 0)
        setState (project);
    host->prepareToPlay (rate, preparedBlockSize);
    // This start-up block is discarded. The play head is stopped by default, so it does not move
    // the position.
    render (std::max (1, blockSize));
}

InstrumentRig::~InstrumentRig()
{
    // Resources are released before the processor is destroyed, pairing the last prepareToPlay.
    host->releaseResources();
    host.reset();
}

void InstrumentRig::prepare (double sampleRate, int blockSize)
{
    rate = sampleRate;
    preparedBlockSize = blockSize;
    host->prepareToPlay (rate, preparedBlockSize);
}

void InstrumentRig::midiAt (std::int64_t sample, const juce::MidiMessage& message)
{
    pendingMidi.push_back ({ sample, message });
}

void InstrumentRig::noteAt (std::int64_t sample, int note, int velocity)
{
    midiAt (sample, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity));
}

InstrumentOutput InstrumentRig::render (int numSamples, int hostBlockSize, bool bypassed)
{
    // A hostBlockSize of 0 or less falls back to the prepared size, and never below 1.
    const int blockSize = hostBlockSize > 0 ? hostBlockSize : std::max (1, preparedBlockSize);
    InstrumentOutput result;
    result.channels.assign ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 0.0f));

    // A stable sort keeps events at the same sample in the order they were queued.
    std::stable_sort (pendingMidi.begin(), pendingMidi.end(), [] (const TimedMidi& a, const TimedMidi& b) { return a.sample < b.sample; });
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    for (int start = 0; start < numSamples; start += blockSize)
    {
        // The last block may be shorter: 1000 samples in blocks of 256 give 256, 256, 256 and 232.
        const int n = std::min (blockSize, numSamples - start);
        // Reallocation is avoided, so the buffer keeps its blockSize storage while the last block
        // shrinks.
        buffer.setSize (numChannels, n, false, false, true);
        // The host's buffer holds rubbish on entry: the instrument must write every sample.
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1234.0f, n);

        // The buffer is reused, so the previous block's output events must go before this block's
        // input is added.
        midi.clear();
        for (const auto& event : pendingMidi)
            if (event.sample >= start && event.sample < start + n)
                midi.addEvent (event.message, (int) (event.sample - start));

        if (bypassed)
            host->processBlockBypassed (buffer, midi);
        else
            host->processBlock (buffer, midi);

        for (int channel = 0; channel < numChannels; ++channel)
            std::copy (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + n,
                       result.channels[(size_t) channel].begin() + start);
        // After processing, the buffer holds the processor's output; its positions are shifted
        // back to samples of the whole render.
        for (const auto metadata : midi)
            result.midiOut.push_back ({ start + metadata.samplePosition, metadata.getMessage() });

        // The position moves after each block, so the next block sees the position at its own
        // start.
        transport.advance (n, rate);
    }

    // Events at samples the render never reached are dropped here, not carried into the next
    // render.
    pendingMidi.clear();
    return result;
}

void InstrumentRig::set (int index, float value)
{
    auto* parameter = plugin().getParameterManager().getParameter (index);
    // EXPECT_NE records a failure without stopping the test, so the null check is still needed.
    EXPECT_NE (parameter, nullptr) << "no parameter " << index;
    if (parameter != nullptr)
        parameter->setValue (value, true);
}

void InstrumentRig::setText (int index, const juce::String& text)
{
    plugin().getParameterManager().setText (index, text);
}

juce::MemoryBlock InstrumentRig::getState()
{
    juce::MemoryBlock state;
    host->getStateInformation (state);
    return state;
}

void InstrumentRig::setState (const juce::MemoryBlock& state)
{
    host->setStateInformation (state.getData(), (int) state.getSize());
}
} // namespace TestSupport
