#pragma once

#include <array>
#include <atomic>
#include <cstddef>

/** Adds the engine's 23 routable sources into the plug-in's 16 stereo outputs: each source goes
    to the output its routing value names (1..16; 0 is "Disabled"), converted to 32-bit samples.
    Sources in their fixed order: master, Bus 1, Bus 2, Trigger 1..3, instruments 0..16.

    mix runs on the audio thread, reads each routing value once per chunk and allocates nothing. */
class OutputMixer
{
public:
    static constexpr int numSources = 23;
    static constexpr int numOutputs = 16;
    enum SourceIndex
    {
        masterSource = 0,
        bus1Source = 1,
        bus2Source = 2,
        firstTriggerSource = 3,
        firstInstrumentSource = 6
    };

    struct StereoSource
    {
        const double* left = nullptr;
        const double* right = nullptr;
    };

    /** Pointers into the host buffer; null where the output or its channel does not exist. */
    struct StereoOutput
    {
        float* left = nullptr;
        float* right = nullptr;
    };

    using Sources = std::array<StereoSource, numSources>;
    using Outputs = std::array<StereoOutput, numOutputs>;
    using Routing = std::array<std::atomic<int>, numSources>;

    /** Audio thread: adds n samples of every source into its output (only outputs with both
        channels; a source without signal is skipped), unless bypassed, and then moves every
        output pointer on by n. */
    static void mix (const Sources& sources, const Routing& routing, Outputs& outputs, int n, bool bypassed) noexcept;
};
