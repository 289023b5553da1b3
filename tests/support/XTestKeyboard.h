#pragma once

#include <memory>
#include <string>

/** The X keyboard of the test's own display, typed on through XTest as a user's hands would: the
    server sends the keys to the window that has the input focus, as it does for a real keyboard.
    No X header leaks out (their macros clash with JUCE's names). */
class XTestKeyboard
{
public:
    XTestKeyboard();
    ~XTestKeyboard();

    /** Whether the display and its XTest extension are there. */
    bool isAvailable() const noexcept;

    /** Types the printable ASCII text key by key, Shift held for the characters that need it;
        false (nothing typed) when a character has no key on the server's keyboard map. */
    bool type (const std::string& text);

    /** Presses and releases the key of an X key name ("Return", "Escape", "BackSpace"); false
        when the name or its key is unknown. */
    bool tap (const std::string& keyName);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
