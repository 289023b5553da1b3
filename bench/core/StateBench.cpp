// Hosts ask for the state often (autosave): the state document to and from the host chunk, and
// storing and applying the main preset kind, over all 442 definition parameters.

#include "content/Preset.h"
#include "core/BasePlugin.h"
#include "parameters/ParameterManager.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// Used both as the main kind's parameter count and as the bound of the set-up loop below.
constexpr int definitionParameterCount = 442;

/** A plug-in of the framework whose main kind holds every definition parameter. */
class MainKindBenchPlugin : public BasePlugin
{
public:
    explicit MainKindBenchPlugin (const juce::File& root) : BasePlugin (std::make_unique<ParameterManager>())
    {
        // Both data roots are set before setUp() runs.
        setUserDataRoot (root.getChildFile ("user"));
        setCommonDataRoot (root.getChildFile ("common"));
        setUp();
    }

    juce::String getProductName() const override { return "Bench Plug"; }
    juce::String getShortProductName() const override { return "BenchPlug"; }
    juce::String getCategory() const override { return "Bench"; }
    juce::String getVersion() const override { return "1.0.0"; }
    juce::String getProductPage() const override { return {}; }
    juce::String getYear() const override { return "2024"; }
    juce::String getBuildDate() const override { return "2024-10-23"; }
    bool hasMainPresetKind() override { return true; }
    int getMainPresetParameterCount() override { return definitionParameterCount; }
    juce::String getMainPresetVersion() override { return "2.0.3"; }
    bool usesHostAutomationMap() override { return true; }
    // No core object is returned, so the benchmarks run without one.
    BasePluginCore* getCore() override { return nullptr; }
};

/** A plug-in in a temporary folder with a few values away from their defaults. */
struct BenchSetUp
{
    // Moves every 7th parameter, 0, 7, ... 441, which is 64 values, to 0.37 so the state is not
    // all defaults; indexes with no parameter are skipped.
    BenchSetUp()
    {
        root.createDirectory();
        for (int index = 0; index < definitionParameterCount; index += 7)
            if (auto* parameter = plugin.getParameterManager().getParameter (index))
                parameter->setNormalisedValue (0.37f, false);
    }
    // Removes the temporary folder and everything in it.
    ~BenchSetUp() { root.deleteRecursively(); }

    // Members are built in declaration order, so the folder path and the GUI runtime exist before
    // the plugin, and the plugin is destroyed first. The UUID keeps parallel runs from sharing a
    // folder. The folder itself is only created in the constructor body, after the plugin has been
    // built.
    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tamborel-bench-" + juce::Uuid().toString()) };
    juce::ScopedJuceInitialiser_GUI juce;
    MainKindBenchPlugin plugin { root };
};

void StateToHostChunk (benchmark::State& state)
{
    BenchSetUp setUp;
    juce::MemoryBlock chunk;
    for (auto _ : state)
    {
        // Each iteration rebuilds the document and serialises it into the same block, so both
        // steps are timed.
        const auto document = setUp.plugin.createStateXml (0);
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        benchmark::DoNotOptimize (chunk.getData());
    }
    // Reports the chunk size left by the last iteration.
    state.counters["chunkBytes"] = (double) chunk.getSize();
}
BENCHMARK (StateToHostChunk)->Unit (benchmark::kMicrosecond);

void StateFromDocument (benchmark::State& state)
{
    BenchSetUp setUp;
    // The document is built once, so only applying it is timed.
    const auto document = setUp.plugin.createStateXml (0);
    for (auto _ : state)
        setUp.plugin.setStateFromXml (document.get());
}
BENCHMARK (StateFromDocument)->Unit (benchmark::kMicrosecond);

void StoreMainPreset (benchmark::State& state)
{
    BenchSetUp setUp;
    // One Preset is reused, so every iteration after the first overwrites its existing values.
    Preset preset;
    for (auto _ : state)
    {
        setUp.plugin.storePreset (&preset, 0);
        benchmark::DoNotOptimize (preset.getNumValues());
    }
}
BENCHMARK (StoreMainPreset)->Unit (benchmark::kMicrosecond);

void ApplyMainPreset (benchmark::State& state)
{
    BenchSetUp setUp;
    Preset preset;
    // Stored once before the loop, so the timed loop only applies the preset.
    setUp.plugin.storePreset (&preset, 0);
    for (auto _ : state)
        setUp.plugin.loadPreset (&preset, 0, false);
}
BENCHMARK (ApplyMainPreset)->Unit (benchmark::kMicrosecond);
} // namespace
