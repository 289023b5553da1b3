#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Parameter;
class ParameterController;
class Skin;

/** Rules every parameter-bound image widget shares. */
namespace WidgetRules
{
/** Presses with Shift or the right button belong to the editor (revert, parameter popup): the
    widgets drop them. Only the press: once a widget took one, its drag and release are the
    widget's whatever keys or buttons join in, so the release always ends the drag, its change
    gesture and a held button. */
inline bool belongsToEditor (const juce::MouseEvent& e)
{
    return e.mods.isShiftDown() || e.mods.isRightButtonDown();
}

/** Moves the widget to the element's "x", "y", keeping its size. */
void placeAtElementPosition (juce::Component& widget, const juce::ValueTree& element);

/** The font a "font" child describes: the skin's font entry "name" ("Tahoma" when absent; the
    default font when the skin has no such entry), "height" (13 when absent) and, only when given,
    the extra kerning "kerning" (limited to -1 ... 10). */
juce::Font fontFromElement (Skin& skin, const juce::ValueTree& fontElement);

/** Begins or ends a change gesture on the controller's first parameter, when it has one. */
void beginGesture (const ParameterController& controller);
void endGesture (const ParameterController& controller);

/** A frame index from a double: NaN and values beyond int give 0 or the nearest end instead of
    an undefined conversion. Rounds half away from zero. */
int roundToFrame (double value);
} // namespace WidgetRules
