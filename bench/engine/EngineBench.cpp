// Render cost of the engine core per frame at 48 kHz in 512-sample blocks: idle, 17 instruments
// through their strips, and the same with both buses full and the master bus working; each at the
// four qualities. With noise sources on the instrument base (the engine's own cost) and with the
// product's core and its voices. Also: the time one FX-order change holds the core lock.

#include "BenchSupport.h"

#include "core/BasePlugin.h"
#include "dsp/blocks/RandomGenerator.h"
#include "engine/DrumMachineCore.h"
#include "engine/TamborelCore.h"
#include "engine/TamborelParameterManager.h"
#include "parameters/Parameter.h"

#include <array>
#include <memory>

namespace
{
/** Steady noise while sounding (it never stops by itself). */
class NoiseVoice : public DrumMachineInstrument
{
public:
    NoiseVoice (const SampleRateConstants& c, uint32_t seed) : DrumMachineInstrument (c), random (seed, 0x9e3779b9u) {}

    void render (int numSamples) override
    {
        if (numSamples <= 0 || numSamples > voiceBuffer.getNumSamples())
            return;
        double* out = voiceBuffer.getWritePointer (0);
        for (int i = 0; i < numSamples; ++i)
            out[i] = sounding ? 0.1 * random.nextDouble() : 0.0;
        DrumMachineInstrument::render (numSamples);
    }

private:
    RandomGenerator random;
};

class BenchCore : public DrumMachineCore
{
public:
    BenchCore (BasePlugin& p, DrumMachineParameterManager& m) : DrumMachineCore (p, m)
    {
        for (int t = 0; t < numInstruments; ++t)
        {
            voices[(size_t) t] = std::make_unique<NoiseVoice> (p.getSampleRateConstants(), (uint32_t) (t + 1));
            setInstrument (t, voices[(size_t) t].get());
        }
    }
    DrumMachineInstrument* getInstrument (int t) override { return getInstrumentSlot (t); }
    std::array<std::unique_ptr<DrumMachineInstrument>, numInstruments> voices;
};

template <typename CoreType>
class BenchPluginOf : public BasePlugin
{
public:
    BenchPluginOf() : BasePlugin (std::make_unique<TamborelParameterManager> (nullptr))
    {
        auto& m = manager();
        m.createStripParameters();
        m.createOutputRoutingParameters();
        m.createRoutingEnabledParameters();
        m.createPresetNameParameters();
        core = std::make_unique<CoreType> (*this, m);
        core->pushAllParameters();
        prepareFromHost (BenchSupport::benchRate, BenchSupport::blockSize);
    }
    ~BenchPluginOf() override { core.reset(); }

    juce::String getProductName() const override { return "Engine Bench"; }
    juce::String getShortProductName() const override { return "EngineBench"; }
    juce::String getCategory() const override { return "Bench"; }
    juce::String getVersion() const override { return "1"; }
    juce::String getProductPage() const override { return {}; }
    juce::String getYear() const override { return "2024"; }
    juce::String getBuildDate() const override { return {}; }
    juce::String getBuildId() const override { return {}; }
    juce::String getBranch() const override { return {}; }
    juce::String getReleaseVersion() const override { return "1"; }
    bool hasMainPresetKind() override { return false; }
    BasePluginCore* getCore() override { return core.get(); }
    void prepare (bool rate, bool block) override
    {
        if (core != nullptr)
            core->prepare (rate, block);
    }

    DrumMachineParameterManager& manager() { return static_cast<DrumMachineParameterManager&> (getParameterManager()); }

    void set (int index, float normalisedOrInt, bool isInt = true)
    {
        auto* p = manager().getParameter (index);
        if (p == nullptr)
            return;
        if (isInt)
            p->setIntValue ((int) normalisedOrInt, false);
        else
            p->setNormalisedValue (normalisedOrInt, false);
        core->parameterChanged (p);
    }

    std::unique_ptr<CoreType> core;
};

using BenchPlugin = BenchPluginOf<BenchCore>;
using ProductPlugin = BenchPluginOf<TamborelCore>;

enum Scenario
{
    idle,
    stripsOnly,
    busesFull
};

/** The scenario's settings; skipFx (0..9) leaves that effect off in busesFull. */
template <typename Plugin>
void setUp (Plugin& plugin, Scenario scenario, int quality, int skipFx = -1)
{
    plugin.set (332, (float) quality);
    if (scenario == idle)
        return;
    auto& core = *plugin.core;
    for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
    {
        core.getInstrumentSlot (t)->setAudible (true);
        core.noteOn (t, 0.8);
    }
    if (scenario != busesFull)
        return;

    constexpr int activeIndex[] { 184, 196, 211, 226, 236, 249, 260, 270, 290, 310 };
    for (int fx = 0; fx < 10; ++fx)
        plugin.set (activeIndex[fx], fx == skipFx ? 0.0f : 1.0f);
    plugin.set (271, 1.0f); // Dynamics 1 as compressor
    plugin.set (311, 1.0f); // Filter LP
    plugin.set (230, 1.0f); // Delay feedback filter LP
    plugin.set (179, 0.5f, false);
    plugin.set (114, 1.0f);
    plugin.set (139, 1.0f);
    for (int band : { 116, 124, 132 })
        plugin.set (band, 1.0f);
    for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
    {
        // Alternate the two buses, entering at slot 1, with a send into the other.
        const int index = 1000 * (t + 1);
        plugin.set (index + 166, (float) (t % 2));
        plugin.set (index + 171, (float) ((t + 1) % 2));
        plugin.set (index + 176, 0.3f, false);
    }
}

template <typename Plugin>
void renderLoop (benchmark::State& state, Plugin& plugin, int restrikeEveryBlocks = 0)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    auto& core = *plugin.core;
    for (int i = 0; i < 20; ++i)
        core.renderBlock (BenchSupport::blockSize, false);
    long block = 0;
    for (auto _ : state)
    {
        const CoreLock::Scoped lock (plugin.getCoreLock(), CoreLock::audioSide);
        // Real voices fall silent: each is struck again in turn, one block apart.
        if (restrikeEveryBlocks > 0)
            for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
                if ((block + t) % restrikeEveryBlocks == 0)
                    core.noteOn (t, 0.8);
        ++block;
        core.renderBlock (BenchSupport::blockSize, false);
        benchmark::DoNotOptimize (core.getMasterOutput().getReadPointer (0)[0]);
    }
    state.counters["ns/frame"] = benchmark::Counter ((double) state.iterations() * BenchSupport::blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames"] = benchmark::Counter ((double) state.iterations() * BenchSupport::blockSize, benchmark::Counter::kIsRate);
}

void BM_EngineRender (benchmark::State& state)
{
    BenchPlugin plugin;
    setUp (plugin, (Scenario) state.range (0), (int) state.range (1));
    renderLoop (state, plugin);
}
BENCHMARK (BM_EngineRender)
    ->ArgNames ({ "scenario", "quality" })
    ->ArgsProduct ({ { idle, stripsOnly, busesFull }, { 0, 1, 2, 3 } })
    ->Unit (benchmark::kMicrosecond);

/** Scenario (c) at Normal with one effect left off: the difference to the full scenario is that
    effect's share. */
void BM_EngineBusesWithoutOneEffect (benchmark::State& state)
{
    BenchPlugin plugin;
    setUp (plugin, busesFull, 1, (int) state.range (0));
    renderLoop (state, plugin);
}
BENCHMARK (BM_EngineBusesWithoutOneEffect)->ArgName ("skippedFx")->DenseRange (0, 9)->Unit (benchmark::kMicrosecond);

/** One FX-order change under the core lock: order, chain latencies, send path, every source. */
void BM_FxOrderChangeUnderTheLock (benchmark::State& state)
{
    BenchPlugin plugin;
    setUp (plugin, busesFull, 1);
    auto* order = plugin.manager().getParameter (177);
    int value = 1234;
    for (auto _ : state)
    {
        value = value == 1234 ? 43210 : 1234;
        order->setIntValue (value, false);
        const CoreLock::Scoped lock (plugin.getCoreLock(), CoreLock::messageSide);
        plugin.core->parameterChanged (order);
    }
}
BENCHMARK (BM_FxOrderChangeUnderTheLock)->Unit (benchmark::kNanosecond);
/** The product's core with its voices, the parameters at their defaults: (a) idle once every
    voice fell silent; (b) the default scene, every instrument struck every quarter second (one
    block apart); (c) (b) with both buses full and the master bus working. */
void BM_TamborelCoreRender (benchmark::State& state)
{
    ProductPlugin plugin;
    const auto scenario = (Scenario) state.range (0);
    setUp (plugin, scenario, (int) state.range (1));
    if (scenario == idle)
    {
        for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
        {
            plugin.core->getInstrumentSlot (t)->setAudible (true);
            plugin.core->noteOn (t, 0.8);
        }
        // Long enough for every voice and every strip to fall silent.
        for (int i = 0; i < 2000; ++i)
            plugin.core->renderBlock (BenchSupport::blockSize, false);
    }
    const int quarterSecond = (int) (0.25 * BenchSupport::benchRate) / BenchSupport::blockSize;
    renderLoop (state, plugin, scenario == idle ? 0 : quarterSecond);
}
BENCHMARK (BM_TamborelCoreRender)
    ->ArgNames ({ "scenario", "quality" })
    ->ArgsProduct ({ { idle, stripsOnly, busesFull }, { 0, 1, 2, 3 } })
    ->Unit (benchmark::kMicrosecond);
} // namespace
