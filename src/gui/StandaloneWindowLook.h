#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives the Standalone wrapper's own window JUCE's look while an editor sits in it.

    The wrapper's window is a juce::DocumentWindow that draws its own title bar, with its Options
    button over the title's left end. It draws through the default look-and-feel, which is ours
    while an editor exists; ours puts the title at the left and keeps the title-bar buttons at
    the size they were made with, as our own windows want. In the wrapper's window that hid the
    title under the Options button and left the close and minimise buttons without a size, so
    the window could not be closed from its title bar. */
class StandaloneWindowLook
{
public:
    StandaloneWindowLook() = default;
    ~StandaloneWindowLook();

    /** Looks up the document window that holds the content (none, or one with a native title
        bar: nothing to do) and gives it JUCE's look; a window left earlier gets its own back. */
    void attachTo (juce::Component& content);

    /** Gives the window its own look back. */
    void release();

    /** The window given JUCE's look, or null. */
    juce::DocumentWindow* getWindow() const noexcept { return window.getComponent(); }

private:

    juce::LookAndFeel_V4 look;
    juce::Component::SafePointer<juce::DocumentWindow> window;

    JUCE_DECLARE_NON_COPYABLE (StandaloneWindowLook)
};
