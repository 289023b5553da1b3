#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The instrument's buses: no audio input and sixteen stereo outputs "Output 1" … "Output 16",
    to which the output-routing parameters send the engine's sources. */
namespace OutputBusLayout
{
constexpr int defaultOutputs = 16;
/** Hosts may offer up to 23 stereo outputs (more than the 16 the routing can name). */
constexpr int maximumOutputs = 23;

/** JUCE keeps the processor's bus description type protected; this names it for the free
    function below. Never instantiated. */
struct ProcessorTypes : public juce::AudioProcessor
{
    using juce::AudioProcessor::BusesProperties;
};
using BusesProperties = ProcessorTypes::BusesProperties;

/** The accepted layouts: no input, 1 to 23 output buses, every one of them stereo. */
bool isSupported (const juce::AudioProcessor::BusesLayout& layout);
} // namespace OutputBusLayout

/** The bus description the host adapter hands to its processor before the product exists. */
OutputBusLayout::BusesProperties createOutputBusLayout();
