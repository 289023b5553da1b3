/*
 * Locates build-tree content and runs the product with its editor as a host would. The build-tree
 * lookups return an empty File when TAMBOREL_BUILD_DIR is unset or empty. The install helpers copy
 * that content into a test's folders. ProductEditorRig builds a PluginAudioProcessor whose setup
 * callback points the plug-in's data roots into a temporary root and fills its Skins folder. It
 * then prepares the processor and sizes a single buffer for every block. open and close manage one
 * editor window, and the destructor closes it before releasing the processor.
 */
#include "support/ProductEditorRig.h"

#include <cmath>
#include <cstdlib>

namespace TestSupport
{
juce::File buildTreeSkins()
{
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    // An empty variable counts as unset.
    return buildDir != nullptr && *buildDir != 0 ? juce::File (buildDir).getChildFile ("Skins") : juce::File();
}

juce::File buildTreePackages()
{
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    return buildDir != nullptr && *buildDir != 0 ? juce::File (buildDir).getChildFile ("packages") : juce::File();
}

juce::File buildTreeSkin (const juce::String& theme, const juce::String& name)
{
    const auto folder = buildTreeSkins();
    // For example ("Default", "1200") gives <build>/Skins/Default/1200.orvoskin.
    return folder == juce::File() ? juce::File() : folder.getChildFile (theme).getChildFile (name + ".orvoskin");
}

void installProductContent (const juce::File& skinsFolder)
{
    const auto packages = buildTreePackages();
    // Without a packages folder nothing is installed, skins included.
    if (! packages.isDirectory())
        return;
    copySkins (buildTreeSkins(), skinsFolder);
    // Presets sits beside the given folder, e.g. common/Skins gives common/Presets.
    installFactoryPackages (skinsFolder.getParentDirectory().getChildFile ("Presets"));
}

void installFactoryPackages (const juce::File& presetsFolder)
{
    presetsFolder.createDirectory();
    for (const auto& package : buildTreePackages().findChildFiles (juce::File::findFiles, false, "*.orvopkg"))
        package.copyFileTo (presetsFolder.getChildFile (package.getFileName()));
}

void copySkins (const juce::File& from, const juce::File& to)
{
    to.createDirectory();
    // Top-level packages first, then one level of theme folders; deeper folders are not walked.
    for (const auto& file : from.findChildFiles (juce::File::findFiles, false, "*.orvoskin"))
        file.copyFileTo (to.getChildFile (file.getFileName()));
    for (const auto& folder : from.findChildFiles (juce::File::findDirectories, false, "*"))
    {
        const auto target = to.getChildFile (folder.getFileName());
        target.createDirectory();
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.orvoskin"))
            file.copyFileTo (target.getChildFile (file.getFileName()));
    }
}

// skins can use root.folder here because root is declared first and so is built first.
ProductEditorRig::ProductEditorRig (const SkinInstaller& installSkins, double sampleRate, int blockSizeToUse)
    : skins (root.folder.getChildFile ("common").getChildFile ("Skins")),
      blockSize (blockSizeToUse)
{
    // The callback sets the roots and fills skins through this rig's members, which exist by now.
    host = std::make_unique<PluginAudioProcessor> ([&] (BasePlugin& plugin)
    {
        plugin.setUserDataRoot (root.folder.getChildFile ("user"));
        plugin.setCommonDataRoot (root.folder.getChildFile ("common"));
        skins.createDirectory();
        if (installSkins)
            installSkins (skins);
    });
    host->prepareToPlay (sampleRate, blockSize);
    // One channel per processor output, blockSize samples; renderBlock reuses this buffer every
    // block.
    buffer.setSize (host->getTotalNumOutputChannels(), blockSize);
}

ProductEditorRig::~ProductEditorRig()
{
    // The window goes before the processor it was made from is released and destroyed.
    close();
    host->releaseResources();
    host.reset();
}

juce::AudioProcessorEditor* ProductEditorRig::open (bool onDesktop)
{
    // A second call returns the open window rather than making another.
    if (window != nullptr)
        return window.get();
    window.reset (host->createEditor());
    if (window != nullptr)
    {
        if (onDesktop)
            window->addToDesktop (0);
        window->setVisible (true);
    }
    return window.get();
}

void ProductEditorRig::close()
{
    if (window != nullptr && window->isOnDesktop())
        window->removeFromDesktop();
    window.reset();
}

bool ProductEditorRig::renderBlock()
{
    // Clearing each time makes the input silence and drops the previous block's output and MIDI.
    buffer.clear();
    midi.clear();
    host->processBlock (buffer, midi);
    // Every sample of every channel is checked; the first NaN or infinity fails the block.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                return false;
    }
    return true;
}
} // namespace TestSupport
