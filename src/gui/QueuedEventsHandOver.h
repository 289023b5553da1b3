#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Hands JUCE's reader of its X connection what waits in Xlib's queue, at each vertical blank of
    the window that holds a component of ours, so that no click or key stays there.

    JUCE's Linux message loop reads its X connection only when the socket turns readable. Any round
    trip made meanwhile moves what the server has sent so far into Xlib's own queue, where it waits
    until the socket turns readable again: on a user's desktop, until the next mouse move. A paint's
    check for finished image transfers, made by each window's vertical-blank timer, is such a round
    trip, and a click or key that arrived just before it stayed unanswered while the mouse was
    still. Every window runs that timer anyway, so looking at the queue there costs no wake-up; the
    queue is one for the whole connection, so one window of ours hands over for all of them. Looking
    takes no round trip. It does nothing on other systems. */
class QueuedEventsHandOver : private juce::AsyncUpdater
{
public:
    /** Hands over at the vertical blanks of whatever window holds the component, which must outlive
        this. */
    explicit QueuedEventsHandOver (juce::Component& component);
    ~QueuedEventsHandOver() override;

    /** Whether events wait in Xlib's queue of JUCE's connection; asks the server nothing. */
    static bool eventsWait();

    /** Message thread: hands JUCE's own reader of its X connection what waits in Xlib's queue, as
        if the socket had turned readable; whether anything waited. Anything may happen inside
        (a window closed, a component deleted). Nothing happens without a display. */
    static bool handOver();

private:
    void handleAsyncUpdate() override;

    juce::VBlankAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (QueuedEventsHandOver)
};
