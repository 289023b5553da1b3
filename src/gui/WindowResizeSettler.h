#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Sees a window of ours through a resize it asked for, until the window system has it at its new
    size and JUCE has been handed the events of that resize.

    JUCE's Linux message loop reads its X connection only when the socket turns readable. A round
    trip made meanwhile (a paint's check for finished image transfers is one) moves what the server
    has sent so far into Xlib's own queue, where it waits until the socket turns readable again.
    After a resize the window manager carries out, the window's new size and the Expose of the
    area it grew into can wait there until the user next moves the mouse: the grown area stays
    unpainted. After each resize this hands JUCE what waits in that queue, on a short timer, until
    the server has the window at the size asked (or a few seconds have passed). It does nothing on
    other systems. */
class WindowResizeSettler : private juce::Timer
{
public:
    WindowResizeSettler() = default;
    ~WindowResizeSettler() override;

    /** Message thread: the window holding the component was just asked for a new size. */
    void follow (juce::Component& component);

    /** Whether a resize is still being followed. */
    bool isFollowing() const noexcept { return isTimerRunning(); }

    static constexpr int tickMilliseconds = 10;
    /** The longest a window manager is waited for: one that refuses the size leaves it at this. */
    static constexpr int maximumTicks = 500;

private:
    void timerCallback() override;

    juce::Component::SafePointer<juce::Component> window;
    int ticksLeft = 0;

    JUCE_DECLARE_NON_COPYABLE (WindowResizeSettler)
};
