/*
 * Small helpers shared by the parameter-bound image widgets: placing, fonts from a font child,
 * change gestures on the first parameter, and frame rounding.
 */
#include "skin/WidgetRules.h"

#include "parameters/Parameter.h"
#include "skin/ParameterController.h"
#include "skin/Skin.h"
#include "skin/SkinValues.h"

#include <cmath>

namespace WidgetRules
{
void placeAtElementPosition (juce::Component& widget, const juce::ValueTree& element)
{
    // Width and height are read back from the widget, so only the position changes.
    widget.setBounds (SkinValues::getPixels (element, "x"), SkinValues::getPixels (element, "y"), widget.getWidth(),
                      widget.getHeight());
}

juce::Font fontFromElement (Skin& skin, const juce::ValueTree& fontElement)
{
    auto font = skin.getFont (fontElement.hasProperty ("name") ? SkinValues::getText (fontElement, "name") : juce::String ("Tahoma"));
    font.setHeight ((float) SkinValues::getNumber (fontElement, "height", 13.0));
    if (fontElement.hasProperty ("kerning"))
        font.setExtraKerningFactor ((float) juce::jlimit (-1.0, 10.0, SkinValues::getNumber (fontElement, "kerning")));
    return font;
}

void beginGesture (const ParameterController& controller)
{
    if (auto* parameter = controller.getFirstParameter())
        parameter->beginChangeGesture();
}

void endGesture (const ParameterController& controller)
{
    if (auto* parameter = controller.getFirstParameter())
        parameter->endChangeGesture();
}

int roundToFrame (double value)
{
    if (std::isnan (value))
        return 0;
    // The clamp keeps the value inside int before the cast, so 3e9 gives 2000000000 and -2.5
    // rounds to -3.
    return (int) std::round (juce::jlimit (-2.0e9, 2.0e9, value));
}
} // namespace WidgetRules
