#pragma once

#include <memory>
#include <string>

/** The X keyboard of the test's own display, pressed through XTest as a user's hands would: the
    server sends the keys to whichever window has its input focus, and the program decides from
    there which of its components they reach. No X header leaks out (their macros clash with
    JUCE's names). */
class XTestKeyboard
{
public:
    XTestKeyboard();
    ~XTestKeyboard();

    /** Whether the display and its XTest extension are there. */
    bool isAvailable() const noexcept;

    /** Presses and releases the key of an X key name ("Return", "Delete", "a"), with Control
        and Shift held as asked; false when the display has no key for it. */
    bool press (const std::string& keyName, bool withControl = false, bool withShift = false);

    /** Types printable ASCII text key by key, with Shift where the keymap has the character on
        its shifted level; false when a character has no key (the others are typed). */
    bool type (const std::string& text);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
