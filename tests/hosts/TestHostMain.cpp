#include "../support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdlib>

namespace
{
/** A bare X server (Xvfb) runs no window manager, so the window-manager atoms JUCE looks up
    without creating them do not exist, and JUCE then asks for window properties under atom 0,
    which X answers with a fatal BadAtom. Creating them first makes the server look like a
    desktop's. The connection stays open for the whole run: a bare server resets, and forgets
    its atoms, when its last client leaves. */
Display* createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return nullptr;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                              "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO" })
        XInternAtom (display, name, False);
    return display;
}
} // namespace

// The hosted plug-ins write user data and LV2 hosting scans ~/.lv2, so the whole run gets a home
// folder of its own: an installed copy of the plug-in can never stand in for the built one, and
// the real user's files are never touched.
int main (int argc, char** argv)
{
    const TestSupport::IsolatedEnvironment environment;
    ::testing::InitGoogleTest (&argc, argv);

    // Without a display JUCE falls back to ":0", where another test's virtual X server may run
    // for a moment: the hosted editors would open on it and the whole run would end when that
    // server goes. A display name that names no server keeps the run headless.
    if (std::getenv ("DISPLAY") == nullptr)
    {
        setenv ("TAMBOREL_TEST_HOST_HEADLESS", "1", 1);
        setenv ("DISPLAY", ":-1", 1);
    }

    auto* atomKeeper = createWindowManagerAtoms();
    // A display that names no running server (DISPLAY=:199 in a build shell) is no display either:
    // opening an editor there ends the process.
    if (atomKeeper == nullptr)
    {
        setenv ("TAMBOREL_TEST_HOST_HEADLESS", "1", 1);
        setenv ("DISPLAY", ":-1", 1);
    }

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }
    if (atomKeeper != nullptr)
        XCloseDisplay (atomKeeper);
    return result;
}
