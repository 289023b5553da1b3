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
} // namespace TestSupport
