// Cost per sample of the instrument slots at 48 kHz: one strip asleep (only its smoother runs),
// awake with the default settings, awake with all four filters and the compressor, a trigger
// output while its edge runs, and twenty awake strips in one block.

#include "BenchSupport.h"
#include "engine/DrumMachineTrigger.h"
#include "parameters/FloatParameter.h"

#include <memory>

namespace
{
/** Writes a fixed block into its voice buffer, as a voice would. */
class BlockVoice : public DrumMachineInstrument
{
public:
    // The voice is sized, prepared and made audible before any benchmark loop runs, so the loops
    // time only rendering.
    BlockVoice (const SampleRateConstants& rateConstants, std::vector<double> samples)
        : DrumMachineInstrument (rateConstants), block (std::move (samples))
    {
        setBlockSize (BenchSupport::blockSize);
        prepare();
        setAudible (true);
    }

    void render (int numSamples) override
    {
        // This copies numSamples samples from the stored block into channel 0 before the base
        // render runs the strip, so numSamples must not exceed the block's length.
        voiceBuffer.copyFrom (0, 0, block.data(), numSamples);
        DrumMachineInstrument::render (numSamples);
    }

    void setRow (int row, float value)
    {
        // The range is widened to contain the value: 80 gives a range of 0 to 80, −6 gives −6 to
        // 1, and 1 gives 0 to 1.
        const FloatParameter parameter (row, "row", std::min (0.0f, value), std::max (1.0f, value), value);
        strip.setParameter (row, parameter);
    }

private:
    std::vector<double> block;
};

std::unique_ptr<BlockVoice> makeVoice (double amplitude)
{
    // Every voice gets the same seed, so the twenty strips below all process identical input.
    return std::make_unique<BlockVoice> (BenchSupport::rateConstants(), BenchSupport::noiseBlock (777u, amplitude));
}

void runBlocks (benchmark::State& state, DrumMachineInstrument& instrument)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    for (auto _ : state)
    {
        instrument.render (BenchSupport::blockSize);
        benchmark::DoNotOptimize (instrument.strip.mainOut.getReadPointer (0));
    }
    BenchSupport::countFrames (state);
}
} // namespace

static void ChannelStripAsleep (benchmark::State& state)
{
    // An amplitude of 0.0 scales the block, so this voice is fed a silent input.
    auto voice = makeVoice (0.0);
    runBlocks (state, *voice);
}
BENCHMARK (ChannelStripAsleep);

static void ChannelStripAwakeWithDefaults (benchmark::State& state)
{
    auto voice = makeVoice (0.5);
    runBlocks (state, *voice);
}
BENCHMARK (ChannelStripAwakeWithDefaults);

static void ChannelStripAllFiltersAndCompressor (benchmark::State& state)
{
    auto voice = makeVoice (0.5);
    voice->setRow (ChannelStrip::filterEqActiveRow, 1.0f);
    voice->setRow (ChannelStrip::loCutActiveRow, 1.0f);
    voice->setRow (ChannelStrip::loCutFreqRow, 80.0f);
    voice->setRow (ChannelStrip::hiCutActiveRow, 1.0f);
    voice->setRow (ChannelStrip::hiCutFreqRow, 12000.0f);
    voice->setRow (ChannelStrip::peak1ActiveRow, 1.0f);
    voice->setRow (ChannelStrip::peak1GainRow, 6.0f);
    voice->setRow (ChannelStrip::peak2ActiveRow, 1.0f);
    voice->setRow (ChannelStrip::peak2GainRow, -6.0f);
    voice->setRow (ChannelStrip::compressorActiveRow, 1.0f);
    // Look-ahead is set to 0 and the stereo spread to 1, alongside the filters and the compressor.
    voice->setRow (ChannelStrip::compressorLookAheadRow, 0.0f);
    voice->setRow (ChannelStrip::stereoSpreadRow, 1.0f);
    // Settling the smoothed values before timing keeps parameter ramps out of the measured blocks.
    voice->strip.settleSmoothedValues();
    runBlocks (state, *voice);
}
BENCHMARK (ChannelStripAllFiltersAndCompressor);

static void TriggerOutputWhileItsEdgeRuns (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    DrumMachineTrigger trigger (BenchSupport::rateConstants());
    trigger.setBlockSize (BenchSupport::blockSize);
    trigger.prepare();
    trigger.setAudible (true);
    for (auto _ : state)
    {
        // Fired every block, so the band-limited edge is always being computed.
        trigger.trigger (0.0);
        trigger.render (BenchSupport::blockSize);
        benchmark::DoNotOptimize (trigger.strip.mainOut.getReadPointer (0));
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (TriggerOutputWhileItsEdgeRuns);

static void TwentyAwakeStripsInOneBlock (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    std::vector<std::unique_ptr<BlockVoice>> voices;
    // Each voice owns its own strip, so this measures twenty independent strips rendered one after
    // another.
    for (int i = 0; i < 20; ++i)
        voices.push_back (makeVoice (0.5));
    for (auto _ : state)
    {
        for (auto& voice : voices)
            voice->render (BenchSupport::blockSize);
        // Only the last strip's output is handed to DoNotOptimize, after all twenty have rendered.
        benchmark::DoNotOptimize (voices.back()->strip.mainOut.getReadPointer (0));
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (TwentyAwakeStripsInOneBlock);
