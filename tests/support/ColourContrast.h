#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <map>

// How well one colour reads on another, for tests of what a user sees: the contrast ratio of
// the two colours' relative luminances (1: the same, 21: black on white). Text and icons want 3
// or more to read at a glance (4.5 for small text). And the ground of a drawn area.
namespace TestSupport
{
/** The relative luminance of an opaque colour (sRGB channels made linear). */
inline double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel)
    {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

/** The contrast ratio of two colours, from 1 to 21, whichever is lighter. */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
/** The colour most pixels of the image's area have: the ground something is drawn on. */
inline juce::Colour mostCommonColour (const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    const auto clipped = area.getIntersection (image.getBounds());
    for (int y = clipped.getY(); y < clipped.getBottom(); ++y)
        for (int x = clipped.getX(); x < clipped.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];
    auto best = counts.begin();
    for (auto i = counts.begin(); i != counts.end(); ++i)
        if (i->second > best->second)
            best = i;
    return best == counts.end() ? juce::Colour() : juce::Colour (best->first);
}
} // namespace TestSupport
