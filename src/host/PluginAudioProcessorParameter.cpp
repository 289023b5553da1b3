/*
 * Each host parameter holds no value of its own: it finds its slot through its position in the
 * processor's parameter list, then reads from and writes to whatever plug-in parameter that slot
 * holds, or the plug-in's cached host value when the slot holds none. Names and texts are cut to
 * the length the host allows.
 */
#include "host/PluginAudioProcessor.h"

#include "core/BasePlugin.h"
#include "parameters/ParameterManager.h"

namespace
{
/** Texts are cut to their first maximum-length characters; 0 or less gives the fallback length. */
juce::String cut (const juce::String& text, int maximumLength, int fallbackLength)
{
    // With a maximum of 16 the first 16 characters stay; with 0 or -1 the fallback length applies.
    const int length = maximumLength > 0 ? maximumLength : fallbackLength;
    return text.substring (0, length);
}
} // namespace

// Slot 9, for example, gets the identifier "slot010" and the name "Parameter 10".
PluginAudioProcessor::PluginAudioProcessorParameter::PluginAudioProcessorParameter (BasePlugin& pluginToUse, int slot,
                                                                                   bool logicHost)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { "slot" + juce::String (slot + 1).paddedLeft ('0', 3), 1 },
                                           "Parameter " + juce::String (slot + 1)),
      plugin (pluginToUse),
      isLogicHost (logicHost)
{
}

int PluginAudioProcessor::PluginAudioProcessorParameter::getSlot() const
{
    const int slot = getParameterIndex();
    // An index of -1 (a parameter not yet added to a processor) or one at or past the slot count
    // gives -1, which every caller answers with an empty or zero result.
    return juce::isPositiveAndBelow (slot, plugin.getHostSlotCount()) ? slot : -1;
}

float PluginAudioProcessor::PluginAudioProcessorParameter::getValue() const
{
    const int slot = getSlot();
    if (slot < 0)
        return 0.0f;
    if (auto* parameter = plugin.getHostSlotParameter (slot))
        return parameter->getNormalisedValue();
    // A slot with no parameter in it reports the value the plug-in keeps cached for that slot.
    return plugin.getCachedHostValue (slot);
}

void PluginAudioProcessor::PluginAudioProcessorParameter::setValue (float newValue)
{
    const int slot = getSlot();
    if (slot >= 0)
        plugin.setValueFromHost (slot, newValue);
}

float PluginAudioProcessor::PluginAudioProcessorParameter::getDefaultValue() const
{
    const int slot = getSlot();
    if (slot < 0)
        return 0.0f;
    if (auto* parameter = plugin.getHostSlotParameter (slot))
        return plugin.getParameterManager().getStartupValue (parameter->getIndex());
    return 0.0f;
}

juce::String PluginAudioProcessor::PluginAudioProcessorParameter::getName (int maximumStringLength) const
{
    const int slot = getSlot();
    // Returning early here means the fallback length of 0 passed below is never used.
    if (slot < 0 || maximumStringLength <= 0)
        return {};
    const auto* parameter = plugin.getHostSlotParameter (slot);
    const auto slotName = parameter != nullptr ? plugin.getParameterName (parameter->getIndex())
                                           : "Parameter " + juce::String (slot + 1);
    return cut (slotName, maximumStringLength, 0);
}

juce::String PluginAudioProcessor::PluginAudioProcessorParameter::getText (float value, int maximumStringLength) const
{
    // Logic gets the asked value itself, with two decimals: 0.5 gives "0.50".
    if (isLogicHost)
        return juce::String ((double) value, 2);

    const int slot = getSlot();
    if (slot < 0)
        return {};

    // A slot's text is its parameter's display text of the current value, whatever value is asked.
    const auto* parameter = plugin.getHostSlotParameter (slot);
    const auto text = parameter != nullptr ? parameter->getDisplayText()
                                           : juce::String ((double) plugin.getCachedHostValue (slot), 8);
    return cut (text, maximumStringLength, 256);
}

bool PluginAudioProcessor::PluginAudioProcessorParameter::isAutomatable() const
{
    return true;
}

bool PluginAudioProcessor::PluginAudioProcessorParameter::isOrientationInverted() const
{
    return false;
}

juce::AudioProcessorParameter::Category PluginAudioProcessor::PluginAudioProcessorParameter::getCategory() const
{
    return genericParameter;
}

bool PluginAudioProcessor::PluginAudioProcessorParameter::isMetaParameter() const
{
    const int slot = getSlot();
    if (slot < 0)
        return false;
    const auto* parameter = plugin.getHostSlotParameter (slot);
    // A slot counts as meta only while a parameter is bound to it and that parameter says it is
    // meta.
    return parameter != nullptr && parameter->isMeta();
}
