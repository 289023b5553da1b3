// A window seen through a resize: what the window system sent about it, left in Xlib's queue by a
// round trip, reaches JUCE without any further event, so the area the window grew into is painted.
#include <gtest/gtest.h>

#include "PaintedWindow.h"

#include "gui/WindowResizeSettler.h"
#include "support/MessagePump.h"
#include "support/XEventDelivery.h"

TEST (WindowResizeSettler, TheEventsOfAResizeThatWaitInXlibsQueueReachTheWindowAndItsGrownAreaIsPainted)
{
    auto window = GuiTest::showWindow (300, 100);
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
    EXPECT_TRUE (TestSupport::runLoopAloneUntil ([&] { return window->painted.containsRectangle (grownArea); }))
        << "painted: " << window->painted.getBounds().toString();
    EXPECT_EQ (window->getHeight(), 250) << "the new size reached the window";
    EXPECT_TRUE (TestSupport::runLoopAloneUntil ([&] { return ! settler.isFollowing(); })) << "done once the server has the size";
}

TEST (WindowResizeSettler, AWindowThatGoesWhileFollowedEndsTheFollowing)
{
    WindowResizeSettler settler;
    {
        auto window = GuiTest::showWindow (200, 100);
        window->setSize (200, 180);
        settler.follow (*window);
        EXPECT_TRUE (settler.isFollowing());
    }
    EXPECT_TRUE (TestSupport::runLoopAloneUntil ([&] { return ! settler.isFollowing(); }));

    // A component on no window has nothing to follow.
    juce::Component offScreen;
    offScreen.setSize (10, 10);
    settler.follow (offScreen);
    EXPECT_FALSE (settler.isFollowing());
}
