#pragma once

namespace TestSupport
{
/** A bare X server runs no window manager, so the window-manager atoms JUCE looks up without
    creating them do not exist, and X answers JUCE's property requests with a fatal BadAtom. This
    creates them on the display DISPLAY names and keeps a connection open while it lives: a server
    started without -noreset forgets its atoms when its last client leaves. */
class WindowManagerAtoms
{
public:
    WindowManagerAtoms();
    ~WindowManagerAtoms();

    /** Whether the display opened (and the atoms exist now). */
    bool created() const noexcept { return display != nullptr; }

private:
    void* display = nullptr;
};
} // namespace TestSupport
