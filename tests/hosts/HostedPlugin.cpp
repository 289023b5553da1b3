#include "HostedPlugin.h"

namespace HostedPlugin
{
juce::String formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

static std::unique_ptr<juce::AudioPluginFormat> createFormat (Format format)
{
    if (format == Format::vst3)
        return std::make_unique<juce::VST3PluginFormat>();
    return std::make_unique<juce::LV2PluginFormat>();
}

std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize, juce::String& error)
{
    juce::AudioPluginFormatManager manager;
    manager.addFormat (createFormat (format).release());
    auto& pluginFormat = *manager.getFormat (0);

    juce::String identifier;
    if (format == Format::vst3)
    {
        identifier = TAMBOREL_VST3_BUNDLE;
    }
    else
    {
        // LV2 plug-ins are found by URI after the host has read the bundles of its search path.
        pluginFormat.searchPathsForPlugins (juce::FileSearchPath (TAMBOREL_LV2_FOLDER), true);
        identifier = TAMBOREL_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    pluginFormat.findAllTypesForFile (descriptions, identifier);
    if (descriptions.size() != 1)
    {
        error = "expected one plug-in in " + identifier + ", found " + juce::String (descriptions.size());
        return nullptr;
    }

    return manager.createPluginInstance (*descriptions[0], sampleRate, blockSize, error);
}

static juce::MemoryBlock fromJuceBase64 (const juce::String& text)
{
    juce::MemoryBlock block;
    if (! block.fromBase64Encoding (text))
        return {};
    return block;
}

juce::MemoryBlock extractPluginChunk (Format format, const juce::MemoryBlock& hostState)
{
    if (format == Format::vst3)
    {
        // JUCE's VST3 host wraps the component's state as base64 text in an "IComponent" element.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        if (xml == nullptr)
            return {};
        const auto* component = xml->getChildByName ("IComponent");
        return component != nullptr ? fromJuceBase64 (component->getAllSubText().trim()) : juce::MemoryBlock();
    }

    // JUCE's LV2 host hands over the plug-in's state as Turtle; the plug-in stores its chunk as
    // base64 text in its "StateString" property.
    const auto turtle = hostState.toString();
    const auto afterKey = turtle.fromFirstOccurrenceOf ("StateString", false, false);
    const auto literal = afterKey.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    return literal.isNotEmpty() ? fromJuceBase64 (literal) : juce::MemoryBlock();
}
} // namespace HostedPlugin
