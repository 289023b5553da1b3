// The drum machine between its threads: Solo and Mute changed on two threads at once leave the
// verdict the final values give, and a host that prepares while a block runs finds the block
// finished first.
#include <gtest/gtest.h>

#include "engine/DrumMachineCore.h"
#include "engine/DrumMachineParameterManager.h"
#include "parameters/StateParameter.h"
#include "support/InstrumentRender.h"
#include "support/LockCounter.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using TestSupport::InstrumentOutput;
using TestSupport::InstrumentRig;
using TestSupport::LockCounter;

namespace
{
/** A round number one thread gives and another waits for. The waiting thread spins first, which
    keeps the start of a round tight while both threads run, then waits blocked. The spin grows
    after a wait it ended and shrinks after one it did not, so that on a machine with fewer free
    cores than threads the waits soon block instead of keeping the other thread from a core. */
class RoundSignal
{
public:
    void give (int round)
    {
        given.store (round);
        if (sleepers.load() > 0)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            woken.notify_all();
        }
    }

    /** Called by one thread only. */
    void waitFor (int round)
    {
        for (int spins = 0; spins < spinLimit; ++spins)
            if (given.load (std::memory_order_acquire) >= round)
            {
                spinLimit = std::min (2 * spinLimit, longestSpin);
                return;
            }
        spinLimit = std::max (spinLimit / 2, shortestSpin);
        std::unique_lock<std::mutex> lock (mutex);
        sleepers.fetch_add (1);
        woken.wait (lock, [&] { return given.load() >= round; });
        sleepers.fetch_sub (1);
    }

private:
    static constexpr int shortestSpin = 8000, longestSpin = 1000000;
    int spinLimit = longestSpin;
    std::atomic<int> given { -1 }, sleepers { 0 };
    std::mutex mutex;
    std::condition_variable woken;
};
} // namespace

TEST (DrumMachineThreads, SoloOnOneThreadAndMuteOnAnotherLeaveTheVerdictOfTheFinalValues)
{
    InstrumentRig rig (48000.0, 256);
    auto& plugin = rig.plugin();
    auto& core = *plugin.getEngineCore();
    const auto& pairs = plugin.getDrumMachineManager().instrumentMuteSolo;
    for (const auto& [mute, solo] : pairs)
    {
        ASSERT_NE (mute, nullptr);
        ASSERT_NE (solo, nullptr);
        mute->setBoolValue (false, true);
        solo->setBoolValue (false, true);
    }

    constexpr int rounds = 8000;
    RoundSignal soloStart, soloDone;

    // The automation thread turns one instrument's Solo on while this thread turns another's Mute
    // on; the Solo comes after a short spin that changes from round to round, so the two steps
    // meet at every offset.
    std::thread soloThread ([&] {
        for (int round = 0; round < rounds; ++round)
        {
            soloStart.waitFor (round);
            for (volatile int spin = 0; spin < (round * 37) % 4000;)
                spin = spin + 1;
            pairs[(size_t) (round % DrumMachine::numInstruments)].second->setBoolValue (true, true);
            soloDone.give (round);
        }
    });

    int wrongRounds = 0, firstWrong = -1;
    for (int round = 0; round < rounds; ++round)
    {
        soloStart.give (round);
        pairs[(size_t) ((round + 5) % DrumMachine::numInstruments)].first->setBoolValue (true, true);
        soloDone.waitFor (round);

        // One Solo is on: that instrument alone may sound, whatever was muted meanwhile.
        const int soloed = round % DrumMachine::numInstruments;
        bool wrong = false;
        {
            const CoreLock::Scoped hold (plugin.getCoreLock(), CoreLock::messageSide);
            for (int t = 0; t < DrumMachine::numInstruments; ++t)
                wrong = wrong || core.getInstrumentSlot (t)->audible != (t == soloed);
        }
        if (wrong && wrongRounds++ == 0)
            firstWrong = round;

        pairs[(size_t) soloed].second->setBoolValue (false, true);
        pairs[(size_t) ((round + 5) % DrumMachine::numInstruments)].first->setBoolValue (false, true);
    }
    soloThread.join();

    EXPECT_EQ (wrongRounds, 0) << "rounds that left other instruments audible beside the soloed one (the first: "
                               << firstWrong << ")";

    // And as sound: with instrument 0 soloed and instrument 1 muted, a note of instrument 1 stays
    // silent, one of instrument 0 sounds.
    pairs[0].second->setBoolValue (true, true);
    pairs[1].first->setBoolValue (true, true);
    const auto& drumMap = plugin.getDrumMap();
    int noteOf0 = -1, noteOf1 = -1;
    for (int note = 0; note < 128; ++note)
    {
        const int instrument = drumMap.getInstrumentForNote (note);
        if (instrument == 0 && noteOf0 < 0)
            noteOf0 = note;
        if (instrument == 1 && noteOf1 < 0)
            noteOf1 = note;
    }
    ASSERT_GE (noteOf0, 0);
    ASSERT_GE (noteOf1, 0);
    rig.noteAt (10, noteOf1);
    EXPECT_EQ (InstrumentOutput::peak (rig.render (4096).output (0)), 0.0f);
    rig.noteAt (10, noteOf0);
    EXPECT_GT (InstrumentOutput::peak (rig.render (4096).output (0)), 0.01f);
}

namespace
{
/** A transport whose first reading, made inside the block, has the host prepare again with a
    smaller block on another thread. The reading goes on once the preparation has returned, or has
    asked for the core lock while the block holds it: whatever a preparation does before it waits
    for that lock, it does inside the block. Where the lock cannot be watched, the reading goes on
    once the preparation has begun. */
class PreparingPlayHead : public juce::AudioPlayHead
{
public:
    PreparingPlayHead (juce::AudioProcessor& processorToPrepare, const CoreLock& lockOfTheCore)
        : processor (processorToPrepare), coreLock (lockOfTheCore)
    {
    }

    ~PreparingPlayHead() override
    {
        if (preparation.joinable())
            preparation.join();
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (armed.exchange (false))
        {
            preparation = std::thread ([this] {
                {
                    const std::lock_guard<std::mutex> lock (handOver);
                    preparingThread = std::this_thread::get_id();
                }
                signal (began);
                processor.prepareToPlay (48000.0, 64);
                signal (returned);
            });
            const bool blockHoldsTheLock = coreLock.isHeldByCurrentThread();
            std::unique_lock<std::mutex> lock (handOver);
            changed.wait (lock, [&] { return returned || (askedForTheLock && blockHoldsTheLock) || (began && ! lockWatched); });
            returnedInsideTheBlock = returned;
        }
        PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (0.0);
        info.setIsPlaying (false);
        return info;
    }

    /** The watch's call, on a thread that asks for the core lock: only the preparation's counts
        (the block's own hold asked before it). */
    void lockAsked() const
    {
        {
            const std::lock_guard<std::mutex> lock (handOver);
            if (std::this_thread::get_id() != preparingThread)
                return;
            askedForTheLock = true;
        }
        changed.notify_all();
    }

    juce::AudioProcessor& processor;
    const CoreLock& coreLock;
    mutable std::atomic<bool> armed { false };
    bool lockWatched = false;
    mutable std::thread preparation;
    mutable bool returnedInsideTheBlock = false;

private:
    void signal (bool& event) const
    {
        {
            const std::lock_guard<std::mutex> lock (handOver);
            event = true;
        }
        changed.notify_all();
    }

    mutable std::mutex handOver;
    mutable std::condition_variable changed;
    mutable std::thread::id preparingThread;
    mutable bool began = false, askedForTheLock = false, returned = false;
};
} // namespace

TEST (DrumMachineThreads, APreparationWhileABlockRunsWaitsForTheBlockWhoseNotesSound)
{
    InstrumentRig rig (48000.0, 512);
    auto& processor = rig.processor();
    PreparingPlayHead playHead (processor, rig.plugin().getCoreLock());
    processor.setPlayHead (&playHead);

    // The core lock's mutex is the one taken here; the preparation's asks for it are watched.
    std::unique_ptr<LockCounter::Watch> watch;
    if (LockCounter::isAvailable())
    {
        const auto* coreMutex = LockCounter::findOnlyMutexLockedBy ([&rig] { const CoreLock::Scoped hold (rig.plugin().getCoreLock(), CoreLock::messageSide); });
        ASSERT_NE (coreMutex, nullptr) << "the core lock is one mutex, taken once";
        watch = std::make_unique<LockCounter::Watch> (coreMutex, [&playHead] { playHead.lockAsked(); });
        playHead.lockWatched = true;
    }

    juce::AudioBuffer<float> buffer (32, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 127), 100);
    midi.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 127), 400);
    playHead.armed.store (true);
    processor.processBlock (buffer, midi);
    ASSERT_TRUE (playHead.preparation.joinable()) << "the block did not read the transport";
    playHead.preparation.join();
    watch.reset();

    EXPECT_FALSE (playHead.returnedInsideTheBlock) << "the preparation ran inside the block";
    bool finite = true;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            finite = finite && std::isfinite (buffer.getSample (channel, i));
    EXPECT_TRUE (finite);
    // The block's notes were played in it: the first at its sample.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 100), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 100, 412), 0.01f) << "the block's notes were lost";

    // The new size holds from the next block on, a host block longer than it included.
    processor.setPlayHead (&rig.playHead());
    rig.noteAt (10, 36);
    const auto after = rig.render (2048, 512);
    EXPECT_TRUE (after.allFinite());
    EXPECT_GT (InstrumentOutput::peak (after.output (0)), 0.01f);
}
