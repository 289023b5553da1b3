#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class XTestPointer;

/** What a user's hands do on the test display, through the XTest pointer: every step ends when
    the server's events for it have reached JUCE and been handled. */
namespace TestSupport
{
/** Moves the pointer over a point of a component on screen (in its own coordinates). */
void settlePointerOver (XTestPointer& pointer, juce::Component& component, juce::Point<int> position);

/** A left click at a point of a component on screen. */
void leftClickOn (XTestPointer& pointer, juce::Component& component, juce::Point<int> position);

/** A right-click at a point of a component on screen. */
void rightClickOn (XTestPointer& pointer, juce::Component& component, juce::Point<int> position);

/** A left click on the item of an open popup menu that shows the text, once the menu shows it;
    false when no menu showed it in time. */
bool clickPopupMenuItem (XTestPointer& pointer, const juce::String& text, int timeoutMilliseconds = 10000);

/** Waits until the window of the component's top level holds the display's keyboard focus and
    JUCE has settled which component the keys reach, as a user who looks at the screen before
    typing; false when the time ran out. */
bool settleKeyboardFocus (juce::Component& component, int timeoutMilliseconds = 10000);
} // namespace TestSupport
