/*
 * Tests a range padlock over parameter indices and the lock flag it carries. A fresh padlock locks
 * no index, and setRange marks an inclusive span of indices without touching the flag.
 * isParameterLocked judges a parameter by its index, and null answers false. Listeners hear of the
 * flag only when its value really changes, and only after TestSupport::pumpMessages runs the
 * message loop. A listener added twice is told once, and a listener may remove itself during
 * delivery.
 */
#include <gtest/gtest.h>

#include "parameters/IntParameter.h"
#include "parameters/ParameterPadlockRange.h"
#include "support/MessagePump.h"

namespace
{
// Counts padlockChanged calls and keeps the flag it read, so a test can check both how often it
// was told and what it saw.
struct PadlockListener : public ParameterPadlock::Listener
{
    void padlockChanged (ParameterPadlock* padlock) override
    {
        ++calls;
        lockedSeen = padlock->isLocked();
    }
    int calls = 0;
    bool lockedSeen = false;
};
} // namespace

TEST (ParameterPadlockRange, FreshRangeLocksNothing)
{
    ParameterPadlockRange padlock;
    for (int index : { -1, 0, 1, 2, 330, 100000 })
        EXPECT_FALSE (padlock.isIndexLocked (index)) << index;
    EXPECT_FALSE (padlock.isLocked());
}

TEST (ParameterPadlockRange, RangeIsInclusiveAndIgnoresTheFlag)
{
    ParameterPadlockRange padlock;
    // A one-index range: 330..330 locks exactly index 330, as its neighbours 329 and 331 show.
    padlock.setRange (330, 330);
    struct Case { int index; bool inRange; };
    const Case cases[] = { { 329, false }, { 330, true }, { 331, false } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (padlock.isIndexLocked (c.index), c.inRange) << c.index;
        IntParameter p (c.index, "P", 0, 1, 0);
        EXPECT_EQ (padlock.isParameterLocked (&p), c.inRange) << c.index;
    }
    EXPECT_FALSE (padlock.isParameterLocked (nullptr));
    EXPECT_FALSE (padlock.isLocked()) << "the range test does not look at the flag, nor set it";

    padlock.setRange (10, 20);
    EXPECT_TRUE (padlock.isIndexLocked (10));
    EXPECT_TRUE (padlock.isIndexLocked (20));
    EXPECT_FALSE (padlock.isIndexLocked (21));
}

TEST (ParameterPadlock, FlagChangesReachListenersOnceOnTheMessageThread)
{
    ParameterPadlockRange padlock;
    PadlockListener a, b;
    padlock.addListener (&a);
    padlock.addListener (&b);
    // Adding a a second time is ignored: below, a counts one call per change, not two.
    padlock.addListener (&a);

    padlock.setLocked (false); // already unlocked: nothing
    TestSupport::pumpMessages();
    EXPECT_EQ (a.calls, 0);

    padlock.setLocked (true);
    // Setting the flag to the value it already has queues no second call, so a still counts 1
    // after the pump.
    padlock.setLocked (true);
    EXPECT_TRUE (padlock.isLocked());
    EXPECT_EQ (a.calls, 0) << "listeners are told later, not on the setting thread";
    TestSupport::pumpMessages();
    EXPECT_EQ (a.calls, 1);
    EXPECT_EQ (b.calls, 1);
    EXPECT_TRUE (a.lockedSeen);

    padlock.removeListener (&b);
    padlock.setLocked (false);
    TestSupport::pumpMessages();
    EXPECT_EQ (a.calls, 2);
    EXPECT_FALSE (a.lockedSeen);
    EXPECT_EQ (b.calls, 1);
}

TEST (ParameterPadlock, ListenerMayRemoveItselfWhileBeingTold)
{
    ParameterPadlockRange padlock;
    struct SelfRemover : public ParameterPadlock::Listener
    {
        void padlockChanged (ParameterPadlock* p) override
        {
            ++calls;
            // The listener removes itself inside its own callback. The walk must not skip middle
            // or call last twice, and first and last must never be told again.
            p->removeListener (this);
        }
        int calls = 0;
    } first, last;
    PadlockListener middle;
    padlock.addListener (&first);
    padlock.addListener (&middle);
    padlock.addListener (&last);

    padlock.setLocked (true);
    TestSupport::pumpMessages();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (middle.calls, 1);
    EXPECT_EQ (last.calls, 1);

    padlock.setLocked (false);
    TestSupport::pumpMessages();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (middle.calls, 2);
    EXPECT_EQ (last.calls, 1);
}
