#pragma once

#include "skin/Skin.h"
#include "skin/SkinPacker.h"

#include <map>
#include <vector>

/** Skins for tests: one served from memory (any entries, no package) and signed skin packages made
    with the library's packer, plus images to put in them. */
namespace SkinFixtures
{
using Entries = std::vector<SkinPacker::Entry>;

/** A text entry. */
SkinPacker::Entry text (const juce::String& name, const juce::String& body);
/** A PNG entry of a film strip: frames stacked top to bottom, frame i filled with frameColour (i). */
SkinPacker::Entry strip (const juce::String& name, int frameWidth, int frameHeight, int frames);
/** The colour strip() gives frame i: distinct and opaque for every i. */
juce::Colour frameColour (int frame);
/** PNG bytes of an image. */
juce::MemoryBlock pngOf (const juce::Image& image);
/** An image whose header declares a size its few bytes do not hold: "png" (a 1 x 1 PNG with
    another size in its "IHDR"), "jpeg" (an 8 x 8 JPEG with another size in its frame header) or
    "gif" (a header and an image descriptor, no pixels). JUCE's decoders allocate the declared
    size before they read a pixel; its GIF decoder even returns that image. */
juce::MemoryBlock imageDeclaring (const juce::String& format, int width, int height);

/** A GUI description: root "PluginEditor" with "gui_ver" (the code's version 01.01.01 unless
    given) and the body as its content. */
juce::String description (const juce::String& body, const juce::String& guiVersion = "01.01.01");

/** Writes a skin package signed with the tests' key (open it with getTestKeys().publicKey). */
bool writeTestPackage (const juce::File& file, const Entries& entries);

/** Writes a skin package signed with the build's own key, so PackageSkin opens it with the key
    the library embeds; false when the build's key folder cannot be read. */
bool writeBuildKeyPackage (const juce::File& file, const Entries& entries);

/** The entries of a skin package signed with the build's key (the manifest left out), in the
    package's order; empty when it does not open. */
Entries readPackageEntries (const juce::File& file);

/** A skin whose entries live in memory, picked and read by the same rules as a package's. */
class MemorySkin : public Skin
{
public:
    MemorySkin (ParameterManager* manager, Entries entries);

    juce::Image getImage (const juce::String& name) override;
    bool hasEntry (const juce::String& name) override;
    juce::String getText (const juce::String& name) override;
    juce::ValueTree getDescription (const juce::String& name) override;
    void readEntry (const juce::String& name, juce::MemoryBlock& block) override;
    juce::String getDescriptionEntryName (const juce::String& name) override;
    void componentCreated (juce::Component* component) override { created.add (component); }

    void add (SkinPacker::Entry entry) { entries.push_back (std::move (entry)); }

    juce::Array<juce::Component*> created;

private:
    const SkinPacker::Entry* find (const juce::String& name) const;

    Entries entries;
    std::map<juce::String, juce::Image> images;
};
} // namespace SkinFixtures
