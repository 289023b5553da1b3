#pragma once

#include <juce_graphics/juce_graphics.h>

/** The typefaces a skin is drawn and written with: the DejaVu files of one folder (the committed
    copies in src/resources/fonts), read once. Drawing uses these typefaces only, never the
    system's, so the same folder gives the same pixels on every machine. */
class SkinFonts
{
public:
    /** The faces a skin may use, by the entry name they get in the package. */
    static constexpr const char* sans = "DejaVuSans.ttf";
    static constexpr const char* sansBold = "DejaVuSans-Bold.ttf";
    static constexpr const char* condensedBold = "DejaVuSansCondensed-Bold.ttf";
    static constexpr const char* mono = "DejaVuSansMono.ttf";
    static constexpr const char* licence = "LICENSE.txt";

    explicit SkinFonts (const juce::File& folder);

    /** False when a face or the licence could not be read (what is missing is in getErrors). */
    bool isComplete() const { return errors.isEmpty(); }
    const juce::StringArray& getErrors() const { return errors; }

    /** A font of the named face at a height in pixels; the default font for an unknown face. */
    juce::Font get (const juce::String& face, float height) const;

    /** The file's bytes, for packing (empty when unknown). */
    juce::MemoryBlock getData (const juce::String& entryName) const;

private:
    struct Face
    {
        juce::String name;
        juce::MemoryBlock data;
        juce::Typeface::Ptr typeface;
    };

    std::vector<Face> faces;
    juce::MemoryBlock licenceText;
    juce::StringArray errors;
};
