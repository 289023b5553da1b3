#include <gtest/gtest.h>

#include "parameters/IntParameter.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
/** A synchronous listener that knows whether it is still alive when it is called. */
struct CheckedListener : public Parameter::Listener
{
    static constexpr int aliveMark = 0x600dcafe;

    explicit CheckedListener (std::atomic<int>& deadCallsToUse) : deadCalls (deadCallsToUse) {}
    ~CheckedListener() override { mark = 0; }

    void parameterChanged (Parameter*) override
    {
        if (mark != aliveMark)
            deadCalls.fetch_add (1);
        calls.fetch_add (1);
    }

    volatile int mark = aliveMark;
    std::atomic<int>& deadCalls;
    std::atomic<int> calls { 0 };
};

/** Blocks the walking thread inside its callback until told to go on. */
struct GateListener : public Parameter::Listener
{
    void parameterChanged (Parameter*) override
    {
        if (! armed.exchange (false))
            return;
        inside.store (true);
        while (! release.load())
            std::this_thread::yield();
    }

    std::atomic<bool> armed { false }, inside { false }, release { false };
};
} // namespace

TEST (ParameterListenerThreads, ListenersComeAndGoOnTheMessageThreadWhileAnotherThreadNotifiesInALoop)
{
    // The synchronous list is walked on whatever thread changes the value (the audio thread
    // included) while widgets add and remove their listeners. A list that grows in place while it
    // is walked hands the walker freed memory; a removed listener must never be called once its
    // removal has returned, because its owner deletes it right after.
    IntParameter p (1, "P", 0, 1000, 0);
    std::atomic<int> deadCalls { 0 };
    CheckedListener resident (deadCalls);
    p.addSyncListener (&resident);

    std::atomic<bool> stop { false };
    std::atomic<int> walks { 0 };
    std::thread audio ([&]
    {
        for (int v = 0; ! stop.load(); ++v)
        {
            p.setIntValue (v % 1000, true);
            walks.fetch_add (1);
        }
    });

    for (int round = 0; round < 300; ++round)
    {
        std::vector<std::unique_ptr<CheckedListener>> widgets;
        for (int i = 0; i < 40; ++i)
        {
            widgets.push_back (std::make_unique<CheckedListener> (deadCalls));
            p.addSyncListener (widgets.back().get());
        }
        for (auto& w : widgets)
        {
            p.removeSyncListener (w.get());
            w.reset();
        }
    }

    const auto walksBefore = walks.load();
    while (walks.load() < walksBefore + 10)
        std::this_thread::yield();
    stop.store (true);
    audio.join();

    EXPECT_EQ (deadCalls.load(), 0) << "a listener was called after its removal returned";
    EXPECT_EQ (p.getNumSyncListeners(), 1);
    EXPECT_GT (resident.calls.load(), 0);
}

TEST (ParameterListenerThreads, RemovalWaitsForAWalkInProgressOnAnotherThread)
{
    IntParameter p (1, "P", 0, 10, 0);
    std::atomic<int> deadCalls { 0 };
    auto removed = std::make_unique<CheckedListener> (deadCalls);
    GateListener gate;
    p.addSyncListener (removed.get()); // walked after the gate: the walk goes from last added to first
    p.addSyncListener (&gate);

    gate.armed.store (true);
    std::thread audio ([&] { p.setIntValue (5, true); });
    while (! gate.inside.load())
        std::this_thread::yield();

    std::atomic<bool> removalReturned { false };
    std::thread message ([&]
    {
        p.removeSyncListener (removed.get());
        removalReturned.store (true);
    });

    // The walk is still inside the gate; the removal publishes its new list but may not return
    // while a walk that could still reach the removed listener runs on another thread.
    while (p.getNumSyncListeners() != 1)
        std::this_thread::yield();
    for (int i = 0; i < 200; ++i)
        std::this_thread::yield();
    EXPECT_FALSE (removalReturned.load());

    gate.release.store (true);
    audio.join();
    message.join();
    EXPECT_TRUE (removalReturned.load());
    EXPECT_EQ (removed->calls.load(), 0) << "the walk skips a listener removed while it ran";
    removed.reset();

    p.setIntValue (6, true);
    EXPECT_EQ (deadCalls.load(), 0);
    EXPECT_EQ (p.getNumSyncListeners(), 1);
}

TEST (ParameterListenerThreads, AListenerAddedInsideACallbackIsToldFromTheNextChange)
{
    IntParameter p (1, "P", 0, 10, 0);
    std::atomic<int> deadCalls { 0 };
    CheckedListener late (deadCalls);

    struct Adder : public Parameter::Listener
    {
        Parameter* target = nullptr;
        Parameter::Listener* toAdd = nullptr;
        void parameterChanged (Parameter*) override { target->addSyncListener (toAdd); }
    } adder;
    adder.target = &p;
    adder.toAdd = &late;
    p.addSyncListener (&adder);

    p.setIntValue (1, true);
    EXPECT_EQ (late.calls.load(), 0);
    EXPECT_EQ (p.getNumSyncListeners(), 2);

    p.setIntValue (2, true);
    EXPECT_EQ (late.calls.load(), 1);
}
