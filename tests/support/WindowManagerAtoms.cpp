/*
 * Opens a connection of its own to the display and interns each listed atom with only_if_exists
 * False, so the server creates any that are missing. It syncs so the requests are carried out, and
 * keeps the connection open until destruction.
 */
#include "support/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

namespace TestSupport
{
WindowManagerAtoms::WindowManagerAtoms()
{
    auto* connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
                              "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_WINDOW_TYPE_TOOLTIP",
                              "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_ABOVE" })
        XInternAtom (connection, name, False);
    XSync (connection, False);
    // The display is stored only after the sync, so created() is false whenever no atom was
    // interned.
    display = connection;
}

WindowManagerAtoms::~WindowManagerAtoms()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}
} // namespace TestSupport
