#pragma once

/** The test host's own X connection as JUCE's Linux message loop reads it. Kept apart from the
    tests' sources: JUCE's X headers, which this needs, clash with GoogleTest's names. */
namespace HostXEventQueue
{
/** Message thread: hands JUCE's reader of the host's X connection the events that wait in Xlib's
    queue, as the connection's socket turning readable would. Whether any waited. */
bool deliverWaitingEvents();
} // namespace HostXEventQueue
