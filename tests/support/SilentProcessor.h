/*
 * A juce::AudioProcessor whose every override does nothing or returns a fixed answer: it accepts
 * MIDI, reports MIDI output only when built with sendsMidi, has no editor, one program and no
 * tail, and keeps no state.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace TestSupport
{
/** A processor that does nothing: the stub a test derives from to give the plug-in base a host-side wrapper. */
class SilentProcessor : public juce::AudioProcessor
{
public:
    explicit SilentProcessor (const BusesProperties& buses, const bool sendsMidi = false)
        : juce::AudioProcessor (buses), midiOut (sendsMidi)
    {
    }

    const juce::String getName() const override { return "Silent"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return midiOut; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    // Fixed at construction; producesMidi returns it.
    const bool midiOut;
};
} // namespace TestSupport
