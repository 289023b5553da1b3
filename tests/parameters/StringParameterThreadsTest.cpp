// A text parameter moved by a number off the message thread (a learnt controller or host
// automation on the audio thread) allocates nothing there; its text follows on the sweep.

#include <gtest/gtest.h>

#include "RecordingListener.h"
#include "parameters/FlagSweeper.h"
#include "parameters/StringParameter.h"
#include "support/AllocationCounter.h"

#include <functional>
#include <thread>

namespace
{
// Pairs a label for SCOPED_TRACE with a call that moves a parameter by a number, so every numeric
// setter goes through the same checks.
struct NumberSetter
{
    const char* label;
    std::function<void (Parameter&, bool notify)> set;
};

// Holds one case per numeric setter. Each writes a value whose text differs from the starting
// "Name", which the test asserts.
const NumberSetter numberSetters[] = {
    { "setValue", [] (Parameter& p, bool notify) { p.setValue (0.372f, notify); } },
    { "setNormalisedValue", [] (Parameter& p, bool notify) { p.setNormalisedValue (0.6875f, notify); } },
    { "setIntValue", [] (Parameter& p, bool notify) { p.setIntValue (-42, notify); } },
    { "setBoolValue", [] (Parameter& p, bool notify) { p.setBoolValue (true, notify); } },
};

/** The text the setter writes on the message thread of a parameter no sweeper serves. */
juce::String textWrittenAtOnce (const NumberSetter& setter)
{
    // No sweeper is attached and this runs on the test's own thread, so the text is written at
    // once. That text is the expectation for the threaded run.
    StringParameter reference (1, "Reference", "Name");
    setter.set (reference, true);
    return reference.getText();
}
} // namespace

TEST (StringParameterThreads, ANumberSetOffTheMessageThreadAllocatesNothingAndItsTextFollowsOnTheSweep)
{
    for (const auto& setter : numberSetters)
    {
        SCOPED_TRACE (setter.label);
        const auto expected = textWrittenAtOnce (setter);
        ASSERT_NE (expected, "Name");

        FlagSweeper sweeper;
        StringParameter parameter (7, "Preset Name", "Name");
        RecordingListener synchronous, asynchronous;
        parameter.addSyncListener (&synchronous);
        parameter.addAsyncListener (&asynchronous);
        parameter.attachToSweeper (sweeper);

        // Starts at 99, so a thread that never stored its count fails the check for zero.
        std::size_t allocations = 99;
        std::thread audio ([&]
        {
            // Allocations are counted while this scope lives, around nothing but the setter call.
            const TestSupport::AllocationCounter::Scope counting;
            setter.set (parameter, true);
            allocations = counting.getCount();
        });
        audio.join();

        EXPECT_EQ (allocations, 0u) << "the number was turned into text on the audio thread";
        EXPECT_EQ (synchronous.changes, 0) << "listeners are told on the message thread";
        EXPECT_FALSE (parameter.isUpdatePending()) << "nothing was posted";
        EXPECT_EQ (parameter.getText(), expected) << "the getters read the waiting number";

        // The sweep applies the waiting number as text and tells both listener lists once. A
        // second sweep finds nothing waiting.
        sweeper.sweep();
        EXPECT_EQ (parameter.getText(), expected);
        EXPECT_EQ (synchronous.changes, 1) << "listeners are told once, on the message thread";
        EXPECT_EQ (asynchronous.changes, 1);

        sweeper.sweep();
        EXPECT_EQ (synchronous.changes, 1) << "a number is applied once";

        parameter.removeSyncListener (&synchronous);
        parameter.removeAsyncListener (&asynchronous);
    }
}

TEST (StringParameterThreads, WaitingNumbersCoalesceTheLastWinsAndATextSetMeanwhileWinsOverThem)
{
    FlagSweeper sweeper;
    StringParameter parameter (7, "Preset Name", "Name");
    RecordingListener listener;
    parameter.addSyncListener (&listener);
    parameter.attachToSweeper (sweeper);

    // Three numbers set in a row on one thread coalesce: one sweep leaves "3" and gives a single
    // notification.
    std::thread ([&] {
        parameter.setIntValue (1, true);
        parameter.setIntValue (2, true);
        parameter.setIntValue (3, true);
    }).join();
    sweeper.sweep();
    EXPECT_EQ (parameter.getText(), "3");
    EXPECT_EQ (listener.changes, 1);

    std::thread ([&] { parameter.setIntValue (4, true); }).join();
    // A text set on the message thread while the number 4 still waits must win, so the sweep
    // discards that number.
    parameter.setFromText ("Loaded Preset", true);
    sweeper.sweep();
    EXPECT_EQ (parameter.getText(), "Loaded Preset") << "the older number must not overwrite the newer text";
    EXPECT_EQ (listener.changes, 2);

    std::thread ([&] { parameter.setIntValue (5, false); }).join();
    sweeper.sweep();
    EXPECT_EQ (parameter.getText(), "5");
    EXPECT_EQ (listener.changes, 2) << "a number set without notification notifies nobody when applied";

    // The value read was the waiting number's, so the stored text set again is a change.
    std::thread ([&] { parameter.setIntValue (6, true); }).join();
    EXPECT_EQ (parameter.getIntValue(), 6);
    parameter.setFromText ("5", true);
    EXPECT_EQ (parameter.getText(), "5");
    EXPECT_EQ (listener.changes, 3);
    // The sweep changes nothing and tells nobody, because the text set since then replaced the
    // waiting 6.
    sweeper.sweep();
    EXPECT_EQ (parameter.getText(), "5");
    EXPECT_EQ (listener.changes, 3);

    parameter.removeSyncListener (&listener);
}

TEST (StringParameterThreads, WithoutASweeperOrOnTheMessageThreadTheTextIsWrittenAtOnce)
{
    StringParameter unattached (7, "Preset Name", "Name");
    std::thread ([&] { unattached.setIntValue (12, false); }).join();
    EXPECT_EQ (unattached.getText(), "12");

    FlagSweeper sweeper;
    StringParameter attached (8, "Other Name", "Name");
    attached.attachToSweeper (sweeper);
    // Here the attached parameter is set on the test's own thread and writes its text at once,
    // before any sweep.
    attached.setIntValue (13, false);
    EXPECT_EQ (attached.getText(), "13");
}
