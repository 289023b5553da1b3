#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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
} // namespace TestSupport
