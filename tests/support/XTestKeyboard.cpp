/*
 * Keeps a private Xlib connection, separate from JUCE's, on which it fakes key events through
 * XTest. press and type turn a key symbol into a keycode and call stroke. stroke brackets the key
 * with the modifier presses and syncs, so the server has carried out the events before the call
 * returns.
 */
#include "support/XTestKeyboard.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

struct XTestKeyboard::Connection
{
    Display* display = nullptr;
    bool hasXTest = false;

    // CurrentTime makes the server carry out the event with no delay.
    void key (KeyCode code, bool down) const { XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime); }

    /** Presses and releases the key with the modifiers' keys held around it. */
    void stroke (KeyCode code, bool withControl, bool withShift) const
    {
        // The modifier keycodes are looked up on every stroke; a keymap without these keys yields
        // 0.
        const auto control = XKeysymToKeycode (display, XK_Control_L);
        const auto shift = XKeysymToKeycode (display, XK_Shift_L);
        if (withControl)
            key (control, true);
        if (withShift)
            key (shift, true);
        key (code, true);
        key (code, false);
        if (withShift)
            key (shift, false);
        if (withControl)
            key (control, false);
        // The sync makes sure the server has taken all the faked events before stroke returns.
        XSync (display, False);
    }
};

XTestKeyboard::XTestKeyboard() : connection (std::make_unique<Connection>())
{
    // When the open fails, isAvailable is false and press and type return false without doing
    // anything.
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

bool XTestKeyboard::press (const std::string& keyName, bool withControl, bool withShift)
{
    if (! isAvailable())
        return false;
    const auto symbol = XStringToKeysym (keyName.c_str());
    // An unknown key name, or a symbol with no key on this keymap, leaves code at 0 and makes
    // press return false.
    const auto code = symbol != NoSymbol ? XKeysymToKeycode (connection->display, symbol) : 0;
    if (code == 0)
        return false;
    connection->stroke (code, withControl, withShift);
    return true;
}

bool XTestKeyboard::type (const std::string& text)
{
    if (! isAvailable())
        return false;
    bool allTyped = true;
    for (const auto c : text)
    {
        // Printable ASCII characters are their own key symbols.
        const auto symbol = (KeySym) (unsigned char) c;
        // Control characters, DEL and bytes above 127 get code 0; they are skipped and make type
        // return false.
        const auto code = c >= 0x20 && c < 0x7f ? XKeysymToKeycode (connection->display, symbol) : 0;
        if (code == 0)
        {
            allTyped = false;
            continue;
        }
        // Shift is held only when the symbol is on the key's shifted level and not on its base
        // level; an uppercase letter sits on its lowercase key's level 1, while a digit is on
        // level 0 and needs no Shift.
        const auto shifted = XkbKeycodeToKeysym (connection->display, code, 0, 0) != symbol
                             && XkbKeycodeToKeysym (connection->display, code, 0, 1) == symbol;
        connection->stroke (code, false, shifted);
    }
    return allTyped;
}
