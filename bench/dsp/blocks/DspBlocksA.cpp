// Cost per sample of the small DSP blocks at 48 kHz, with JUCE's TPT state-variable filter
// beside ours. Each iteration processes one 512-frame block; items are sample frames (stereo
// blocks count one item per frame).
#include "BenchSupport.h"
#include "dsp/blocks/AhrEnvelope.h"
#include "dsp/blocks/MeterScale.h"
#include "dsp/blocks/OnePoleFilter.h"
#include "dsp/blocks/OnePoleFilterFloat.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/RandomGenerator.h"
#include "dsp/blocks/SplineTable.h"
#include "dsp/blocks/StateVariableFilter.h"
#include "dsp/blocks/StereoDelayLine.h"
#include "dsp/blocks/TanhTable.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace
{
using namespace BenchSupport;

/** A table looked up once per sample of one block of input. */
template <typename Table>
void runLookup (benchmark::State& state, const Table& table, const std::vector<double>& in)
{
    // Allocated outside the loop, so no allocation is timed.
    std::vector<double> out (blockSize);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            out[(size_t) i] = table.lookup (in[(size_t) i]);
        // Passing the pointer together with ClobberMemory makes the stored lookups count as used,
        // so the loop cannot be dropped.
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    countFrames (state);
}

// A 1 kHz stereo low-pass at the bench rate. A resonance of 1 / 1.53, about 0.654, is the value
// given to JUCE.
void prepareJuceLowPass (juce::dsp::StateVariableTPTFilter<double>& filter)
{
    filter.prepare ({ benchRate, (juce::uint32) blockSize, 2 });
    filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    filter.setCutoffFrequency (1000.0);
    filter.setResonance (1.0 / 1.53);
}

void BM_AhrEnvelope (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    AhrEnvelope envelope (rateConstants());
    envelope.setAttackTime (1.0);
    envelope.setReleaseTime (5.0);
    // The hold is 100 samples, between attack and release times of 1 and 5 as set above.
    envelope.holdSamples = 100.0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Restarts the envelope whenever it falls idle, so the block keeps passing through its
            // active stages instead of timing an idle tail.
            if (envelope.isIdle())
                envelope.start();
            double out = 0.0;
            envelope.getNextSample (out);
            benchmark::DoNotOptimize (out);
        }
    }
    countFrames (state);
}
BENCHMARK (BM_AhrEnvelope);

void BM_ParameterSmoother13 (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // There are 13 smoothed values with targets 0.0, 0.1, ... 1.2, and all of them are advanced
    // once per sample.
    ParameterSmoother smoother (rateConstants(), 13);
    for (int i = 0; i < 13; ++i)
        smoother.setTarget (i, i * 0.1);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            smoother.advanceAll();
        // Reading the last value keeps the advances observable.
        benchmark::DoNotOptimize (smoother.getCurrent (12));
    }
    countFrames (state);
}
BENCHMARK (BM_ParameterSmoother13);

void BM_TanhTable (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    const TanhTable table;
    runLookup (state, table, noiseBlock (1, 8.0));
}
BENCHMARK (BM_TanhTable);

void BM_SplineTable (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // The table has five breakpoints, with x running from 0 to 1.
    static const double xs[] = { 0.0, 0.2, 0.5, 0.8, 1.0 };
    static const double ys[] = { 0.0, 0.5, 0.6, 0.9, 1.0 };
    const SplineTable table (xs, ys, 5);
    auto in = noiseBlock (2, 0.6);
    // Shifts the noise up by 0.5 so the inputs centre on the middle of the table's x range.
    for (auto& v : in)
        v += 0.5;
    runLookup (state, table, in);
}
BENCHMARK (BM_SplineTable);

void BM_MeterScale (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    const MeterScale scale (6.0);
    const auto in = noiseBlock (3, 1.0);
    for (auto _ : state)
    {
        double held = 0.0;
        // Keeps the highest position of the block, as a meter's peak would be.
        for (int i = 0; i < blockSize; ++i)
            held = std::max (held, scale.getPosition (in[(size_t) i]));
        benchmark::DoNotOptimize (held);
    }
    countFrames (state);
}
BENCHMARK (BM_MeterScale);

// Chooses which processing call the loop makes; it is the third benchmark argument.
enum SvfVariant
{
    stereoPlain,
    stereoSaturated,
    monoSaturated
};

// Args: mode, two stages (0/1), variant.
void BM_StateVariableFilter (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    StateVariableFilter filter (rateConstants(), 48.0, -48.0);
    filter.setMode ((int) state.range (0));
    filter.setTwoStages (state.range (1) != 0);
    filter.setGain (1.5);
    filter.reset();
    // reset() comes first, then the coefficients are set for 1 kHz.
    filter.updateCoefficients (1000.0, 1.0);
    const auto inLeft = noiseBlock (4, 0.5), inRight = noiseBlock (5, 0.5);
    std::vector<double> left (blockSize), right (blockSize);
    const auto variant = (SvfVariant) state.range (2);
    for (auto _ : state)
    {
        // Restores the same input every iteration, so the filter never works on its own previous
        // output.
        std::copy (inLeft.begin(), inLeft.end(), left.begin());
        std::copy (inRight.begin(), inRight.end(), right.begin());
        if (variant == stereoPlain)
            for (int i = 0; i < blockSize; ++i)
                filter.processStereo (left[(size_t) i], right[(size_t) i]);
        else if (variant == stereoSaturated)
            for (int i = 0; i < blockSize; ++i)
                filter.processStereoSaturated (left[(size_t) i], right[(size_t) i]);
        else
            for (int i = 0; i < blockSize; ++i)
                filter.processMono (left[(size_t) i]);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    countFrames (state);
}
// The rows differ from mode 1, one stage, plain stereo in one setting at a time: the mode (3, 7),
// two stages, stereo saturation and mono saturation.
BENCHMARK (BM_StateVariableFilter)
    ->ArgNames ({ "mode", "twoStages", "variant" })
    ->Args ({ 1, 0, stereoPlain })
    ->Args ({ 3, 0, stereoPlain })
    ->Args ({ 7, 0, stereoPlain })
    ->Args ({ 1, 1, stereoPlain })
    ->Args ({ 1, 0, stereoSaturated })
    ->Args ({ 1, 0, monoSaturated });

// JUCE's TPT state-variable filter, stereo, sample by sample as our owners call theirs.
void BM_JuceStateVariableTPT_PerSample (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    juce::dsp::StateVariableTPTFilter<double> filter;
    prepareJuceLowPass (filter);
    // Called with the same arguments as the filter above, so both filters get the same input.
    const auto inLeft = noiseBlock (4, 0.5), inRight = noiseBlock (5, 0.5);
    std::vector<double> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        std::copy (inLeft.begin(), inLeft.end(), left.begin());
        std::copy (inRight.begin(), inRight.end(), right.begin());
        for (int i = 0; i < blockSize; ++i)
        {
            // Channel indexes 0 and 1 keep separate state for left and right.
            left[(size_t) i] = filter.processSample (0, left[(size_t) i]);
            right[(size_t) i] = filter.processSample (1, right[(size_t) i]);
        }
        // Called once per block, matching what JUCE's block process does at the end of a block.
        filter.snapToZero();
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    countFrames (state);
}
BENCHMARK (BM_JuceStateVariableTPT_PerSample);

// The same through JUCE's block interface.
void BM_JuceStateVariableTPT_Block (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    juce::dsp::StateVariableTPTFilter<double> filter;
    prepareJuceLowPass (filter);
    const auto inLeft = noiseBlock (4, 0.5), inRight = noiseBlock (5, 0.5);
    juce::AudioBuffer<double> buffer (2, blockSize);
    for (auto _ : state)
    {
        std::copy (inLeft.begin(), inLeft.end(), buffer.getWritePointer (0));
        std::copy (inRight.begin(), inRight.end(), buffer.getWritePointer (1));
        // The block wraps the buffer's channels, and processing replaces them in place.
        juce::dsp::AudioBlock<double> block (buffer);
        filter.process (juce::dsp::ProcessContextReplacing<double> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    countFrames (state);
}
BENCHMARK (BM_JuceStateVariableTPT_Block);

template <typename Filter, typename Sample>
void runOnePole (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Filter filter (rateConstants(), (Sample) 1000);
    const auto noiseLeft = noiseBlock (6, 0.5), noiseRight = noiseBlock (7, 0.5);
    // The noise is converted to the filter's sample type once, outside the loop, so the float
    // version is not timed doing conversions.
    std::vector<Sample> inLeft (noiseLeft.begin(), noiseLeft.end()), inRight (noiseRight.begin(), noiseRight.end());
    std::vector<Sample> left (blockSize), right (blockSize);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // The second argument picks the channel's state, 0 for left and 1 for right.
            left[(size_t) i] = filter.processLowPass (inLeft[(size_t) i], 0);
            right[(size_t) i] = filter.processLowPass (inRight[(size_t) i], 1);
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }
    countFrames (state);
}

void BM_OnePoleFilterStereo (benchmark::State& state) { runOnePole<OnePoleFilter, double> (state); }
BENCHMARK (BM_OnePoleFilterStereo);
void BM_OnePoleFilterFloatStereo (benchmark::State& state) { runOnePole<OnePoleFilterFloat, float> (state); }
BENCHMARK (BM_OnePoleFilterFloatStereo);

void BM_StereoDelayLine (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // The line is built with 4608 and its delay set to 3000, which is below that.
    StereoDelayLine line (4608);
    line.setDelay (3000);
    auto left = noiseBlock (8, 0.5), right = noiseBlock (9, 0.5);
    for (auto _ : state)
    {
        // Processes both channels in place. The buffers are not restored, so each iteration works
        // on the previous iteration's output.
        line.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::ClobberMemory();
    }
    countFrames (state);
}
BENCHMARK (BM_StereoDelayLine);

void BM_RandomGenerator (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    RandomGenerator random;
    std::vector<double> out (blockSize);
    for (auto _ : state)
    {
        // Each iteration makes 512 draws, one per frame of the block.
        for (auto& v : out)
            v = random.nextDouble();
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    countFrames (state);
}
BENCHMARK (BM_RandomGenerator);
} // namespace
