#include "HostEditorWindow.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>

#include <functional>

namespace HostEditorWindow
{
namespace
{
void forEachEmbedding (juce::Component& component, const std::function<void (juce::XEmbedComponent&)>& action)
{
    if (auto* embedding = dynamic_cast<juce::XEmbedComponent*> (&component))
        action (*embedding);
    for (auto* child : component.getChildren())
        forEachEmbedding (*child, action);
}
} // namespace

void close (juce::AudioPluginInstance& plugin, std::unique_ptr<juce::AudioProcessorEditor>& window)
{
    if (window == nullptr)
        return;

    // The plug-in windows the host's window holds among its children are let go at once; an
    // embedding the host keeps outside them (JUCE's LV2 host takes its view out of a window that
    // is not showing) is covered by the deletion below.
    forEachEmbedding (*window, [] (juce::XEmbedComponent& embedding) { embedding.removeClient(); });

    // The window is deleted by a call queued now: the calls queued before it are delivered first,
    // in the same pass of the host's loop, and that pass serves the queue before the X connection
    // (it serves its descriptors in ascending order, and the queue's is opened first, at start-up),
    // so no X event can queue a call for the window in between. Rounds, not a time limit.
    auto holder = std::make_shared<std::unique_ptr<juce::AudioProcessorEditor>> (std::move (window));
    auto closed = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([&plugin, holder, closed] {
        plugin.editorBeingDeleted (holder->get());
        holder->reset();
        *closed = true;
    });
    for (int round = 0; round < 1000 && ! *closed; ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_TRUE (*closed) << "the host's message queue was not delivered";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

int movePlugInWindows (juce::AudioProcessorEditor& window)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return 0;

    int moved = 0;
    forEachEmbedding (window, [&] (juce::XEmbedComponent& embedding) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, (::Window) embedding.getHostWindowID(), &root, &parent, &children, &count) == 0)
            return;
        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes (display, children[i], &attributes) == 0)
                continue;
            XMoveWindow (display, children[i], attributes.x, attributes.y + 1);
            ++moved;
        }
        if (children != nullptr)
            XFree (children);
    });
    XSync (display, False);
    XCloseDisplay (display);
    return moved;
}
} // namespace HostEditorWindow
