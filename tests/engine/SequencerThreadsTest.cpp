// The sequencer shared between the audio thread and the editor: the editor edits patterns, queues
// patterns, switches tap mode and reads the position while the audio thread plays and records
// taps. Run it under ThreadSanitizer to see the sharing; here it checks that everything stays in
// range.

#include <gtest/gtest.h>

#include "SequencerRig.h"

#include <atomic>
#include <thread>

TEST (SequencerThreads, TheEditorEditsAndReadsWhileTheAudioThreadPlays)
{
    SequencerRig rig (48000.0, 256);
    rig.host.recordsSent = false;
    for (const int index : { 0, 1 })
    {
        auto& p = rig.pattern (index);
        p.setLength (16);
        for (int t = 0; t < 18; ++t)
            SequencerRig::fill (p, t, "x.X.x-x.X.x.x.x.");
    }
    for (long long s = 700; s < 48000LL * 2; s += 1999)
        rig.host.addTap (s, (int) (s % 18), s % 2 == 0);
    rig.host.setTempo (240.0);
    rig.host.play (0.0);

    std::atomic<bool> done { false };
    std::atomic<int> outOfRange { 0 }, reads { 0 };
    std::thread editor ([&] {
        for (int i = 0; ! done.load (std::memory_order_acquire); ++i)
        {
            auto& p = rig.pattern (i % 3);
            p.getTrack (i % 18)->setStep (i % 64, i % 3 == 0 ? 0 : StepOn | (i % 5 == 0 ? StepAccent : 0));
            p.setLength (1 + i % 64);
            p.setShuffle (i % 101);
            p.setRate (i % 9);
            p.setNormalVelocity (1 + i % 127);
            if (i % 64 == 0)
                p.setName ("Edit " + juce::String (i));
            rig.sequencer.setQueuedPattern (i % 3);
            rig.sequencer.setTapMode (i % 7 != 0);
            if (i % 500 == 0)
                rig.sequencer.requestStartStop();

            const int position = rig.sequencer.getPosition();
            const int current = rig.sequencer.getCurrentPattern();
            const double clock = rig.sequencer.getMainClock().getPosition();
            const double stepsPerBeat = rig.sequencer.getMainClock().getStepsPerBeat();
            if (position < -1 || position >= 64 || current < 0 || current >= 48 || ! std::isfinite (clock)
                || ! (stepsPerBeat > 0.0) || p.getName().isEmpty())
                outOfRange.fetch_add (1);
            reads.fetch_add (1);
            if (i % 64 == 63)
                std::this_thread::yield();
        }
    });

    // The audio thread starts once the editor is at work, and plays in short runs so that the two
    // interleave however the threads are scheduled.
    while (reads.load() == 0)
        std::this_thread::yield();
    for (int run = 0; run < 40; ++run)
    {
        rig.host.run (2400);
        std::this_thread::yield();
    }
    done.store (true, std::memory_order_release);
    editor.join();

    EXPECT_EQ (outOfRange.load(), 0);
    EXPECT_GT (reads.load(), 0);
    const int position = rig.sequencer.getPosition();
    EXPECT_GE (position, -1);
    EXPECT_LT (position, 64);
}
