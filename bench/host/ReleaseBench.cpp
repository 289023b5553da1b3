// How long a host's release of the processor takes while a latency notice runs on JUCE's own
// message thread (a Linux client's), with a VST3 host that holds up that notice: its restart takes
// a lock the releasing thread holds around the deactivation. The release must come back on its
// own; the time it takes is the wait it gives the notice. Beside it, a release with no notice
// under way.
//
// Run with a throw-away HOME: the product reads and writes its user folders.

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"
#include "support/ClientsOwnMessageThread.h"

#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace
{
/** The host's side of the notice: its restart takes the host's lock. */
struct BlockingHost : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.latencyChanged)
            return;
        {
            const std::lock_guard<std::mutex> guard (flagMutex);
            inRestart = true;
        }
        flagChanged.notify_all();
        const std::lock_guard<std::mutex> restart (hostLock);
    }

    /** Forgets restarts so far (the preparation's report of the latency is one). */
    void forgetRestarts()
    {
        const std::lock_guard<std::mutex> guard (flagMutex);
        inRestart = false;
    }

    void waitForRestart()
    {
        std::unique_lock<std::mutex> guard (flagMutex);
        flagChanged.wait (guard, [this] { return inRestart; });
        inRestart = false;
    }

    std::mutex hostLock, flagMutex;
    std::condition_variable flagChanged;
    bool inRestart = false;
};

std::unique_ptr<PluginAudioProcessor> makeVst3Processor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

void ReleaseWhileTheHostHoldsUpANotice (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = makeVst3Processor();
    auto& plugin = processor->getPlugin();
    auto* limiter = plugin.getParameterManager().findParameterByName ("Master Limiter Active");
    BlockingHost host;
    processor->addListener (&host);
    const bool heldUp = state.range (0) != 0;

    for (auto _ : state)
    {
        processor->prepareToPlay (48000.0, 256);
        std::unique_lock<std::mutex> hostLock (host.hostLock);
        std::unique_ptr<TestSupport::ClientsOwnMessageThread> ownThread;
        host.forgetRestarts();
        if (heldUp)
        {
            ownThread = std::make_unique<TestSupport::ClientsOwnMessageThread> ([&]
            {
                limiter->setBoolValue (! limiter->getBoolValue(), true);
                plugin.getSweeper().sweep();
            });
            host.waitForRestart();
        }

        const auto start = std::chrono::steady_clock::now();
        processor->releaseResources();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count());

        hostLock.unlock();
        ownThread.reset();
    }
    processor->removeListener (&host);
}
} // namespace

BENCHMARK (ReleaseWhileTheHostHoldsUpANotice)->ArgName ("heldUpNotice")->Arg (0)->Arg (1)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
