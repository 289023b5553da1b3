#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <iosfwd>
#include <memory>

/** Loads the plug-in bundles of the build tree through JUCE's own hosting code, as a VST3 or LV2
    host would. */
namespace HostedPlugin
{
enum class Format
{
    vst3,
    lv2
};

juce::String formatName (Format format);
/** GoogleTest's name of a format parameter (defined with the host tests). */
void PrintTo (Format format, std::ostream* stream);

/** The plug-in instance, or null with the reason in error. */
std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize, juce::String& error);

/** Finds the plug-in once and makes instances of it, for tests that make many: finding a VST3
    plug-in makes an instance of its own to read its buses. */
class Loader
{
public:
    explicit Loader (Format format);

    /** A new instance, or null with the reason in error. */
    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize, juce::String& error);

private:
    juce::AudioPluginFormatManager manager;
    std::unique_ptr<juce::PluginDescription> description;
    juce::String findError;
};

/** The component state the wrapper hands to a host, unwrapped from the hosting layer's container:
    for VST3 the IComponent state, for LV2 the state property the plug-in stores. Empty when it
    cannot be found. */
juce::MemoryBlock extractPluginChunk (Format format, const juce::MemoryBlock& hostState);

/** The inverse of extractPluginChunk: the host state with the plug-in's chunk replaced by
    another, the container and anything the wrapper keeps beside the chunk left as they were.
    Empty when the chunk cannot be found in the state. */
juce::MemoryBlock replacePluginChunk (Format format, const juce::MemoryBlock& hostState, const juce::MemoryBlock& newChunk);

/** The plug-in's document inside a plug-in chunk (JUCE's binary XML form), or null. */
std::unique_ptr<juce::XmlElement> documentOfChunk (const juce::MemoryBlock& chunk);
} // namespace HostedPlugin
