// One randomizer draw: 18 x 64 thresholds and candidate words from a new seed, then the 17
// instrument tracks of a 64-step pattern written at their densities (a draw's whole work on the
// message thread; the pattern editor's relayout it triggers is not part of it).

#include "BenchSupport.h"

#include "dmeditor/Randomizer.h"
#include "engine/DrumMachine.h"
#include "engine/Pattern.h"
#include "engine/Tamborel.h"
#include "host/PluginAudioProcessor.h"

namespace
{
void BM_RandomizerDraw (benchmark::State& state)
{
    PluginAudioProcessor processor;
    auto& plugin = static_cast<Tamborel&> (processor.getPlugin());
    Randomizer randomizer (plugin.getDrumMachineManager());
    randomizer.reseedSource (1);
    Pattern pattern;
    pattern.setLength (64);
    randomizer.pattern = &pattern;
    int draws = 0;
    randomizer.onChanged = [&draws] { ++draws; };

    for (auto _ : state)
    {
        // The history is kept at its limit of 64 seeds, as after a long session.
        randomizer.drawNextSeed();
        benchmark::DoNotOptimize (pattern.tracks[0].getStep (0));
    }
    state.counters["written"] = (double) draws / (double) juce::jmax<juce::int64> (1, state.iterations());
}
} // namespace

BENCHMARK (BM_RandomizerDraw)->Unit (benchmark::kMicrosecond);
