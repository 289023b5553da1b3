// The whole instrument as a host runs it: the host adapter's processing (block processing, the
// sequencer walking every sample, the core with the product's voices, the mix into 16 outputs) at
// 48 kHz in blocks of 256 and 64. Scenes: idle with the transport stopped; the default groove; a
// full kit on all 17 tracks with both effect buses working. Qualities Normal and Ultra.
//
// "per_frame" is the time one sample frame takes; one core at 48 kHz has 20.83 us per frame, so
// the share of one core is per_frame / 20.83 us.

#include "BenchSupport.h"

#include "engine/Pattern.h"
#include "engine/Tamborel.h"
#include "engine/Track.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr double rate = 48000.0;
// The Active switches of the ten effects, by FX id: Distortion, EQ 1, EQ 2, Delay, Reverb, Chorus,
// Bit Crusher, Dynamics 1, Dynamics 2, Filter.
constexpr int fxActiveIndex[10] { 184, 196, 211, 226, 236, 249, 260, 270, 290, 310 };

enum Scene
{
    idle = 0,
    defaultGroove = 1,
    fullKit = 2
};

class Transport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        return info;
    }
    void advance (int n)
    {
        if (playing)
            ppq += n * 120.0 / (60.0 * rate);
    }
    bool playing = false;
    double ppq = 0.0;
};

void setTrack (Tamborel& plugin, int track, const char* steps)
{
    plugin.getSequencer().getBank().getPattern (0).getTrack (track)->parseStepsText (steps);
}

class Instrument
{
public:
    Instrument (int blockSize, Scene scene, const char* quality, int fxOff = -1)
        : block (blockSize), buffer (32, blockSize)
    {
        processor = std::make_unique<PluginAudioProcessor>();
        processor->setPlayHead (&transport);
        auto& plugin = static_cast<Tamborel&> (processor->getPlugin());
        auto& manager = plugin.getParameterManager();
        manager.setText (100009, quality);

        if (scene != idle)
        {
            // A classic 32-step groove: kick, snare and clap on the backbeat, closed and open hats.
            plugin.getSequencer().getBank().getPattern (0).setLength (32);
            setTrack (plugin, 0, "O.....o...o.....O.....o...o..o..");
            setTrack (plugin, 2, "....O.......O.......O.......O...");
            setTrack (plugin, 4, "............o...............o...");
            setTrack (plugin, 11, "o.o.o.o.o.o.o...o.o.o.o.o.o.o...");
            setTrack (plugin, 12, "..............o...............o.");
        }
        if (scene == fullKit)
        {
            for (int track = 0; track < 18; ++track)
                if (track != 0 && track != 2 && track != 4 && track != 11 && track != 12)
                    setTrack (plugin, track, track % 2 == 0 ? "o..o..o.o..o..o.o..o..o.o..o..o." : "..o...o...o2..o...o...o...o3..o.");
            // Half the kit through Bus 1, half through Bus 2, every effect of both chains on.
            for (int t = 0; t < 17; ++t)
                manager.setText (1000 * (t + 1) + 166, t % 2 == 0 ? "Bus 1" : "Bus 2");
            for (int fx = 0; fx < 10; ++fx)
                manager.setText (fxActiveIndex[fx], fx == fxOff ? "Off" : "On");
        }
        if (scene != idle)
        {
            manager.setText (330, "on");
            transport.playing = true;
        }
        processor->prepareToPlay (rate, block);
        midi.ensureSize (8192);
        for (int i = 0; i < 40; ++i)
            run();
    }

    ~Instrument()
    {
        processor->releaseResources();
        processor.reset();
    }

    void run()
    {
        midi.clear();
        processor->processBlock (buffer, midi);
        transport.advance (block);
    }

    /** Appends the last block's output, channel after channel, as raw floats. */
    void writeTo (std::FILE* file) const
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            std::fwrite (buffer.getReadPointer (channel), sizeof (float), (size_t) block, file);
    }

    /** FNV-1a over the bits of every output sample of the last block, folded into digest. */
    void addToDigest (uint64_t& digest) const
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < block; ++i)
            {
                uint32_t bits;
                const float sample = buffer.getSample (channel, i);
                std::memcpy (&bits, &sample, sizeof (bits));
                for (int byte = 0; byte < 4; ++byte)
                    digest = (digest ^ ((bits >> (8 * byte)) & 0xffu)) * 0x100000001b3ull;
            }
    }

private:
    // The editor and the plug-in's timers need JUCE's message manager for the instrument's life.
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    int block;
    Transport transport;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::unique_ptr<PluginAudioProcessor> processor;
};

void runInstrument (benchmark::State& state, Scene scene, const char* quality, int fxOff = -1)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    const int blockSize = (int) state.range (0);
    Instrument instrument (blockSize, scene, quality, fxOff);
    for (auto _ : state)
        instrument.run();
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
    state.counters["per_frame"] = benchmark::Counter ((double) blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** Not a timing: a digest of five seconds of the scene's output (all 32 channels, every bit),
    as its label, to compare two builds' sound bit for bit. With TAMBOREL_BENCH_OUTPUT_DIR set, the
    output itself also goes to <dir>/<scene>-<block>.f32 (raw floats, block by block), to measure
    how far two builds differ where they are not bit for bit the same. */
void BM_InstrumentOutputDigest (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    const int blockSize = (int) state.range (0);
    const auto scene = (Scene) state.range (1);
    uint64_t digest = 0xcbf29ce484222325ull;
    const char* const outputDir = std::getenv ("TAMBOREL_BENCH_OUTPUT_DIR");
    for (auto _ : state)
    {
        Instrument instrument (blockSize, scene, "Normal");
        std::FILE* file = nullptr;
        if (outputDir != nullptr)
        {
            const auto path = std::string (outputDir) + "/" + std::to_string ((int) scene) + "-" + std::to_string (blockSize) + ".f32";
            file = std::fopen (path.c_str(), "wb");
        }
        digest = 0xcbf29ce484222325ull;
        for (int done = 0; done < (int) (5 * rate); done += blockSize)
        {
            instrument.run();
            instrument.addToDigest (digest);
            if (file != nullptr)
                instrument.writeTo (file);
        }
        if (file != nullptr)
            std::fclose (file);
    }
    char text[32];
    std::snprintf (text, sizeof (text), "digest %016llx", (unsigned long long) digest);
    state.SetLabel (text);
}

void BM_InstrumentIdle (benchmark::State& state) { runInstrument (state, idle, "Normal"); }
void BM_InstrumentDefaultGrooveNormal (benchmark::State& state) { runInstrument (state, defaultGroove, "Normal"); }
void BM_InstrumentDefaultGrooveUltra (benchmark::State& state) { runInstrument (state, defaultGroove, "Ultra"); }
void BM_InstrumentFullKitBothBusesNormal (benchmark::State& state) { runInstrument (state, fullKit, "Normal"); }
void BM_InstrumentFullKitBothBusesUltra (benchmark::State& state) { runInstrument (state, fullKit, "Ultra"); }
/** The full kit with the k-th "Active" switch of the effects off: what that effect costs. */
void BM_InstrumentFullKitWithoutEffect (benchmark::State& state)
{
    runInstrument (state, fullKit, "Normal", (int) state.range (1));
}
} // namespace

BENCHMARK (BM_InstrumentIdle)->Arg (256)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_InstrumentOutputDigest)->ArgsProduct ({ { 256, 64 }, { defaultGroove, fullKit } })->Iterations (1);
BENCHMARK (BM_InstrumentDefaultGrooveNormal)->Arg (256)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_InstrumentDefaultGrooveUltra)->Arg (256)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_InstrumentFullKitBothBusesNormal)->Arg (256)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_InstrumentFullKitBothBusesUltra)->Arg (256)->Arg (64)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_InstrumentFullKitWithoutEffect)->ArgsProduct ({ { 256 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } })->Unit (benchmark::kMicrosecond);
