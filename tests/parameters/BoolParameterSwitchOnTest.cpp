#include <gtest/gtest.h>

#include "parameters/BoolParameter.h"
#include "parameters/FlagSweeper.h"
#include "parameters/StateParameter.h"
#include "support/MessagePump.h"
#include "SetterCase.h"

#include <thread>
#include <vector>

// A momentary button's command acts when its parameter is switched on, in an asynchronous
// listener. The switch-on reaches that listener even when the value is off again before the
// delivery (a quick click's press and release handled together), once; a toggle's listener that
// reads the value keeps seeing the value, coalesced as before.

namespace
{
/** The reaction of a momentary command, and what a toggle reads. */
struct CommandListener : public Parameter::Listener
{
    void parameterChanged (Parameter* p) override
    {
        ++changes;
        if (p->wasSwitchedOn())
            ++acts;
        lastValue = p->getBoolValue();
    }

    int changes = 0;
    int acts = 0;
    bool lastValue = false;
};

enum class Thread
{
    message,
    other // the host's or the audio thread, delivered by the sweeper
};

/** A momentary parameter on a plug-in's sweeper, with the command's listener. */
struct Momentary
{
    Momentary()
    {
        parameter.addAsyncListener (&listener);
        parameter.attachToSweeper (sweeper);
    }

    ~Momentary() { parameter.removeAsyncListener (&listener); }

    void set (Thread thread, SetterCase::Setter setter, bool on)
    {
        const auto apply = [this, setter, on] { SetterCase::apply (parameter, setter, on ? 1.0f : 0.0f, on ? "true" : "false"); };
        if (thread == Thread::message)
        {
            apply();
            return;
        }
        std::thread other (apply);
        other.join();
    }

    /** What the message loop and the sweeper's timer would deliver. */
    void deliver()
    {
        sweeper.sweep();
        TestSupport::pumpMessages();
    }

    FlagSweeper sweeper;
    BoolParameter parameter { 1, "Select Pattern 3", "false" };
    CommandListener listener;
};
} // namespace

TEST (BoolParameterSwitchOn, EachClickActsOnceWhenItsPressAndReleaseComeBeforeOrAcrossDeliveries)
{
    struct Timing
    {
        const char* name;
        std::vector<bool> switches; // in order; true: on, false: off
        bool deliveredBetween;      // after each switch, else only after the last
        int changesTold;
    };
    const Timing timings[] {
        { "press and release together", { true, false }, false, 1 },
        { "press told, then release told", { true, false }, true, 2 },
        // Coalesced as every change is: one delivery, one act.
        { "two clicks together", { true, false, true, false }, false, 1 },
        { "held", { true }, false, 1 },
    };
    using namespace SetterCase;
    for (const auto thread : { Thread::message, Thread::other })
    {
        for (const auto setter : { boolean, plain, normalised, integer, text })
        {
            for (const auto& timing : timings)
            {
                SCOPED_TRACE (std::string (timing.name) + (thread == Thread::other ? ", another thread" : ", message thread")
                              + ", setter " + std::to_string (setter));
                Momentary m;
                for (const bool on : timing.switches)
                {
                    m.set (thread, setter, on);
                    if (timing.deliveredBetween)
                        m.deliver();
                }
                m.deliver();
                EXPECT_EQ (m.listener.changes, timing.changesTold);
                EXPECT_EQ (m.listener.acts, 1);
                EXPECT_EQ (m.listener.lastValue, timing.switches.back()) << "a listener reading the value reads the value";

                // Delivered once: nothing is told, nor acted on, again.
                m.deliver();
                EXPECT_EQ (m.listener.changes, timing.changesTold);
                EXPECT_EQ (m.listener.acts, 1);
                EXPECT_EQ (m.parameter.wasSwitchedOn(), timing.switches.back()) << "outside a delivery: the value";
            }
        }
    }
}

TEST (BoolParameterSwitchOn, OnlyASwitchOnToldToItsListenersActs)
{
    struct Case
    {
        const char* name;
        bool startsOn;
        bool listening; // a listener is registered when the switches are made
        bool notify;
        int acts;
    };
    const Case cases[] {
        // Released, then pressed and released again while told nothing: one act for the click.
        { "from on: off, on, off", true, true, true, 1 },
        { "set without notification", false, true, false, 0 },
        // A listener that came later is not told of a click from before its time.
        { "before the listener came", false, false, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        FlagSweeper sweeper;
        StateParameter parameter (1, "Command", c.startsOn ? "on" : "off");
        parameter.attachToSweeper (sweeper);
        CommandListener listener;
        if (c.listening)
            parameter.addAsyncListener (&listener);

        if (c.startsOn)
            parameter.setBoolValue (false, c.notify);
        parameter.setBoolValue (true, c.notify);
        parameter.setBoolValue (false, c.notify);

        if (! c.listening)
            parameter.addAsyncListener (&listener);
        // A later change of the value to off, told as such.
        parameter.setBoolValue (true, false);
        parameter.setBoolValue (false, true);
        sweeper.sweep();
        TestSupport::pumpMessages();
        EXPECT_EQ (listener.acts, c.acts);
        EXPECT_FALSE (listener.lastValue);
        parameter.removeAsyncListener (&listener);
    }
}
