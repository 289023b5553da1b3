// MIDI learn while controllers arrive on another thread.

#include <gtest/gtest.h>

#include "core/MidiControlMap.h"
#include "parameters/FloatParameter.h"
#include "parameters/ParameterManager.h"

#include <atomic>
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
