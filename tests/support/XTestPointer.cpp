/*
 * Opens a connection to the default X display at construction, records once whether the server has
 * XTest, and closes the connection in the destructor. Every pointer call returns silently unless
 * both were found; otherwise it fakes one event on that connection.
 */
#include "support/XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

struct XTestPointer::Connection
{
    Display* display = nullptr;
    bool hasXTest = false;
};

XTestPointer::XTestPointer() : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);
    if (connection->display != nullptr)
    {
        int event = 0, error = 0, major = 0, minor = 0;
        // The four outputs are required by the call but unused here; only a nonzero result,
        // meaning the extension exists, is kept.
        connection->hasXTest = XTestQueryExtension (connection->display, &event, &error, &major, &minor) != 0;
    }
}

XTestPointer::~XTestPointer()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool XTestPointer::isAvailable() const noexcept
{
    return connection->display != nullptr && connection->hasXTest;
}

void XTestPointer::moveTo (int screenX, int screenY)
{
    if (! isAvailable())
        return;
    XTestFakeMotionEvent (connection->display, -1, screenX, screenY, CurrentTime);
    // XSync waits until the server has processed the faked event, so the pointer has really moved
    // before the call returns and the test acts on it.
    XSync (connection->display, False);
}

void XTestPointer::pressLeft()
{
    if (! isAvailable())
        return;
    // In X's button numbering 1 is the left button and 3 the right; True presses and False
    // releases.
    XTestFakeButtonEvent (connection->display, 1, True, CurrentTime);
    XSync (connection->display, False);
}

void XTestPointer::releaseLeft()
{
    if (! isAvailable())
        return;
    XTestFakeButtonEvent (connection->display, 1, False, CurrentTime);
    XSync (connection->display, False);
}

void XTestPointer::pressRight()
{
    if (! isAvailable())
        return;
    XTestFakeButtonEvent (connection->display, 3, True, CurrentTime);
    XSync (connection->display, False);
}

void XTestPointer::releaseRight()
{
    if (! isAvailable())
        return;
    XTestFakeButtonEvent (connection->display, 3, False, CurrentTime);
    XSync (connection->display, False);
}
