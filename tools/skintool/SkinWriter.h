#pragma once

#include "SkinArt.h"
#include "skin/SkinPacker.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** What a layout makes of a skin: its images (encoded as PNG), its GUI descriptions, the fonts
    they name and the fonts' licence, in the order the package stores them (the main description
    first, as the skin picks the first one). Layouts write positions and sizes in skin units;
    the writer turns them into pixels at its scale. */
class SkinWriter
{
public:
    /** A skin drawn at `scale` (reference width / the layout's base width). */
    SkinWriter (const SkinFonts& fonts, float scale);

    float getScale() const { return context.scale; }
    /** The drawing context at this writer's scale. */
    const SkinArt::Context& getContext() const { return context; }

    /** Skin units as whole pixels at the scale, as text for an attribute. */
    juce::String px (float units) const { return juce::String (context.px (units)); }

    /** Adds an image under "<base>_<frames>.png" (or "<base>.png" for one frame) and returns that
        entry name. A name used twice is an error. */
    juce::String addImage (const juce::String& baseName, const juce::Image& image, int frames = 1);

    /** Adds a GUI description ("<name>.orvogui"); the first one added is the main description. */
    void addDescription (const juce::String& name, const juce::XmlElement& root);

    /** The element "font" naming a face (packed when the skin is finished) at a height in units. */
    std::unique_ptr<juce::XmlElement> fontElement (const juce::String& face, float heightUnits);

    /** Sets "x", "y" (and "w", "h" when given) in pixels from skin units. */
    void place (juce::XmlElement& element, float x, float y) const;
    void place (juce::XmlElement& element, float x, float y, float w, float h) const;

    /** A problem with the skin (text that does not fit, a name used twice...). */
    void error (const juce::String& message) { errors.add (message); }
    const juce::StringArray& getErrors() const { return errors; }

    /** The package's entries: descriptions in the order added, then the images by name, then the
        named fonts and their licence. */
    std::vector<SkinPacker::Entry> getEntries() const;

    /** The size of a named image in pixels (empty when unknown), for checks. */
    juce::Rectangle<int> getImageBounds (const juce::String& entryName) const;

private:
    struct Image
    {
        juce::String name;
        juce::Image image;
    };

    const SkinFonts& fonts;
    juce::StringArray errors;
    SkinArt::Context context;
    std::vector<SkinPacker::Entry> descriptions;
    std::vector<Image> images;
    juce::StringArray usedFaces;
};
