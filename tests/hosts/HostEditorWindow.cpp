#include "HostEditorWindow.h"

#include <gtest/gtest.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

/** A pixel's channel under the mask a true-colour image gives it, as eight bits. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const auto maximum = mask >> shift;
    return (juce::uint8) ((((pixel & mask) >> shift) * 255) / maximum);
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

juce::Image readBackFromScreen (juce::Component& window)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return {};
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    // Read from the root window: what the screen shows over the host's window, whoever drew it
    // (the plug-in draws its windows through an X connection of its own) and clipped by every
    // window the plug-in's window lies in.
    juce::Image image;
    const auto root = DefaultRootWindow (display);
    const auto handle = (::Window) peer->getNativeHandle();
    XWindowAttributes attributes;
    ::Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes (display, handle, &attributes) != 0 && attributes.map_state == IsViewable
        && XTranslateCoordinates (display, handle, root, 0, 0, &x, &y, &child) != 0)
    {
        const auto screen = juce::Rectangle<int> (DisplayWidth (display, DefaultScreen (display)),
                                                  DisplayHeight (display, DefaultScreen (display)));
        const auto area = screen.getIntersection ({ x, y, attributes.width, attributes.height });
        if (! area.isEmpty())
            if (auto* shown = XGetImage (display, root, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                         (unsigned int) area.getHeight(), AllPlanes, ZPixmap))
            {
                image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
                for (int row = 0; row < area.getHeight(); ++row)
                    for (int column = 0; column < area.getWidth(); ++column)
                    {
                        const auto value = XGetPixel (shown, column, row);
                        pixels.setPixelColour (column, row,
                                               juce::Colour (channel (value, shown->red_mask),
                                                             channel (value, shown->green_mask),
                                                             channel (value, shown->blue_mask)));
                    }
                XDestroyImage (shown);
            }
    }
    XCloseDisplay (display);
    return image;
}
} // namespace HostEditorWindow
