#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace GuiTest
{
/** Paints into a transparent image of the given size. */
inline juce::Image render (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** The component and its children, painted into a transparent image of its size. */
inline juce::Image render (juce::Component& component)
{
    return render (component.getWidth(), component.getHeight(),
                   [&] (juce::Graphics& g) { component.paintEntireComponent (g, true); });
}

/** The smallest rectangle holding every pixel the test accepts; empty when none does. */
inline juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const std::function<bool (juce::Colour)>& accept)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (accept (image.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);
                top = juce::jmin (top, y);
                right = juce::jmax (right, x);
                bottom = juce::jmax (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

/** The index of the top-most child below the always-on-top ones (the editor's tooltip window). */
inline int topIndexBelowAlwaysOnTop (const juce::Component& parent)
{
    int index = parent.getNumChildComponents() - 1;
    while (index > 0 && parent.getChildComponent (index)->isAlwaysOnTop())
        --index;
    return index;
}

inline bool isDark (juce::Colour c) { return c.getAlpha() > 200 && c.getBrightness() < 0.15f; }
inline bool isPainted (juce::Colour c) { return c.getAlpha() > 0; }
} // namespace GuiTest

namespace GuiTest
{
/** A real left click through the peer of the top-level component (which must be on the
    desktop), at a position in its coordinates: JUCE finds the component under it. */
inline void click (juce::Component& topLevel, juce::Point<int> position)
{
    auto* peer = topLevel.getPeer();
    if (peer == nullptr)
        return;
    const auto at = position.toFloat();
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, time + 5);
}
} // namespace GuiTest
