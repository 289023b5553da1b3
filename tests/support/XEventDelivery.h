#pragma once

class XTestPointer;

namespace juce
{
class ComponentPeer;
}

namespace TestSupport
{
/** Hands JUCE the X events that already wait in the client library's queue of JUCE's connection;
    answers whether there were any. JUCE reads its connection only when the socket turns readable,
    but any round trip on it (a pointer query, a sync, a paint's completion check) moves what has
    arrived meanwhile into that queue, where it waits until more comes: on a quiet test display,
    where no hand moves a mouse, that may be never. Nothing happens without a display. */
bool deliverQueuedXEvents();

/** A round trip on JUCE's own connection to the X server, then the delivery of everything the
    server sent before its answer: what the server did for requests it had taken from any client
    (a pointer moved, a window mapped) has been handled by JUCE when this returns. */
void syncWithXServer();

/** Moves the test's pointer to a point of the screen and lets everything settle: the events of
    the move (the window under it entered) and whatever the windows shown just before did have
    reached JUCE and been handled when this returns. */
void settlePointerAt (XTestPointer& pointer, int screenX, int screenY);

/** A round trip on JUCE's connection, as a paint's completion check makes: what the server sent
    before its answer (a click another client's pointer made, say) is left in Xlib's queue,
    undelivered, and JUCE's loop does not see it until something hands it over. */
void leaveArrivedEventsQueued();

/** Resizes the window of a peer on the X server directly, as a window manager carries out a
    resize, then makes a round trip on JUCE's connection that leaves what the server sent in
    Xlib's queue, undelivered, as JUCE's own round trips do: JUCE sees the new size and the Expose
    only once something hands them over. Nothing happens without a display. */
void resizeWindowLeavingItsEventsQueued (juce::ComponentPeer& peer, int width, int height);
} // namespace TestSupport
