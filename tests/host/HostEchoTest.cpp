#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
/** What the host hears of its parameters, from whatever thread tells it. */
struct HostEar : public juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        heard.emplace_back (index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::mutex mutex;
    std::vector<std::pair<int, float>> heard;
};

/** Runs a callback inside the parameter's synchronous notification, on the notifying thread. */
struct InsideNotification : public Parameter::Listener
{
    void parameterChanged (Parameter*) override
    {
        // Once: the callback's own changes notify again.
        if (! fired && whileHostApplies && std::this_thread::get_id() == hostThread)
        {
            fired = true;
            whileHostApplies();
        }
    }
    std::thread::id hostThread;
    std::function<void()> whileHostApplies;
    bool fired = false;
};
} // namespace

TEST (HostEcho, AGuiChangeMadeWhileTheHostSetsTheSameParameterReachesTheHostAndTheHostsOwnDoesNot)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    PluginAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    auto& plugin = processor.getPlugin();
    Parameter* parameter = nullptr;
    auto& manager = plugin.getParameterManager();
    for (int i = 0; i < manager.getNumParameters() && parameter == nullptr; ++i)
        if (manager.getParameterAt (i)->isAutomatable() && plugin.findHostSlot (manager.getParameterAt (i)) < 0)
            parameter = manager.getParameterAt (i);
    ASSERT_NE (parameter, nullptr);
    plugin.assignHostSlot (7, parameter, false);
    auto* hostParameter = processor.getParameters()[7];

    HostEar ear;
    processor.addListener (&ear);

    // The GUI moves the parameter exactly while the host's value is being applied on the host's
    // thread (inside its notification).
    InsideNotification inside;
    parameter->addSyncListener (&inside);
    float guiValue = -1.0f;
    inside.whileHostApplies = [&]
    {
        std::thread gui ([&]
        {
            parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.0f : 1.0f, true);
            guiValue = parameter->getNormalisedValue();
        });
        gui.join();
    };

    std::thread host ([&]
    {
        inside.hostThread = std::this_thread::get_id();
        hostParameter->setValue (0.5f);
    });
    host.join();

    parameter->removeSyncListener (&inside);
    processor.removeListener (&ear);

    ASSERT_EQ (ear.heard.size(), 1u) << "the GUI's change reaches the host once; the host's own is not echoed";
    EXPECT_EQ (ear.heard[0].first, 7);
    EXPECT_FLOAT_EQ (ear.heard[0].second, guiValue);
}

TEST (HostEcho, TwoHostThreadsSettingOneParameterNeverUnmarkEachOther)
{
    PluginAudioProcessor processor;
    auto& plugin = processor.getPlugin();
    auto& manager = plugin.getParameterManager();
    Parameter* parameter = nullptr;
    for (int i = 0; i < manager.getNumParameters() && parameter == nullptr; ++i)
        if (manager.getParameterAt (i)->isAutomatable() && plugin.findHostSlot (manager.getParameterAt (i)) < 0)
            parameter = manager.getParameterAt (i);
    ASSERT_NE (parameter, nullptr);
    plugin.assignHostSlot (10, parameter, false);
    auto* hostParameter = processor.getParameters()[10];

    HostEar ear;
    processor.addListener (&ear);

    // Host thread A applies a value; inside its notification host thread B applies another to
    // the same slot and finishes first. A's value must still not come back to the host.
    InsideNotification inside;
    parameter->addSyncListener (&inside);
    inside.whileHostApplies = [&] { std::thread ([&] { hostParameter->setValue (0.25f); }).join(); };
    std::thread ([&]
    {
        inside.hostThread = std::this_thread::get_id();
        hostParameter->setValue (0.75f);
    }).join();
    parameter->removeSyncListener (&inside);
    processor.removeListener (&ear);

    EXPECT_TRUE (ear.heard.empty()) << "neither host value may be echoed";
}
