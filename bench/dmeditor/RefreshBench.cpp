// One tick of the drum-machine editor's 25 ms refresh on a skin of every element it binds, at the
// product's two widths: with every meter and light moving (the engine renders a loud full kit
// between ticks, every instrument and key flagged) and with the engine idle (nothing changes).
// "per_tick" is the time of one refreshGui call; "share_of_period" that time over 25 ms (a fraction).

#include "BenchSupport.h"

#include "dmeditor/DrumMachineEditor.h"
#include "dmeditor/DrumMachineSkinFixture.h"
#include "engine/DrumMachine.h"
#include "engine/DrumMachineCore.h"
#include "engine/Tamborel.h"
#include "host/PluginAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr int tickSamples = 1200; // 25 ms at 48 kHz

class EditorRig
{
public:
    EditorRig (int scale, bool moving) : buffer (32, tickSamples)
    {
        processor = std::make_unique<PluginAudioProcessor>();
        auto& plugin = static_cast<Tamborel&> (processor->getPlugin());
        editor = dynamic_cast<DrumMachineEditor*> (plugin.getEditor());
        DrumMachineSkin::Options options;
        options.scale = scale;
        DrumMachineSkin::apply (*editor, options);

        auto& manager = plugin.getParameterManager();
        if (moving)
        {
            auto& pattern = plugin.getSequencer().getBank().getPattern (0);
            pattern.setLength (16);
            for (int track = 0; track < 17; ++track)
                pattern.getTrack (track)->parseStepsText ("O.o.O.o.O.o.O.o.");
            for (int t = 0; t < 17; ++t)
                manager.setText (1000 * (t + 1) + 166, t % 2 == 0 ? "Bus 1" : "Bus 2");
            for (const int index : { 184, 196, 211, 226, 236, 249, 260, 270, 290, 310 })
                manager.setText (index, "On");
            manager.setText (330, "on");
            plugin.getSequencer().requestStartStop();
        }
        processor->prepareToPlay (BenchSupport::benchRate, tickSamples);
        for (int i = 0; i < 8; ++i)
            render();
        editor->refreshGui (true);
    }

    ~EditorRig()
    {
        processor->releaseResources();
        processor.reset();
    }

    /** 25 ms of the engine; while moving, every instrument and key is flagged as triggered. */
    void render()
    {
        midi.clear();
        processor->processBlock (buffer, midi);
    }

    void flagEverything()
    {
        auto& plugin = static_cast<Tamborel&> (processor->getPlugin());
        for (int t = 0; t < 17; ++t)
            if (auto* instrument = plugin.getEngineCore()->getInstrumentSlot (t))
                instrument->activityFlag.store (1);
        for (auto& note : plugin.getDrumMap().noteActivity)
            note.store (1);
    }

    juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::unique_ptr<PluginAudioProcessor> processor;
    DrumMachineEditor* editor = nullptr;
};

void report (benchmark::State& state)
{
    state.counters["per_tick"] = benchmark::Counter (1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["share_of_period"] = benchmark::Counter (0.025, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EditorRefreshMoving (benchmark::State& state)
{
    EditorRig rig ((int) state.range (0), true);
    for (auto _ : state)
    {
        state.PauseTiming();
        rig.render();
        rig.flagEverything();
        state.ResumeTiming();
        rig.editor->refreshGui (true);
    }
    report (state);
}

void BM_EditorRefreshIdle (benchmark::State& state)
{
    EditorRig rig ((int) state.range (0), false);
    for (auto _ : state)
        rig.editor->refreshGui (true);
    report (state);
}
} // namespace

BENCHMARK (BM_EditorRefreshMoving)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorRefreshIdle)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
