#pragma once

// What every benchmark shares: the rate and block size it runs at, its sample-rate constants,
// noise input, the block loop of a bus effect and the per-frame counters.

#include "dsp/blocks/RandomGenerator.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

// The audio thread runs with flush-to-zero and denormals-are-zero; so does every benchmark.
#define BENCH_LIKE_THE_AUDIO_THREAD const juce::ScopedNoDenormals noDenormals

namespace BenchSupport
{
constexpr double benchRate = 48000.0;
constexpr int blockSize = 512;

inline const SampleRateConstants& rateConstants()
{
    static const SampleRateConstants constants = [] {
        SampleRateConstants c;
        c.setSampleRate (benchRate);
        return c;
    }();
    return constants;
}

/** One block of uniform noise in [-amplitude, amplitude), the same for the same seed. */
inline std::vector<double> noiseBlock (const uint32_t seed, const double amplitude)
{
    RandomGenerator random (seed, 0x12345678u);
    std::vector<double> out (blockSize);
    for (auto& v : out)
        v = amplitude * random.nextDouble();
    return out;
}

/** Items are sample frames; "per_frame" is the time one frame takes. */
inline void countFrames (benchmark::State& state)
{
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** A stereo block of noise, refilled before every run so that no stage settles into silence. */
struct NoiseBlock
{
    void refill()
    {
        left = source;
        right = source;
    }

    const std::vector<double> source = noiseBlock (12345u, 0.25);
    std::vector<double> left, right;
};

/** Times a bus effect's process (left, right, n) on one fresh noise block per iteration. */
template <typename Effect>
void runBlocks (benchmark::State& state, Effect& effect)
{
    NoiseBlock block;
    for (auto _ : state)
    {
        block.refill();
        effect.process (block.left.data(), block.right.data(), blockSize);
        benchmark::DoNotOptimize (block.left.data());
    }
    countFrames (state);
}
} // namespace BenchSupport
