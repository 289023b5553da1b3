#pragma once

#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"
#include "host/PluginAudioProcessor.h"
#include "support/PluginTestFixtures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// The product with its editor as a host runs them: the host adapter (PluginAudioProcessor) whose
// Tamborel keeps its data in a temporary root, with the skins a test installs into its "Skins"
// folder before the plug-in sets up, and the editor opened the way a host opens it (the editor
// wrapper, on the desktop). For tests of the real editor with real skins: screenshots, the skin
// through the editor, the monkey test.
namespace TestSupport
{
/** "Skins" of the build tree (TAMBOREL_BUILD_DIR), where the build writes the skin packages. */
juce::File buildTreeSkins();
/** "packages" of the build tree, where the build writes the factory packages; a folder that
    may not exist. */
juce::File buildTreePackages();
/** A package of the build tree's skins, e.g. ("Default", "1200"); a file that may not exist. */
juce::File buildTreeSkin (const juce::String& theme, const juce::String& name);

/** Copies every package of a folder laid out as "Skins" (packages and theme folders of packages). */
void copySkins (const juce::File& from, const juce::File& to);

/** Copies every factory package of the build tree into the folder (made when missing). */
void installFactoryPackages (const juce::File& presetsFolder);

/** Installs the build tree's skins and every factory package where an installation keeps them
    ("Presets" beside "Skins"): a SkinInstaller for tests of the product with its content. */
void installProductContent (const juce::File& skinsFolder);

class ProductEditorRig
{
public:
    /** Fills the plug-in's (empty) "Skins" folder before the plug-in sets up. */
    using SkinInstaller = std::function<void (const juce::File& skinsFolder)>;

    explicit ProductEditorRig (const SkinInstaller& installSkins, double sampleRate = 48000.0, int blockSize = 256);
    ~ProductEditorRig();

    PluginAudioProcessor& processor() noexcept { return *host; }
    Tamborel& plugin() noexcept { return static_cast<Tamborel&> (host->getPlugin()); }
    BasePluginEditor& editor() noexcept { return *BasePluginEditor::of (host->getPlugin()); }
    juce::File getSkinsFolder() const { return skins; }

    /** Opens the editor as a host does (the first opening loads the requested skin at once) and
        puts its window on the desktop, shown (not for renders that the pointer's place must not
        change); the window when the processor made one. */
    juce::AudioProcessorEditor* open (bool onDesktop = true);
    /** Closes the host's window (the editor lives on, hidden). */
    void close();
    juce::AudioProcessorEditor* getWindow() const noexcept { return window.get(); }

    /** Renders one block of silence-in, whatever-out through the host entry (the caller's
        thread is the audio thread); false when a sample was not finite. */
    bool renderBlock();
    int getBlockSize() const noexcept { return blockSize; }

private:
    PluginTests::TemporaryRoot root;
    juce::File skins;
    int blockSize;
    std::unique_ptr<PluginAudioProcessor> host;
    std::unique_ptr<juce::AudioProcessorEditor> window;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace TestSupport
