#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace TestSupport
{
/** A real left click through the peer of the component's top-level component (which must be on
    the desktop) at a point of the component, in its own coordinates: JUCE finds the component
    under it, as for a user's click, transforms of the parents included. */
inline void clickAt (juce::Component& component, juce::Point<int> position)
{
    auto* top = component.getTopLevelComponent();
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    if (peer == nullptr)
        return;
    const auto at = top->getLocalPoint (&component, position.toFloat());
    // The display server's pointer goes there too: an event it reports later (a window mapped or
    // resized under its pointer) then names this point rather than moving JUCE's pointer away.
    juce::Desktop::setMousePosition (top->localPointToGlobal (at).roundToInt());
    const auto time = juce::Time::currentTimeMillis();
    // The pointer arrives before the press, as with a real mouse: what the hover shows (a preset
    // name's arrows) is under it when JUCE picks the component that takes the press.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, time - 1);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, time + 5);
}

/** A real left click at the middle of the component. */
inline void clickOn (juce::Component& component)
{
    clickAt (component, component.getLocalBounds().getCentre());
}
} // namespace TestSupport

namespace TestSupport
{
/** Real mouse input through a top-level window's peer, in the window's coordinates, with its own
    clock so that double clicks are seen as such. Nothing happens while the window has no peer. */
struct PeerMouse
{
    explicit PeerMouse (juce::Component& windowToUse) : window (windowToUse) {}

    void send (juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return;
        time += 20;
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, time);
        juce::ModifierKeys::currentModifiers = {};
    }
    void move (juce::Point<int> at) { send (at, {}); }
    void click (juce::Point<int> at, juce::ModifierKeys keys = {}, bool right = false)
    {
        const auto button = right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier;
        move (at);
        send (at, keys.withFlags (button));
        send (at, keys);
    }
    void doubleClick (juce::Point<int> at)
    {
        click (at);
        click (at);
    }
    /** Down at one point, five moves to the other, up there. */
    void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys keys = {})
    {
        move (from);
        const auto down = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
        send (from, down);
        for (int step = 1; step <= 5; ++step)
            send (from + (to - from) * step / 5, down);
        send (to, keys);
    }
    void wheel (juce::Point<int> at, float delta)
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return;
        move (at);
        time += 20;
        const juce::MouseWheelDetails details { 0.0f, delta, false, false, false };
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), time, details);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace TestSupport
