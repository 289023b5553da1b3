#pragma once

namespace TestSupport
{
/** A window manager that takes no size, place or mapping a top-level window of the display asks
    for: while it lives, the server keeps every such window as it is and tells nobody, as a window
    manager does that will not give a window the size asked. It takes the window manager's part of
    the display (the redirection of the root window's children), so it only starts on a display
    that runs none. Windows should be mapped before it starts. */
class RefusingWindowManager
{
public:
    RefusingWindowManager();
    ~RefusingWindowManager();

    /** Whether it holds the window manager's part of the display. */
    bool isRunning() const noexcept { return display != nullptr; }

private:
    void* display = nullptr;
};
} // namespace TestSupport
