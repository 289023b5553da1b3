// When the plug-in calls into the format wrapper that hosts it: only once the wrapper has
// connected, only inside a host call on the host's thread or on a message thread that is the
// host's own, and a change made elsewhere is told once at the next such point. The wrapper is
// stood in for by a listener on the processor, which is how JUCE's wrappers hear the plug-in.
#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** The wrapper's ear: what it was told and on which thread. */
struct WrapperEar : public juce::AudioProcessorListener
{
    struct Heard
    {
        std::thread::id thread;
        bool parameterInfo = false, latency = false;
        int valueIndex = -1;
        float value = 0.0f;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        heard.push_back ({ std::this_thread::get_id(), false, false, index, newValue });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        heard.push_back ({ std::this_thread::get_id(), details.parameterInfoChanged, details.latencyChanged });
    }

    int count (bool Heard::*what)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        int n = 0;
        for (const auto& h : heard)
            n += h.*what ? 1 : 0;
        return n;
    }
    std::vector<Heard> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (heard, {});
    }

    std::mutex mutex;
    std::vector<Heard> heard;
};

/** Runs work on a juce::Thread made the message thread meanwhile: JUCE's Linux plug-in clients
    dispatch their messages on such a thread of their own, beside the host's calls. The test's
    thread is the message thread again afterwards. */
void onClientsOwnMessageThread (std::function<void()> work)
{
    struct OwnMessageThread : juce::Thread
    {
        explicit OwnMessageThread (std::function<void()> w) : juce::Thread ("own message thread"), work (std::move (w)) {}
        void run() override
        {
            juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
            work();
            finished.store (true, std::memory_order_release);
        }
        std::function<void()> work;
        // JUCE's wait for a thread's exit polls: this flag is what orders the work before what
        // the test does afterwards.
        std::atomic<bool> finished { false };
    };
    OwnMessageThread thread (std::move (work));
    thread.startThread();
    thread.waitForThreadToExit (-1);
    EXPECT_TRUE (thread.finished.load (std::memory_order_acquire));
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

std::unique_ptr<PluginAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** An automatable parameter in no host slot. */
Parameter* freeParameter (BasePlugin& plugin, int skip = 0)
{
    auto& manager = plugin.getParameterManager();
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i); parameter->isAutomatable() && plugin.findHostSlot (parameter) < 0 && skip-- == 0)
            return parameter;
    return nullptr;
}

/** A latency-affecting parameter: the master limiter's switch, whose look-ahead is latency. */
Parameter* limiterSwitch (BasePlugin& plugin)
{
    return plugin.getParameterManager().findParameterByName ("Master Limiter Active");
}

/** A host's call into the processor that changes nothing: a state request. */
void hostCall (PluginAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
}
} // namespace

TEST (WrapperCallRule, NothingIsToldBeforeAConnectingWrapperHasConnectedAndItIsToldOnceAfterwards)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2 })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        auto processor = makeProcessor (type);
        auto& plugin = processor->getPlugin();
        WrapperEar ear;
        processor->addListener (&ear);

        // The wrapper connects after the construction, between the host's calls: the message
        // thread, even the host's own, tells it nothing meanwhile.
        plugin.assignHostSlot (3, freeParameter (plugin), true);
        plugin.assignHostSlot (4, freeParameter (plugin), true);
        plugin.getSweeper().sweep();
        EXPECT_EQ (ear.count (&WrapperEar::Heard::parameterInfo), 0);

        hostCall (*processor);
        EXPECT_EQ (ear.count (&WrapperEar::Heard::parameterInfo), 1) << "two changes, told once";
        plugin.getSweeper().sweep();
        EXPECT_EQ (ear.count (&WrapperEar::Heard::parameterInfo), 1) << "and never again";
        processor->removeListener (&ear);
    }
}

TEST (WrapperCallRule, WrappersWithoutAConnectionAreToldAtOnceOnTheHostsMessageThread)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_AAX,
                             juce::AudioProcessor::wrapperType_Undefined })
    {
        SCOPED_TRACE (juce::AudioProcessor::getWrapperTypeDescription (type));
        auto processor = makeProcessor (type);
        auto& plugin = processor->getPlugin();
        EXPECT_EQ (processor->getLatencySamples(), plugin.getLatencySamples()) << "told as the construction ended";

        WrapperEar ear;
        processor->addListener (&ear);
        plugin.assignHostSlot (3, freeParameter (plugin), true);
        EXPECT_EQ (ear.count (&WrapperEar::Heard::parameterInfo), 1);
        processor->removeListener (&ear);
    }
}

TEST (WrapperCallRule, OnTheClientsOwnMessageThreadALatencyIsToldAtOnceAndTheRestWaitsForTheHostsNextCall)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& plugin = processor->getPlugin();
    processor->prepareToPlay (48000.0, 256); // the wrapper has connected, and the host plays
    auto* slotParameter = freeParameter (plugin);
    plugin.assignHostSlot (7, slotParameter, false);
    auto* limiter = limiterSwitch (plugin);
    ASSERT_NE (limiter, nullptr);
    const int latencyBefore = processor->getLatencySamples();

    // A latency-only notice reads no parameter list and JUCE's clients take it on any thread, so
    // it goes at once (a host that keeps its editor closed makes no other call for it); the
    // parameter information and the slots' values wait for the host.
    WrapperEar ear;
    processor->addListener (&ear);
    std::thread::id ownThread;
    onClientsOwnMessageThread ([&]
    {
        ownThread = std::this_thread::get_id();
        plugin.assignHostSlot (8, freeParameter (plugin), true);
        limiter->setBoolValue (true, true);
        slotParameter->setNormalisedValue (0.25f, true);
        slotParameter->setNormalisedValue (0.75f, true);
        plugin.getSweeper().sweep();
    });
    const auto toldAtOnce = ear.take();
    ASSERT_EQ (toldAtOnce.size(), 1u) << "the latency alone";
    EXPECT_TRUE (toldAtOnce[0].latency);
    EXPECT_FALSE (toldAtOnce[0].parameterInfo);
    EXPECT_EQ (toldAtOnce[0].thread, ownThread);
    EXPECT_EQ (processor->getLatencySamples(), plugin.getLatencySamples());
    EXPECT_NE (processor->getLatencySamples(), latencyBefore);

    // The host's next call, here on another thread of the host's, tells each other change once.
    std::thread ([&] { hostCall (*processor); }).join();
    const auto heard = ear.take();
    int parameterInfo = 0, latency = 0, values = 0;
    for (const auto& h : heard)
    {
        parameterInfo += h.parameterInfo ? 1 : 0;
        latency += h.latency ? 1 : 0;
        if (h.valueIndex == 7)
        {
            ++values;
            EXPECT_FLOAT_EQ (h.value, slotParameter->getNormalisedValue()) << "the value current when told";
        }
    }
    EXPECT_EQ (parameterInfo, 1);
    EXPECT_EQ (latency, 0) << "told already";
    EXPECT_EQ (values, 1);
    processor->releaseResources();
    processor->removeListener (&ear);
}

TEST (WrapperCallRule, OnTheClientsOwnMessageThreadNothingIsToldBeforeTheWrapperConnectedOrWhileTheHostDoesNotPlay)
{
    for (const bool prepared : { false, true })
    {
        SCOPED_TRACE (prepared ? "connected, released" : "connecting");
        auto processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
        auto& plugin = processor->getPlugin();
        if (prepared)
        {
            processor->prepareToPlay (48000.0, 256);
            processor->releaseResources();
        }
        auto* limiter = limiterSwitch (plugin);
        ASSERT_NE (limiter, nullptr);
        const int latencyBefore = processor->getLatencySamples();

        // Before the wrapper has connected it may still be filling its lists; a host that has
        // stopped playing may be taking the wrapper apart. Its next call tells the latency.
        WrapperEar ear;
        processor->addListener (&ear);
        onClientsOwnMessageThread ([&]
        {
            limiter->setBoolValue (true, true);
            plugin.getSweeper().sweep();
        });
        EXPECT_TRUE (ear.take().empty());
        EXPECT_EQ (processor->getLatencySamples(), latencyBefore);

        std::thread ([&] { hostCall (*processor); }).join();
        EXPECT_EQ (ear.count (&WrapperEar::Heard::latency), 1);
        EXPECT_EQ (processor->getLatencySamples(), plugin.getLatencySamples());
        EXPECT_NE (processor->getLatencySamples(), latencyBefore);
        processor->removeListener (&ear);
    }
}

TEST (WrapperCallRule, ChangesAHostCallMakesAreToldOnTheHostsThreadBeforeTheCallReturns)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_LV2);
    auto& plugin = processor->getPlugin();
    processor->prepareToPlay (48000.0, 256); // the wrapper has connected

    // A state with a slot map and the limiter on, handed over on a thread of the host's (JUCE's
    // LV2 client restores states there).
    auto* limiter = limiterSwitch (plugin);
    ASSERT_NE (limiter, nullptr);
    plugin.assignHostSlot (2, freeParameter (plugin), false);
    limiter->setBoolValue (true, true);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    limiter->setBoolValue (false, true);
    plugin.assignHostSlot (9, freeParameter (plugin), false);
    const int latencyWithout = processor->getLatencySamples();

    WrapperEar ear;
    processor->addListener (&ear);
    std::thread::id hostThread;
    std::thread ([&]
    {
        hostThread = std::this_thread::get_id();
        processor->setStateInformation (state.getData(), (int) state.getSize());
    }).join();

    const auto heard = ear.take();
    int parameterInfo = 0;
    for (const auto& h : heard)
    {
        EXPECT_EQ (h.thread, hostThread) << "told inside the host's call";
        parameterInfo += h.parameterInfo ? 1 : 0;
    }
    EXPECT_EQ (parameterInfo, 1);
    EXPECT_EQ (processor->getLatencySamples(), plugin.getLatencySamples());
    EXPECT_NE (processor->getLatencySamples(), latencyWithout) << "the state's limiter is on";
    processor->releaseResources();
    processor->removeListener (&ear);
}

TEST (WrapperCallRule, ValuesFromTheAudioThreadAndTheHostsThreadsGoAtOnce)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto& plugin = processor->getPlugin();
    auto* slotParameter = freeParameter (plugin);
    plugin.assignHostSlot (5, slotParameter, false);

    WrapperEar ear;
    processor->addListener (&ear);
    const float newValue = slotParameter->getNormalisedValue() < 0.5f ? 1.0f : 0.0f;
    std::thread ([&] { slotParameter->setNormalisedValue (newValue, true); }).join();
    const auto heard = ear.take();
    ASSERT_EQ (heard.size(), 1u) << "the wrappers take values from any thread but their own message thread";
    EXPECT_EQ (heard[0].valueIndex, 5);
    EXPECT_FLOAT_EQ (heard[0].value, newValue);
    processor->removeListener (&ear);
}
