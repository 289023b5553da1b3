#include "support/RefusingWindowManager.h"

#include "support/XErrorLog.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace TestSupport
{
RefusingWindowManager::RefusingWindowManager()
{
    auto* connection = XOpenDisplay (nullptr);
    if (connection == nullptr)
        return;
    const auto root = DefaultRootWindow (connection);
    {
        // Where another window manager holds the redirection, the server refuses it.
        const ExpectedXError refused (connection, X_ChangeWindowAttributes, BadAccess);
        XSelectInput (connection, root, SubstructureRedirectMask);
        XSync (connection, False);
    }
    // Only one client may hold the redirection: where another window manager does, the selection
    // failed, and the attributes say so.
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (connection, root, &attributes) == 0 || (attributes.your_event_mask & SubstructureRedirectMask) == 0)
    {
        XCloseDisplay (connection);
        return;
    }
    // The requests redirected here are never read: none is carried out.
    display = connection;
}

RefusingWindowManager::~RefusingWindowManager()
{
    if (display != nullptr)
        XCloseDisplay (static_cast<Display*> (display));
}
} // namespace TestSupport
