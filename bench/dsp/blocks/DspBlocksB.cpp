// Cost per sample at 48 kHz of the dynamics, oversampling, delay-line and resampling blocks, with
// JUCE's compressor and polyphase-IIR oversampler beside ours. Each iteration processes one
// 512-frame block; items are sample frames (stereo blocks count one item per frame).
#include "BenchSupport.h"
#include "dsp/blocks/Compressor.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/HalfBandStage.h"
#include "dsp/blocks/Limiter.h"
#include "dsp/blocks/RandomGenerator.h"
#include "dsp/blocks/Resampler.h"
#include "dsp/blocks/SoftClip.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace
{
using namespace BenchSupport;

/** Each iteration restores the block from the inputs and runs processFrame (left, right, index)
    over every stereo frame of it. */
template <typename ProcessFrame>
void runStereoFrames (benchmark::State& state, const std::vector<double>& inL, const std::vector<double>& inR, ProcessFrame&& processFrame)
{
    // The copies are made once so their storage exists before timing starts; the assignments in
    // the loop copy into that same storage.
    auto left = inL, right = inR;
    for (auto _ : state)
    {
        // Restores the input each iteration, so every iteration processes identical data; the copy
        // is inside the timed region.
        left = inL;
        right = inR;
        for (int i = 0; i < blockSize; ++i)
            processFrame (left[(size_t) i], right[(size_t) i], (size_t) i);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    countFrames (state);
}

/** Each iteration copies the inputs into a stereo JUCE buffer and hands processBlock its block. */
template <typename ProcessBlock>
void runJuceStereoBlocks (benchmark::State& state, const std::vector<double>& inL, const std::vector<double>& inR, ProcessBlock&& processBlock)
{
    juce::AudioBuffer<double> buffer (2, blockSize);
    for (auto _ : state)
    {
        // Refills the buffer every iteration, because processing overwrites it in place.
        buffer.copyFrom (0, 0, inL.data(), blockSize);
        buffer.copyFrom (1, 0, inR.data(), blockSize);
        juce::dsp::AudioBlock<double> block (buffer);
        processBlock (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    countFrames (state);
}

// ---- dynamics -------------------------------------------------------------------------------

void BM_Compressor_Stereo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Compressor comp (rateConstants());
    comp.setThreshold (-30.0);
    comp.setRatio (6.0);
    comp.setLookAheadTime (0.005);
    // reset() is called after all the settings.
    comp.reset();
    const auto inL = noiseBlock (1, 0.8), inR = noiseBlock (2, 0.8);
    runStereoFrames (state, inL, inR, [&] (double& left, double& right, const size_t i) {
        // The outputs are the restored frame, and the input pointers point into inL and inR, which
        // the loop never changes.
        comp.processSample (&left, &right, &inL[i], &inR[i]);
    });
}
BENCHMARK (BM_Compressor_Stereo);

void BM_JuceCompressor_Stereo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    juce::dsp::Compressor<double> comp;
    comp.setThreshold (-30.0);
    comp.setRatio (6.0);
    // JUCE takes attack and release in milliseconds. prepare() follows the setters.
    comp.setAttack (1.0);
    comp.setRelease (50.0);
    comp.prepare ({ benchRate, (juce::uint32) blockSize, 2 });
    runJuceStereoBlocks (state, noiseBlock (1, 0.8), noiseBlock (2, 0.8), [&] (juce::dsp::AudioBlock<double>& block) {
        comp.process (juce::dsp::ProcessContextReplacing<double> (block));
    });
}
BENCHMARK (BM_JuceCompressor_Stereo);

void BM_Compressor_Mono (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Compressor comp (rateConstants());
    comp.setThreshold (-30.0);
    comp.setRatio (6.0);
    // A look-ahead of zero, unlike the stereo case above.
    comp.setLookAheadTime (0.0);
    comp.reset();
    auto data = noiseBlock (3, 0.8);
    const auto in = data;
    for (auto _ : state)
    {
        // Restores the input, since processing writes over data.
        data = in;
        for (int i = 0; i < blockSize; ++i)
            comp.processSampleMono (&data[(size_t) i], &in[(size_t) i]);
        benchmark::DoNotOptimize (data.data());
    }
    countFrames (state);
}
BENCHMARK (BM_Compressor_Mono);

void BM_Limiter_Stereo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Limiter limiter (rateConstants(), 2000);
    limiter.setThresholdTarget (-12.0);
    limiter.setMakeUpTarget (12.0);
    // Resets the limiter with the block size before the run.
    limiter.reset (blockSize);
    runStereoFrames (state, noiseBlock (4, 0.8), noiseBlock (5, 0.8), [&] (double& left, double& right, size_t) {
        limiter.process (&left, &right);
    });
}
BENCHMARK (BM_Limiter_Stereo);

// ---- oversampled clipping -------------------------------------------------------------------

/** SoftClip at a quality: 0 table clip at 48 kHz, 1/2/3 the 4x/8x/16x oversampled clip. */
void BM_SoftClip_Stereo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    auto clip = std::make_unique<SoftClip<double>>();
    // Takes the quality from the argument; DenseRange runs 0, 1, 2 and 3.
    clip->setQuality ((int) state.range (0));
    runStereoFrames (state, noiseBlock (6, 1.5), noiseBlock (7, 1.5), [&] (double& left, double& right, size_t) {
        clip->process (left, right);
    });
}
BENCHMARK (BM_SoftClip_Stereo)->ArgName ("quality")->DenseRange (0, 3);

/** JUCE's polyphase-IIR oversampler at 2^stages with the same clip curve applied to every
    oversampled sample: the like-for-like counterpart of SoftClip at quality stages - 1. The
    second argument is JUCE's isMaxQuality flag (steeper filters with more coefficients). */
void BM_JuceOversampling_SoftClip_Stereo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // Stages 2, 3 and 4 oversample by 4x, 8x and 16x, matching SoftClip qualities 1, 2 and 3.
    const auto stages = (size_t) state.range (0);
    // Two channels and the polyphase IIR half-band filters; the last argument turns off JUCE's
    // integer-latency option.
    juce::dsp::Oversampling<double> oversampling (2, stages, juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR,
                                                  state.range (1) != 0, false);
    // Must be called with the largest block size before any processing.
    oversampling.initProcessing ((size_t) blockSize);
    const TanhTable table;
    runJuceStereoBlocks (state, noiseBlock (6, 1.5), noiseBlock (7, 1.5), [&] (juce::dsp::AudioBlock<double>& block) {
        // The returned block holds the oversampled data; at 3 stages that is 512 × 8 = 4096
        // samples per channel.
        auto up = oversampling.processSamplesUp (block);
        for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
        {
            auto* d = up.getChannelPointer (ch);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                d[i] = SoftClip<double>::clipWith (table, d[i]);
        }
        // Filters and decimates back into the original 512-frame block.
        oversampling.processSamplesDown (block);
    });
}
// Three stage counts times two quality flags give six runs.
BENCHMARK (BM_JuceOversampling_SoftClip_Stereo)->ArgNames ({ "stages", "maxQuality" })->ArgsProduct ({ { 2, 3, 4 }, { 0, 1 } });

/** The bare cascades (identity shaping), ours and JUCE's, to separate filter cost from clip cost. */
template <typename Member>
struct IdentityStereo final : Member
{
    // this-> is needed because cascadeStereo comes from the dependent base Member.
    void processStereo (double& l, double& r) override { this->cascadeStereo (l, r); }
};

template <typename Member>
void BM_OversampleIIR_Identity_Stereo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    IdentityStereo<Member> cascade;
    runStereoFrames (state, noiseBlock (8, 0.8), noiseBlock (9, 0.8), [&] (double& left, double& right, size_t) {
        cascade.processStereo (left, right);
    });
}
// Runs the 4x, 8x and 16x cascades one after another.
BENCHMARK_TEMPLATE (BM_OversampleIIR_Identity_Stereo, OversampleIIR::x4Stereo<double>);
BENCHMARK_TEMPLATE (BM_OversampleIIR_Identity_Stereo, OversampleIIR::x8Stereo<double>);
BENCHMARK_TEMPLATE (BM_OversampleIIR_Identity_Stereo, OversampleIIR::x16Stereo<double>);

void BM_JuceOversampling_Identity_Stereo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // Built the same way as in the clip benchmark, so the difference between the two is the
    // clipping work.
    juce::dsp::Oversampling<double> oversampling (2, (size_t) state.range (0),
                                                  juce::dsp::Oversampling<double>::filterHalfBandPolyphaseIIR, state.range (1) != 0, false);
    oversampling.initProcessing ((size_t) blockSize);
    runJuceStereoBlocks (state, noiseBlock (8, 0.8), noiseBlock (9, 0.8), [&] (juce::dsp::AudioBlock<double>& block) {
        // The upsampled block is discarded, which leaves only the filter work between up and down.
        oversampling.processSamplesUp (block);
        oversampling.processSamplesDown (block);
    });
}
BENCHMARK (BM_JuceOversampling_Identity_Stereo)->ArgNames ({ "stages", "maxQuality" })->ArgsProduct ({ { 2, 3, 4 }, { 0, 1 } });

void BM_HalfBandStage_UpDown (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // There are two separate stages, so the up and down filters keep independent state.
    HalfBandStage up, down;
    auto data = noiseBlock (10, 0.8);
    const auto in = data;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // One input gives two samples at twice the rate, and downsample folds them back into
            // one output, so there is one output per frame.
            const auto pair = up.upsample (in[(size_t) i]);
            data[(size_t) i] = down.downsample (pair[0], pair[1]);
        }
        benchmark::DoNotOptimize (data.data());
    }
    countFrames (state);
}
BENCHMARK (BM_HalfBandStage_UpDown);

// ---- delay lines ----------------------------------------------------------------------------

void BM_DelayLine_Echo (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // Built with 24.0f and true, unlike the diffuser below, which is built with 1.0f and false.
    DelayLine line (rateConstants(), 24.0f, true);
    line.setDelaySamples (12000.0f);
    // prepare() comes after the first delay setting, so the line starts at 12000 samples; the
    // 13000 set afterwards is the value it glides toward.
    line.prepare();
    line.setDelaySamples (13000.0f); // gliding, as after a tempo change
    std::vector<float> data (blockSize);
    const auto in = noiseBlock (11, 0.8);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            data[(size_t) i] = line.processSample ((float) in[(size_t) i]);
        benchmark::DoNotOptimize (data.data());
    }
    countFrames (state);
}
BENCHMARK (BM_DelayLine_Echo);

void BM_DelayLine_Diffuser (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    DelayLine line (rateConstants(), 1.0f, false);
    line.setDelaySamples (1234.0f);
    line.setDiffusion (0.6f);
    line.setModulationDepth (0.2f);
    // Prepared after the delay, diffusion and modulation depth are set.
    line.prepare();
    std::vector<float> data (blockSize);
    const auto in = noiseBlock (12, 0.8);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
            line.processDiffuser ((float) in[(size_t) i], data[(size_t) i], (i & 1) != 0);
        benchmark::DoNotOptimize (data.data());
    }
    countFrames (state);
}
BENCHMARK (BM_DelayLine_Diffuser);

// ---- resampling -----------------------------------------------------------------------------

/** Per input frame at 48 kHz: 48000 -> 44100 (down), or per output frame at 48 kHz for
    44100 -> 48000 (up, fed 441/480 of a block). */
void BM_Resampler_48kTo44k1 (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    std::unique_ptr<Resampler::ResamplerCore> core;
    // create() fills the pointer with a core for the given pair of rates.
    Resampler::create (core, 48000, 44100);
    const auto in = noiseBlock (13, 0.8);
    // processSample returns how many outputs it wrote here, and the array has room for four.
    double out[4];
    for (auto _ : state)
    {
        int produced = 0;
        for (int i = 0; i < blockSize; ++i)
            produced += core->processSample (in[(size_t) i], out);
        // The running count is observed, so the calls cannot be dropped.
        benchmark::DoNotOptimize (produced);
        benchmark::DoNotOptimize (out[0]);
    }
    countFrames (state);
}
BENCHMARK (BM_Resampler_48kTo44k1);

void BM_Resampler_44k1To48k (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    std::unique_ptr<Resampler::ResamplerCore> core;
    Resampler::create (core, 44100, 48000);
    const auto in = noiseBlock (14, 0.8);
    double out[4];
    // Accumulates across all iterations, so the item count and the rate below cover every output
    // sample that was produced.
    int64_t produced = 0;
    for (auto _ : state)
    {
        // 512 × 147 / 160 = 470 input samples per iteration, using integer division; 147/160 is
        // 44100/48000, so about 512 samples come out.
        for (int i = 0; i < blockSize * 147 / 160; ++i)
            produced += core->processSample (in[(size_t) i], out);
        benchmark::DoNotOptimize (out[0]);
    }
    state.SetItemsProcessed (produced);
    // kIsRate with kInvert turns the total into seconds per produced output frame.
    state.counters["per_frame"] = benchmark::Counter ((double) produced, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (BM_Resampler_44k1To48k);

/** Per stereo frame at 48 kHz, down to 44.1 kHz and back up, as the Bit Crusher converts. Argument
    0: each channel's converters one after the other; 1: the two channels' twins side by side. */
void BM_Resampler_StereoRoundTrip (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    // Argument 1 uses the paired calls; argument 0 calls each channel separately.
    const bool paired = state.range (0) != 0;
    Resampler::Downsampler downL (48000, 44100), downR (48000, 44100);
    Resampler::Upsampler upL (44100, 48000), upR (44100, 48000);
    const auto inL = noiseBlock (15, 0.8), inR = noiseBlock (16, 0.8);
    double midL[4], midR[4], outL[4], outR[4];
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // m is the number of 44.1 kHz samples produced for this frame. In the unpaired case
            // only the left count is read, and it drives both upsamplers.
            int m = 0;
            if (paired)
            {
                // The left converter takes the right twin as an argument and processes both
                // channels in one call.
                m = downL.processSamplePair (downR, inL[(size_t) i], inR[(size_t) i], midL, midR);
            }
            else
            {
                m = downL.processSample (inL[(size_t) i], midL);
                downR.processSample (inR[(size_t) i], midR);
            }
            // Feeds each intermediate sample to the upsamplers, so the up side runs m times for
            // this input frame.
            for (int k = 0; k < m; ++k)
            {
                if (paired)
                {
                    upL.processSamplePair (upR, midL[k], midR[k], outL, outR);
                }
                else
                {
                    upL.processSample (midL[k], outL);
                    upR.processSample (midR[k], outR);
                }
            }
        }
        benchmark::DoNotOptimize (outL[0]);
        benchmark::DoNotOptimize (outR[0]);
    }
    countFrames (state);
}
// Runs the separate case (0) and the paired case (1).
BENCHMARK (BM_Resampler_StereoRoundTrip)->Arg (0)->Arg (1)->ArgName ("paired");
} // namespace
