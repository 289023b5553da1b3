#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** The change gesture a widget opened on one of its parameters. It ends when the widget says so
    and at the latest when the widget is destroyed, so a host is never left in a gesture (and, in
    Touch or Latch mode, writing automation) after the drag's widget went mid-drag with its
    editor or skin. Message thread. */
class ChangeGesture
{
public:
    ChangeGesture() = default;
    ~ChangeGesture() { end(); }

    /** Begins a gesture on the parameter (none for null), ending one open on another first. */
    void begin (Parameter* parameter);
    /** Ends the gesture begun here, if one is open. */
    void end();

    Parameter* getParameter() const noexcept { return parameter; }

private:
    Parameter* parameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ChangeGesture)
};
