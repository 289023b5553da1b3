// A window seen through a resize: what the window system sent about it, left in Xlib's queue by a
// round trip, reaches JUCE without any further event, so the area the window grew into is painted.
#include <gtest/gtest.h>

#include "gui/WindowResizeSettler.h"
#include "support/MessagePump.h"
#include "support/XEventDelivery.h"

#include <memory>

namespace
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

/** JUCE's message loop alone, handing over no X event that waits in Xlib's queue (the test
    support's pumps do that), until the condition holds or the time is up. */
template <typename Condition>
bool runLoopAloneUntil (Condition&& done, int timeoutMilliseconds = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}

/** A window on the display, shown, painted and with every event of the server handed over. */
std::unique_ptr<PaintedWindow> showWindow (int width, int height)
{
    auto window = std::make_unique<PaintedWindow>();
    window->setSize (width, height);
    window->addToDesktop (0);
    window->setVisible (true);
    TestSupport::pumpMessagesUntil ([&] { return window->painted.containsRectangle ({ width, height }); });
    TestSupport::syncWithXServer();
    TestSupport::pumpMessages();
    return window;
}
} // namespace

TEST (WindowResizeSettler, TheEventsOfAResizeThatWaitInXlibsQueueReachTheWindowAndItsGrownAreaIsPainted)
{
    auto window = showWindow (300, 100);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (window->painted.containsRectangle ({ 300, 100 })) << "shown";

    // The window system grows the window (as a window manager carries out a resize later than
    // asked); a round trip leaves the new size and the Expose in Xlib's queue, where JUCE's loop
    // does not look until its socket turns readable again.
    window->painted.clear();
    WindowResizeSettler settler;
    settler.follow (*window);
    EXPECT_TRUE (settler.isFollowing());
    TestSupport::resizeWindowLeavingItsEventsQueued (*peer, 300, 250);

    const juce::Rectangle<int> grownArea (0, 100, 300, 150);
    EXPECT_TRUE (runLoopAloneUntil ([&] { return window->painted.containsRectangle (grownArea); }))
        << "painted: " << window->painted.getBounds().toString();
    EXPECT_EQ (window->getHeight(), 250) << "the new size reached the window";
    EXPECT_TRUE (runLoopAloneUntil ([&] { return ! settler.isFollowing(); })) << "done once the server has the size";
}

TEST (WindowResizeSettler, AWindowThatGoesWhileFollowedEndsTheFollowing)
{
    WindowResizeSettler settler;
    {
        auto window = showWindow (200, 100);
        window->setSize (200, 180);
        settler.follow (*window);
        EXPECT_TRUE (settler.isFollowing());
    }
    EXPECT_TRUE (runLoopAloneUntil ([&] { return ! settler.isFollowing(); }));

    // A component on no window has nothing to follow.
    juce::Component offScreen;
    offScreen.setSize (10, 10);
    settler.follow (offScreen);
    EXPECT_FALSE (settler.isFollowing());
}
