// Clicks left in Xlib's queue by a round trip on JUCE's connection (a paint's completion check
// makes one at each vertical blank) reach their window with nothing but JUCE's own loop running
// and the mouse held still, as a user who clicks without moving the mouse expects.
#include <gtest/gtest.h>

#include "PaintedWindow.h"

#include "gui/QueuedEventsHandOver.h"
#include "support/MessagePump.h"
#include "support/XEventDelivery.h"
#include "support/XTestPointer.h"

namespace
{
struct ClickedWindow : GuiTest::PaintedWindow
{
    void mouseUp (const juce::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};

/** Time enough for many vertical blanks, short enough that a click left waiting fails quickly. */
constexpr int clickWaitMilliseconds = 3000;
} // namespace

TEST (QueuedEventsHandOver, ClicksLeftInXlibsQueueReachTheirWindowWithTheMouseStill)
{
    XTestPointer pointer;
    ASSERT_TRUE (pointer.isAvailable());
    auto window = GuiTest::showWindow<ClickedWindow> (240, 160);
    const QueuedEventsHandOver handOver (*window);
    const auto centre = window->getScreenBounds().getCentre();
    TestSupport::settlePointerAt (pointer, centre.x, centre.y);
    ASSERT_EQ (window->clicks, 0);

    for (int click = 1; click <= 5; ++click)
    {
        // The server has sent JUCE the press and the release when these return; the round trip
        // reads them into the queue, and the socket has nothing more to wake JUCE's loop with.
        pointer.pressLeft();
        pointer.releaseLeft();
        TestSupport::leaveArrivedEventsQueued();
        EXPECT_TRUE (TestSupport::runLoopAloneUntil ([&] { return window->clicks >= click; }, clickWaitMilliseconds))
            << "click " << click << " still waits";
    }
    EXPECT_EQ (window->clicks, 5);
}
