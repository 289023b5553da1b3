#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Builders of the ordinary toolkit widgets a description can place ("CheckBox", "ColourEditor",
    "ComboBox", "Label", "ListBox", "Table", "TextButton", "TextEditor", "TreeView"): name,
    position, size and a few look-and-behaviour attributes from the element alone. Items,
    models and callbacks come from the code that finds them by name. */
namespace StandardWidgets
{
/** The widget for the tag, or null when the tag is none of the nine. */
juce::Component* build (const juce::ValueTree& element);
} // namespace StandardWidgets
