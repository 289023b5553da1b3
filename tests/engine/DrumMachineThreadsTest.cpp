// The drum machine between its threads: Solo and Mute changed on two threads at once leave the
// verdict the final values give.
#include <gtest/gtest.h>

#include "engine/DrumMachineCore.h"
#include "engine/DrumMachineParameterManager.h"
#include "parameters/StateParameter.h"
#include "support/InstrumentRender.h"

#include <atomic>
#include <thread>

using TestSupport::InstrumentOutput;
using TestSupport::InstrumentRig;

namespace
{
/** Two threads that start each round together, the second after a short spin that changes from
    round to round, so their steps meet at every offset. */
class RoundStarter
{
public:
    void begin (int round) noexcept { started.store (round, std::memory_order_release); }
    void waitFor (int round) const noexcept
    {
        // Spinning first keeps the start tight; yielding after it keeps a machine with fewer
        // cores than threads going.
        for (int spins = 0; started.load (std::memory_order_acquire) < round; ++spins)
            if (spins > 50000)
                std::this_thread::yield();
    }

private:
    std::atomic<int> started { -1 };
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
    RoundStarter soloStart, muteStart;
    std::atomic<int> soloDone { -1 }, muteDone { -1 };

    // The automation thread turns one instrument's Solo on, the other thread another's Mute.
    std::thread soloThread ([&] {
        for (int round = 0; round < rounds; ++round)
        {
            soloStart.waitFor (round);
            for (volatile int spin = 0; spin < (round * 37) % 4000;)
                spin = spin + 1;
            pairs[(size_t) (round % DrumMachine::numInstruments)].second->setBoolValue (true, true);
            soloDone.store (round, std::memory_order_release);
        }
    });
    std::thread muteThread ([&] {
        for (int round = 0; round < rounds; ++round)
        {
            muteStart.waitFor (round);
            pairs[(size_t) ((round + 5) % DrumMachine::numInstruments)].first->setBoolValue (true, true);
            muteDone.store (round, std::memory_order_release);
        }
    });

    int wrongRounds = 0, firstWrong = -1;
    for (int round = 0; round < rounds; ++round)
    {
        muteStart.begin (round);
        soloStart.begin (round);
        while (soloDone.load (std::memory_order_acquire) < round || muteDone.load (std::memory_order_acquire) < round)
            std::this_thread::yield();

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
    muteThread.join();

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
