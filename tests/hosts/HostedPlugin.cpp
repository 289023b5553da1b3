/*
 * Loads the built plug-in into a JUCE host and reads or rewrites the plug-in's own chunk inside
 * the state blob that host saves. A Loader owns a plug-in format manager holding the one requested
 * format; it looks the plug-in up once at construction, and its create() then makes instances from
 * that description or reports why none was found. The chunk helpers unwrap the host's state
 * differently per format: for VST3, base64 text in an XML "IComponent" element; for LV2, the
 * Turtle text's "StateString" literal.
 */
#include "HostedPlugin.h"

namespace HostedPlugin
{
juce::String formatName (Format format)
{
    // Any format other than vst3 is named "LV2".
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
    // The Loader is temporary: its manager and description live only for this one creation.
    return Loader (format).create (sampleRate, blockSize, error);
}

Loader::Loader (Format format)
{
    // The manager takes ownership of the released format, which is then its only one, index 0.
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
    // Zero or several matches both leave description null, so create() later returns the reason
    // instead of an instance.
    if (descriptions.size() == 1)
        description = std::make_unique<juce::PluginDescription> (*descriptions[0]);
    else
        findError = "expected one plug-in in " + identifier + ", found " + juce::String (descriptions.size());
}

std::unique_ptr<juce::AudioPluginInstance> Loader::create (double sampleRate, int blockSize, juce::String& error)
{
    if (description == nullptr)
    {
        error = findError;
        return nullptr;
    }
    return manager.createPluginInstance (*description, sampleRate, blockSize, error);
}

static juce::MemoryBlock fromJuceBase64 (const juce::String& text)
{
    juce::MemoryBlock block;
    // A text that does not decode yields an empty block, the same result callers give for a
    // missing chunk.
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
    // Takes the first double-quoted literal after the key, so the key's value must be the next
    // quoted text.
    const auto literal = afterKey.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    return literal.isNotEmpty() ? fromJuceBase64 (literal) : juce::MemoryBlock();
}

std::unique_ptr<juce::XmlElement> documentOfChunk (const juce::MemoryBlock& chunk)
{
    // A chunk is read as 4 leading bytes, a little-endian length at bytes 4 to 7, then that many
    // bytes of UTF-8 XML from byte 8.
    if (chunk.getSize() < 9)
        return nullptr;
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The declared text must fit: a 100-byte chunk accepts a length of at most 92.
    if (length <= 0 || (size_t) length + 8 > chunk.getSize())
        return nullptr;
    return juce::parseXML (juce::String::fromUTF8 (bytes + 8, length));
}

juce::MemoryBlock replacePluginChunk (Format format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& newChunk)
{
    if (format == Format::vst3)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return {};

        // The wrapper's private data follows the plug-in's chunk (its length field plus 9 bytes);
        // it stays behind the new chunk.
        const auto old = fromJuceBase64 (component->getAllSubText().trim());
        if (old.getSize() < 8)
            return {};
        // The old chunk's extent is its length field plus 9: a field of 100 with 130 bytes decoded
        // puts 109 bytes of chunk before 21 trailing bytes, which are kept after the new chunk.
        const auto oldLength = (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (old.getData()) + 4) + 9;
        juce::MemoryBlock replaced (newChunk);
        if (oldLength < old.getSize())
            replaced.append (static_cast<const char*> (old.getData()) + oldLength, old.getSize() - oldLength);

        // The old text is dropped before the new one is added, so the element holds only the new
        // encoding.
        component->deleteAllTextElements();
        component->addTextElement (replaced.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    const auto turtle = hostState.toString();
    const auto keyEnd = turtle.indexOf ("StateString");
    if (keyEnd < 0)
        return {};
    const auto literalStart = turtle.indexOfChar (keyEnd, '"');
    const auto literalEnd = literalStart < 0 ? -1 : turtle.indexOfChar (literalStart + 1, '"');
    if (literalEnd < 0)
        return {};

    // The slices keep both quotes: everything up to and including the opening quote, the new
    // base64, then the closing quote onward.
    const auto replaced = turtle.substring (0, literalStart + 1) + newChunk.toBase64Encoding() + turtle.substring (literalEnd);
    juce::MemoryBlock result (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    if (! hostState.isEmpty() && hostState[hostState.getSize() - 1] == 0)
        result.append ("", 1); // keeps the terminating zero the host wrote
    return result;
}
} // namespace HostedPlugin
