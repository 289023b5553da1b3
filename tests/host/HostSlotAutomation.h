#pragma once

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"

#include <vector>

namespace HostSlotAutomation
{
/** Puts the first automatable parameters in registration order into the empty host slots from 0
    to count - 1 (slots already holding a parameter keep it); answers the host parameters of the
    slots that hold one. */
inline std::vector<juce::AudioProcessorParameter*> automateSlots (PluginAudioProcessor& processor, int count)
{
    auto& plugin = processor.getPlugin();
    auto& manager = plugin.getParameterManager();
    std::vector<juce::AudioProcessorParameter*> automated;
    for (int slot = 0, next = 0; slot < count; ++slot)
    {
        for (; plugin.getHostSlotParameter (slot) == nullptr && next < manager.getNumParameters(); ++next)
            if (auto* parameter = manager.getParameterAt (next); parameter->isAutomatable() && plugin.findHostSlot (parameter) < 0)
                plugin.assignHostSlot (slot, parameter, false);
        if (plugin.getHostSlotParameter (slot) != nullptr)
            automated.push_back (processor.getParameters()[slot]);
    }
    return automated;
}
} // namespace HostSlotAutomation
