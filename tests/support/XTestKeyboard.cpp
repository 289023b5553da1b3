#include "support/XTestKeyboard.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <vector>

struct XTestKeyboard::Connection
{
    Display* display = nullptr;
    bool hasXTest = false;

    /** The key of the keysym and whether Shift must be held for it; key 0 when there is none. */
    std::pair<KeyCode, bool> keyFor (KeySym symbol) const
    {
        const auto code = XKeysymToKeycode (display, symbol);
        if (code == 0)
            return { 0, false };
        // The server's map may give the symbol on the key's shifted level only ('A', '_').
        const bool shifted = XkbKeycodeToKeysym (display, code, 0, 0) != symbol
                             && XkbKeycodeToKeysym (display, code, 0, 1) == symbol;
        return { code, shifted };
    }

    void press (std::pair<KeyCode, bool> key)
    {
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        if (key.second)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);
        XTestFakeKeyEvent (display, key.first, True, CurrentTime);
        XTestFakeKeyEvent (display, key.first, False, CurrentTime);
        if (key.second)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);
        XSync (display, False);
    }
};

XTestKeyboard::XTestKeyboard() : connection (std::make_unique<Connection>())
{
    connection->display = XOpenDisplay (nullptr);
    if (connection->display != nullptr)
    {
        int event = 0, error = 0, major = 0, minor = 0;
        connection->hasXTest = XTestQueryExtension (connection->display, &event, &error, &major, &minor) != 0;
    }
}

XTestKeyboard::~XTestKeyboard()
{
    if (connection->display != nullptr)
        XCloseDisplay (connection->display);
}

bool XTestKeyboard::isAvailable() const noexcept
{
    return connection->display != nullptr && connection->hasXTest;
}

bool XTestKeyboard::type (const std::string& text)
{
    if (! isAvailable())
        return false;
    std::vector<std::pair<KeyCode, bool>> keys;
    for (const auto c : text)
    {
        // Printable ASCII characters are their own keysyms (X11/keysymdef.h, Latin-1).
        if (c < 0x20 || c > 0x7e)
            return false;
        const auto key = connection->keyFor ((KeySym) c);
        if (key.first == 0)
            return false;
        keys.push_back (key);
    }
    for (const auto& key : keys)
        connection->press (key);
    return true;
}

bool XTestKeyboard::tap (const std::string& keyName)
{
    if (! isAvailable())
        return false;
    const auto symbol = XStringToKeysym (keyName.c_str());
    if (symbol == NoSymbol)
        return false;
    const auto key = connection->keyFor (symbol);
    if (key.first == 0)
        return false;
    connection->press (key);
    return true;
}
