#include "skin/WidgetRules.h"

#include "parameters/Parameter.h"
#include "skin/ParameterController.h"
#include "skin/SkinValues.h"

#include <cmath>

namespace WidgetRules
{
void placeAtElementPosition (juce::Component& widget, const juce::ValueTree& element)
{
    widget.setBounds (SkinValues::getPixels (element, "x"), SkinValues::getPixels (element, "y"), widget.getWidth(),
                      widget.getHeight());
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
    return (int) std::round (juce::jlimit (-2.0e9, 2.0e9, value));
}
} // namespace WidgetRules
