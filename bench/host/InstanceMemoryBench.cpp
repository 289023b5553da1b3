// Memory per plug-in instance: the resident set that constructing and preparing 1, 8 and 32
// instances adds, at 44.1 kHz and at an odd device rate (44 101 Hz, whose converters have tens of
// thousands of phases). The first instance of the process is built and dropped beforehand, so
// tables shared by the whole process (and JUCE's own singletons) are reported apart, once.
//
// Run alone (--benchmark_filter=InstanceMemory): other benchmarks grow the heap first.

#include "host/PluginAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr double mebibyte = 1024.0 * 1024.0;

double residentMiB()
{
    std::ifstream statm ("/proc/self/statm");
    long totalPages = 0, residentPages = 0;
    statm >> totalPages >> residentPages;
    return (double) residentPages * (double) ::sysconf (_SC_PAGESIZE) / mebibyte;
}

std::unique_ptr<PluginAudioProcessor> preparedInstance (double rate)
{
    auto processor = std::make_unique<PluginAudioProcessor>();
    processor->prepareToPlay (rate, 512);
    // One block, so that memory touched only when rendering is counted too.
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    return processor;
}

void InstanceMemory (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto count = (int) state.range (0);
    const auto rate = (double) state.range (1);

    for (auto _ : state)
    {
        const double start = residentMiB();
        preparedInstance (rate).reset();
        ::malloc_trim (0);
        const double before = residentMiB();

        std::vector<std::unique_ptr<PluginAudioProcessor>> instances;
        for (int i = 0; i < count; ++i)
            instances.push_back (preparedInstance (rate));
        const double after = residentMiB();

        state.counters["SharedMiB"] = before - start;
        state.counters["MiBPerInstance"] = (after - before) / count;
        instances.clear();
        ::malloc_trim (0);
    }
}
} // namespace

BENCHMARK (InstanceMemory)
    ->ArgNames ({ "instances", "rate" })
    ->Args ({ 1, 44100 })->Args ({ 8, 44100 })->Args ({ 32, 44100 })
    ->Args ({ 1, 44101 })->Args ({ 8, 44101 })->Args ({ 32, 44101 })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
