// How long the product's core lock keeps its audio thread waiting. A full kit plays in blocks of
// 256 samples at 48 kHz, paced like a device (one block per 5.3 ms), on a thread of its own raised
// to real-time priority when the system allows it (counter "audioRealtime"). Meanwhile the bench's
// thread loads, one after another, the host state chunk, a drum kit and a scene (alternating
// between two sets, so that every value changes); with argument 1 a third thread also moves random
// parameters, as a host automating from a thread of its own.
// Reported: each side's longest hold and wait, how often the other side took the lock during the
// audio thread's longest wait, and (label) the function that held the lock longest on the loading
// side.
//
// MachineStalls is the yardstick for those figures: a thread at the same priority that only reads
// the clock, and the longest it went without running. A wait no longer than that is the machine's,
// not the lock's.
//
// Run with a throw-away HOME: the product reads and writes its user folders.

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

bool raiseToRealtimePriority()
{
    sched_param parameters {};
    parameters.sched_priority = 10;
    return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
}

void CoreLockUnderLoads (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PluginAudioProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    auto& plugin = processor.getPlugin();
    const bool withAutomation = state.range (0) != 0;

    // Two of each, the factory state and one with every parameter moved, so each load changes
    // every value.
    std::array<juce::MemoryBlock, 2> chunks;
    std::array<std::unique_ptr<juce::XmlElement>, 2> kits, scenes;
    juce::Random values (20261213);
    for (size_t i = 0; i < 2; ++i)
    {
        if (i == 1)
        {
            auto& manager = plugin.getParameterManager();
            for (int p = 0; p < manager.getNumParameters(); ++p)
                if (auto* parameter = manager.getParameterAt (p))
                    parameter->setNormalisedValue (values.nextFloat(), true);
        }
        processor.getStateInformation (chunks[i]);
        kits[i] = plugin.createPresetXml (1);
        scenes[i] = plugin.createParametersStateXml();
    }

    std::atomic<bool> running { true };
    std::atomic<bool> realtime { false };
    std::thread audio ([&] {
        realtime.store (raiseToRealtimePriority());
        juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
        juce::MidiBuffer midi;
        juce::Random notes (5);
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / rate));
        auto next = std::chrono::steady_clock::now();
        while (running.load())
        {
            midi.clear();
            for (int i = 0; i < 3; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 35 + notes.nextInt (41), (juce::uint8) (1 + notes.nextInt (127))),
                               notes.nextInt (blockSize));
            processor.processBlock (buffer, midi);
            next += period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now; // late: a device would have dropped the block, not caught up
            std::this_thread::sleep_until (next);
        }
    });

    std::thread automation;
    if (withAutomation)
        automation = std::thread ([&] {
            auto& manager = plugin.getParameterManager();
            juce::Random random (20261213);
            while (running.load())
            {
                if (auto* parameter = manager.getParameterAt (random.nextInt (manager.getNumParameters())))
                    parameter->setNormalisedValue (random.nextFloat(), true);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    // Let the audio thread settle, then count only what happens during the loads.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    plugin.getCoreLock().resetFigures();

    int round = 0;
    for (auto _ : state)
    {
        const auto which = (size_t) (round / 3) % 2;
        switch (round++ % 3)
        {
            case 0: processor.setStateInformation (chunks[which].getData(), (int) chunks[which].getSize()); break;
            case 1: plugin.applyPresetXml (kits[which].get(), 1); break;
            default: plugin.applyParametersStateXml (scenes[which].get()); break;
        }
        plugin.getSweeper().sweep();
    }

    running.store (false);
    audio.join();
    if (automation.joinable())
        automation.join();

    const auto loading = plugin.getCoreLock().getFigures (CoreLock::messageSide);
    const auto audioSide = plugin.getCoreLock().getFigures (CoreLock::audioSide);
    state.counters["audioRealtime"] = realtime.load() ? 1.0 : 0.0;
    state.counters["otherLongestHoldMs"] = loading.longestHoldMs;
    state.counters["otherLongestWaitMs"] = loading.longestWaitMs;
    state.counters["otherEntries"] = (double) loading.entries;
    state.counters["audioLongestHoldMs"] = audioSide.longestHoldMs;
    state.counters["audioLongestWaitMs"] = audioSide.longestWaitMs;
    state.counters["audioEntries"] = (double) audioSide.entries;
    state.counters["otherEntriesDuringAudioLongestWait"] = (double) audioSide.otherEntriesDuringLongestWait;
    state.SetLabel (std::string ("longest other hold in ") + loading.longestHoldSite);
    processor.releaseResources();
}
void MachineStalls (benchmark::State& state)
{
    for (auto _ : state)
    {
        std::atomic<bool> realtime { false };
        std::int64_t longestNs = 0, overTenthMs = 0;
        std::thread probe ([&] {
            realtime.store (raiseToRealtimePriority());
            const auto start = std::chrono::steady_clock::now();
            auto last = start;
            while (last - start < std::chrono::milliseconds (400))
            {
                const auto now = std::chrono::steady_clock::now();
                const auto gap = std::chrono::duration_cast<std::chrono::nanoseconds> (now - last).count();
                longestNs = std::max (longestNs, (std::int64_t) gap);
                overTenthMs += gap > 100000 ? 1 : 0;
                last = now;
            }
        });
        probe.join();
        state.counters["audioRealtime"] = realtime.load() ? 1.0 : 0.0;
        state.counters["longestStallMs"] = (double) longestNs / 1.0e6;
        state.counters["stallsOverATenthMs"] = (double) overTenthMs;
    }
}
} // namespace

BENCHMARK (CoreLockUnderLoads)->ArgName ("automation")->Arg (0)->Arg (1)->Iterations (150)->Unit (benchmark::kMillisecond);
BENCHMARK (MachineStalls)->Iterations (1)->Unit (benchmark::kMillisecond);
