// Cost of the master bus and of the bus effects per stereo frame at 48 kHz, every stage switched
// on. Each iteration processes one 512-frame block; "per_frame" is one stereo frame.

#include "BenchSupport.h"
#include "dsp/effects/Dynamics.h"
#include "dsp/effects/Equalizer.h"
#include "dsp/effects/Lfo.h"
#include "dsp/effects/MasterBusProcessor.h"
#include "dsp/effects/OverloadDistortion.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace BenchSupport;

// Runs every combination of processing quality (range 0) and multiband compressor off or on (range
// 1), with the bus fully configured before prepare and then timed block by block through
// runBlocks.
void BM_MasterBus (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    MasterBusProcessor bus (rateConstants());
    bus.setMultibandActive (state.range (1) != 0);
    bus.setLookAheadMode (0);
    // All three bands get the same 4:1 ratio at -20 dB with 1 ms attack and 50 ms release, so only
    // the multiband switch changes between runs.
    for (int b = 0; b < 3; ++b)
    {
        bus.setBandEnabled (b, true);
        bus.setBandRatio (b, 4.0);
        bus.setBandThreshold (b, -20.0);
        bus.setBandAttack (b, 1.0);
        bus.setBandRelease (b, 50.0);
    }
    // The two crossovers at 200 Hz and 2000 Hz give the three bands set above.
    bus.setCrossoverFrequency (0, 200.0);
    bus.setCrossoverFrequency (1, 2000.0);
    bus.setLimiterActive (true);
    bus.setLimiterThreshold (-6.0);
    bus.setSoftClip (true);
    bus.setOutputVolume (0.5);
    bus.setProcessingQuality ((int) state.range (0));
    // prepare runs once every setting, processing quality included, is in place.
    bus.prepare (blockSize);
    runBlocks (state, bus);
}
// Arguments: processing quality 0 .. 3, multiband compressor off / on.
BENCHMARK (BM_MasterBus)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })->ArgNames ({ "quality", "multiband" });

// Same grid as the master bus: quality 0 to 3 by split off or on, with the split at 500 Hz.
void BM_Distortion (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    OverloadDistortion dist (rateConstants());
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
    runBlocks (state, dist);
}
BENCHMARK (BM_Distortion)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })->ArgNames ({ "quality", "split" });

void BM_Equalizer (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Equalizer eq (rateConstants());
    // Four bands, each boosted 6 dB at width 1, at 100 Hz, 1 kHz, 3 kHz and 10 kHz.
    const double freqs[] = { 100.0, 1000.0, 3000.0, 10000.0 };
    for (int b = 0; b < 4; ++b)
    {
        eq.setBandGain (b, 6.0);
        eq.setBandFrequency (b, freqs[b]);
        eq.setBandWidth (b, 1.0);
    }
    eq.prepare();
    eq.reset();
    runBlocks (state, eq);
}
BENCHMARK (BM_Equalizer);

void BM_Dynamics (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Dynamics dyn (rateConstants());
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
        // The counter is incremented before the test, so the trigger fires on the 8th, 16th, 24th
        // block and so on.
        if (++counter % 8 == 0)
            dyn.trigger();
        // Processed frame by frame, writing the result back into the block; the left sample is
        // also passed as the third argument.
        for (int i = 0; i < blockSize; ++i)
            dyn.process (block.left[(size_t) i], block.right[(size_t) i], block.left[(size_t) i]);
        // Keeps the processed block observable so the loop is not optimised away.
        benchmark::DoNotOptimize (block.left.data());
    }
    countFrames (state);
}
// Argument: 0 VCA, 1 compressor.
BENCHMARK (BM_Dynamics)->Arg (0)->Arg (1)->ArgName ("mode");

void BM_Lfo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Lfo lfo (rateConstants());
    // The shape comes from the argument list registered below.
    lfo.setShape ((int) state.range (0));
    lfo.setFreeRate (3.0);
    lfo.setOutputSmoothing (0.02);
    lfo.reset();
    std::vector<double> out ((size_t) blockSize);
    for (auto _ : state)
    {
        // Each iteration draws one 512-sample block of LFO output, one sample per frame.
        for (auto& v : out)
            lfo.getNextSample (v);
        benchmark::DoNotOptimize (out.data());
    }
    countFrames (state);
}
// Shapes: 0 triangle, 2 sine, 3 square, 5 ramp down, 8 sample and hold, 9 hyper triangle.
BENCHMARK (BM_Lfo)->Arg (0)->Arg (2)->Arg (3)->Arg (5)->Arg (8)->Arg (9)->ArgName ("shape");
} // namespace
