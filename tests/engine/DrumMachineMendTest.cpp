// The block processing under hosts that misbehave or change things under it: blocks longer than
// prepared, re-preparing while other threads move parameters, every stop path's note-offs, odd
// block sizes, rate changes, MIDI outside the block, bad transport values, and no allocation.
#include <gtest/gtest.h>

#include "engine/DrumMachineCore.h"
#include "engine/Pattern.h"
#include "engine/Track.h"
#include "parameters/ParameterManager.h"
#include "support/AllocationCounter.h"
#include "support/InstrumentRender.h"

#include <atomic>
#include <cmath>
#include <map>
#include <thread>

using TestSupport::InstrumentOutput;
using TestSupport::InstrumentRig;
using TestSupport::TimedMidi;

namespace
{
// Writes the same step text into tracks 0 to 16 of the bank's first pattern, so all 17 of those
// tracks play the same rhythm.
void fillPattern (Tamborel& plugin, const juce::String& steps)
{
    auto& pattern = plugin.getSequencer().getBank().getPattern (0);
    for (int track = 0; track < 17; ++track)
        pattern.getTrack (track)->parseStepsText (steps);
}

/** Walks the MIDI output: a note-on of a note already sounding means its note-off was lost. */
struct NoteLedger
{
    // Per note number, true from a note-on until its note-off. operator[] inserts false for a note
    // seen for the first time, so a first note-on never counts as a double start.
    std::map<int, bool> sounding;
    // These totals run across every read call, so one ledger can follow a rig through several
    // renders in turn.
    int noteOns = 0, noteOffs = 0, doubleStarts = 0;

    // Events must come in output order: a note-off read before its note-on would leave that note
    // marked as sounding.
    void read (const std::vector<TimedMidi>& events)
    {
        for (const auto& event : events)
        {
            const auto& m = event.message;
            if (m.isNoteOn())
            {
                ++noteOns;
                doubleStarts += sounding[m.getNoteNumber()] ? 1 : 0;
                sounding[m.getNoteNumber()] = true;
            }
            else if (m.isNoteOff (true))
            {
                // isNoteOff (true) also accepts a note-on with velocity zero, so that MIDI form of
                // release clears the note too.
                ++noteOffs;
                sounding[m.getNoteNumber()] = false;
            }
        }
    }

    // Counts the notes whose last event read was a note-on; notes never seen are not in the map at
    // all.
    int stillSounding() const
    {
        int n = 0;
        for (const auto& entry : sounding)
            n += entry.second ? 1 : 0;
        return n;
    }
};

/** A rig playing a pattern on every track through its MIDI output, Int Seq on, transport rolling. */
struct PlayingRig
{
    // Sixteen "o" steps fill the whole pattern. Parameter 330 is switched on and the transport
    // starts at 0 beats, so the sequencer drives the MIDI output from the first block.
    PlayingRig()
    {
        fillPattern (rig.plugin(), "oooooooooooooooo");
        rig.setText (330, "on");
        rig.playHead().playing = true;
        rig.playHead().ppq = 0.0;
        // Into the middle of a step: every track sounds.
        ledger.read (rig.render (9000).midiOut);
        // This check runs in every test that builds the rig, so a pattern that never started fails
        // here instead of letting the hanging-note checks pass on silence.
        EXPECT_GT (ledger.stillSounding(), 10);
    }

    InstrumentRig rig;
    NoteLedger ledger;
};
} // namespace

//==================================================================================================
// A block longer than the prepared size is rendered in pieces the core's buffers hold.

TEST (DrumMachineBlocks, ABlockLongerThanPreparedSoundsAsTheSameInputInPreparedBlocks)
{
    // At a prepared size of 64, a 4096-sample host block has to be split into 64-sample pieces
    // inside the core. The notes at 1000 and 1003 land in the same piece (960 to 1023); the other
    // notes land in separate pieces.
    const auto renderWith = [] (int hostBlock) {
        InstrumentRig rig (48000.0, 64);
        rig.noteAt (100, 36);
        rig.noteAt (1000, 38);
        rig.noteAt (1003, 42);
        rig.noteAt (3000, 49);
        rig.noteAt (4000, 56);
        return rig.render (4096, hostBlock);
    };
    // The same notes are rendered once as a single host block and once in 64-sample host blocks;
    // the outputs must match sample for sample within 1e-6.
    const auto oneBlock = renderWith (4096);
    const auto small = renderWith (64);
    ASSERT_TRUE (oneBlock.allFinite());
    // The peak check keeps two silent renders from passing the comparison below.
    EXPECT_GT (InstrumentOutput::peak (oneBlock.output (0)), 0.01f);
    for (size_t channel = 0; channel < oneBlock.channels.size(); ++channel)
        for (size_t i = 0; i < 4096; ++i)
            ASSERT_NEAR (oneBlock.channels[channel][i], small.channels[channel][i], 1.0e-6f) << "channel " << channel << " at " << i;
}

TEST (DrumMachineBlocks, BlocksOfOneSampleSoundAsWholeBlocksAndEmptyBlocksDoNothing)
{
    // Compares 256-sample blocks with host blocks of a single sample; the notes at 10 and 300 must
    // come out identically either way.
    const auto renderWith = [] (int hostBlock) {
        InstrumentRig rig (48000.0, 256);
        rig.noteAt (10, 36);
        rig.noteAt (300, 58);
        return rig.render (1024, hostBlock).output (0);
    };
    const auto whole = renderWith (256);
    const auto single = renderWith (1);
    for (size_t i = 0; i < whole.size(); ++i)
        ASSERT_NEAR (whole[i], single[i], 1.0e-6f) << i;

    InstrumentRig rig;
    // 32 channels and zero samples: the processor gets a block with nothing to render, plus one
    // note-on at sample 0.
    juce::AudioBuffer<float> empty (32, 0);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    rig.processor().processBlock (empty, midi);
    // A count of zero rendered samples shows that the empty block did not advance the engine.
    EXPECT_EQ (rig.plugin().getRenderedSamples(), 0);
    // The event waits for the first sample that comes.
    EXPECT_GT (InstrumentOutput::peak (rig.render (512).output (0)), 0.01f);
}

//==================================================================================================
// Preparing takes the core lock, so parameter changes on other threads never meet a core whose
// rings and delays are being resized.

TEST (DrumMachineBlocks, RePreparingAtAlternatingRatesWhileAnotherThreadMovesLatencyEndsWithoutFault)
{
    // The mover thread and this loop share the rig, so the thread must be joined before the rig
    // leaves scope; the done flag at the end arranges that.
    InstrumentRig rig (48000.0, 256);
    auto& manager = rig.plugin().getParameterManager();
    std::atomic<bool> done { false };

    std::thread mover ([&] {
        // The fixed seed fixes which settings get chosen, though their timing against the main
        // thread still varies between runs.
        juce::Random random (77);
        const char* orders[] = { "01234", "43210", "56789", "98765", "12345", "54321" };
        while (! done.load())
        {
            manager.setText (177, orders[random.nextInt (6)]);
            manager.setText (182, orders[random.nextInt (6)]);
            manager.setText (139, random.nextBool() ? "On" : "Off");
            manager.setText (114, random.nextBool() ? "On" : "Off");
            // 1000 times a number from 1 to 17, plus a base, selects one of 17 per-track copies of
            // the same setting; the next line sets such a copy to "0", "1" or "2".
            manager.setText (1000 * (1 + random.nextInt (17)) + 159, random.nextBool() ? "On" : "Off");
            manager.setText (1000 * (1 + random.nextInt (17)) + 160, juce::String (random.nextInt (3)));
        }
    });

    for (int round = 0; round < 24; ++round)
    {
        // The rate is 96000 on even rounds and 44100 on odd ones. The block size is 512 on rounds
        // divisible by 3 and 128 otherwise, so rounds 0 to 5 run at 96k/512, 44.1k/128, 96k/128,
        // 44.1k/512, 96k/128 and 44.1k/128.
        rig.prepare (round % 2 == 0 ? 96000.0 : 44100.0, round % 3 == 0 ? 512 : 128);
        rig.noteAt (5, 36);
        rig.noteAt (40, 42);
        const auto out = rig.render (1024);
        ASSERT_TRUE (out.allFinite()) << "round " << round;
    }
    // The mover only reads the flag between full passes of six settings, so the join can wait for
    // one pass to finish.
    done.store (true);
    mover.join();
}

//==================================================================================================
// Every note-on the MIDI output sends gets its note-off, whichever way the sequencer stops.

TEST (DrumMachineHangingNotes, AHostStopReleasesEverySoundingNoteAtTheBlockStart)
{
    PlayingRig playing;
    // Stops the host transport after the constructor has left more than ten notes sounding in the
    // middle of a step.
    playing.rig.playHead().playing = false;
    const auto out = playing.rig.render (256).midiOut;
    playing.ledger.read (out);
    EXPECT_EQ (playing.ledger.stillSounding(), 0);
    // No double start means the stop path sent only releases, with no fresh note-on for a note
    // that was already sounding.
    EXPECT_EQ (playing.ledger.doubleStarts, 0);
    ASSERT_FALSE (out.empty());
    // The first output event sits at sample 0, so the releases come at the block start.
    EXPECT_EQ (out.front().sample, 0);
}

TEST (DrumMachineHangingNotes, SwitchingIntSeqOffSendsAllNotesOffAndTheNoteOffsBeforeTheInput)
{
    PlayingRig playing;
    // Switching parameter 330 off stops the internal sequencer in the same block that an input
    // note-on for 36, velocity 99, arrives at sample 0.
    playing.rig.setText (330, "off");
    playing.rig.noteAt (0, 36, 99);
    const auto out = playing.rig.render (256).midiOut;
    playing.ledger.read (out);
    EXPECT_EQ (playing.ledger.stillSounding(), 1) << "only the input's own note";
    ASSERT_GE (out.size(), 3u);
    // Controller 123 is MIDI's All Notes Off. It must lead the output, ahead of the per-note
    // note-offs, with the passed-through input last.
    EXPECT_TRUE (out.front().message.isControllerOfType (123));
    EXPECT_EQ (out.front().sample, 0);
    EXPECT_TRUE (out.back().message.isNoteOn());
    EXPECT_EQ (out.back().message.getVelocity(), 99) << "the input comes last, unchanged";
    for (const auto& event : out)
        EXPECT_EQ (event.sample, 0);
}

TEST (DrumMachineHangingNotes, ControllerOneTwentyThreeReleasesTheNotesAtItsSample)
{
    PlayingRig playing;
    // All Notes Off arrives as input at sample 77 while the sequencer has notes sounding.
    playing.rig.midiAt (77, juce::MidiMessage::controllerEvent (1, 123, 0));
    const auto out = playing.rig.render (256).midiOut;
    playing.ledger.read (out);
    EXPECT_EQ (playing.ledger.stillSounding(), 0);
    int offs = 0;
    for (const auto& event : out)
        if (event.message.isNoteOff (true))
        {
            // Each release must land on the controller's own sample, not at the block start.
            EXPECT_EQ (event.sample, 77);
            ++offs;
        }
    // More than ten note-offs matches the more than ten notes the rig left sounding.
    EXPECT_GT (offs, 10);
}

TEST (DrumMachineHangingNotes, AHostLoopJumpWithHostLinkLeavesNoNoteHanging)
{
    PlayingRig playing;
    playing.rig.setText (336, "on");
    // Each pass renders 30000 samples and then sets the position to 0.25 times the pass number,
    // whatever the render reached: 0, 0.25 and so on up to 1.25.
    for (int loop = 0; loop < 6; ++loop)
    {
        playing.ledger.read (playing.rig.render (30000).midiOut);
        playing.rig.playHead().ppq = 0.25 * loop; // the host's loop jumps back
    }
    // A final stop releases whatever is still sounding, so stillSounding can reach zero.
    playing.rig.playHead().playing = false;
    playing.ledger.read (playing.rig.render (256).midiOut);
    EXPECT_EQ (playing.ledger.doubleStarts, 0);
    EXPECT_EQ (playing.ledger.stillSounding(), 0);
    // More than 100 note-ons shows the sequencer kept playing through the jumps.
    EXPECT_GT (playing.ledger.noteOns, 100);
}

//==================================================================================================
// Bad input

TEST (DrumMachineBadInput, ARateChangeWhileNotesRingKeepsTheStepsOnTheBeatAndReportsTheLatency)
{
    InstrumentRig rig (48000.0, 256);
    auto& plugin = rig.plugin();
    // From an empty pattern: the factory scene's first pattern is a groove.
    plugin.getSequencer().getBank().getPattern (0).copyFrom (Pattern());
    // One hit every four steps on track 0 gives one note-on per beat, so the onsets below fall on
    // whole beats.
    plugin.getSequencer().getBank().getPattern (0).getTrack (0)->parseStepsText ("o...o...o...o...");
    rig.setText (330, "on");
    rig.setText (139, "On"); // the limiter's look-ahead moves the latency with the rate
    rig.setText (236, "Off"); // the factory room's reverb adds a latency the rate does not scale
    rig.playHead().playing = true;
    rig.playHead().ppq = 0.0;
    rig.noteAt (100, 38);
    ASSERT_TRUE (rig.render (30000).allFinite());
    // Read after 30000 samples, once the settings above are in force.
    const int latency48 = rig.processor().getLatencySamples();
    EXPECT_GT (latency48, 0);

    rig.prepare (96000.0, 256);
    // After re-preparing at 96 kHz, the latency the host sees must equal the plugin's own figure
    // and be about twice the 48 kHz figure, within 2 samples.
    EXPECT_EQ (rig.processor().getLatencySamples(), plugin.getLatencySamples());
    EXPECT_NEAR (rig.processor().getLatencySamples(), 2 * latency48, 2);

    // The transport stands at 30000 samples of 48 kHz (1.25 beats); the next beats fall at
    // 0.75 and 1.75 beats from here, at 96 kHz.
    const auto out = rig.render (96000 * 2);
    ASSERT_TRUE (out.allFinite());
    std::vector<std::int64_t> onsets;
    for (const auto& event : out.midiOut)
        if (event.message.isNoteOn())
            onsets.push_back (event.sample);
    ASSERT_GE (onsets.size(), 2u);
    // Since 30000 samples at 48 kHz are 1.25 beats, a beat is 24000 samples there, which is 120
    // BPM. At 96 kHz a beat is 48000 samples, so the onsets come at 0.75 × 48000 = 36000 and 1.75
    // × 48000 = 84000 samples into this render.
    EXPECT_NEAR ((double) onsets[0], 0.75 * 48000.0, 1.0);
    EXPECT_NEAR ((double) onsets[1], 1.75 * 48000.0, 1.0);
}

TEST (DrumMachineBadInput, MidiBeforeTheBlockIsDroppedAndBeyondTheReserveNothingIsAllocated)
{
    InstrumentRig rig (48000.0, 256);
    auto& processor = rig.processor();
    juce::AudioBuffer<float> buffer (32, 256);
    juce::MidiBuffer midi;
    // Reserving the buffer's storage first lets the events below be added without growing it.
    midi.ensureSize (200000);
    // A note-on at sample -5 lies before the block; the silent buffer shows it was dropped, not
    // played at sample 0.
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), -5);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);

    // Far more events beyond the block than the reserve holds: the excess is dropped.
    midi.clear();
    // Offsets start at 1000, past the end of the 256-sample block. i % 128 keeps each controller
    // value within MIDI's range of 0 to 127.
    for (int i = 0; i < 3 * DrumMachine::midiEventCapacity; ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, i % 128), 1000 + i);
    {
        // Only the processBlock call is counted; the events were added before the scope opened.
        const TestSupport::AllocationCounter::Scope counting;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (counting.getCount(), 0u);
    }
    // These empty blocks bring the held-over events due; the test only requires that they run
    // through.
    for (int block = 0; block < 20; ++block)
    {
        midi.clear();
        processor.processBlock (buffer, midi);
    }
}

TEST (DrumMachineBadInput, BadTempoAndPositionAreIgnoredAndTheLastKept)
{
    InstrumentRig rig (48000.0, 256);
    auto& plugin = rig.plugin();
    // From an empty pattern: the factory scene's first pattern is a groove.
    plugin.getSequencer().getBank().getPattern (0).copyFrom (Pattern());
    plugin.getSequencer().getBank().getPattern (0).getTrack (0)->parseStepsText ("o...o...o...o...");
    rig.setText (330, "on");
    rig.playHead().playing = true;
    rig.playHead().ppq = 0.0;
    // Onsets are kept as absolute sample positions by adding the number of samples rendered so
    // far.
    std::vector<std::int64_t> onsets;
    std::int64_t offset = 0;
    const auto play = [&] (int n) {
        for (const auto& event : rig.render (n).midiOut)
            if (event.message.isNoteOn())
                onsets.push_back (offset + event.sample);
        offset += n;
    };
    // At 120 BPM and 48 kHz a beat is 24000 samples. The 84000 samples rendered in all hold beats
    // at exactly 0, 24000, 48000 and 72000 only if the tempos of 0, -60 and NaN are each ignored
    // and the last good tempo is kept.
    play (12000);
    rig.playHead().bpm = 0.0;
    play (12000);
    rig.playHead().bpm = -60.0;
    play (12000);
    rig.playHead().bpm = std::nan ("");
    play (12000);
    rig.playHead().bpm = 120.0;
    // The tempo is valid again here, but the infinite position must also be ignored, so the beat
    // count carries on from the kept position.
    rig.playHead().ppq = std::numeric_limits<double>::infinity();
    play (36000);
    ASSERT_EQ (onsets.size(), 4u);
    for (size_t i = 0; i < onsets.size(); ++i)
        EXPECT_EQ (onsets[i], (std::int64_t) (24000 * i)) << "beat " << i << " at 120 BPM";
}

TEST (DrumMachineBadInput, TheBlockProcessingAllocatesNothing)
{
    PlayingRig playing;
    auto& rig = playing.rig;
    auto& plugin = rig.plugin();
    // Tap mode lets the pad presses below go through the tap path during the counted blocks.
    plugin.getSequencer().setTapMode (true);
    juce::AudioBuffer<float> buffer (32, 256);
    juce::MidiBuffer midi;
    // Reserving 4096 bytes up front keeps the addEvent calls inside the counted scope from
    // allocating.
    midi.ensureSize (4096);

    // The scope spans all 400 blocks, including the MIDI edits, pad presses and preview requests
    // made between them.
    const TestSupport::AllocationCounter::Scope counting;
    for (int block = 0; block < 400; ++block)
    {
        midi.clear();
        // Note numbers cycle through 36 to 65. The note-on and note-off offsets move around the
        // block independently, so some note-offs come before their note-ons.
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 30, (juce::uint8) 100), block % 256);
        midi.addEvent (juce::MidiMessage::noteOff (1, 36 + block % 30), (block * 7) % 256);
        // Every 50th block adds All Notes Off at sample 3.
        if (block % 50 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 3);
        if (block % 10 == 0)
        {
            // Every 10th block presses pad block % 18 and asks for a preview of block % 17. The
            // second argument is true on blocks divisible by 20 and false on the rest.
            plugin.pressTapPad (block % 18, block % 20 == 0);
            plugin.requestPreview (block % 17);
        }
        rig.processor().processBlock (buffer, midi);
    }
    EXPECT_EQ (counting.getCount(), 0u);
}

TEST (DrumMachineBadInput, SysexBesideTheNotesAllocatesNothingAndTheNotesStillSound)
{
    // Long system-exclusive messages (a sound module's dump, a controller's identity reply) come
    // in the same buffer as the notes: reading them must not copy them anywhere.
    InstrumentRig rig (48000.0, 256);
    juce::AudioBuffer<float> buffer (32, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    std::vector<juce::uint8> dump (200);
    // i % 128 keeps every data byte below 0x80, as system-exclusive data bytes must be.
    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = (juce::uint8) (i % 128);
    // A 9-byte and a 200-byte message are built before counting starts, so their own storage is
    // not counted.
    const auto shortSysex = juce::MidiMessage::createSysExMessage (dump.data(), 9);
    const auto longSysex = juce::MidiMessage::createSysExMessage (dump.data(), (int) dump.size());

    float peak = 0.0f;
    // Allocations through new and through the C allocation functions are counted separately.
    std::size_t allocations = 0, cAllocations = 0;
    {
        const TestSupport::AllocationCounter::Scope counting;
        for (int block = 0; block < 40; ++block)
        {
            midi.clear();
            midi.addEvent (longSysex, 0);
            midi.addEvent (shortSysex, 10);
            // The note-on shares sample 20 with a long system-exclusive message.
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + block % 12, (juce::uint8) 110), 20);
            midi.addEvent (longSysex, 20);
            // Beyond the block: carried to the next one.
            midi.addEvent (longSysex, 300);
            rig.processor().processBlock (buffer, midi);
            // The peak spans every channel of every block, so the note counts wherever it is
            // routed.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                peak = std::max (peak, buffer.getMagnitude (channel, 0, buffer.getNumSamples()));
        }
        allocations = counting.getCount();
        cAllocations = counting.getCAllocationCount();
    }
    EXPECT_EQ (allocations, 0u) << "reading system-exclusive input allocated on the audio thread";
    EXPECT_EQ (cAllocations, 0u) << "reading system-exclusive input allocated on the audio thread (malloc)";
    EXPECT_GT (peak, 0.01f) << "the notes beside the system-exclusive messages sounded";
}
