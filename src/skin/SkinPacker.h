#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Packs a skin (GUI descriptions, PNG images, TrueType fonts) into a signed skin package. Every
    entry carries the same fixed date and the entries keep the order given, so the same input
    always gives the same bytes. The private key is the caller's (the skin tool reads the build's
    key folder; tests use their own key). */
class SkinPacker
{
public:
    struct Entry
    {
        juce::String name;
        juce::MemoryBlock data;
    };

    /** What "__desc__" says about the skin. */
    struct Manifest
    {
        juce::String product { "Tamborel 2" }, module { "Skins" }, type { "Skin" }, name;
        int revision = 1;
        juce::String author, organization { "Orvo Group" };
    };

    /** The date every entry of a skin package carries. */
    static juce::Time getEntryTime();

    /** The "__desc__" document of a manifest. */
    static juce::String manifestText (const Manifest& manifest);

    /** The content archive: the entries in the order given (deflated), then "__desc__". */
    static juce::MemoryBlock buildContentArchive (const std::vector<Entry>& entries, const Manifest& manifest);

    /** The whole package: "hash" (the archive's signed digest) and "content" (the archive, stored
        so it can be read in place). False for a key that does not sign. */
    static bool buildPackage (const std::vector<Entry>& entries, const Manifest& manifest,
                              const juce::String& privateKey, juce::MemoryBlock& package);

    static bool writePackage (const std::vector<Entry>& entries, const Manifest& manifest,
                              const juce::String& privateKey, const juce::File& target);

    /** The skin files directly in a folder ("*.orvogui", "*.png", "*.ttf", any case), by name. */
    static std::vector<Entry> readFolder (const juce::File& folder);
};
