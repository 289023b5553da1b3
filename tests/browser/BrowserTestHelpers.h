#pragma once

#include "browser/FilterTagComp.h"
#include "gui/GlobalGuiTheme.h"
#include "support/MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace BrowserTests
{
/** A mouse event on the component at its centre (or at a point), with the given buttons. */
inline juce::MouseEvent eventFor (juce::Component& component, juce::ModifierKeys mods,
                                  juce::Point<float> at = { -1.0f, -1.0f })
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto position = at.x < 0 ? component.getLocalBounds().getCentre().toFloat() : at;
    return juce::MouseEvent (source, position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, juce::Time::getCurrentTime(), position,
                             juce::Time::getCurrentTime(), 1, false);
}

inline const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };

/** A press and release of the left button, as a click delivers them. */
inline void leftClick (juce::Component& component)
{
    component.mouseDown (eventFor (component, left));
    component.mouseUp (eventFor (component, left));
}

/** The first tag button of that tag below the component, depth first; none when absent. */
inline FilterTagComp* findTag (juce::Component& parent, const juce::String& tag)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<FilterTagComp*> (child); button != nullptr && button->getTag() == tag)
            return button;
        if (auto* found = findTag (*child, tag))
            return found;
    }
    return nullptr;
}

/** Counts how many painted pixels have exactly that colour. */
inline int countPixels (const juce::Image& image, juce::Colour colour)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                ++count;
    return count;
}

/** Switches the shared scheme for the test and back to Light afterwards. */
struct SchemeGuard
{
    ~SchemeGuard() { theme->setLightScheme(); }
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};
} // namespace BrowserTests
