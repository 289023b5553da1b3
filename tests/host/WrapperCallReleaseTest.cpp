// A host's release while the plug-in tells it of a latency change on JUCE's own message thread
// (a Linux client's, beside the host's threads): the release waits for the notice, but never for
// ever, and what the notice touches of ours outlives it.
#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "host/WrapperCallGate.h"
#include "parameters/ParameterManager.h"
#include "support/ClientsOwnMessageThread.h"
#include "support/LockCounter.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
/** Flags that threads raise and wait for. A wait has a limit only so that a test whose code hangs
    fails instead of stopping the run; it never judges how long anything took. */
class Flags
{
public:
    void raise (bool& flag)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            flag = true;
        }
        changed.notify_all();
    }

    bool isRaised (const bool& flag)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return flag;
    }

    /** Waits until the condition (read under the flags' lock) holds; false after the limit. */
    bool waitUntil (const std::function<bool()>& condition, int limitMilliseconds = 20000)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::milliseconds (limitMilliseconds), condition);
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
};

/** A lock of the host's that any thread may free: the test frees it itself if the releasing thread
    never returns to. */
class HostLock
{
public:
    void lock()
    {
        std::unique_lock<std::mutex> guard (mutex);
        freed.wait (guard, [this] { return ! held; });
        held = true;
    }

    void unlock()
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            held = false;
        }
        freed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable freed;
    bool held = false;
};

/** The wrapper's ear for the host's side of a latency-only notice. */
struct LatencyEar : public juce::AudioProcessorListener
{
    explicit LatencyEar (std::function<void()> onLatency) : heard (std::move (onLatency)) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged && ! details.parameterInfoChanged)
            heard();
    }

    std::function<void()> heard;
};

std::unique_ptr<PluginAudioProcessor> makeVst3Processor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** On the client's own thread: the master limiter switched on (its look-ahead is latency), told
    to the host by the sweep there. */
void changeLatencyOnOwnThread (BasePlugin& plugin)
{
    auto* limiter = plugin.getParameterManager().findParameterByName ("Master Limiter Active");
    ASSERT_NE (limiter, nullptr);
    limiter->setBoolValue (! limiter->getBoolValue(), true);
    plugin.getSweeper().sweep();
}
} // namespace

TEST (WrapperCallRelease, AReleaseWaitsForALatencyNoticeUnderWay)
{
    if (! TestSupport::LockCounter::isAvailable())
        GTEST_SKIP() << "the release's wait is seen through the lock counter, which this build has not";

    auto processor = makeVst3Processor();
    auto& plugin = processor->getPlugin();
    processor->prepareToPlay (48000.0, 256); // the wrapper has connected, and the host plays
    auto* gate = dynamic_cast<WrapperCallGate*> (plugin.getWrapperCalls());
    ASSERT_NE (gate, nullptr);

    // The mutex a release's wait takes: the one a wait locks off the message thread.
    const void* waitMutex = nullptr;
    std::thread ([&] { waitMutex = TestSupport::LockCounter::findOnlyMutexLockedBy ([&] { gate->waitForLatencyNotices (0); }); }).join();
    ASSERT_NE (waitMutex, nullptr);

    // The notice holds on until the release has come to its wait, or has returned.
    Flags flags;
    bool inNotice = false, releaseWaiting = false, releaseReturned = false, returnedDuringNotice = false;
    LatencyEar ear ([&]
    {
        flags.raise (inNotice);
        flags.waitUntil ([&] { return releaseWaiting || releaseReturned; });
        returnedDuringNotice = flags.isRaised (releaseReturned);
    });
    processor->addListener (&ear);

    {
        // The test's thread is the host's releasing thread.
        const auto releasingThread = std::this_thread::get_id();
        const TestSupport::LockCounter::Watch watch (waitMutex, [&]
        {
            if (std::this_thread::get_id() == releasingThread)
                flags.raise (releaseWaiting);
        });
        TestSupport::ClientsOwnMessageThread ownThread ([&] { changeLatencyOnOwnThread (plugin); });
        ASSERT_TRUE (flags.waitUntil ([&] { return inNotice; })) << "no notice on the client's own thread";

        processor->releaseResources();
        flags.raise (releaseReturned);
        ownThread.stop();
    }

    EXPECT_TRUE (flags.isRaised (releaseWaiting)) << "the release waited";
    EXPECT_FALSE (returnedDuringNotice) << "the release returned while the notice still ran";
    processor->removeListener (&ear);
}

TEST (WrapperCallRelease, AReleaseWhoseHostHoldsUpTheNoticeReturnsAndTheNoticeFindsEverythingWhenItEnds)
{
    // A VST3 host that takes a lock of its own around the deactivation and again in its restart,
    // which the notice calls: the notice waits for the releasing thread, and the release must not
    // wait for the notice for ever. The host deletes the processor as soon as it has let go of
    // the lock, while the notice is still on its way back.
    auto processor = makeVst3Processor();
    auto& plugin = processor->getPlugin();
    processor->prepareToPlay (48000.0, 256);

    Flags flags;
    HostLock hostLock;
    bool hostHoldsLock = false, inNotice = false, releaseReturned = false, deletionStarted = false, noticeDone = false,
         deleted = false, noticeDoneBeforeDeletionEnded = false;

    // Listeners are told last-added first: the host's restart, then what follows it in the notice.
    LatencyEar afterTheHost ([&] { flags.raise (noticeDone); });
    LatencyEar host ([&]
    {
        flags.raise (inNotice);
        hostLock.lock();
        flags.waitUntil ([&] { return deletionStarted; });
        // The deletion may run ahead of the notice meanwhile, were it not held back: half a
        // second for it to finish, which it must not.
        flags.waitUntil ([&] { return deleted; }, 500);
        hostLock.unlock();
    });
    processor->addListener (&afterTheHost);
    processor->addListener (&host);

    std::thread releasingThread ([&]
    {
        hostLock.lock();
        flags.raise (hostHoldsLock);
        flags.waitUntil ([&] { return inNotice; });
        processor->releaseResources();
        flags.raise (releaseReturned);
        hostLock.unlock();

        flags.raise (deletionStarted);
        processor.reset();
        noticeDoneBeforeDeletionEnded = flags.isRaised (noticeDone);
        flags.raise (deleted);
    });

    ASSERT_TRUE (flags.waitUntil ([&] { return hostHoldsLock; }));
    TestSupport::ClientsOwnMessageThread ownThread ([&] { changeLatencyOnOwnThread (plugin); });

    const bool returned = flags.waitUntil ([&] { return releaseReturned; });
    EXPECT_TRUE (returned) << "the release still waits for the notice its host holds up";
    if (! returned)
    {
        // Undo the hang: the host lets go, so the notice and then the release can end.
        flags.raise (deletionStarted);
        hostLock.unlock();
    }
    EXPECT_TRUE (flags.waitUntil ([&] { return deleted; })) << "the processor was never deleted";
    releasingThread.join();
    ownThread.stop();

    EXPECT_TRUE (noticeDoneBeforeDeletionEnded) << "the processor was deleted while its notice still ran";
}
