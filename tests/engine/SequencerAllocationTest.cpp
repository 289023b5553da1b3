// The sequencer on the audio thread allocates nothing.

#include <gtest/gtest.h>

#include "SequencerRig.h"
#include "support/AllocationCounter.h"

#include <thread>

TEST (SequencerRealtime, AMinuteOfTheDensestPatternWithSwitchingAndTapsAllocatesNothing)
{
    FlagSweeper sweeper;
    SequencerRig rig (48000.0, 512);
    rig.sequencer.attachTo (sweeper);
    rig.host.recordsSent = false;

    // 18 tracks on every step, flam and four sub-steps alternating, "1/64" at 300 BPM, in two
    // patterns of different lengths.
    for (const int index : { 0, 1 })
    {
        auto& p = rig.pattern (index);
        p.setLength (index == 0 ? 64 : 37);
        p.setRate (0);
        p.setShuffle (index == 0 ? 0 : 60);
        for (int t = 0; t < 18; ++t)
            for (int i = 0; i < 64; ++i)
                p.getTrack (t)->setStep (i, StepOn | StepAccent | (i % 2 == 0 ? StepFlam : StepSubStep4));
    }
    rig.sequencer.setTapMode (true);
    for (long long s = 1000; s < 48000LL * 60; s += 4321)
        rig.host.addTap (s, (int) (s % 18), s % 2 == 0);
    for (long long s = 500; s < 48000LL * 60; s += 77777)
        rig.host.addMidiInput (s, juce::MidiMessage::noteOn (1, 38, (juce::uint8) 90));
    rig.host.setTempo (300.0);
    rig.host.play (0.0);
    rig.host.run (10); // the first block outside the count: nothing more is set up later

    std::size_t allocations = 0;
    std::thread audio ([&rig, &allocations] {
        const TestSupport::AllocationCounter::Scope counting;
        for (int second = 0; second < 60; ++second)
        {
            rig.sequencer.setQueuedPattern (second % 2);
            if (second == 30)
                rig.host.setHostLink (true);
            if (second % 20 == 19)
                rig.sequencer.requestStartStop();
            rig.host.run (48000);
        }
        allocations = counting.getCount();
    });
    audio.join();
    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (rig.host.numSent, 300000) << "the densest pattern was played";
}

