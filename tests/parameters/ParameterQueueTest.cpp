#include <gtest/gtest.h>

#include "parameters/BoolParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterQueue.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST (ParameterQueue, GivesEachWaitingParameterBackOnceInOrderAndRefusesWhenFull)
{
    ParameterQueue queue;
    std::vector<std::unique_ptr<BoolParameter>> parameters;
    for (std::size_t i = 0; i <= ParameterQueue::capacity; ++i)
        parameters.push_back (std::make_unique<BoolParameter> ((int) i, "P" + juce::String ((int) i), "Off"));
    auto* beyond = parameters.back().get();

    Parameter* taken = nullptr;
    EXPECT_FALSE (queue.pop (taken));

    // Three laps round the ring: a parameter that waits already is not added again, the one
    // beyond the capacity is refused (and is not left marked as waiting), and what went in comes
    // back oldest first.
    for (int lap = 0; lap < 3; ++lap)
    {
        for (std::size_t i = 0; i < ParameterQueue::capacity; ++i)
        {
            ASSERT_TRUE (queue.push (parameters[i].get())) << "lap " << lap << ", entry " << i;
            if (i % 3 == 0)
            {
                ASSERT_TRUE (queue.push (parameters[i / 2].get())) << "lap " << lap << ", entry " << i << " again";
            }
        }
        EXPECT_FALSE (queue.push (beyond)) << "lap " << lap;

        ASSERT_TRUE (queue.pop (taken));
        ASSERT_EQ (taken, parameters[0].get());
        EXPECT_TRUE (queue.push (beyond)) << "lap " << lap << ": a place is free";
        for (std::size_t i = 1; i < ParameterQueue::capacity; ++i)
        {
            ASSERT_TRUE (queue.pop (taken)) << "lap " << lap << ", entry " << i;
            ASSERT_EQ (taken, parameters[i].get()) << "lap " << lap << ", entry " << i;
        }
        ASSERT_TRUE (queue.pop (taken));
        EXPECT_EQ (taken, beyond);
        EXPECT_FALSE (queue.pop (taken));
    }
}

TEST (ParameterQueue, ATakenParameterWaitsAgainWhenItChangesAfterwards)
{
    ParameterQueue queue;
    IntParameter parameter (0, "P", 0, 100, 0);
    Parameter* taken = nullptr;

    parameter.setIntValue (1, false);
    ASSERT_TRUE (queue.push (&parameter));
    parameter.setIntValue (2, false);
    ASSERT_TRUE (queue.push (&parameter));
    ASSERT_TRUE (queue.pop (taken));
    EXPECT_EQ (taken->getIntValue(), 2) << "the later value travels with the waiting parameter";
    EXPECT_FALSE (queue.pop (taken)) << "it waited once";

    parameter.setIntValue (3, false);
    ASSERT_TRUE (queue.push (&parameter));
    ASSERT_TRUE (queue.pop (taken));
    EXPECT_EQ (taken->getIntValue(), 3);
}

TEST (ParameterQueue, WritersOnSeveralThreadsLoseNoLastValue)
{
    // Four writers each count their own parameter up, adding it after every value, while one
    // reader takes parameters out and reads their values: no parameter comes out more often than
    // it was added, the queue never fills, and once the writers are done the last value of each
    // parameter is the last one read.
    constexpr int numWriters = 4, perWriter = 20000;
    std::vector<std::unique_ptr<IntParameter>> parameters;
    for (int w = 0; w < numWriters; ++w)
        parameters.push_back (std::make_unique<IntParameter> (w, "W" + juce::String (w), 0, perWriter, 0));

    ParameterQueue queue;
    // Counted before each addition: a parameter can only come out after an addition counted here.
    std::vector<std::atomic<int>> added (numWriters);
    std::atomic<int> refused { 0 };
    std::atomic<int> writing { numWriters };
    std::vector<std::thread> writers;
    for (int w = 0; w < numWriters; ++w)
        writers.emplace_back ([&, w] {
            for (int i = 1; i <= perWriter; ++i)
            {
                parameters[(size_t) w]->setIntValue (i, false);
                added[(size_t) w].fetch_add (1);
                if (! queue.push (parameters[(size_t) w].get()))
                    refused.fetch_add (1);
            }
            writing.fetch_sub (1);
        });

    std::vector<int> lastRead (numWriters, 0), taken (numWriters, 0);
    int pops = 0;
    Parameter* parameter = nullptr;
    // A failed assertion leaves the reading alone: the writers still run and are joined first.
    const auto read = [&] {
        for (bool done = false; ! done;)
        {
            // Whatever waits once the writers have finished is taken out by this last round.
            done = writing.load() == 0;
            while (queue.pop (parameter))
            {
                const int w = parameter->getIndex();
                ASSERT_TRUE (w >= 0 && w < numWriters);
                // A parameter waits once however often it is added: it comes out at most as often.
                ASSERT_LE (++taken[(size_t) w], added[(size_t) w].load()) << "writer " << w;
                lastRead[(size_t) w] = parameter->getIntValue();
                ++pops;
            }
            if (! done)
                std::this_thread::yield();
        }
    };
    read();
    for (auto& writer : writers)
        writer.join();
    ASSERT_FALSE (HasFatalFailure());

    EXPECT_EQ (refused.load(), 0);
    EXPECT_GE (pops, numWriters);
    for (int w = 0; w < numWriters; ++w)
        EXPECT_EQ (lastRead[(size_t) w], perWriter) << "writer " << w;
    EXPECT_FALSE (queue.pop (parameter));
}
