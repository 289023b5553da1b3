#pragma once

#include <memory>

/** The X pointer of the test's own display, moved and pressed through XTest as a real mouse
    would: the server then sends every client the events of a user's hand. No X header leaks out
    (their macros clash with JUCE's names). */
class XTestPointer
{
public:
    XTestPointer();
    ~XTestPointer();

    /** Whether the display and its XTest extension are there. */
    bool isAvailable() const noexcept;
    void moveTo (int screenX, int screenY);
    void pressLeft();
    void releaseLeft();
    void pressRight();
    void releaseRight();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};
