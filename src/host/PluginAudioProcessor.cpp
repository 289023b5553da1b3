#include "host/PluginAudioProcessor.h"

PluginAudioProcessor::PluginAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties())
{
}

juce::AudioProcessor::BusesProperties PluginAudioProcessor::makeBusesProperties()
{
    BusesProperties properties;
    for (int i = 0; i < defaultOutputBuses; ++i)
        properties.addBus (false, "Output " + juce::String (i + 1), juce::AudioChannelSet::stereo(), true);
    return properties;
}

const juce::String PluginAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

bool PluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (! layouts.inputBuses.isEmpty())
        return false;

    const auto numOutputs = layouts.outputBuses.size();
    if (numOutputs < 1 || numOutputs > maximumOutputBuses)
        return false;

    for (const auto& bus : layouts.outputBuses)
        if (bus != juce::AudioChannelSet::stereo())
            return false;

    return true;
}

void PluginAudioProcessor::prepareToPlay (double, int) {}

void PluginAudioProcessor::releaseResources() {}

void PluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();
    midiMessages.clear();
}

void PluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    destData.reset();
}

void PluginAudioProcessor::setStateInformation (const void*, int) {}

// The plug-in format wrappers create the processor through this entry point.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginAudioProcessor();
}
