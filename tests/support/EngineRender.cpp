/*
 * Builds a minimal plug-in around a drum machine core that a factory makes, and prepares both as a
 * host would, so tests can drive the engine offline. Parameter changes made through setNormalised,
 * setValue, setInt and setBool go through handOver. It stores routing values itself and gives
 * every change to the core under the message-side lock. Notes queued with noteAt are played by
 * render, which walks the host's blocks and splits each one at every note's sample. Each chunk is
 * rendered under the audio-side lock, and its source signals are recorded and mixed through the
 * routing table.
 */
#include "support/EngineRender.h"

#include "core/BasePlugin.h"
#include "engine/TamborelParameterManager.h"
#include "parameters/Parameter.h"
#include "support/TestVoices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TestSupport
{
namespace
{
/** The plug-in around the core: identity texts, the core, and prepare handed to the core. */
class EnginePlugin : public BasePlugin
{
public:
    // The manager's parameter groups are created here, before any core exists, so the core the
    // factory makes finds them in place.
    EnginePlugin() : BasePlugin (std::make_unique<TamborelParameterManager> (nullptr))
    {
        auto& manager = getDrumMachineManager();
        manager.createStripParameters();
        manager.createOutputRoutingParameters();
        manager.createRoutingEnabledParameters();
        manager.createPresetNameParameters();
    }

    // The cast holds because the constructor gave BasePlugin a TamborelParameterManager.
    DrumMachineParameterManager& getDrumMachineManager() { return static_cast<DrumMachineParameterManager&> (getParameterManager()); }

    juce::String getProductName() const override { return "Engine Render"; }
    juce::String getShortProductName() const override { return "EngineRender"; }
    juce::String getCategory() const override { return "Test"; }
    juce::String getVersion() const override { return "1.0.0"; }
    juce::String getProductPage() const override { return "https://example.invalid"; }
    juce::String getYear() const override { return "2024"; }
    juce::String getBuildDate() const override { return "2024-10-23"; }
    juce::String getBuildId() const override { return "0"; }
    juce::String getBranch() const override { return "test"; }
    juce::String getReleaseVersion() const override { return "1.0.0"; }
    bool hasMainPresetKind() override { return false; }
    BasePluginCore* getCore() override { return core; }

    void prepare (bool rateChanged, bool blockChanged) override
    {
        // The pointer is null until EngineRender has made the core and set it, and a prepare that
        // comes before then is dropped.
        if (core != nullptr)
            core->prepare (rateChanged, blockChanged);
    }

    DrumMachineCore* core = nullptr;
};
} // namespace

TestVoiceCore::TestVoiceCore (BasePlugin& plugin, ParameterManager& manager, const VoiceFactory& makeVoice)
    : DrumMachineCore (plugin, manager)
{
    for (int t = 0; t < numInstruments; ++t)
    {
        auto& voice = voices[(size_t) t];
        // With a factory, each instrument gets the factory's voice, and a null answer leaves that
        // instrument without one. With no factory, every instrument gets an ImpulseVoice.
        voice = makeVoice ? makeVoice (plugin.getSampleRateConstants(), t) : nullptr;
        if (voice == nullptr && ! makeVoice)
            voice = std::make_unique<ImpulseVoice> (plugin.getSampleRateConstants());
        setInstrument (t, voice.get());
    }
}

EngineRender::CoreFactory EngineRender::testVoices (const TestVoiceCore::VoiceFactory& makeVoice)
{
    // makeVoice is captured by value, so the returned factory keeps working after the caller's
    // function has gone.
    return [makeVoice] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TestVoiceCore> (plugin, manager, makeVoice);
    };
}

EngineRender::EngineRender (double sampleRate, int size, const CoreFactory& makeCore, const Setup& setup)
    : rate (sampleRate), blockSize (size)
{
    auto enginePlugin = std::make_unique<EnginePlugin>();
    // The core is made against the plug-in before hostPlugin takes ownership, and the plug-in's
    // core pointer is set before any prepare can reach it.
    engineCore = makeCore (*enginePlugin, enginePlugin->getDrumMachineManager());
    enginePlugin->core = engineCore.get();
    hostPlugin = std::move (enginePlugin);

    // Every source starts routed to output 0, and only the master source to output 1.
    for (auto& r : routing)
        r.store (0);
    routing[OutputMixer::masterSource].store (1);

    // As the plug-in starts: every value pushed, then the host prepares (which snaps every
    // smoothed value to its target).
    engineCore->pushAllParameters();
    // The setup runs after the push and before prepare, so anything it sets is already in place
    // when prepare snaps the smoothed values.
    if (setup)
        setup (*this);
    hostPlugin->prepareFromHost (rate, blockSize);
    for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
        setAudible (t, true);
}

EngineRender::~EngineRender()
{
    // The core goes first, while the plug-in it was made against is still alive.
    engineCore.reset();
    hostPlugin.reset();
}

DrumMachineParameterManager& EngineRender::manager() noexcept { return static_cast<DrumMachineParameterManager&> (hostPlugin->getParameterManager()); }
BasePlugin& EngineRender::plugin() noexcept { return *hostPlugin; }

Parameter& EngineRender::parameter (int index)
{
    auto* p = manager().getParameter (index);
    EXPECT_NE (p, nullptr) << "no parameter " << index;
    // The failed expectation is recorded first; the throw keeps the caller from dereferencing a
    // null parameter.
    if (p == nullptr)
        throw std::runtime_error ("no such parameter");
    return *p;
}

void EngineRender::handOver (Parameter& p)
{
    // The plug-in's own part: routing values and routing-enabled switches are stored without the
    // core lock; everything goes to the core too, as the plug-in hands every value over.
    const int index = p.getIndex();
    // Index 503 routes source 3 to the parameter's int value. Index 562 enables the route of
    // firstInstrumentSource + 2, 553 that of firstTriggerSource + 1, and 551 that of bus1Source +
    // 1.
    if (index >= 500 && index < 500 + OutputMixer::numSources)
        setOutputRouting (index - 500, p.getIntValue());
    else if (index >= 560 && index < 560 + DrumMachineCore::numInstruments)
        setRoutingEnabled (OutputMixer::firstInstrumentSource + index - 560, p.getBoolValue());
    else if (index >= 552 && index < 555)
        setRoutingEnabled (OutputMixer::firstTriggerSource + index - 552, p.getBoolValue());
    else if (index == 550 || index == 551)
        setRoutingEnabled (OutputMixer::bus1Source + index - 550, p.getBoolValue());

    const CoreLock::Scoped lock (hostPlugin->getCoreLock(), CoreLock::messageSide);
    engineCore->parameterChanged (&p);
}

void EngineRender::setNormalised (int index, float n)
{
    auto& p = parameter (index);
    p.setNormalisedValue (n, false);
    handOver (p);
}

void EngineRender::setValue (int index, float v)
{
    auto& p = parameter (index);
    p.setValue (v, false);
    handOver (p);
}

void EngineRender::setInt (int index, int v)
{
    auto& p = parameter (index);
    p.setIntValue (v, false);
    handOver (p);
}

void EngineRender::setBool (int index, bool v)
{
    auto& p = parameter (index);
    p.setBoolValue (v, false);
    handOver (p);
}

void EngineRender::setOutputRouting (int source, int output)
{
    // A source number outside 0 to numSources - 1 is ignored.
    if (source >= 0 && source < OutputMixer::numSources)
        routing[(size_t) source].store (output);
}

void EngineRender::setRoutingEnabled (int source, bool enabled)
{
    // Buses are looked up by their source number less one. Trigger and instrument sources are
    // looked up by their offset from the first source of their kind.
    if (source == OutputMixer::bus1Source || source == OutputMixer::bus2Source)
        engineCore->getBus (source - 1).setRoutingEnabled (enabled);
    else if (source >= OutputMixer::firstTriggerSource && source < OutputMixer::firstInstrumentSource)
        engineCore->getTrigger (source - OutputMixer::firstTriggerSource).strip.routeEnabled.store (enabled);
    else if (auto* instrument = engineCore->getInstrumentSlot (source - OutputMixer::firstInstrumentSource))
        instrument->strip.routeEnabled.store (enabled);
}

void EngineRender::setAudible (int instrument, bool audible)
{
    const CoreLock::Scoped lock (hostPlugin->getCoreLock(), CoreLock::messageSide);
    if (auto* source = engineCore->getInstrumentSlot (instrument))
        source->setAudible (audible);
}

void EngineRender::noteAt (int sample, int instrument, double velocity)
{
    // Notes may be queued in any order; render sorts them before it plays them.
    notes.push_back ({ sample, instrument, velocity });
}

EngineResult EngineRender::render (int numSamples)
{
    EngineResult result;
    for (auto& channel : result.outputs)
        channel.assign ((size_t) numSamples, 0.0f);
    for (auto& channel : result.sources)
        channel.assign ((size_t) numSamples, 0.0);

    // The stable sort keeps notes on the same sample in the order they were queued.
    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.sample < b.sample; });
    size_t nextNote = 0;
    OutputMixer::Sources sources;

    for (int blockStart = 0; blockStart < numSamples; blockStart += blockSize)
    {
        // The last block may be shorter: 1000 samples at a block size of 256 give blocks of 256,
        // 256, 256 and 232.
        const int blockEnd = std::min (numSamples, blockStart + blockSize);
        OutputMixer::Outputs outputs;
        for (int o = 0; o < OutputMixer::numOutputs; ++o)
            outputs[(size_t) o] = { result.outputs[(size_t) (2 * o)].data() + blockStart, result.outputs[(size_t) (2 * o + 1)].data() + blockStart };

        int position = blockStart;
        while (position < blockEnd)
        {
            // Every note at or before the current position fires before the chunk renders. With a
            // block size of 256 and one note at 300, the block starting at 256 renders as 256 to
            // 300, then as 300 to 512 after the note.
            while (nextNote < notes.size() && notes[nextNote].sample <= position)
            {
                const CoreLock::Scoped lock (hostPlugin->getCoreLock(), CoreLock::audioSide);
                engineCore->noteOn (notes[nextNote].instrument, notes[nextNote].velocity);
                ++nextNote;
            }
            int chunkEnd = blockEnd;
            // Every note still waiting lies past the current position, so the chunk is never
            // empty. A note beyond the block leaves the chunk ending at the block's end.
            if (nextNote < notes.size())
                chunkEnd = std::min (chunkEnd, notes[nextNote].sample);
            const int n = chunkEnd - position;
            {
                const CoreLock::Scoped lock (hostPlugin->getCoreLock(), CoreLock::audioSide);
                engineCore->renderBlock (n, false);
            }
            engineCore->getSourceSignals (sources);
            for (size_t s = 0; s < sources.size(); ++s)
            {
                // A source with no signal is skipped, and its recorded channels stay at zero.
                if (sources[s].left == nullptr)
                    continue;
                std::copy (sources[s].left, sources[s].left + n, result.sources[2 * s].begin() + position);
                std::copy (sources[s].right, sources[s].right + n, result.sources[2 * s + 1].begin() + position);
            }
            OutputMixer::mix (sources, routing, outputs, n, false);
            position = chunkEnd;
        }
    }
    // The queue is emptied, so a note queued at or past numSamples is dropped and never played by
    // a later render.
    notes.clear();
    return result;
}
} // namespace TestSupport
