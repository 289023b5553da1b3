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
    const auto time = juce::Time::currentTimeMillis();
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
