/*
 * Checks that a widget implementing ParameterController already draws its current parameter
 * values. It paints the widget, pushes every parameter back through updateFromParameter, paints
 * again and compares the two images byte for byte. Widgets that are not controllers, or that have
 * no area, pass.
 */
#pragma once

#include "skin/ParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace TestSupport
{
/** Whether the widget already shows its parameters: telling it their values again changes
    nothing it draws. */
inline bool showsItsParameters (juce::Component& widget)
{
    auto* controller = dynamic_cast<ParameterController*> (&widget);
    if (controller == nullptr || widget.getWidth() <= 0 || widget.getHeight() <= 0)
        return true;
    const auto paint = [&]
    {
        juce::Image image (juce::Image::ARGB, widget.getWidth(), widget.getHeight(), true);
        juce::Graphics g (image);
        widget.paintEntireComponent (g, true);
        return image;
    };
    // Both paints go into freshly cleared images of the same format, so any byte difference comes
    // from the update.
    const auto before = paint();
    for (auto* parameter : controller->getParameters())
        controller->updateFromParameter (parameter);
    const auto after = paint();
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (after, juce::Image::BitmapData::readOnly);
    // Only the pixel bytes of each row are compared, width times pixel stride, so any padding in
    // the line stride is never read.
    for (int y = 0; y < before.getHeight(); ++y)
        if (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.pixelStride * before.getWidth())) != 0)
            return false;
    return true;
}
} // namespace TestSupport
