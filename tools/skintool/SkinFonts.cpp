/*
 * Reads four font files and the licence from one folder at construction. Each failure goes into
 * errors, but the face is still stored, with a null typeface. get falls back to the default font
 * for such faces, and getData still returns whatever bytes were read.
 */
#include "SkinFonts.h"

SkinFonts::SkinFonts (const juce::File& folder)
{
    for (const auto* name : { sans, sansBold, condensedBold, mono })
    {
        Face face { name, {}, nullptr };
        // An empty file counts as unreadable, just like a failed load.
        if (folder.getChildFile (name).loadFileAsData (face.data) && face.data.getSize() > 0)
            face.typeface = juce::Typeface::createSystemTypefaceFor (face.data.getData(), face.data.getSize());
        if (face.typeface == nullptr)
            errors.add ("cannot read the font " + folder.getChildFile (name).getFullPathName());
        faces.push_back (std::move (face));
    }
    if (! folder.getChildFile (licence).loadFileAsData (licenceText) || licenceText.getSize() == 0)
        errors.add ("cannot read the font licence " + folder.getChildFile (licence).getFullPathName());
}

juce::Font SkinFonts::get (const juce::String& face, float height) const
{
    for (const auto& f : faces)
        if (f.name == face && f.typeface != nullptr)
            return juce::Font (f.typeface).withHeight (height);
    // Reached for an unknown name or a face whose typeface failed.
    return juce::Font (height);
}

juce::MemoryBlock SkinFonts::getData (const juce::String& entryName) const
{
    if (entryName == licence)
        return licenceText;
    for (const auto& f : faces)
        if (f.name == entryName)
            return f.data;
    return {};
}
