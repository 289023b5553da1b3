#pragma once

#include "support/MessagePump.h"
#include "support/XEventDelivery.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace GuiTest
{
/** A window that records the areas it was asked to paint. */
struct PaintedWindow : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkred);
        painted.add (g.getClipBounds());
    }

    juce::RectangleList<int> painted;
};

/** A window of the type on the display, shown, painted all over and with every event of the
    server handed over: nothing more is on its way to JUCE when this returns. */
template <typename Window = PaintedWindow>
std::unique_ptr<Window> showWindow (int width, int height)
{
    auto window = std::make_unique<Window>();
    window->setSize (width, height);
    window->addToDesktop (0);
    window->setVisible (true);
    TestSupport::pumpMessagesUntil ([&] { return window->painted.containsRectangle ({ width, height }); });
    TestSupport::syncWithXServer();
    TestSupport::pumpMessages();
    return window;
}
} // namespace GuiTest
