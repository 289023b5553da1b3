// What the sequencer tells the editor arrives on the message thread, coalesced, in a fixed order.

#include <gtest/gtest.h>

#include "SequencerRig.h"

#include <thread>

using TestSupport::SentMidi;

namespace
{
/** Runs the message loop (where the sweeper's timer delivers) until the condition holds. */
template <typename Condition>
void runMessageLoopUntil (Condition&& condition)
{
    // Tries at most 100 times at 10 ms each, about a second, and stops as soon as the condition
    // holds.
    for (int i = 0; i < 100 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
}
} // namespace

TEST (SequencerNotifications, ArriveOnTheMessageThreadCoalescedInOrder)
{
    FlagSweeper sweeper;
    SequencerRig rig;
    rig.sequencer.attachTo (sweeper);
    std::vector<juce::String> log;
    // Each callback records its name and checks that it runs on the message thread.
    auto note = [&log] (const char* what) {
        return [&log, what] {
            log.push_back (what);
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        };
    };
    rig.sequencer.onStarted = note ("started");
    rig.sequencer.onStopped = note ("stopped");
    rig.sequencer.onPatternChanged = note ("pattern");
    rig.sequencer.onStep = note ("step");

    SequencerRig::fill (rig.pattern(), 0, "o.o.o.o.");
    // All engine work runs on a separate thread, as audio would. Callbacks must only be queued
    // there, not run.
    std::thread audio ([&rig] {
        rig.sequencer.setQueuedPattern (2);
        rig.host.play (0.0);
        rig.host.run (44100);
        rig.host.stopTransport();
        rig.host.run (10);
    });
    audio.join();
    EXPECT_TRUE (log.empty()) << "nothing runs off the message thread";

    runMessageLoopUntil ([&log] { return log.size() >= 4; });
    // The extra 30 ms gives time for any repeated or late notification to show up in the log.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    // Each kind is expected once, in this fixed order, even though the run had many steps.
    const std::vector<juce::String> expected { "started", "stopped", "pattern", "step" };
    EXPECT_EQ (log, expected);
}
