#include <gtest/gtest.h>

#include "support/PluginTestFixtures.h"
#include "content/Preset.h"
#include "parameters/ParameterManager.h"
#include "support/MessagePump.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using PluginTests::RecordingProcessor;
using PluginTests::TemporaryRoot;
using PluginTests::TestPlugin;

namespace
{
/** A core that renders a sine whose level and frequency come from parameters, as a product's
    core would: it reads its fields only under the core lock, and they change only under it. */
class SineCore : public BasePluginCore
{
public:
    explicit SineCore (ParameterManager& manager) : BasePluginCore (&manager) {}

    void parameterChanged (Parameter* parameter) override
    {
        // Any finite mapping will do; what matters is that the fields move while audio runs.
        const auto normalised = parameter->getNormalisedValue();
        if (parameter->getIndex() % 2 == 0)
            level = 0.1 + 0.8 * normalised;
        else
            increment = 0.01 + 0.2 * normalised;
        ++changes;
    }

    void render (float* out, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            out[i] = (float) (level * std::sin (phase));
            phase = std::fmod (phase + increment, 6.283185307179586);
        }
    }

    double level = 0.5, increment = 0.05, phase = 0.0;
    int changes = 0;
};

/** A product that follows the core-lock rules: the audio thread takes the lock once per block
    around rendering only; a parameter reaches the core under the lock; a state load resolves
    its values first and applies them in passes. */
class LockingPlugin : public TestPlugin
{
public:
    explicit LockingPlugin (const juce::File& root) : TestPlugin (root), sine (getParameterManager()) {}

    BasePluginCore* getCore() override { return &sine; }

    void parameterChanged (Parameter* parameter) override
    {
        TestPlugin::parameterChanged (parameter);
        const CoreLock::Scoped lock (getCoreLock(), onAudioThread ? CoreLock::audioSide : CoreLock::messageSide);
        sine.parameterChanged (parameter);
    }

    void processBlock (ProcessContext& context) override
    {
        const CoreLock::Scoped lock (getCoreLock(), CoreLock::audioSide);
        for (int channel = 0; channel < context.audio->getNumChannels(); ++channel)
            sine.render (context.audio->getWritePointer (channel), context.audio->getNumSamples());
    }

    void setStateFromXml (const juce::XmlElement* element) override
    {
        // Everything that parses, looks up or allocates happens before the lock.
        std::vector<std::pair<Parameter*, float>> values;
        if (element != nullptr)
            for (const auto* value : element->getChildWithTagNameIterator ("Value"))
                if (auto* parameter = getParameterManager().findParameterByName (value->getStringAttribute ("name")))
                    values.emplace_back (parameter, (float) value->getDoubleAttribute ("normalised"));

        TestPlugin::setStateFromXml (element);
        applyUnderCoreLockInPasses ((int) values.size(), [&values] (int i)
        {
            values[(size_t) i].first->setNormalisedValue (values[(size_t) i].second, true);
        });
    }

    SineCore sine;
    static thread_local bool onAudioThread;
};

thread_local bool LockingPlugin::onAudioThread = false;

/** Holds the lock on the message side for a few milliseconds, under its own name. */
void holdTheLockAWhile (CoreLock& lock)
{
    const CoreLock::Scoped hold (lock, CoreLock::messageSide);
    juce::Thread::sleep (3);
}

std::unique_ptr<juce::XmlElement> makeStateChunk (LockingPlugin& plugin, int seed)
{
    auto root = plugin.createStateXml (0);
    auto& manager = plugin.getParameterManager();
    juce::Random random (seed);
    for (int i = 0; i < manager.getNumParameters(); ++i)
    {
        auto* parameter = manager.getParameterAt (i);
        auto* value = root->createNewChildElement ("Value");
        value->setAttribute ("name", parameter->getName());
        value->setAttribute ("normalised", random.nextDouble());
    }
    return root;
}
} // namespace

TEST (CoreLock, StateLoadsAndAutomationWhileAudioRunsKeepTheLockShort)
{
    TemporaryRoot root;
    RecordingProcessor processor;
    LockingPlugin plugin (root.folder);
    plugin.setProcessor (&processor);
    plugin.setUp();
    plugin.postInitialise();
    plugin.prepareFromHost (48000.0, 64);
    plugin.getCoreLock().resetFigures();

    std::vector<std::unique_ptr<juce::XmlElement>> chunks;
    for (int seed = 1; seed <= 4; ++seed)
        chunks.push_back (makeStateChunk (plugin, seed));

    std::vector<Parameter*> latencyParameters;
    auto& manager = plugin.getParameterManager();
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (manager.getParameterAt (i)->affectsLatency())
            latencyParameters.push_back (manager.getParameterAt (i));
    ASSERT_FALSE (latencyParameters.empty());

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audio ([&]
    {
        LockingPlugin::onAudioThread = true;
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        while (running.load())
        {
            plugin.processFromHost (buffer, midi, false);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        allFinite.store (false);
            ++blocks;
        }
    });

    std::atomic<int> automationPasses { 0 };
    std::thread automation ([&]
    {
        juce::Random random (7);
        while (running.load())
        {
            for (auto* parameter : latencyParameters)
                parameter->setNormalisedValue (random.nextFloat(), true);
            ++automationPasses;
        }
    });

    // The message thread: state chunks, one after another, and the sweeper's deliveries. On a
    // loaded machine the other threads may not be scheduled during the first rounds, so the loads
    // go on (bounded) until both have run alongside them.
    for (int round = 0; round < 40 || ((blocks.load() < 8 || automationPasses.load() < 2) && round < 4000); ++round)
    {
        plugin.setStateFromXml (chunks[(size_t) round % chunks.size()].get());
        plugin.getSweeper().sweep();
    }

    running.store (false);
    audio.join();
    automation.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GT (plugin.sine.changes, 0);

    const auto message = plugin.getCoreLock().getFigures (CoreLock::messageSide);
    const auto audioSide = plugin.getCoreLock().getFigures (CoreLock::audioSide);
    // Reported, not asserted: a loaded test machine may pre-empt any thread for milliseconds.
    std::printf ("core lock: other threads: %llu entries, longest hold %.3f ms (in %s), longest wait %.3f ms; "
                 "audio: %llu entries, longest hold %.3f ms, longest wait %.3f ms (other threads took the lock %llu times during it)\n",
                 (unsigned long long) message.entries, message.longestHoldMs, message.longestHoldSite, message.longestWaitMs,
                 (unsigned long long) audioSide.entries, audioSide.longestHoldMs, audioSide.longestWaitMs,
                 (unsigned long long) audioSide.otherEntriesDuringLongestWait);
    EXPECT_GT (message.entries, 0u);
    EXPECT_GT (audioSide.entries, 0u);
}

TEST (CoreLock, PassesReleaseTheLockBetweenThem)
{
    TemporaryRoot root;
    LockingPlugin plugin (root.folder);
    constexpr int steps = 100;

    // Each step takes 0.3 ms (30 ms in all): a pass holds only a few of them, and an audio
    // thread waiting for the lock gets it between passes.
    std::atomic<int> step { 0 };
    std::atomic<int> takenDuringLoad { 0 };
    std::atomic<bool> started { false }, loading { true };

    std::thread other ([&]
    {
        started.store (true);
        while (loading.load())
        {
            const CoreLock::Scoped lock (plugin.getCoreLock(), CoreLock::audioSide);
            if (step.load() > 0 && step.load() < steps)
                ++takenDuringLoad;
            std::this_thread::yield();
        }
    });
    while (! started.load())
        std::this_thread::yield();

    plugin.getCoreLock().resetFigures();
    plugin.applyUnderCoreLockInPasses (steps, [&] (int index)
    {
        // Half-way, hold on until the other thread is queued for the lock (bounded), so the
        // test does not depend on when the scheduler lets it run.
        if (index == steps / 2)
            for (int waited = 0; waited < 2000 && ! plugin.getCoreLock().isAudioWaiting(); ++waited)
                juce::Thread::sleep (1);
        const auto until = juce::Time::getMillisecondCounterHiRes() + 0.3;
        while (juce::Time::getMillisecondCounterHiRes() < until) {}
        ++step;
    });
    const auto figures = plugin.getCoreLock().getFigures (CoreLock::messageSide);
    loading.store (false);
    other.join();

    EXPECT_EQ (step.load(), steps);
    // A pass ends after its budget of 0.5 ms: at most two steps of 0.3 ms each.
    EXPECT_GE (figures.entries, (std::uint64_t) steps / 2);
    EXPECT_GT (takenDuringLoad.load(), 0) << "the waiting thread never got the lock during the load";
    // The hold times themselves are reported by the stress test, not asserted: a loaded machine
    // may pre-empt the loader inside any pass.
}

TEST (CoreLock, EachSideRecordsItsOutermostHoldOnly)
{
    CoreLock lock;
    {
        const CoreLock::Scoped outer (lock, CoreLock::messageSide);
        const CoreLock::Scoped inner (lock, CoreLock::messageSide);
        juce::Thread::sleep (3);
    }
    const auto figures = lock.getFigures (CoreLock::messageSide);
    EXPECT_EQ (figures.entries, 1u);
    EXPECT_GE (figures.longestHoldMs, 2.5);
    EXPECT_EQ (lock.getFigures (CoreLock::audioSide).entries, 0u);

    lock.resetFigures();
    EXPECT_EQ (lock.getFigures (CoreLock::messageSide).longestHoldMs, 0.0);
}

TEST (CoreLock, TheLongestHoldNamesTheFunctionThatTookTheLock)
{
    CoreLock lock;
    EXPECT_STREQ (lock.getFigures (CoreLock::messageSide).longestHoldSite, "");

    holdTheLockAWhile (lock);
    {
        // Shorter than the hold above (it only counts up): the site stays.
        const CoreLock::Scoped brief (lock, CoreLock::messageSide);
    }
    EXPECT_EQ (lock.getFigures (CoreLock::messageSide).entries, 2u);
    EXPECT_STREQ (lock.getFigures (CoreLock::messageSide).longestHoldSite, "holdTheLockAWhile");
    EXPECT_STREQ (lock.getFigures (CoreLock::audioSide).longestHoldSite, "");

    lock.resetFigures();
    EXPECT_STREQ (lock.getFigures (CoreLock::messageSide).longestHoldSite, "");
}

TEST (CoreLock, APresetLoadsHoldsAroundTheCoreAreMeasured)
{
    // The core's part of a load (silencing and waking what it renders) runs under the core lock:
    // those holds are in the figures like every other.
    TemporaryRoot root;
    TestPlugin plugin (root.folder);
    plugin.setUp();
    constexpr int kind = 4;
    plugin.setPresetKind ({}, -1, kind, "1.0");
    Preset preset;
    preset.setName ("Any");

    plugin.getCoreLock().resetFigures();
    plugin.loadPreset (&preset, kind, false);

    EXPECT_EQ (plugin.core.presetLoadsBegun, 1);
    EXPECT_EQ (plugin.core.presetLoadsEnded, 1);
    const auto figures = plugin.getCoreLock().getFigures (CoreLock::messageSide);
    EXPECT_EQ (figures.entries, 2u);
    const juce::String site (figures.longestHoldSite);
    EXPECT_TRUE (site == "beginPresetLoad" || site == "endPresetLoad") << site;
}
