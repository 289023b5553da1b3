/*
 * Describes and checks the plug-in's buses. The default description offers sixteen enabled stereo
 * outputs. Any host layout is accepted if it has no inputs and 1 to 23 outputs that are all
 * stereo.
 */
#include "engine/OutputBusLayout.h"

OutputBusLayout::BusesProperties createOutputBusLayout()
{
    OutputBusLayout::BusesProperties properties;
    for (int bus = 0; bus < OutputBusLayout::defaultOutputs; ++bus)
        properties.addBus (false, "Output " + juce::String (bus + 1), juce::AudioChannelSet::stereo(), true);
    return properties;
}

bool OutputBusLayout::isSupported (const juce::AudioProcessor::BusesLayout& layout)
{
    if (! layout.inputBuses.isEmpty())
        return false;

    const int outputs = layout.outputBuses.size();
    if (outputs < 1 || outputs > maximumOutputs)
        return false;

    for (const auto& bus : layout.outputBuses)
        if (bus != juce::AudioChannelSet::stereo())
            return false;
    return true;
}
