/*
 * Collects what a layout produces: GUI descriptions, images and the font faces its elements name,
 * with one shared error list that the drawing context also points to. getEntries builds the
 * package contents on demand. Descriptions keep the order they were added in, images are sorted by
 * name and encoded as PNG only at that point, and the used faces follow in sorted order. The fonts
 * object is held by reference and must outlive the writer.
 */
#include "SkinWriter.h"

#include <algorithm>

// The context keeps a pointer to errors; errors is declared before context, so it already exists.
SkinWriter::SkinWriter (const SkinFonts& fontsToUse, float scale)
    : fonts (fontsToUse), context { scale, fontsToUse, SkinArt::defaultPalette(), &errors }
{
}

juce::String SkinWriter::addImage (const juce::String& baseName, const juce::Image& image, int frames)
{
    // For example, ("knob", image, 64) gives "knob_64.png", and 1 frame or fewer gives "knob.png".
    const auto name = frames > 1 ? baseName + "_" + juce::String (frames) + ".png" : baseName + ".png";
    // A duplicate is reported but still stored, and getImageBounds finds the first image with that
    // name.
    for (const auto& existing : images)
        if (existing.name == name)
            error ("the image " + name + " is added twice");
    if (! image.isValid())
        error ("the image " + name + " is empty");
    images.push_back ({ name, image });
    return name;
}

void SkinWriter::addDescription (const juce::String& name, const juce::XmlElement& root)
{
    auto format = juce::XmlElement::TextFormat().withoutHeader();
    // Fixed newlines and a hand-written header make the bytes the same on every platform.
    format.newLineChars = "\n";
    const auto text = root.toString (format);
    const auto document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + text;
    descriptions.push_back (SkinPacker::Entry { name + ".orvogui", juce::MemoryBlock (document.toRawUTF8(), document.getNumBytesAsUTF8()) });
}

std::unique_ptr<juce::XmlElement> SkinWriter::fontElement (const juce::String& face, float heightUnits)
{
    usedFaces.addIfNotAlreadyThere (face);
    auto element = std::make_unique<juce::XmlElement> ("font");
    element->setAttribute ("name", face);
    // Heights keep a decimal so a scaled height stays exact (13 × 1.075 = 13.975).
    element->setAttribute ("height", juce::String (heightUnits * context.scale, 2));
    return element;
}

void SkinWriter::place (juce::XmlElement& element, float x, float y) const
{
    element.setAttribute ("x", context.px (x));
    element.setAttribute ("y", context.px (y));
}

void SkinWriter::place (juce::XmlElement& element, float x, float y, float w, float h) const
{
    place (element, x, y);
    element.setAttribute ("w", context.px (w));
    element.setAttribute ("h", context.px (h));
}

std::vector<SkinPacker::Entry> SkinWriter::getEntries() const
{
    std::vector<SkinPacker::Entry> entries (descriptions);

    auto sorted = images;
    std::sort (sorted.begin(), sorted.end(), [] (const Image& a, const Image& b) { return a.name < b.name; });
    juce::PNGImageFormat png;
    for (const auto& image : sorted)
    {
        SkinPacker::Entry entry { image.name, {} };
        // The stream writes into entry.data; flush fixes the block's size before the entry is
        // moved away.
        juce::MemoryOutputStream out (entry.data, false);
        png.writeImageToStream (image.image, out);
        out.flush();
        entries.push_back (std::move (entry));
    }

    auto faces = usedFaces;
    faces.sort (false);
    for (const auto& face : faces)
        entries.push_back ({ face, fonts.getData (face) });
    // The licence is stored once, and only when at least one face is packed.
    if (! faces.isEmpty())
        entries.push_back ({ "DejaVu-" + juce::String (SkinFonts::licence), fonts.getData (SkinFonts::licence) });
    return entries;
}

juce::Rectangle<int> SkinWriter::getImageBounds (const juce::String& entryName) const
{
    for (const auto& image : images)
        if (image.name == entryName)
            return image.image.getBounds();
    return {};
}
