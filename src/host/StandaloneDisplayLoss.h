#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Keeps what the user made when the Standalone's X display goes away under it: a logout that ends
    the session's X server (or XWayland) before any signal reaches the Standalone, a remote X
    session that drops.

    Xlib ends the process as soon as its I/O error handler returns, and JUCE's handler only asks
    the message loop to stop, which never runs again: the application's shutdown, where the state
    is kept, never comes. While this lives, the handler first calls onLost, once, on the thread
    that met the broken connection, and then hands over to the handler it replaced, after which
    Xlib ends the process as before. onLost must call nothing of X: the connection is gone and
    Xlib holds the display's lock. */
class StandaloneDisplayLoss
{
public:
    /** Installs the handler over the one in place (JUCE's, once JUCE has opened its display). */
    explicit StandaloneDisplayLoss (std::function<void()> onLost);
    /** Puts the handler it replaced back. */
    ~StandaloneDisplayLoss();

    /** Whether the handler is in place (Xlib could be reached). */
    bool isInstalled() const noexcept { return installed; }

private:
    using IOErrorHandler = int (*) (void*);
    using SetIOErrorHandler = IOErrorHandler (*) (IOErrorHandler);

    juce::DynamicLibrary xLibrary;
    SetIOErrorHandler setIOErrorHandler = nullptr;
    bool installed = false;

    JUCE_DECLARE_NON_COPYABLE (StandaloneDisplayLoss)
};
