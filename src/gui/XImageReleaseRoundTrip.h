#pragma once

/** Makes JUCE wait for the X server before it lets go of a window's shared-memory image, so that no
    window of ours that goes right after a paint brings an X error down on its host.

    JUCE paints each window through an image in memory it shares with the server. The request
    that makes the server attach that memory waits in the connection like any other; when the
    window goes, JUCE detaches and removes the memory without waiting for the server. A window that
    goes soon after the paint that made its image, while the server lags, leaves the server a
    memory that is gone by the time it attaches it: BadAccess on MIT-SHM's attach, which the
    host's X error handler receives (GTK 2 hosts and Xlib's default handler end the process on
    it). A window's first image is safe (JUCE places the window anew in that paint, with a round
    trip); the image JUCE makes for an area the window grew into is not: an editor closed right
    after it, or the host's window, grew. Menus, tooltips and call-outs meet the same when they
    grow. JUCE owns the deletion of most of these windows, but every one lets go of its image
    through the same call of JUCE's table of X functions: once installed, a round trip on JUCE's
    connection comes before it. It costs a round trip per image released (a window closed, a
    window's image outgrown, an idle window's image dropped), none per paint. Nothing happens
    without a display or on other systems. */
class XImageReleaseRoundTrip
{
public:
    /** Message thread: installs the round trip into JUCE's X functions (starting JUCE's window
        system when it has not started) unless it is there already. JUCE loads those functions
        anew each time its window system starts, so this is called where a window of ours is about
        to be made. */
    static void install();
};
