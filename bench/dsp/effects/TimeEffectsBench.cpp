// Cost of the time-based bus effects (Chorus, Delay, Filter, Reverb, Bit Crusher) per stereo
// frame at 48 kHz, and of a bus chain running all ten effects. Each iteration processes one
// 512-frame block with the gate open (fresh noise every block); "per_frame" is one stereo frame.
// Also the Reverb over sparse material whose gaps close its gate, a whole gap per iteration, a
// hit through it while its room glides down across its close, and the Chorus and the Reverb
// closed, over silence.

#include "BenchSupport.h"
#include "dsp/effects/BitCrusher.h"
#include "dsp/effects/Chorus.h"
#include "dsp/effects/Delay.h"
#include "dsp/effects/Dynamics.h"
#include "dsp/effects/Equalizer.h"
#include "dsp/effects/FilterEffect.h"
#include "dsp/effects/OverloadDistortion.h"
#include "dsp/effects/Reverb.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using namespace BenchSupport;

void setUp (Chorus& chorus)
{
    chorus.setDepth (0.6);
    chorus.setOffset (0.3);
    chorus.setRate (0.4);
    chorus.setFatness (0.8);
    chorus.setFeedback (0.5);
    chorus.setStereoSpatial (1.0);
    chorus.setLowCutHz (80.0);
    chorus.setHighCutHz (9000.0);
    chorus.setGainDb (0.0);
    chorus.setMix (0.5);
    chorus.prepare();
}

void setUp (Delay& delay, int32_t filterType)
{
    delay.setFilterType (filterType);
    delay.setFilterCutoffHz (2000.0);
    delay.setFilterResonance (0.5);
    delay.setFeedback (0.6);
    delay.setStereoSpread (0.8);
    delay.setRateSync (2);
    delay.setRateDuration (1);
    delay.setTempo (120.0);
    delay.setMix (0.5);
    delay.reset();
}

void setUp (FilterEffect& filter)
{
    filter.setFilterType (1);
    filter.setCutoffHz (1000.0);
    filter.setResonance (0.5);
    filter.setModulationType (FilterEffect::oscillatorModulation);
    filter.setModulationAmount (0.7);
    filter.setLfoRateHz (1.0);
    filter.setLfoWaveform (0); // "Sine"
    filter.setLfoRateSync (3);
    filter.setLfoStereoSpread (0.5);
    filter.prepare();
}

void setUp (Reverb& reverb)
{
    reverb.setPreDelay (0.02);
    reverb.setEarlySize (2.1);
    reverb.setEarlyDiffusion (0.6);
    reverb.setEarlyColourHz (9000.0);
    reverb.setEarlyModulation (0.3);
    reverb.setLateSize (5.1, 0.5);
    reverb.setLateDiffusion (0.6);
    reverb.setLateFeedback (0.8);
    reverb.setLateColourHz (6000.0);
    reverb.setLateModulation (0.3);
    reverb.setEarlyLateMix (0.5);
    reverb.setWet (0.4);
    reverb.reset (true);
}

void setUp (BitCrusher& crusher, bool antiAlias)
{
    crusher.setBits (7);
    crusher.setDithering (0.5);
    crusher.setAntiAliasActive (antiAlias);
    crusher.setAntiAliasDeviation (0.5);
    crusher.setFrequency (0.6);
    crusher.setJitter (0.2);
    crusher.setInterpolationActive (true);
    crusher.setInterpolationShift (0.3);
    crusher.setMix (0.8);
    crusher.prepare (true);
}

void BM_Chorus (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Chorus chorus (rateConstants());
    setUp (chorus);
    runBlocks (state, chorus);
}
BENCHMARK (BM_Chorus);

/** Silent 512-frame blocks through an effect whose gate has closed: what a stage costs while
    nothing plays through it. */
template <typename Effect>
void BM_Closed (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Effect effect (rateConstants());
    setUp (effect);
    std::vector<double> left (blockSize), right (blockSize);
    for (int i = 0; i < 60 * 48000 / blockSize; ++i)
    {
        std::fill (left.begin(), left.end(), 0.0);
        std::fill (right.begin(), right.end(), 0.0);
        effect.process (left.data(), right.data(), blockSize);
    }
    for (auto _ : state)
    {
        effect.process (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
    }
    countFrames (state);
}

BENCHMARK_TEMPLATE (BM_Closed, Chorus);

void BM_Delay (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Delay delay (rateConstants());
    setUp (delay, (int32_t) state.range (0));
    runBlocks (state, delay);
}
// Argument: feedback filter 0 off, 1 low-pass.
BENCHMARK (BM_Delay)->Arg (0)->Arg (1)->ArgName ("filter");

void BM_FilterEffect (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    FilterEffect filter (rateConstants());
    setUp (filter);
    runBlocks (state, filter);
}
BENCHMARK (BM_FilterEffect);

void BM_Reverb (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Reverb reverb (rateConstants());
    setUp (reverb);
    runBlocks (state, reverb);
}
BENCHMARK (BM_Reverb);
BENCHMARK_TEMPLATE (BM_Closed, Reverb);

// Claves through the Reverb, one every 2 s, in 64-sample blocks: its gate closes in every gap and
// each clave runs over lines that forgot what they held at the last close. Argument forgetting 1:
// the Reverb as it runs; 0: its lines emptied at every close instead (outside the timing), the
// same samples without a forgotten one to read around, the plain path's cost. "per_block" is one
// 64-sample block of the scene; "closes" the closes per clave (1 when the gate closes in each gap),
// "ringing" the share of blocks the gate is open; "energy" the output's per clave, the same in both.
void BM_ReverbSparseClaves (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    constexpr int block = 64, period = 96000, blocksPerPeriod = period / block;
    const bool forgetting = state.range (0) != 0;
    const double rate = rateConstants().sampleRate;
    Reverb reverb (rateConstants());
    setUp (reverb);
    // A smaller room and a shorter late decay than the other benchmarks': the tail dies away
    // within the gap.
    reverb.setLateSize (2.0, 0.0);
    reverb.setLateFeedback (0.3);
    reverb.reset (false);

    // A clave: a 2.5 kHz tone dying away within 30 ms.
    std::vector<double> clave ((size_t) (0.03 * rate));
    for (size_t i = 0; i < clave.size(); ++i)
    {
        const double t = (double) i / rate;
        clave[i] = 0.5 * std::sin (2.0 * 3.141592653589793 * 2500.0 * t) * std::exp (-t / 0.006);
    }
    std::vector<double> left (block), right (block);
    int closes = 0, ringing = 0;
    double energy = 0.0;
    const auto runPeriod = [&] (bool timed) {
        for (int at = 0; at < period; at += block)
        {
            for (int i = 0; i < block; ++i)
                left[(size_t) i] = right[(size_t) i] = (size_t) (at + i) < clave.size() ? clave[(size_t) (at + i)] : 0.0;
            const bool wasRinging = reverb.isRinging();
            reverb.process (left.data(), right.data(), block);
            ringing += reverb.isRinging() ? 1 : 0;
            for (int i = 0; i < block; ++i)
                energy += left[(size_t) i] * left[(size_t) i] + right[(size_t) i] * right[(size_t) i];
            if (wasRinging && ! reverb.isRinging())
            {
                ++closes;
                if (! forgetting && timed)
                    state.PauseTiming();
                if (! forgetting)
                    reverb.clearLines();
                if (! forgetting && timed)
                    state.ResumeTiming();
            }
        }
    };
    // The first clave meets lines that never forgot: the scene starts from the first close on.
    runPeriod (false);
    closes = ringing = 0;
    energy = 0.0;
    for (auto _ : state)
        runPeriod (true);
    const auto iterations = (double) state.iterations();
    state.SetItemsProcessed ((int64_t) state.iterations() * blocksPerPeriod);
    state.counters["per_block"] = benchmark::Counter ((double) blocksPerPeriod, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["closes"] = (double) closes / iterations;
    state.counters["ringing"] = (double) ringing / (iterations * blocksPerPeriod);
    state.counters["energy"] = energy / iterations;
}
BENCHMARK (BM_ReverbSparseClaves)->Arg (1)->Arg (0)->ArgName ("forgetting")->Iterations (8)->Unit (benchmark::kMillisecond);

// A hit through the Reverb while its sizes, pre-delay and modulations glide down from a large
// room (Late Size 40 m to 1.1 m, Early Size 15 m to 0.5 m, Pre Delay 0.3 s to 0, modulations
// 100 % to 30 %), in 512-frame blocks up to the block its gate closes in: the close falls inside
// a block while the memory still falls, and the gate takes each sample's own memory where it may
// close. An iteration is the whole ring; "per_block" one of its blocks, "blocks" how many.
void BM_ReverbGlideAcrossClose (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Reverb reverb (rateConstants());
    setUp (reverb);
    const auto settings = [&reverb] (double preDelay, double earlySize, double lateSize, double modulation) {
        reverb.setPreDelay (preDelay);
        reverb.setEarlySize (earlySize);
        reverb.setLateSize (lateSize, (lateSize - 1.1) / 50.0);
        reverb.setEarlyModulation (modulation);
        reverb.setLateModulation (modulation);
    };
    NoiseBlock hit;
    std::vector<double> left (blockSize), right (blockSize);
    int blocks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        settings (0.3, 15.0, 40.0, 1.0);
        reverb.reset (true);
        settings (0.0, 0.5, 1.1, 0.3);
        hit.refill();
        state.ResumeTiming();
        blocks = 0;
        do
        {
            // The hit, then silence.
            const bool first = blocks == 0;
            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = first ? hit.left[i] : 0.0;
                right[i] = first ? hit.right[i] : 0.0;
            }
            reverb.process (left.data(), right.data(), blockSize);
            benchmark::DoNotOptimize (left.data());
            ++blocks;
        } while (reverb.isRinging());
    }
    state.counters["blocks"] = (double) blocks;
    state.counters["per_block"] = benchmark::Counter ((double) blocks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_ReverbGlideAcrossClose)->Iterations (4)->Unit (benchmark::kMillisecond);

void BM_BitCrusher (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    BitCrusher crusher (rateConstants());
    setUp (crusher, state.range (0) != 0);
    runBlocks (state, crusher);
}
// Argument: anti-aliasing filter (12 state-variable stages) off / on.
BENCHMARK (BM_BitCrusher)->Arg (0)->Arg (1)->ArgName ("antiAlias");

// At the full rate, as the instrument's default: a step every sample, each at a fraction of 1.
void BM_BitCrusherFullRate (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    BitCrusher crusher (rateConstants());
    setUp (crusher, false);
    crusher.setFrequency (1.0);
    crusher.setJitter (0.0);
    crusher.setInterpolationActive (false);
    crusher.prepare (true);
    runBlocks (state, crusher);
}
BENCHMARK (BM_BitCrusherFullRate);

// One bus running all ten effects in a row, every one switched on.
void BM_ChainOfTen (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    const auto& constants = rateConstants();
    OverloadDistortion distortion (constants);
    distortion.setSplitActive (false);
    distortion.setDynamicsAmount (0.5);
    distortion.setLowOut (0.0);
    distortion.setClipOut (0.0);
    distortion.setPreamp (0.5);
    distortion.setThreshold (0.5);
    distortion.setKnee (0.5);
    distortion.setMix (1.0);
    distortion.setProcessingQuality (1);
    distortion.prepare();
    Equalizer eq1 (constants), eq2 (constants);
    for (auto* eq : { &eq1, &eq2 })
    {
        const double freqs[] { 100.0, 1000.0, 3000.0, 10000.0 };
        for (int b = 0; b < 4; ++b)
        {
            eq->setBandGain (b, 4.0);
            eq->setBandFrequency (b, freqs[b]);
            eq->setBandWidth (b, 1.0);
        }
        eq->prepare();
        eq->reset();
    }
    Delay delay (constants);
    setUp (delay, 1);
    Reverb reverb (constants);
    setUp (reverb);
    Chorus chorus (constants);
    setUp (chorus);
    BitCrusher crusher (constants);
    setUp (crusher, true);
    Dynamics dynamics1 (constants), dynamics2 (constants);
    for (auto* dynamics : { &dynamics1, &dynamics2 })
    {
        dynamics->setMode (Dynamics::compressorMode);
        dynamics->setLookAhead (0);
        dynamics->setThreshold (-20.0);
        dynamics->setRatio (4.0);
        dynamics->setMix (0.7);
        dynamics->reset();
    }
    FilterEffect filter (constants);
    setUp (filter);

    NoiseBlock block;
    for (auto _ : state)
    {
        block.refill();
        double* l = block.left.data();
        double* r = block.right.data();
        distortion.process (l, r, blockSize);
        eq1.process (l, r, blockSize);
        eq2.process (l, r, blockSize);
        delay.process (l, r, blockSize);
        reverb.process (l, r, blockSize);
        chorus.process (l, r, blockSize);
        crusher.process (l, r, blockSize);
        for (int i = 0; i < blockSize; ++i)
            dynamics1.process (l[i], r[i], 0.0);
        for (int i = 0; i < blockSize; ++i)
            dynamics2.process (l[i], r[i], 0.0);
        filter.process (l, r, blockSize);
        benchmark::DoNotOptimize (l);
    }
    double level = 0.0;
    for (double x : block.left)
        level = std::max (level, std::abs (x));
    state.counters["peak"] = level; // a silent chain would skip its effects
    countFrames (state);
}
BENCHMARK (BM_ChainOfTen);
} // namespace
