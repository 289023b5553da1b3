// The test support's message pump and the X events a round trip leaves behind. JUCE reads its X
// connection when the socket turns readable; a round trip on it (here a pointer query, in the
// editor a paint's completion check or a sync) moves the events that have arrived into the client
// library's queue, and nothing more may come on a quiet test display. Pumping hands them over.

#include "support/MessagePump.h"
#include "support/XEventDelivery.h"
#include "support/XTestPointer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct MoveCounter : juce::Component
{
    void mouseMove (const juce::MouseEvent&) override { ++moves; }
    int moves = 0;
};
} // namespace

TEST (XEventsLeftQueued, ReachTheirWindowWhenTheTestPumps)
{
    XTestPointer pointer;
    ASSERT_TRUE (pointer.isAvailable());
    MoveCounter window;
    window.setBounds (100, 100, 200, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    // The pointer starts inside the window away from where it goes (an earlier run may have left
    // it there, and a pointer that does not move sends nothing). The window mapped and painted,
    // the pointer arrived: nothing more is on its way to JUCE.
    TestSupport::settlePointerAt (pointer, 150, 150);
    const auto before = window.moves;

    // The server has taken the move when this returns, and sent JUCE its events before it
    // answers JUCE's query: the query reads them into the queue.
    pointer.moveTo (200, 200);
    EXPECT_EQ (juce::Desktop::getMousePosition(), juce::Point<int> (200, 200));
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return window.moves > before; }, 5000));
    window.removeFromDesktop();
}
