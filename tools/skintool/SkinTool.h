#pragma once

#include "SkinLayout.h"

class ParameterManager;

/** The skin tool's work without its command line, so tests and benchmarks run exactly what the
    build runs: draw a layout at a reference width, then pack and sign it. */
namespace SkinTool
{
struct Result
{
    std::vector<SkinPacker::Entry> entries;
    juce::StringArray errors;
    juce::String skinName;
};

/** Draws the named layout at the reference width (scale = width / the layout's base width) with
    the fonts of the folder. Errors: an unknown layout, a width below 100, unreadable fonts, and
    whatever the layout reports. */
Result draw (const juce::String& layoutName, int referenceWidth, const juce::File& fontsFolder);

/** The signed package of a drawn skin (false for a key that does not sign). */
bool pack (const Result& skin, int referenceWidth, const juce::String& privateKey, juce::MemoryBlock& package);

/** The parameters of the instrument, as the plug-in defines them (for previews, tests and
    benchmarks that build a skin's widgets without a plug-in). */
std::unique_ptr<ParameterManager> createParameterManager();

/** Builds the main panel of a skin package the way the editor's loader does (the package opened
    with the library's embedded key, the description checked, every widget made by the factory)
    and paints it into an image at the panel's size. A null image when the package does not load. */
juce::Image renderPackage (const juce::File& package, ParameterManager& manager);

/** The private key of a key folder (the build's "package.private"), empty when unreadable. */
juce::String readPrivateKey (const juce::File& keyFolder);
} // namespace SkinTool
