// The voices' shared sources at 48 kHz in blocks of 512: the noise source, the band-pass pair,
// and the metallic bank beside the direct evaluation of its formula (four sines per oscillator
// and sample), which is the reference the bank's phasors are measured against; and the bank
// skipping while no voice reads it.

#include "BenchSupport.h"

#include "dsp/blocks/DspMath.h"
#include "dsp/voices/MetalBandPass.h"
#include "dsp/voices/MetalOscillatorBank.h"
#include "dsp/voices/NoiseSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using BenchSupport::blockSize;

void BM_NoiseSource (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // The source is built and sized outside the timed loop, and setBlockSize comes before the
    // first render, so each iteration renders exactly one 512-sample block.
    NoiseSource noise (BenchSupport::rateConstants());
    noise.setBlockSize (blockSize);
    for (auto _ : state)
    {
        noise.render (blockSize);
        // Handing the result of getBright to DoNotOptimize keeps the compiler from treating the
        // render as dead work.
        benchmark::DoNotOptimize (noise.getBright());
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (BM_NoiseSource);

void BM_MetalBandPass (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    MetalBandPass filter (BenchSupport::rateConstants());
    filter.setBlockSize (blockSize);
    // The input block is built once with a fixed seed, so its generation is not timed and every
    // iteration filters the same samples.
    const auto input = BenchSupport::noiseBlock (99u, 0.5);
    for (auto _ : state)
    {
        filter.process (blockSize, input.data());
        benchmark::DoNotOptimize (filter.getBand1());
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (BM_MetalBandPass);

void BM_MetalOscillatorBank (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    MetalOscillatorBank bank (BenchSupport::rateConstants());
    bank.setBlockSize (blockSize);
    for (auto _ : state)
    {
        bank.render (blockSize);
        benchmark::DoNotOptimize (bank.getOutput());
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (BM_MetalOscillatorBank);

void BM_MetalOscillatorBankSkipping (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    MetalOscillatorBank bank (BenchSupport::rateConstants());
    bank.setBlockSize (blockSize);
    // Only skip is timed here; the bank's output is never read inside the loop.
    for (auto _ : state)
        bank.skip (blockSize);
    // This one-sample render and read happen after the timed loop, so their cost is not counted,
    // but the state left by the skips is still consumed.
    bank.render (1);
    benchmark::DoNotOptimize (bank.getOutput());
    BenchSupport::countFrames (state);
}
BENCHMARK (BM_MetalOscillatorBankSkipping);

/** The bank's formula evaluated directly: four sines per oscillator and sample. */
void BM_MetalOscillatorBankDirectForm (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    struct Oscillator
    {
        // Each oscillator starts at phase 0 with its integrator at 0.5, and these values carry
        // over from one iteration to the next.
        double period, harmonics, width, phase = 0.0, integrator = 0.5;
    };
    Oscillator oscillators[MetalOscillatorBank::numOscillators];
    for (int i = 0; i < MetalOscillatorBank::numOscillators; ++i)
    {
        auto& o = oscillators[i];
        // The period in samples is the rate times the period in seconds; for example, 48000 ×
        // 0.001 s gives 48.0 samples.
        o.period = BenchSupport::benchRate * MetalOscillatorBank::periodSeconds[i];
        // This always gives an odd count: a period of 48.0 gives 2 × 24 + 1 = 49, and 47.5 gives 2
        // × 23 + 1 = 47.
        o.harmonics = 2.0 * std::floor (o.period / 2.0) + 1.0;
        // The width is a whole number of samples, truncated toward zero; for example, 48.0 × 0.4 =
        // 19.2 gives 19.
        o.width = std::trunc (o.period * MetalOscillatorBank::duty[i]);
    }
    std::vector<double> out ((size_t) blockSize);
    for (auto _ : state)
    {
        // The buffer is cleared each block because every oscillator below adds into it rather than
        // writing to it.
        std::fill (out.begin(), out.end(), 0.0);
        // Oscillators form the outer loop and samples the inner one, so each oscillator runs
        // through the whole block before the next one adds its share.
        for (auto& o : oscillators)
            for (int i = 0; i < blockSize; ++i)
            {
                const double p1 = DspMath::pi * (o.phase + 1.0) / o.period;
                const double p2 = DspMath::pi * (o.phase + o.width) / o.period;
                // The integrator accumulates the difference of two impulseTrain evaluations whose
                // arguments are offset by width − 1 samples of phase.
                o.integrator += MetalOscillatorBank::impulseTrain (p1, o.harmonics) - MetalOscillatorBank::impulseTrain (p2, o.harmonics);
                out[(size_t) i] += 0.5 * o.integrator;
                // The phase rises by one per sample and wraps by one period only once it exceeds
                // the period; with period 48, phase 48.5 becomes 1.5.
                o.phase = o.phase > o.period ? o.phase + 1.0 - o.period : o.phase + 1.0;
            }
        benchmark::DoNotOptimize (out.data());
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (BM_MetalOscillatorBankDirectForm);
} // namespace
