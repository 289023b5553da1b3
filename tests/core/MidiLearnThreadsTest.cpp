// MIDI learn while controllers arrive on another thread.

#include <gtest/gtest.h>

#include "core/MidiControlMap.h"
#include "parameters/FloatParameter.h"
#include "parameters/ParameterManager.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

TEST (MidiLearnThreads, ACancelWhileControllersArriveLeavesTheSlotsOfTheStart)
{
    ParameterManager manager;
    for (int i = 0; i < 2; ++i)
        manager.addParameter (std::make_unique<FloatParameter> (i, juce::String::charToString ((juce::juce_wchar) ('A' + i)), 0.0f, 1.0f, 0.5f));
    auto* a = manager.getParameter (0);
    auto* b = manager.getParameter (1);

    MidiControlMap map (manager);
    map.assign (a, 7);
    map.assign (b, 10);

    // The audio thread: controllers 10 to 19 over and over, each a learn step while learning.
    std::atomic<bool> stop { false };
    std::atomic<int> handled { 0 };
    std::thread audio ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
        {
            map.handleController (juce::MidiMessage::controllerEvent (1, 10 + n % 10, 64));
            handled.fetch_add (1);
        }
    });

    int leftovers = 0;
    for (int round = 0; round < 3000; ++round)
    {
        map.startLearn (a);
        for (int i = 0; i < round % 4; ++i)
            std::this_thread::yield();
        map.cancelLearn();

        // Two more messages: a learn step that was running when the cancel came has ended.
        const auto seen = handled.load();
        while (handled.load() < seen + 2)
            std::this_thread::yield();

        if (map.findController (a) != 7 || map.getParameterForController (10) != b
            || map.findController (b) != 10)
        {
            ++leftovers;
            map.assign (a, 7);
            map.assign (b, 10);
            for (int c = 11; c < 20; ++c)
                map.assign (nullptr, c);
        }
    }

    stop.store (true);
    audio.join();
    EXPECT_EQ (leftovers, 0) << "a learn step ran over a cancel and left its assignment";
}

TEST (MidiLearnThreads, AssignmentsAndMapReadsDuringLearnStepsLeaveEveryParameterOnOneController)
{
    ParameterManager manager;
    for (int i = 0; i < 3; ++i)
        manager.addParameter (std::make_unique<FloatParameter> (i, juce::String::charToString ((juce::juce_wchar) ('A' + i)), 0.0f, 1.0f, 0.5f));
    auto* a = manager.getParameter (0);
    auto* b = manager.getParameter (1);
    auto* c = manager.getParameter (2);

    MidiControlMap map (manager);
    map.setName ("Tamborel 2");
    const auto mapDocument = juce::XmlDocument::parse ("<MidiControlMap name='Tamborel 2'><assign CC='7' param='A'/>"
                                                       "<assign CC='10' param='B'/><assign CC='15' param='C'/></MidiControlMap>");
    map.readFromXml (mapDocument.get());
    map.startLearn (a);

    // The audio thread: a burst of controllers 10 to 19 per round, each a learn step. The other
    // thread changes the map once the burst has begun and looks at the map once it has ended.
    // The rounds are handed over by blocking waits, so a loaded machine only slows them.
    std::mutex handOver;
    std::condition_variable changed;
    int round = 0, burstDone = 0;
    bool stop = false;
    std::atomic<int> burstStarted { 0 };
    std::thread audio ([&]
    {
        for (int seen = 0;;)
        {
            {
                std::unique_lock<std::mutex> lock (handOver);
                changed.wait (lock, [&] { return stop || round != seen; });
                if (stop)
                    return;
                seen = round;
            }
            burstStarted.store (seen);
            for (int n = 0; n < 64; ++n)
                map.handleController (juce::MidiMessage::controllerEvent (1, 10 + (seen + n) % 10, 64));
            {
                const std::lock_guard<std::mutex> lock (handOver);
                burstDone = seen;
            }
            changed.notify_all();
        }
    });

    constexpr int rounds = 20000;
    int doubled = 0;
    juce::String firstDoubled;
    for (int r = 1; r <= rounds; ++r)
    {
        {
            const std::lock_guard<std::mutex> lock (handOver);
            round = r;
        }
        changed.notify_all();
        while (burstStarted.load() != r)
            std::this_thread::yield();
        // A varying head start for the burst, so the changes fall on every part of a learn step.
        for (volatile int spin = 0; spin < (r * 7) % 200; spin = spin + 1) {}

        for (int k = 0; k < 8; ++k)
        {
            const int pick = r + k;
            switch (pick % 4)
            {
                case 0: map.assign (a, 10 + pick % 10); break;
                case 1: map.assign (b, 10 + pick % 10); break;
                case 2: map.assign (c, 12 + pick % 8); break;
                default: map.readFromXml (mapDocument.get()); break;
            }
        }

        {
            std::unique_lock<std::mutex> lock (handOver);
            changed.wait (lock, [&] { return burstDone == r; });
        }

        for (auto* parameter : { a, b, c })
        {
            int held = 0;
            for (int controller = 0; controller < MidiControlMap::numControllers; ++controller)
                held += map.getParameterForController (controller) == parameter ? 1 : 0;
            if (held > 1)
            {
                if (doubled++ == 0)
                    firstDoubled = parameter->getName() + " in round " + juce::String (r);
                // Start the next round from a whole map again.
                map.readFromXml (mapDocument.get());
                break;
            }
        }
    }

    {
        const std::lock_guard<std::mutex> lock (handOver);
        stop = true;
    }
    changed.notify_all();
    audio.join();
    map.endLearn();
    EXPECT_EQ (doubled, 0) << "rounds of " << rounds << " that left a parameter on two controllers, first "
                           << firstDoubled.toStdString();
}
