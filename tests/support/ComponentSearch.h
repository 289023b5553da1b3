#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace TestSupport
{
/** The first component below the parent with that component ID (a skin element's name), depth
    first; none when absent. */
inline juce::Component* findById (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;
        if (auto* found = findById (*child, id))
            return found;
    }
    return nullptr;
}

/** Whether a popup menu's window is on the desktop; asking leaves it open. */
inline bool isPopupMenuShowing()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent (i)->getName() == "menu")
            return true;
    return false;
}

/** The item of an open popup menu that shows this text (as a screen reader reads it), for a
    pointer to click; null when no menu shows one. */
inline juce::Component* findPopupMenuItem (const juce::String& text)
{
    std::function<juce::Component*(juce::Component&)> search = [&] (juce::Component& parent) -> juce::Component* {
        for (auto* child : parent.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->getName() == "menu")
            if (auto* found = search (*window))
                return found;
    return nullptr;
}
} // namespace TestSupport
