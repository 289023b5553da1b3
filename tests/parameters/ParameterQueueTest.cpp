#include <gtest/gtest.h>

#include "parameters/BoolParameter.h"
#include "parameters/ParameterQueue.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST (ParameterQueue, GivesBackInOrderAndRefusesWhenFull)
{
    ParameterQueue queue;
    std::vector<std::unique_ptr<BoolParameter>> parameters;
    for (int i = 0; i < 3; ++i)
        parameters.push_back (std::make_unique<BoolParameter> (i, "P" + juce::String (i), "Off"));

    Parameter* taken = nullptr;
    EXPECT_FALSE (queue.pop (taken));

    // Three laps round the ring: each fill is refused one beyond the capacity, and gives back
    // exactly what went in, oldest first.
    for (int lap = 0; lap < 3; ++lap)
    {
        for (std::size_t i = 0; i < ParameterQueue::capacity; ++i)
            ASSERT_TRUE (queue.push (parameters[i % 3].get())) << "lap " << lap << ", entry " << i;
        EXPECT_FALSE (queue.push (parameters[0].get())) << "lap " << lap;
        for (std::size_t i = 0; i < ParameterQueue::capacity; ++i)
        {
            ASSERT_TRUE (queue.pop (taken)) << "lap " << lap << ", entry " << i;
            ASSERT_EQ (taken, parameters[i % 3].get()) << "lap " << lap << ", entry " << i;
        }
        EXPECT_FALSE (queue.pop (taken));
    }
}

TEST (ParameterQueue, WritersOnSeveralThreadsLoseAndDuplicateNothing)
{
    // Four writers add their own parameter, each many times, while one reader takes them out:
    // every entry arrives exactly once.
    constexpr int numWriters = 4, perWriter = 20000;
    std::vector<std::unique_ptr<BoolParameter>> parameters;
    for (int w = 0; w < numWriters; ++w)
        parameters.push_back (std::make_unique<BoolParameter> (w, "W" + juce::String (w), "Off"));

    ParameterQueue queue;
    std::atomic<int> refused { 0 };
    std::vector<std::thread> writers;
    std::vector<std::atomic<int>> written (numWriters);
    for (int w = 0; w < numWriters; ++w)
        writers.emplace_back ([&, w] {
            for (int i = 0; i < perWriter;)
            {
                if (queue.push (parameters[(size_t) w].get()))
                {
                    written[(size_t) w].store (++i, std::memory_order_release);
                    continue;
                }
                refused.fetch_add (1);
                std::this_thread::yield();
            }
        });

    std::vector<int> received (numWriters, 0);
    int total = 0;
    Parameter* taken = nullptr;
    while (total < numWriters * perWriter)
    {
        if (! queue.pop (taken))
        {
            std::this_thread::yield();
            continue;
        }
        const int w = taken->getIndex();
        ASSERT_TRUE (w >= 0 && w < numWriters);
        ++received[(size_t) w];
        ++total;
        // Never more of a writer's entries out than it has put in (the one it is completing
        // may be out before it counts it).
        ASSERT_LE (received[(size_t) w], written[(size_t) w].load (std::memory_order_acquire) + 1);
    }
    for (auto& writer : writers)
        writer.join();

    for (int w = 0; w < numWriters; ++w)
        EXPECT_EQ (received[(size_t) w], perWriter) << "writer " << w;
    EXPECT_FALSE (queue.pop (taken));
}
