// The audio thread takes no lock but one hold of the core lock per block, counted lock by lock:
// blocks of host automation, learnt controllers and notes on one thread and on threads that take
// turns (hosts that run blocks on a pool of workers), and one block after which the host set
// thousands of values.

#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "support/LockCounter.h"
#include "HostSlotAutomation.h"

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using TestSupport::LockCounter;
using HostSlotAutomation::automateSlots;

namespace
{
constexpr double hostRate = 44100.0;
constexpr int hostBlockSize = 256;

/** Locks taken per mutex, summed over counted stretches of one or more threads. */
struct LockTally
{
    void add (const LockCounter::Counts& counts)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        for (size_t e = 0; e < counts.numEntries; ++e)
            perMutex[counts.entries[e].mutex] += counts.entries[e].count;
        others += counts.others;
    }
    size_t of (const void* lock) const
    {
        const auto found = perMutex.find (lock);
        return found != perMutex.end() ? found->second : 0;
    }
    size_t allExcept (const std::set<const void*>& known) const
    {
        size_t total = others;
        for (const auto& [lock, count] : perMutex)
            total += known.count (lock) == 0 ? count : 0;
        return total;
    }

    std::mutex mutex;
    std::map<const void*, size_t> perMutex;
    size_t others = 0;
};

/** Threads that take turns at running the host's blocks, as a host with a pool of workers hands
    a track's next block to whichever worker is free. Block b runs on thread b % count; its work
    alone is counted (the hand-over's own locks are not the block's). */
class TakingTurns
{
public:
    TakingTurns (int count, LockTally& tallyToUse) : tally (tallyToUse)
    {
        for (int t = 0; t < count; ++t)
            threads.emplace_back ([this, t, count] { serve (t, count); });
    }

    ~TakingTurns()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        turnChanged.notify_all();
        for (auto& thread : threads)
            thread.join();
    }

    /** Runs the work once on the thread whose turn it is and waits for it. counted: whether its
        locks go into the tally. */
    void run (std::function<void()> work, bool counted)
    {
        std::unique_lock<std::mutex> lock (mutex);
        pending = std::move (work);
        pendingCounted = counted;
        ++requested;
        turnChanged.notify_all();
        turnChanged.wait (lock, [this] { return done == requested; });
    }

private:
    void serve (int index, int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            turnChanged.wait (lock, [&] { return finished || (requested > done && (int) (done % (size_t) count) == index); });
            if (finished)
                return;
            auto work = std::move (pending);
            const bool counted = pendingCounted;
            lock.unlock();

            if (counted)
                LockCounter::start();
            work();
            if (counted)
                tally.add (LockCounter::stop());

            lock.lock();
            ++done;
            turnChanged.notify_all();
        }
    }

    LockTally& tally;
    std::mutex mutex;
    std::condition_variable turnChanged;
    std::function<void()> pending;
    bool pendingCounted = false;
    size_t requested = 0, done = 0;
    bool finished = false;
    std::vector<std::thread> threads;
};

/** The host adapter with its editor open, prepared, and the mutex of its core lock. */
class AudioThreadLocks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! LockCounter::isAvailable())
            GTEST_SKIP() << "ThreadSanitizer keeps the lock functions to itself";

        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<PluginAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        window.reset (processor->createEditor());
        ASSERT_NE (window, nullptr);

        coreMutex = LockCounter::findOnlyMutexLockedBy ([this] { const CoreLock::Scoped hold (plugin().getCoreLock(), CoreLock::messageSide); });
        ASSERT_NE (coreMutex, nullptr) << "the core lock is one mutex, taken once";
    }

    void TearDown() override
    {
        if (processor != nullptr)
            processor->releaseResources();
        window.reset();
        processor.reset();
    }

    BasePlugin& plugin() { return processor->getPlugin(); }

    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> window;
    const void* coreMutex = nullptr;
};

/** Blocks of automation, controllers and notes on one thread or on two that take turns. */
class AudioThreadLocksOnThreads : public AudioThreadLocks, public ::testing::WithParamInterface<int>
{
};

std::string threadsLabel (const ::testing::TestParamInfo<int>& info)
{
    return info.param == 1 ? "OneThread" : std::to_string (info.param) + "ThreadsTakingTurns";
}
} // namespace

TEST_P (AudioThreadLocksOnThreads, BlocksOfAutomationControllersAndNotesHoldTheCoreLockOnceEachAndTakeNoOtherLockOfOurs)
{
    auto& manager = plugin().getParameterManager();

    // 48 automated slots; controllers 0 to 7 drive eight of their parameters, whose new values
    // go back to the host through JUCE's own listener locks.
    constexpr int numSlots = 48;
    const auto automated = automateSlots (*processor, numSlots);
    ASSERT_EQ (automated.size(), (size_t) numSlots);
    auto& map = plugin().getMidiControlMap();
    std::vector<juce::AudioProcessorParameter*> echoed;
    for (int slot = 0; slot < numSlots && echoed.size() < 8; ++slot)
        if (auto* parameter = plugin().getHostSlotParameter (slot);
            manager.canBeMidiControlled (parameter) && dynamic_cast<StringParameter*> (parameter) == nullptr)
        {
            map.assign (parameter, (int) echoed.size());
            echoed.push_back (automated[(size_t) slot]);
        }
    ASSERT_EQ (echoed.size(), 8u);

    processor->prepareToPlay (hostRate, hostBlockSize);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), hostBlockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    // JUCE's listener locks, which a value sent to the host takes.
    std::set<const void*> listenerMutexes;
    {
        const LockCounter::Scope counting;
        for (auto* hostParameter : echoed)
            hostParameter->sendValueChangedMessageToListeners (hostParameter->getValue());
        const auto counts = counting.getCounts();
        for (size_t e = 0; e < counts.numEntries; ++e)
            if (counts.entries[e].mutex != coreMutex)
                listenerMutexes.insert (counts.entries[e].mutex);
    }
    ASSERT_FALSE (listenerMutexes.empty()) << "the counter sees JUCE's listener locks";

    const int numThreads = GetParam();
    constexpr int numBlocks = 400;
    LockTally tally;
    float peak = 0.0f;
    {
        TakingTurns threads (numThreads, tally);
        // A first block on each thread: whatever a first block sets up lazily is not the steady
        // state.
        for (int t = 0; t < numThreads; ++t)
            threads.run ([&] { processor->processBlock (buffer, midi); }, false);

        for (int block = 0; block < numBlocks; ++block)
        {
            threads.run ([&, block]
            {
                // The host's automation comes on the block's thread before the block, as VST3's
                // does.
                const float phase = (float) (block % 64) / 63.0f;
                for (size_t p = 0; p < automated.size(); ++p)
                    automated[p]->setValue (std::fmod (phase + (float) p * 0.02f, 1.0f));

                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 12, (juce::uint8) 100), (block * 37) % hostBlockSize);
                midi.addEvent (juce::MidiMessage::noteOn (1, 38 + block % 9, (juce::uint8) 80), (block * 11 + 128) % hostBlockSize);
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + (block + 6) % 12), (block * 5) % hostBlockSize);
                for (int controller = 0; controller < (int) echoed.size(); ++controller)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, (block * 3 + controller * 9) % 128),
                                   (controller * 29 + block) % hostBlockSize);
                processor->processBlock (buffer, midi);
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, hostBlockSize));
            },
                         true);
        }
    }

    const auto coreHolds = tally.of (coreMutex);
    std::size_t listenerLocks = 0;
    for (const auto* mutex : listenerMutexes)
        listenerLocks += tally.of (mutex);
    std::set<const void*> known (listenerMutexes);
    known.insert (coreMutex);
    const auto otherLocks = tally.allExcept (known);
    std::printf ("%d thread(s), per block: %.2f of the core lock, %.2f JUCE listener locks, %.2f others\n", numThreads,
                 (double) coreHolds / numBlocks, (double) listenerLocks / numBlocks, (double) otherLocks / numBlocks);

    EXPECT_GT (peak, 0.01f) << "the notes sounded";
    EXPECT_EQ (coreHolds, (size_t) numBlocks) << "one hold of the core lock per block";
    EXPECT_EQ (otherLocks, 0u) << "locks other than the core lock's and JUCE's parameter-listener locks";
    EXPECT_GT (listenerLocks, 0u) << "the controllers' values went back to the host";
}

INSTANTIATE_TEST_SUITE_P (Hosts, AudioThreadLocksOnThreads, ::testing::Values (1, 2), threadsLabel);

// A host may send every slot's value several times before one block (a pool that caught up, a
// dense automation lane): still one hold, and each slot's last value is the one the block plays.
TEST_F (AudioThreadLocks, ABlockAfterThousandsOfValuesHoldsTheCoreLockOnceAndPlaysEachSlotsLastValue)
{
    auto& manager = plugin().getParameterManager();
    auto* bassDrumMute = manager.findParameterByName ("BD Mute");
    ASSERT_NE (bassDrumMute, nullptr);
    plugin().assignHostSlot (0, bassDrumMute, false);
    const auto automated = automateSlots (*processor, BasePlugin::numHostSlots);
    ASSERT_EQ (automated.size(), (size_t) BasePlugin::numHostSlots);
    auto* muteSlot = automated[0];

    // Every other slot ends where it started, so that the mute alone decides what the block plays.
    std::vector<float> startValues;
    for (auto* slot : automated)
        startValues.push_back (slot->getValue());

    processor->prepareToPlay (hostRate, hostBlockSize);
    juce::AudioBuffer<float> buffer (processor->getTotalNumOutputChannels(), hostBlockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    constexpr int rounds = 8; // 8 values for each of 512 slots: 4,096 values before the block
    LockTally tally;
    TakingTurns thread (1, tally);
    thread.run ([&] { processor->processBlock (buffer, midi); }, false);

    const auto blockAfterValues = [&] (bool lastMute)
    {
        float peak = 0.0f;
        thread.run ([&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                const bool last = round == rounds - 1;
                for (size_t s = 1; s < automated.size(); ++s)
                    automated[s]->setValue (last ? startValues[s] : std::fmod (0.37f * (float) (round + 1) + 0.013f * (float) s, 1.0f));
                // The mute flips with every round, the last round leaving it as asked.
                const bool mute = ((rounds - 1 - round) % 2 == 0) == lastMute;
                automated[0]->setValue (mute ? 1.0f : 0.0f);
            }
            midi.clear();
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 0);
            processor->processBlock (buffer, midi);
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                peak = juce::jmax (peak, buffer.getMagnitude (channel, 0, hostBlockSize));
        },
                    true);
        return peak;
    };

    const float mutedPeak = blockAfterValues (true);
    EXPECT_EQ (muteSlot->getValue(), 1.0f);
    EXPECT_EQ (tally.of (coreMutex), 1u) << "one hold of the core lock for the block and its 4,096 values";
    for (int block = 0; block < 8; ++block)
        thread.run ([&] { midi.clear(); processor->processBlock (buffer, midi); }, false);
    const float soundingPeak = blockAfterValues (false);
    EXPECT_EQ (muteSlot->getValue(), 0.0f);
    EXPECT_EQ (tally.of (coreMutex), 2u) << "one hold of the core lock for the block and its 4,096 values";

    EXPECT_LT (mutedPeak, 1.0e-4f) << "the bass drum's last value was Mute on";
    EXPECT_GT (soundingPeak, 0.05f) << "the bass drum's last value was Mute off";
}
