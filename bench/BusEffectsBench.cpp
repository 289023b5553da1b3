// Cost of the master bus and of the bus effects per stereo sample at 48 kHz. Every benchmark
// reports "ns_per_sample": one stereo frame through the processor with every stage switched on.

#include <benchmark/benchmark.h>

#include "dsp/Dynamics.h"
#include "dsp/Equalizer.h"
#include "dsp/Lfo.h"
#include "dsp/MasterBusProcessor.h"
#include "dsp/OverloadDistortion.h"
#include "dsp/SampleRateConstants.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int benchBlock = 512;

// Holds one fixed block of noise, made once at construction, and two working channels that are
// copied from it before each process call.
struct NoiseBlock
{
    NoiseBlock()
    {
        uint32_t seed = 12345u;
        for (int i = 0; i < benchBlock; ++i)
        {
            // Linear congruential step; the unsigned arithmetic wraps modulo 2^32, so the sequence
            // is the same on every run.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits divided by 2^24 give [0, 1). Subtracting 0.5 and halving gives
            // [-0.25, 0.25); seed >> 8 = 8388608, for example, yields 0.
            source[(size_t) i] = 0.5 * ((double) (seed >> 8) / 16777216.0 - 0.5);
        }
    }

    // Fresh input each block, so that no stage settles into silence.
    void refill()
    {
        // The effects receive writable pointers to these vectors, so each iteration starts again
        // from the untouched source rather than from the previous output.
        left = source;
        right = source;
    }

    std::vector<double> source = std::vector<double> ((size_t) benchBlock);
    std::vector<double> left, right;
};

// For example, 100 iterations taking 0.01 s count 100 × 512 × 1e-9 = 5.12e-5 units. The inverted
// rate is then 0.01 / 5.12e-5 ≈ 195.3, which is 195.3 ns per stereo frame.
void reportPerSample (benchmark::State& state)
{
    // An inverted rate is seconds per counted unit; counting nanosample units gives ns per sample.
    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * benchBlock * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Argument 0 sets the processing quality and argument 1 turns the multiband compressor on or off.
// Everything else is set once, before prepare (benchBlock) and the timed loop.
void BM_MasterBus (benchmark::State& state)
{
    SampleRateConstants constants;
    constants.setSampleRate (benchRate);
    MasterBusProcessor bus (constants);
    bus.setMultibandActive (state.range (1) != 0);
    bus.setLookAheadMode (0);
    // Three bands, split by the two crossovers at 200 Hz and 2 kHz set below, all compressing at
    // 4:1 from -20.
    for (int b = 0; b < 3; ++b)
    {
        bus.setBandEnabled (b, true);
        bus.setBandRatio (b, 4.0);
        bus.setBandThreshold (b, -20.0);
        bus.setBandAttack (b, 1.0);
        bus.setBandRelease (b, 50.0);
    }
    bus.setCrossoverFrequency (0, 200.0);
    bus.setCrossoverFrequency (1, 2000.0);
    bus.setLimiterActive (true);
    bus.setLimiterThreshold (-6.0);
    bus.setSoftClip (true);
    bus.setOutputVolume (0.5);
    bus.setProcessingQuality ((int) state.range (0));
    bus.prepare (benchBlock);
    NoiseBlock block;
    for (auto _ : state)
    {
        block.refill();
        bus.process (block.left.data(), block.right.data(), benchBlock);
        // Marks the output as used, so the compiler cannot drop the processing whose result
        // nothing reads.
        benchmark::DoNotOptimize (block.left.data());
    }
    reportPerSample (state);
}
// Arguments: processing quality 0 .. 3, multiband compressor off / on.
BENCHMARK (BM_MasterBus)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })->ArgNames ({ "quality", "multiband" });

void BM_Distortion (benchmark::State& state)
{
    SampleRateConstants constants;
    constants.setSampleRate (benchRate);
    OverloadDistortion dist (constants);
    dist.setSplitActive (state.range (1) != 0);
    dist.setSplitFrequency (500.0);
    dist.setSplitGap (1.0);
    dist.setDynamicsAmount (0.5);
    dist.setPreamp (0.5);
    dist.setThreshold (0.5);
    dist.setKnee (0.5);
    dist.setLowOut (0.0);
    dist.setClipOut (0.0);
    dist.setMix (1.0);
    dist.setProcessingQuality ((int) state.range (0));
    dist.prepare();
    NoiseBlock block;
    for (auto _ : state)
    {
        block.refill();
        dist.process (block.left.data(), block.right.data(), benchBlock);
        benchmark::DoNotOptimize (block.left.data());
    }
    reportPerSample (state);
}
BENCHMARK (BM_Distortion)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })->ArgNames ({ "quality", "split" });

void BM_Equalizer (benchmark::State& state)
{
    SampleRateConstants constants;
    constants.setSampleRate (benchRate);
    Equalizer eq (constants);
    // One frequency per band for the four bands set below, each with a 6 dB gain, so every band
    // does work.
    const double freqs[] = { 100.0, 1000.0, 3000.0, 10000.0 };
    for (int b = 0; b < 4; ++b)
    {
        eq.setBandGain (b, 6.0);
        eq.setBandFrequency (b, freqs[b]);
        eq.setBandWidth (b, 1.0);
    }
    eq.prepare();
    eq.reset();
    NoiseBlock block;
    for (auto _ : state)
    {
        block.refill();
        eq.process (block.left.data(), block.right.data(), benchBlock);
        benchmark::DoNotOptimize (block.left.data());
    }
    reportPerSample (state);
}
BENCHMARK (BM_Equalizer);

// Argument 0 picks the mode; unlike the other effects, process here is called once per sample
// inside the block loop.
void BM_Dynamics (benchmark::State& state)
{
    SampleRateConstants constants;
    constants.setSampleRate (benchRate);
    Dynamics dyn (constants);
    dyn.setMode ((int) state.range (0));
    dyn.setLookAhead (0);
    dyn.setThreshold (-20.0);
    dyn.setRatio (4.0);
    dyn.setMix (0.7);
    dyn.setModulation (0.0);
    dyn.setVcaGain (0.5);
    dyn.reset();
    NoiseBlock block;
    int counter = 0;
    for (auto _ : state)
    {
        block.refill();
        // A trigger every eighth block falls every 4096 frames, about 85 ms at 48 kHz, so the
        // timing includes that path.
        if (++counter % 8 == 0)
            dyn.trigger();
        for (int i = 0; i < benchBlock; ++i)
            dyn.process (block.left[(size_t) i], block.right[(size_t) i], block.left[(size_t) i]);
        benchmark::DoNotOptimize (block.left.data());
    }
    reportPerSample (state);
}
// Argument: 0 VCA, 1 compressor.
BENCHMARK (BM_Dynamics)->Arg (0)->Arg (1)->ArgName ("mode");

// The LFO takes no input, so no noise block is used; the 512 getNextSample calls per iteration
// count as the samples for reportPerSample.
void BM_Lfo (benchmark::State& state)
{
    SampleRateConstants constants;
    constants.setSampleRate (benchRate);
    Lfo lfo (constants);
    lfo.setShape ((int) state.range (0));
    lfo.setFreeRate (3.0);
    lfo.setOutputSmoothing (0.02);
    lfo.reset();
    std::vector<double> out ((size_t) benchBlock);
    for (auto _ : state)
    {
        for (auto& v : out)
            lfo.getNextSample (v);
        benchmark::DoNotOptimize (out.data());
    }
    reportPerSample (state);
}
// Shapes: 0 triangle, 2 sine, 3 square, 5 ramp down, 8 sample and hold, 9 hyper triangle.
BENCHMARK (BM_Lfo)->Arg (0)->Arg (2)->Arg (3)->Arg (5)->Arg (8)->Arg (9)->ArgName ("shape");
} // namespace
