#pragma once

#include <juce_core/juce_core.h>

/** A connection of the Standalone's own to the X display JUCE is about to open, made before JUCE
    opens it: it tells whether there is a display at all, and it creates the window manager's
    atoms there.

    JUCE looks those atoms up once, when it opens its display, without creating them. On an X
    server without a window manager they do not exist, and JUCE then reads and writes window
    properties under atom None, which the server answers with a BadAtom error each time (every
    time a component asks whether it is showing: dozens a second). JUCE's handler hides them; a
    program whose handler ends it would end on the first. Created here first, they exist when JUCE
    looks. The connection stays open until JUCE has its own: a server without clients resets and
    forgets its atoms. */
class StandaloneDisplay
{
public:
    /** Opens the display JUCE will open (DISPLAY, else ":0.0") and creates the atoms there. */
    StandaloneDisplay();
    ~StandaloneDisplay();

    /** Whether the display could be opened. */
    bool isOpen() const noexcept { return display != nullptr; }
    /** The display's name, as JUCE will open it. */
    const juce::String& getName() const noexcept { return name; }

private:
    juce::DynamicLibrary xLibrary;
    juce::String name;
    void* display = nullptr;
    void (*closeDisplay) (void*) = nullptr;

    JUCE_DECLARE_NON_COPYABLE (StandaloneDisplay)
};
