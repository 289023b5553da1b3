#pragma once

#include "skin/Skin.h"

#include <memory>

class PackageFile;

/** A skin read from a signed skin package (".orvoskin"): only the entries of the package's content
    archive are seen, and every name a description gives is an entry name looked up there, never
    a path. The package is opened at the first entry access and kept until the skin is deleted;
    a package that is missing, damaged or unsigned has no entries. */
class PackageSkin : public Skin
{
public:
    /** publicKey: "exponent,modulus" in hexadecimal; empty for the key this build embeds. */
    PackageSkin (const juce::File& packageFile, ParameterManager* parameterManager, const juce::String& publicKey = {});
    ~PackageSkin() override;

    juce::Image getImage (const juce::String& name) override;
    bool hasEntry (const juce::String& name) override;
    juce::String getText (const juce::String& name) override;
    juce::ValueTree getDescription (const juce::String& name) override;
    void readEntry (const juce::String& name, juce::MemoryBlock& block) override;
    juce::String getDescriptionEntryName (const juce::String& name) override;

    /** Whether a name is a GUI description's: "*.orvogui", ignoring case. */
    static bool isDescriptionName (const juce::String& entryName);

    /** Entries larger than this are not read: a skin's images, fonts and descriptions are far
        smaller, and the limit keeps a crafted package from asking for gigabytes. */
    static constexpr juce::int64 maximumEntryBytes = 64 * 1024 * 1024;

    /** Images of more pixels than this are refused before they are decoded (remembered as null,
        as an image no format decodes): a decoder allocates the size a header declares before it
        reads a pixel, so a few bytes could ask for gigabytes. 8192 x 8192 pixels, in any shape
        (film strips are tall: the product's 200 % knobs are 112 x 11312). */
    static constexpr juce::int64 maximumImagePixels = (juce::int64) 8192 * 8192;

    /** How many times an entry stream was asked of the package (lookups of missing entries
        included); tests use it to see what is cached. */
    int getEntryLookups() const noexcept { return entryLookups; }

protected:
    juce::String describeMissingDescription (const juce::String& name) override;

private:
    PackageFile& openPackage();
    std::unique_ptr<juce::InputStream> openEntry (const juce::String& name);

    const juce::File packagePath;
    const juce::String publicKey;
    std::unique_ptr<PackageFile> package;
    juce::HashMap<juce::String, juce::Image> imageCache;
    int entryLookups = 0;

    JUCE_DECLARE_NON_COPYABLE (PackageSkin)
};
