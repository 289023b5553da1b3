#include <gtest/gtest.h>

#include "RecordingListener.h"
#include "parameters/FlagSweeper.h"
#include "parameters/FloatParameter.h"
#include "parameters/ParameterManager.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <string>
#include <thread>
#include <vector>

namespace
{
struct LoggingClient : public FlagSweeper::Client
{
    LoggingClient (int idToUse, std::vector<int>& logToUse) : id (idToUse), log (logToUse) {}
    void sweep() override { log.push_back (id); }
    int id;
    std::vector<int>& log;
};

template <typename Function>
void onAnotherThread (Function&& function)
{
    std::thread thread (std::forward<Function> (function));
    thread.join();
}
} // namespace

TEST (FlagSweeper, DeliversEachRaisedClientOnceInOrderOfRegistration)
{
    FlagSweeper sweeper;
    std::vector<int> log;
    std::vector<std::unique_ptr<LoggingClient>> clients;
    std::vector<int> numbers;
    // More than one chunk of 64, so the order holds across chunks.
    for (int i = 0; i < 150; ++i)
    {
        clients.push_back (std::make_unique<LoggingClient> (i, log));
        numbers.push_back (sweeper.add (*clients.back()));
    }

    onAnotherThread ([&]
    {
        for (int repeat = 0; repeat < 3; ++repeat)
            for (const int i : { 149, 3, 70, 64, 0, 63 })
                sweeper.raise (numbers[(size_t) i]);
    });

    EXPECT_TRUE (log.empty()) << "nothing is delivered on the raising thread";
    sweeper.sweep();
    EXPECT_EQ (log, (std::vector<int> { 0, 3, 63, 64, 70, 149 }));

    sweeper.sweep();
    EXPECT_EQ (log.size(), 6u) << "a flag is delivered once, then it is down";
}

TEST (FlagSweeper, RaisingAllocatesNothing)
{
    FlagSweeper sweeper;
    std::vector<int> log;
    LoggingClient client (7, log);
    const int number = sweeper.add (client);

    size_t allocations = 99;
    onAnotherThread ([&]
    {
        const TestSupport::AllocationCounter::Scope counting;
        for (int i = 0; i < 1000; ++i)
            sweeper.raise (number);
        allocations = counting.getCount();
    });
    EXPECT_EQ (allocations, 0u);
}

TEST (FlagSweeper, ARemovedClientIsNeverDelivered)
{
    FlagSweeper sweeper;
    std::vector<int> log;
    LoggingClient first (1, log), second (2, log);
    const int a = sweeper.add (first);
    const int b = sweeper.add (second);
    sweeper.raise (a);
    sweeper.raise (b);
    sweeper.remove (a);
    sweeper.sweep();
    EXPECT_EQ (log, (std::vector<int> { 2 }));

    sweeper.raise (-1);
    sweeper.raise (FlagSweeper::maxClients);
    sweeper.sweep();
    EXPECT_EQ (log.size(), 1u) << "numbers never handed out are ignored";
}

TEST (FlagSweeper, ItsTimerDeliversWithoutBeingAsked)
{
    FlagSweeper sweeper;
    int calls = 0;
    SweptFlag flag (sweeper, [&] { ++calls; });

    onAnotherThread ([&]
    {
        for (int i = 0; i < 20; ++i)
            flag.raise();
    });
    EXPECT_TRUE (flag.isPending());

    for (int waited = 0; waited < 100 && calls == 0; ++waited)
        TestSupport::runMessageLoopFor (10);
    EXPECT_EQ (calls, 1) << "twenty raises coalesce into one call";
    EXPECT_FALSE (flag.isPending());
}

//==================================================================================================
// Parameters on a sweeper

TEST (FlagSweeper, AParameterChangedOffTheMessageThreadPostsNothing)
{
    FlagSweeper sweeper;
    FloatParameter parameter (5, "Level", 0.0f, 1.0f, 0.0f);
    RecordingListener listener;
    parameter.addAsyncListener (&listener);
    parameter.attachToSweeper (sweeper);

    onAnotherThread ([&]
    {
        parameter.beginChangeGesture();
        for (int i = 1; i <= 10; ++i)
            parameter.setValue ((float) i / 10.0f, true);
        parameter.endChangeGesture();
    });

    EXPECT_FALSE (parameter.isUpdatePending()) << "the change must not have been posted";
    EXPECT_EQ (listener.changes, 0);

    sweeper.sweep();
    EXPECT_EQ (listener.changes, 1);
    EXPECT_FLOAT_EQ (listener.lastValueSeen, 1.0f);
    EXPECT_EQ (listener.began, 1);
    EXPECT_EQ (listener.ended, 1);

    // On the message thread the parameter's own updater delivers, as before.
    parameter.setValue (0.25f, true);
    EXPECT_TRUE (parameter.isUpdatePending());
    TestSupport::pumpMessages();
    EXPECT_EQ (listener.changes, 2);
    EXPECT_FLOAT_EQ (listener.lastValueSeen, 0.25f);
    parameter.removeAsyncListener (&listener);
}

TEST (FlagSweeper, PendingNotificationsDeliveredAtOnceAreNotToldAgain)
{
    FlagSweeper sweeper;
    FloatParameter parameter (5, "Level", 0.0f, 1.0f, 0.0f);
    RecordingListener listener;
    parameter.addAsyncListener (&listener);
    parameter.attachToSweeper (sweeper);

    // Nothing waits: nothing is told.
    parameter.deliverPendingNotifications();
    EXPECT_EQ (listener.changes, 0);

    // A change on the message thread (posted) and one from another thread (swept), each told once
    // with the latest value, then neither the posted message nor the sweep tells it again.
    struct Case
    {
        bool offThread;
        float value;
    };
    int told = 0;
    for (const auto c : { Case { false, 0.25f }, Case { true, 0.75f } })
    {
        SCOPED_TRACE (c.offThread ? "another thread" : "message thread");
        const auto set = [&] {
            parameter.beginChangeGesture();
            parameter.setValue (c.value, true);
            parameter.endChangeGesture();
        };
        if (c.offThread)
            onAnotherThread (set);
        else
            set();
        EXPECT_EQ (listener.changes, told);

        parameter.deliverPendingNotifications();
        ++told;
        EXPECT_EQ (listener.changes, told);
        EXPECT_FLOAT_EQ (listener.lastValueSeen, c.value);
        EXPECT_EQ (listener.began, told);
        EXPECT_EQ (listener.ended, told);

        TestSupport::pumpMessages();
        sweeper.sweep();
        EXPECT_EQ (listener.changes, told);
        EXPECT_EQ (listener.began, told);
        EXPECT_FALSE (parameter.isUpdatePending());
    }
    parameter.removeAsyncListener (&listener);
}

TEST (FlagSweeper, AFrozenManagerDeliversOffThreadChangesInIndexOrder)
{
    FlagSweeper sweeper; // outlives the parameters, which leave it when they die
    ParameterManager manager;
    // Registered out of index order.
    const std::vector<int> order { 40, 7, 1000, 3, 512 };
    for (const int index : order)
        manager.addParameter (std::make_unique<FloatParameter> (index, "P" + juce::String (index), 0.0f, 1.0f, 0.0f));

    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingListener>> listeners;
    for (const int index : order)
    {
        listeners.push_back (std::make_unique<RecordingListener> (std::to_string (index), &log));
        manager.getParameter (index)->addAsyncListener (listeners.back().get());
    }

    manager.freeze (sweeper);
    EXPECT_TRUE (manager.isFrozen());

    onAnotherThread ([&]
    {
        for (const int index : { 1000, 512, 3, 40, 7, 3 })
            manager.getParameter (index)->setValue (0.5f + (float) index * 1.0e-4f, true);
    });
    sweeper.sweep();
    EXPECT_EQ (log, (std::vector<std::string> { "3:changed", "7:changed", "40:changed", "512:changed", "1000:changed" }));

    for (size_t i = 0; i < order.size(); ++i)
        manager.getParameter (order[i])->removeAsyncListener (listeners[i].get());
}

TEST (FlagSweeper, AFrozenManagerRefusesNewParametersAndLooksUpWithoutLocking)
{
    FlagSweeper sweeper;
    ParameterManager manager;
    manager.addParameter (std::make_unique<FloatParameter> (1, "One", 0.0f, 1.0f, 0.0f));
    const int count = manager.getNumParameters();
    manager.freeze (sweeper);

    EXPECT_FALSE (manager.addParameter (std::make_unique<FloatParameter> (2, "Two", 0.0f, 1.0f, 0.0f)));
    EXPECT_EQ (manager.getNumParameters(), count);
    EXPECT_EQ (manager.getParameter (2), nullptr);

    // Lookups from another thread while the message thread keeps reading: no lock is taken, so
    // nothing can wait; both simply find the parameter.
    int found = 0;
    onAnotherThread ([&]
    {
        const TestSupport::AllocationCounter::Scope counting;
        for (int i = 0; i < 1000; ++i)
            found += manager.getParameter (1) != nullptr ? 1 : 0;
        EXPECT_EQ (counting.getCount(), 0u);
    });
    EXPECT_EQ (found, 1000);
}

//==================================================================================================
// Registration

TEST (FlagSweeper, TakesRegistrationsOnTheThreadThatMadeItAndDeliversOnTheMessageThread)
{
    // The Standalone makes its plug-in on the message thread; a Linux plug-in client makes it on
    // the host's thread while a message thread of the client's own runs. Either way the clients
    // register on the making thread, and only there.
    struct Case
    {
        const char* name;
        bool madeOnMessageThread;
    };
    for (const auto c : { Case { "made on the message thread", true }, Case { "made on a thread of its own", false } })
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<FlagSweeper> sweeper;
        std::vector<int> log;
        LoggingClient client (1, log);
        int number = -1;
        bool makerMayRegister = false;
        const auto make = [&]
        {
            sweeper = std::make_unique<FlagSweeper>();
            makerMayRegister = sweeper->mayRegisterOnThisThread();
            number = sweeper->add (client);
        };
        if (c.madeOnMessageThread)
            make();
        else
            onAnotherThread (make);

        EXPECT_TRUE (makerMayRegister) << "the thread that made the sweeper";
        ASSERT_GE (number, 0);

        // The thread that did not make it, of the two, is refused. (The maker of the second case
        // has ended, and a thread started now could be given its id: the message thread is asked.)
        bool otherMayRegister = true;
        if (c.madeOnMessageThread)
            onAnotherThread ([&] { otherMayRegister = sweeper->mayRegisterOnThisThread(); });
        else
            otherMayRegister = sweeper->mayRegisterOnThisThread();
        EXPECT_FALSE (otherMayRegister) << "a thread that did not make the sweeper";

        // Its timer delivers on the message thread, whichever thread registered.
        onAnotherThread ([&] { sweeper->raise (number); });
        for (int waited = 0; waited < 500 && log.empty(); ++waited)
            TestSupport::runMessageLoopFor (10);
        EXPECT_EQ (log, (std::vector<int> { 1 }));
    }
}
