/*
 * Shows one picture from a list loaded from the children of the element's pictures child, chosen
 * by the frame index, in a fixed box set from the element's x, y, w and h. When no index is in
 * range it draws a grey box with an outline.
 */
#include "skin/ImgPictureDisplay.h"

#include "skin/Skin.h"
#include "skin/SkinValues.h"

ImgPictureDisplay::ImgPictureDisplay (const juce::ValueTree& element, Skin& skin)
{
    using namespace SkinValues;
    setBounds (getPixels (element, "x"), getPixels (element, "y"), getPixels (element, "w"), getPixels (element, "h"));
    for (const auto& child : element.getChildWithName ("pictures"))
    {
        const auto picture = skin.getImage (getText (child, "file"));
        // Images that fail to load are skipped, so frame indices count only loaded pictures.
        if (picture.isValid())
            pictures.add (picture);
    }
}

bool ImgPictureDisplay::setFrame (int index)
{
    if (pictures.isEmpty())
        return false;
    current = juce::jlimit (0, pictures.size() - 1, index);
    repaint();
    return true;
}

void ImgPictureDisplay::paint (juce::Graphics& g)
{
    if (juce::isPositiveAndBelow (current, pictures.size()))
    {
        g.drawImageAt (pictures.getReference (current), 0, 0);
        return;
    }
    g.fillAll (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);
}
