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

/** The first component of that type below the parent, depth first, for which the test holds. */
template <typename Type>
Type* findChild (juce::Component& parent, const std::function<bool (Type&)>& matches = [] (Type&) { return true; })
{
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<Type*> (child); typed != nullptr && matches (*typed))
            return typed;
        if (auto* found = findChild<Type> (*child, matches))
            return found;
    }
    return nullptr;
}

/** Whether a desktop window is an open popup menu's. A menu that has closed stays on the desktop
    until the message loop deletes it (hidden when dismissed, still drawn when an item was chosen)
    and takes no more choices: it is open while it is shown and modal, as it was made. */
inline bool isOpenPopupMenuWindow (const juce::Component& window)
{
    return window.getName() == "menu" && window.isVisible() && window.isCurrentlyModal (false);
}

/** The window of an open popup menu on the desktop; null when none is there. Asking leaves it
    open. */
inline juce::Component* findPopupMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); isOpenPopupMenuWindow (*window))
            return window;
    return nullptr;
}

/** Whether an open popup menu's window is on the desktop; asking leaves it open. */
inline bool isPopupMenuShowing() { return findPopupMenuWindow() != nullptr; }

/** The item of an open popup menu that shows this text (as a screen reader reads it), for a
    pointer to click; null when no menu shows one. */
inline juce::Component* findPopupMenuItem (const juce::String& text)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); isOpenPopupMenuWindow (*window))
            if (auto* found = findChild<juce::Component> (*window, [&] (juce::Component& item) {
                    auto* handler = item.getAccessibilityHandler();
                    return handler != nullptr && handler->getTitle() == text;
                }))
                return found;
    return nullptr;
}
} // namespace TestSupport
