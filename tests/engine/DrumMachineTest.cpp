// The instrument as a host drives it: start-up values, sample-exact timing of MIDI input, the
// sequencer, taps and previews, the MIDI output and the output routing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "core/BasePluginCore.h"
#include "engine/DrumMachineCore.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "engine/Track.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"
#include "support/SilentProcessor.h"

using TestSupport::InstrumentOutput;
using TestSupport::InstrumentRig;

namespace
{
// Note numbers for host events. The bass drum and the laser gun are the two voices that the timing
// test treats as reading no shared noise.
constexpr int bassDrumNote = 36;
constexpr int snareNote = 38;
constexpr int laserGunNote = 58;

/** Output 1's left channel of a rig that plays one note at the sample. */
std::vector<float> noteAlone (int sample, int note, int numSamples, int velocity = 127)
{
    // Each call builds a fresh rig, so no voice or sequencer state from another render reaches the
    // reference. output (0) is Output 1's left channel.
    InstrumentRig rig;
    rig.noteAt (sample, note, velocity);
    return rig.render (numSamples).output (0);
}

/** The part of a that should equal b shifted by offset: a[offset + i] == b[i]. */
void expectShiftedEqual (const std::vector<float>& a, const std::vector<float>& b, int offset)
{
    // Needed by the second loop, which runs to the end of a and reads b[i] for i below a.size() -
    // offset. b's samples past that point go unchecked. Example: a and b of 1024 with offset 37
    // compare a[37..1023] with b[0..986].
    ASSERT_GE (a.size(), b.size());
    // The samples before the offset must be exactly zero, not just near it. A note that starts
    // early fails here even if its later samples match.
    for (int i = 0; i < offset; ++i)
        ASSERT_EQ (a[(size_t) i], 0.0f) << "before the note, at " << i;
    for (size_t i = 0; i + (size_t) offset < a.size(); ++i)
        ASSERT_NEAR (a[i + (size_t) offset], b[i], 1.0e-6f) << "at " << i + (size_t) offset;
}

/** The factory scene's first pattern is a groove: tests that count the sequencer's notes start
    from an empty pattern instead. */
void emptyFirstPattern (Tamborel& plugin)
{
    // Copying a default Pattern over pattern 0 clears its steps in place, so the sequencer adds no
    // notes of its own to the ones a test counts.
    plugin.getSequencer().getBank().getPattern (0).copyFrom (Pattern());
}

void setTrack (Tamborel& plugin, int pattern, int track, const juce::String& steps)
{
    // Replaces one track's steps from text. In the tests, "o...o...o...o..." gives one note on
    // each beat.
    plugin.getSequencer().getBank().getPattern (pattern).getTrack (track)->parseStepsText (steps);
}

/** A system-exclusive message longer than the whole MIDI reserve of a block, even counted with
    every reserved event's position and size. */
juce::MidiMessage sysexBeyondTheReserve()
{
    // Twelve bytes for every reserved event is more than the block's reserve can hold. Each byte
    // is i % 128, which keeps every data byte below 0x80, as a system-exclusive body requires.
    std::vector<juce::uint8> dump ((size_t) DrumMachine::midiEventCapacity * 12);
    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = (juce::uint8) (i % 128);
    return juce::MidiMessage::createSysExMessage (dump.data(), (int) dump.size());
}

/** The host events in the order given, rendered with the bass drum alone on Output 3 and the
    laser gun alone on the master (Output 1): each voice is heard on its own output. */
InstrumentOutput renderApart (const std::vector<TestSupport::TimedMidi>& events, int numSamples)
{
    // With 256-sample blocks, a 1024-sample render spans four blocks. An event at sample 256 or
    // later lands in a later block than the first.
    InstrumentRig rig (48000.0, 256);
    // These two settings put the bass drum alone on Output 3, whose left channel the callers read
    // as output (2). The laser gun stays on the master, read as output (0).
    rig.setText (506, "Output 3");
    rig.setText (560, "off");
    // Events go in the order given. At a shared sample, that order is the order the instrument
    // sees them.
    for (const auto& event : events)
        rig.midiAt (event.sample, event.message);
    return rig.render (numSamples);
}

TestSupport::TimedMidi noteEvent (std::int64_t sample, int note, int velocity = 127)
{
    return { sample, juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) };
}
} // namespace

//==================================================================================================
// Start-up

TEST (DrumMachineStartUp, DynamicParametersStartWithTheirValues)
{
    InstrumentRig rig;
    auto& manager = rig.plugin().getParameterManager();
    // Only index 500 starts on a named output. Each loop below walks a whole block of indices, so
    // a stray default shows with its index.
    EXPECT_EQ (manager.getText (500), "Output 1");
    for (int index = 501; index <= 522; ++index)
        EXPECT_EQ (manager.getText (index), "Disabled") << index;
    for (int index = 550; index <= 554; ++index)
        EXPECT_TRUE (manager.getBoolValue (index)) << index;
    for (int index = 560; index <= 576; ++index)
        EXPECT_TRUE (manager.getBoolValue (index)) << index;
    for (int index = 600; index <= 616; ++index)
        EXPECT_EQ (manager.getText (index), "---") << index;
    // The strip copies of a kit start where their templates stand, the route on the master.
    EXPECT_EQ (manager.getText (1166), "Master");
    EXPECT_EQ (manager.getText (17166), "Master");
}

TEST (DrumMachineStartUp, DrumMapHasItsDefaultsAndFortyNineKeys)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    // The map has 49 keys but, as counted below, only 28 of the 128 note numbers reach an
    // instrument.
    EXPECT_EQ (plugin.getDrumMapKeyCount(), 49);
    // A juce::Range's end is exclusive, so the kit-wide range covers 76, 77 and 78.
    EXPECT_EQ (plugin.getKitWideParameterRange(), juce::Range<int> (76, 79));

    // One first note for each of the 17 instrument types 0 to 16. A failure names the type by its
    // abbreviation.
    const int firstNotes[17] { 35, 58, 38, 37, 39, 61, 63, 60, 41, 47, 43, 42, 46, 49, 75, 70, 56 };
    for (int t = 0; t < 17; ++t)
        EXPECT_EQ (plugin.getDrumMap().getFirstNote (t), firstNotes[t]) << TAMBOREL::instrumentTypeAbbreviation (t);

    int mapped = 0;
    // getInstrumentForNote gives a negative value for an unmapped note, so the loop counts mapped
    // notes only.
    for (int note = 0; note < 128; ++note)
        mapped += plugin.getDrumMap().getInstrumentForNote (note) >= 0 ? 1 : 0;
    EXPECT_EQ (mapped, 28);
}

TEST (DrumMachineStartUp, AControllerLearnEndsADrumMapLearn)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    auto& manager = plugin.getParameterManager();
    // The flag is set and checked first, so the expectation below shows that the controller learn
    // cleared it.
    manager.setBoolValue (349, true);
    ASSERT_TRUE (manager.getBoolValue (349));
    plugin.getMidiControlMap().startLearn (manager.getParameter (170));
    EXPECT_FALSE (manager.getBoolValue (349));
    // Closes the learn started above, so the rig is not destroyed mid-learn.
    plugin.getMidiControlMap().endLearn();
}

TEST (DrumMachineStartUp, TheProductAnswersItsIdentityAndKeepsItsCore)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    EXPECT_EQ (plugin.getProductCode(), "TB");
    EXPECT_EQ (plugin.getExtensionPrefix(), ".tb2");
    EXPECT_EQ (plugin.getInstrumentExtension (0), "bd");
    EXPECT_EQ (plugin.getInstrumentExtension (16), "cb");
    // Index 17 is one past the 17 types, and it answers an empty extension.
    EXPECT_EQ (plugin.getInstrumentExtension (17), "");
    EXPECT_NE (plugin.getEngineCore(), nullptr);
    // getEngineCore and getCore must be one object seen through two types, so the pointers compare
    // equal after the cast to the base.
    EXPECT_EQ (static_cast<BasePluginCore*> (plugin.getEngineCore()), plugin.getCore());
    // The factory scene's room on Bus 1: the reverb's fixed 13 samples, what the host is told.
    EXPECT_EQ (plugin.getLatencySamples(), 13);
    EXPECT_EQ (rig.processor().getLatencySamples(), 13);
}

//==================================================================================================
// Timing

TEST (DrumMachineTiming, ANoteAtSampleThirtySevenSoundsFromThirtySeven)
{
    // The peak check keeps the shifted comparison from passing between two silences.
    const auto reference = noteAlone (0, bassDrumNote, 1024);
    const auto late = noteAlone (37, bassDrumNote, 1024);
    EXPECT_GT (InstrumentOutput::peak (reference), 0.01f);
    expectShiftedEqual (late, reference, 37);
}

TEST (DrumMachineTiming, TwoEventsAtOneSampleAreBothHandledBeforeItIsRendered)
{
    // Two voices that read no shared noise, so a later start gives the same samples.
    InstrumentRig both;
    // Both notes share sample 37. If the second were handled after rendering began, its start
    // would differ from the reference, where both are at 0.
    both.noteAt (37, bassDrumNote);
    both.noteAt (37, laserGunNote);
    const auto together = both.render (1024).output (0);

    InstrumentRig reference;
    reference.noteAt (0, bassDrumNote);
    reference.noteAt (0, laserGunNote);
    expectShiftedEqual (together, reference.render (1024).output (0), 37);
}

TEST (DrumMachineTiming, AnEventBeyondTheBlockIsCarriedAndAPrepareDropsIt)
{
    // The reference puts the same note at sample 300, which is 44 samples into the second
    // 256-sample block of a 768-sample render.
    const auto reference = noteAlone (256 + 44, bassDrumNote, 768);

    InstrumentRig rig (48000.0, 256);
    auto& processor = rig.processor();
    // 32 channels for a direct processBlock call. The event at 300 lies past this 256-sample
    // block.
    juce::AudioBuffer<float> buffer (32, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, bassDrumNote, (juce::uint8) 127), 300);
    processor.processBlock (buffer, midi);
    // getMagnitude over all channels: the carried event makes no sound in the block it came with.
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    auto carried = rig.render (512);
    // 256 zeros stand in for the block processed by hand, so joined lines up sample for sample
    // with the reference.
    std::vector<float> joined ((size_t) 256, 0.0f);
    joined.insert (joined.end(), carried.output (0).begin(), carried.output (0).end());
    // Zero before sample 300, and from 300 on equal to the reference's own samples from 300. The
    // carried note sounds exactly where it would have sounded in a continuous stream.
    expectShiftedEqual (joined, std::vector<float> (reference.begin() + 300, reference.end()), 300);

    InstrumentRig second (48000.0, 256);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, bassDrumNote, (juce::uint8) 127), 300);
    second.processor().processBlock (buffer, midi);
    // The prepare comes between the block that carried the event and the next render, so the
    // expectation below shows the prepare cleared the carry.
    second.prepare (48000.0, 256);
    EXPECT_EQ (InstrumentOutput::peak (second.render (512).output (0)), 0.0f) << "the carried event went with the prepare";
}

//==================================================================================================
// MIDI input

TEST (DrumMachineMidiIn, VelocityZeroAndNoteOffsTriggerNothing)
{
    InstrumentRig rig;
    // A note-on of velocity 0 is a note-off in MIDI. Neither this nor the real note-off below may
    // start a voice.
    rig.midiAt (10, juce::MidiMessage::noteOn (1, bassDrumNote, (juce::uint8) 0));
    rig.midiAt (20, juce::MidiMessage::noteOff (1, snareNote, (juce::uint8) 64));
    // 2048 samples, so a voice started late would still show.
    EXPECT_EQ (InstrumentOutput::peak (rig.render (2048).output (0)), 0.0f);
}

TEST (DrumMachineMidiIn, WithIntSeqOnAndNoTapModeNotesGoToTheSequencerOnly)
{
    InstrumentRig rig;
    rig.setText (330, "on");
    rig.render (256);
    rig.noteAt (10, bassDrumNote);
    const auto out = rig.render (2048);
    EXPECT_EQ (InstrumentOutput::peak (out.output (0)), 0.0f);
    // The note is counted in the drum map's activity though nothing sounds, which separates "not
    // received" from "sent to the sequencer".
    EXPECT_EQ (rig.plugin().getDrumMap().noteActivity[bassDrumNote].load(), 1) << "the note still shows";
}

TEST (DrumMachineMidiIn, TapsPlayAtFullOrHalfVelocityAndTheAccentTrackOnlyRecords)
{
    const auto full = noteAlone (0, bassDrumNote, 2048, 127);

    // Each case builds its own rig with 330 on and tap mode on. The returned samples come from the
    // block after the tap or preview request.
    const auto tapped = [] (int slot, bool accented, bool preview) {
        InstrumentRig rig;
        auto& plugin = rig.plugin();
        rig.setText (330, "on");
        plugin.getSequencer().setTapMode (true);
        rig.render (256);
        if (preview)
            plugin.requestPreview (slot);
        else
            plugin.pressTapPad (slot, accented);
        return rig.render (2048).output (0);
    };

    const auto accented = tapped (0, true, false);
    const auto plain = tapped (0, false, false);
    const auto preview = tapped (0, false, true);
    // An accented tap sounds exactly like a velocity-127 note. A plain tap is audible but below
    // 90% of that peak, and a preview sounds the same as a plain tap.
    expectShiftedEqual (accented, full, 0);
    EXPECT_GT (InstrumentOutput::peak (plain), 0.01f);
    EXPECT_LT (InstrumentOutput::peak (plain), InstrumentOutput::peak (full) * 0.9f);
    expectShiftedEqual (preview, plain, 0);

    InstrumentRig rig;
    auto& plugin = rig.plugin();
    emptyFirstPattern (plugin);
    rig.setText (330, "on");
    plugin.getSequencer().setTapMode (true);
    // The sequencer must be running, as asserted below, before a tap can record a step.
    rig.playHead().playing = true;
    rig.render (256);
    ASSERT_TRUE (plugin.getSequencer().isRunning());
    const auto& accentTrack = *plugin.getSequencer().getBank().getPattern (0).getTrack (17);
    ASSERT_TRUE (accentTrack.isEmpty());
    // Slot 17 is the track checked as the accent track: the tap writes a step there and plays
    // nothing.
    plugin.pressTapPad (17, true);
    EXPECT_EQ (InstrumentOutput::peak (rig.render (2048).output (0)), 0.0f);
    EXPECT_FALSE (accentTrack.isEmpty()) << "the accent tap recorded a step";
}

TEST (DrumMachineMidiIn, ATapIsTakenWithItsOwnAccent)
{
    // Presses from another thread while blocks render: even tracks accented, odd ones not. Any
    // recorded step pairing a track with another press's accent breaks the parity.
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    emptyFirstPattern (plugin);
    // 64 steps matches the step loop below, so every step the presses can reach is checked.
    plugin.getSequencer().getBank().getPattern (0).setLength (64);
    rig.setText (330, "on");
    plugin.getSequencer().setTapMode (true);
    rig.playHead().playing = true;
    // 16-sample blocks give many block edges for the presses to land between.
    rig.render (64);
    ASSERT_TRUE (plugin.getSequencer().isRunning());

    std::atomic<bool> done { false };
    std::atomic<int> presses { 0 };
    std::thread presser ([&] {
        for (int i = 0; ! done.load(); ++i)
        {
            // i % 18 cycles tracks 0 to 17, so every 18 presses hit each pad once. The target of
            // 18 * 8 = 144 presses means each pad has been hit at least 8 times.
            const int track = i % 18;
            plugin.pressTapPad (track, track % 2 == 0);
            presses.fetch_add (1);
            std::this_thread::yield();
        }
    });
    // On a loaded machine the presser may get no time while the blocks render: the blocks go on
    // until it has pressed every pad a few times, so the race is always run.
    for (int block = 0; block < 1500 || presses.load() < 18 * 8; ++block)
        rig.render (16);
    // The flag is set only after the rendering stops, and the join ensures no press lands after
    // the pattern is read.
    done = true;
    presser.join();

    const auto& pattern = plugin.getSequencer().getBank().getPattern (0);
    int recorded = 0;
    // Only tracks 0 to 16 are read. Track 17, taken by slot 17 as the accent track, is left out.
    for (int t = 0; t < 17; ++t)
    {
        for (int s = 0; s < 64; ++s)
        {
            const int word = pattern.getTrack (t)->getStep (s);
            if (word == 0)
                continue;
            ++recorded;
            // The test expects a step word of 3 for the accented even tracks and 1 for the plain
            // odd ones. A word taken with another press's accent breaks this parity.
            EXPECT_EQ (word, t % 2 == 0 ? 3 : 1) << "track " << t << " step " << s;
        }
    }
    EXPECT_GT (recorded, 0);
}

TEST (DrumMachineMidiIn, ATapWaitsWhileTheSequencerIsNotTakingTaps)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    // With no sequencer taking taps, the press is held: the pending tap keeps slot 0 and its
    // accent, and nothing sounds.
    plugin.pressTapPad (0, true);
    EXPECT_EQ (InstrumentOutput::peak (rig.render (1024).output (0)), 0.0f);
    EXPECT_EQ (plugin.getPendingTap(), 0);
    EXPECT_TRUE (plugin.isTapAccented());
    // Previews play whatever the sequencer does.
    plugin.requestPreview (2);
    EXPECT_GT (InstrumentOutput::peak (rig.render (2048).output (0)), 0.01f);
}

TEST (DrumMachineMidiIn, ASysexBeyondTheReserveIsDroppedAloneAndTheNotesAfterItSoundAtTheirSamples)
{
    // Each voice's reference is taken on its own output, and asserted audible so that silence
    // cannot pass for a match.
    const auto bassDrumAlone = renderApart ({ noteEvent (0, bassDrumNote) }, 1024).output (2);
    const auto laserGunAlone = renderApart ({ noteEvent (0, laserGunNote) }, 1024).output (0);
    ASSERT_GT (InstrumentOutput::peak (bassDrumAlone), 0.01f);
    ASSERT_GT (InstrumentOutput::peak (laserGunAlone), 0.01f);

    struct Case
    {
        const char* what;
        std::vector<int> sysexAt;
        int bassDrumAt, laserGunAt;
    };
    // Each case puts the oversized message before, at, or between the notes. The last case has a
    // message at 256, the second block's first sample, and a note at 300, 44 samples into that
    // block.
    const Case cases[] {
        { "first in the block", { 0 }, 37, 120 },
        { "at the first note's sample, before it", { 37 }, 37, 200 },
        { "between the notes", { 50 }, 10, 100 },
        { "two of them, one at the second note's sample", { 0, 120 }, 37, 120 },
        { "in both blocks, the second note in the second block", { 0, 256 }, 37, 300 },
    };
    // Built once and reused, so every case drops the same message.
    const auto sysex = sysexBeyondTheReserve();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // At one sample, the system-exclusive message comes before the note.
        std::vector<TestSupport::TimedMidi> events;
        for (const int sample : c.sysexAt)
            events.push_back ({ sample, sysex });
        events.push_back (noteEvent (c.bassDrumAt, bassDrumNote));
        events.push_back (noteEvent (c.laserGunAt, laserGunNote));
        const auto out = renderApart (events, 1024);
        // Each voice must start exactly at its own sample, so dropping the message moved no other
        // event in time or out of its block.
        expectShiftedEqual (out.output (2), bassDrumAlone, c.bassDrumAt);
        expectShiftedEqual (out.output (0), laserGunAlone, c.laserGunAt);
    }
}

TEST (DrumMachineMidiIn, EventsAfterASysexBeyondTheReserveKeepTheirOrder)
{
    // Two hits of one voice at one sample, a soft and a loud one: the two orders sound apart, so
    // an order changed on the way is heard.
    const std::vector<TestSupport::TimedMidi> softThenLoud { noteEvent (60, bassDrumNote, 30), noteEvent (60, bassDrumNote, 127) };
    const std::vector<TestSupport::TimedMidi> loudThenSoft { noteEvent (60, bassDrumNote, 127), noteEvent (60, bassDrumNote, 30) };
    const auto softThenLoudHeard = renderApart (softThenLoud, 1024).output (2);
    const auto loudThenSoftHeard = renderApart (loudThenSoft, 1024).output (2);
    // Without an audible difference between the two orders, the loop below could not tell a
    // reordering from a match.
    ASSERT_GT (std::abs (InstrumentOutput::peak (softThenLoudHeard) - InstrumentOutput::peak (loudThenSoftHeard)), 0.01f)
        << "the order of the two hits is heard";

    for (const auto& order : { softThenLoud, loudThenSoft })
    {
        auto events = order;
        // The message goes in at sample 0, ahead of both hits. The output must then match the same
        // order rendered with no message at all.
        events.insert (events.begin(), { 0, sysexBeyondTheReserve() });
        expectShiftedEqual (renderApart (events, 1024).output (2), renderApart (order, 1024).output (2), 0);
    }
}

//==================================================================================================
// MIDI output

TEST (DrumMachineMidiOut, SwitchedOffNothingGoesOut)
{
    InstrumentRig rig;
    rig.setText (333, "off");
    // The note sounds as usual; only the MIDI output is checked, and it must stay empty.
    rig.noteAt (5, bassDrumNote);
    EXPECT_TRUE (rig.render (512).midiOut.empty());
}

TEST (DrumMachineMidiOut, WithoutIntSeqTheInputPassesUnchanged)
{
    InstrumentRig rig;
    rig.noteAt (5, bassDrumNote, 90);
    rig.midiAt (7, juce::MidiMessage::controllerEvent (3, 7, 100));
    rig.midiAt (9, juce::MidiMessage::noteOff (2, 61));
    // Three events of three kinds and channels must come out unchanged, at the samples they came
    // in on.
    const auto out = rig.render (512).midiOut;
    ASSERT_EQ (out.size(), 3u);
    EXPECT_EQ (out[0].sample, 5);
    EXPECT_TRUE (out[0].message.isNoteOn());
    EXPECT_EQ (out[0].message.getVelocity(), 90);
    EXPECT_EQ (out[1].sample, 7);
    EXPECT_TRUE (out[1].message.isControllerOfType (7));
    EXPECT_EQ (out[2].sample, 9);
    EXPECT_TRUE (out[2].message.isNoteOff());
}

TEST (DrumMachineMidiOut, WithIntSeqOnlyTheSequencersNotesGoOutAfterAnAllNotesOff)
{
    InstrumentRig rig (48000.0, 256);
    auto& plugin = rig.plugin();
    emptyFirstPattern (plugin);
    setTrack (plugin, 0, 0, "o...o...o...o...");
    rig.setText (330, "on");
    // The first block after switching 330 on opens with controller 123 on channel 1 at sample 0.
    const auto first = rig.render (256).midiOut;
    ASSERT_FALSE (first.empty());
    EXPECT_EQ (first[0].sample, 0);
    EXPECT_TRUE (first[0].message.isControllerOfType (123)) << "Int Seq switched on";
    EXPECT_EQ (first[0].message.getChannel(), 1);

    rig.playHead().playing = true;
    rig.playHead().ppq = 0.0;
    // An input note at 100 must not reach the output while 330 is on.
    rig.noteAt (100, 60);
    const auto out = rig.render (48000).midiOut; // one second: two beats at 120 BPM
    int noteOns = 0;
    for (const auto& event : out)
    {
        ASSERT_FALSE (event.message.isNoteOn() && event.message.getNoteNumber() == 60) << "the input is not echoed";
        if (event.message.isNoteOn())
        {
            // 35 is firstNotes[0], the bass drum's first note, and track 0 sends it.
            EXPECT_EQ (event.message.getNoteNumber(), 35) << "the bass drum's first note";
            // At 48000 Hz and 120 BPM a beat is 48000 * 60 / 120 = 24000 samples. The one-second
            // render holds beats at 0 and 24000, so two note-ons.
            EXPECT_EQ (event.sample % 24000, 0) << "on the beat";
            ++noteOns;
        }
    }
    EXPECT_EQ (noteOns, 2);
}

TEST (DrumMachineMidiOut, ASceneLoadSendsAnAllNotesOffWithTheNextBlock)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    rig.setText (330, "on");
    rig.render (256);
    // The switch's controller 123 went out with the block before, so a later block carries
    // nothing.
    EXPECT_TRUE (rig.render (256).midiOut.empty());

    const auto scene = plugin.createParametersStateXml();
    ASSERT_NE (scene, nullptr);
    // The scene carries Int Seq on, as the plug-in stands.
    plugin.applyParametersStateXml (scene.get());
    const auto out = rig.render (256).midiOut;
    ASSERT_EQ (out.size(), 1u);
    EXPECT_EQ (out[0].sample, 0);
    EXPECT_TRUE (out[0].message.isControllerOfType (123));
}

//==================================================================================================
// Routing

TEST (DrumMachineRouting, AnInstrumentOutWithRoutingOffSoundsOnlyThere)
{
    InstrumentRig rig;
    rig.setText (506, "Output 3");
    // As in renderApart, these two settings take the bass drum off the master and onto Output 3.
    rig.setText (560, "off");
    rig.noteAt (0, bassDrumNote);
    rig.noteAt (0, snareNote);
    const auto out = rig.render (2048);
    const auto alone = noteAlone (0, bassDrumNote, 2048);
    const auto snare = noteAlone (0, snareNote, 2048);

    EXPECT_GT (InstrumentOutput::peak (out.output (2)), 0.01f);
    // Output 1 holds the master: the snare without the bass drum.
    expectShiftedEqual (out.output (0), snare, 0);
    // Outputs 4 to 16 and Output 2 carry nothing.
    for (int output = 3; output < 16; ++output)
        EXPECT_EQ (InstrumentOutput::peak (out.output (output)), 0.0f) << output;
    EXPECT_EQ (InstrumentOutput::peak (out.output (1)), 0.0f);
    (void) alone;
}

TEST (DrumMachineRouting, BypassedEverythingIsSilentWhileTheSequencerRuns)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    setTrack (plugin, 0, 0, "oooooooooooooooo");
    rig.setText (330, "on");
    rig.playHead().playing = true;
    // The third argument renders the blocks bypassed, as the test's name has it. Every channel
    // must be silent while the sequencer still runs and sends notes.
    const auto out = rig.render (24000, 256, true);
    for (const auto& channel : out.channels)
        ASSERT_EQ (InstrumentOutput::peak (channel), 0.0f);
    EXPECT_TRUE (plugin.getSequencer().isRunning());
    EXPECT_GT (out.countNoteOns(), 0) << "MIDI goes on";
}

TEST (DrumMachineRouting, ABufferWithFewerChannelsSkipsTheMissingOutputs)
{
    // Three channels: Output 1's pair, plus one channel that is only Output 2's left.
    InstrumentRig rig (48000.0, 256, 3);
    rig.setText (501, "Output 2");
    rig.setText (183, "0");
    rig.noteAt (0, bassDrumNote);
    const auto out = rig.render (1024);
    // A write past the buffer's channels could show as non-finite samples; every sample must be
    // finite.
    EXPECT_TRUE (out.allFinite());
    EXPECT_GT (InstrumentOutput::peak (out.channels[0]), 0.01f);
    EXPECT_EQ (InstrumentOutput::peak (out.channels[2]), 0.0f) << "Output 2 has only its left channel: skipped";
}

TEST (DrumMachineTransport, WithoutAHostTransportTheSequencerRunsAtOneTwentyFromStartStop)
{
    // A Standalone's player gives a position without tempo, position or play state.
    InstrumentRig rig (48000.0, 256);
    auto& plugin = rig.plugin();
    // With bpm and ppq reset, the play head reports no tempo or position, and the sequencer waits
    // for the 355 command.
    rig.playHead().bpm.reset();
    rig.playHead().ppq.reset();
    emptyFirstPattern (plugin);
    setTrack (plugin, 0, 0, "o...o...o...o...");
    rig.setText (330, "on");
    EXPECT_EQ (rig.render (24000).countNoteOns(), 0) << "nothing before the command";

    // Setting 355 to "true" starts the sequencer. 96000 samples at 48000 Hz is two seconds, four
    // beats at 120 BPM, so four note-ons.
    rig.setText (355, "true");
    const auto out = rig.render (96000);
    std::vector<std::int64_t> onsets;
    for (const auto& event : out.midiOut)
        if (event.message.isNoteOn())
            onsets.push_back (event.sample);
    ASSERT_EQ (onsets.size(), 4u);
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR ((double) (onsets[i] - onsets[0]), 24000.0 * (double) i, 1.0) << "a beat at 120 BPM";
    EXPECT_GT (InstrumentOutput::peak (out.output (0)), 0.01f);

    // "false" then "true" counts as a second command and stops the running sequencer. The block
    // after lets the stop take effect.
    rig.setText (355, "false");
    rig.setText (355, "true");
    rig.render (256);
    EXPECT_FALSE (plugin.getSequencer().isRunning()) << "the command toggles";
}

//==================================================================================================
// The selected inserts across kit and scene loads

TEST (DrumMachinePresetLoads, ASelectedInsertOutsideItsBusKeepsItsSelectionThroughKitAndSceneLoads)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    auto& manager = plugin.getParameterManager();
    // The kit and scene are captured before any change below, so applying them restores the
    // starting values.
    const auto kit = plugin.createPresetXml (1);
    const auto scene = plugin.createParametersStateXml();
    ASSERT_NE (kit, nullptr);
    ASSERT_NE (scene, nullptr);

    // "Filter" stands in Bus 2's chain, not in Bus 1's: Bus 1's selection has no slot to follow.
    manager.setText (339, "Filter");
    plugin.applyPresetXml (kit.get(), 1);
    // -1: no slot is remembered for Bus 1, since its selection is outside Bus 1's chain.
    EXPECT_EQ (plugin.getRememberedInsertSlot (0), -1);
    EXPECT_EQ (manager.getText (339), "Filter");
    plugin.applyParametersStateXml (scene.get());
    EXPECT_EQ (manager.getText (339), "Filter");

    // A selection inside its chain follows its slot: Reverb at Bus 1's slot 4, whose kit puts
    // Distortion there.
    manager.setText (339, "Reverb");
    // The kit is saved while 177 reads "43210" and 177 then goes back to "01234", so applying that
    // kit changes the order. The remembered slot 4 now holds Distortion.
    manager.setText (177, "43210");
    const auto reversedKit = plugin.createPresetXml (1);
    manager.setText (177, "01234");
    plugin.applyPresetXml (reversedKit.get(), 1);
    EXPECT_EQ (plugin.getRememberedInsertSlot (0), 4);
    EXPECT_EQ (manager.getText (339), "Distortion");
    // Bus 2's selection (Chorus, slot 0) stays on slot 0.
    EXPECT_EQ (manager.getText (340), "Chorus");
}

namespace
{
/** A host whose second output is mono: the routing may name it, but it receives nothing. */
class MonoSecondOutputHost : public TestSupport::SilentProcessor
{
public:
    // Buses of two, one and two channels make five in all. Output 1 is channels 0 and 1, Output 2
    // is channel 2, and Output 3 is channels 3 and 4.
    MonoSecondOutputHost()
        : TestSupport::SilentProcessor (BusesProperties()
                                            .withOutput ("Output 1", juce::AudioChannelSet::stereo(), true)
                                            .withOutput ("Output 2", juce::AudioChannelSet::mono(), true)
                                            .withOutput ("Output 3", juce::AudioChannelSet::stereo(), true),
                                        true)
    {
    }
    const juce::String getName() const override { return "Mono"; }
};
} // namespace

TEST (DrumMachineRouting, AMonoOutputReceivesNothingWhileTheOthersPlay)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    rig.setText (506, "Output 2");
    rig.setText (507, "Output 3");
    MonoSecondOutputHost host;
    // The plug-in now answers to this host's buses, so processFromHost is driven with the mono
    // layout.
    plugin.setProcessor (&host);

    juce::AudioBuffer<float> buffer (host.getTotalNumOutputChannels(), 256);
    ASSERT_EQ (buffer.getNumChannels(), 5);
    juce::MidiBuffer midi;
    float mono = 0.0f, third = 0.0f, first = 0.0f;
    for (int block = 0; block < 16; ++block)
    {
        // The buffer is cleared each block, so each magnitude measures only what that block wrote.
        buffer.clear();
        midi.clear();
        if (block == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, bassDrumNote, (juce::uint8) 127), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, laserGunNote, (juce::uint8) 127), 0);
        }
        plugin.processFromHost (buffer, midi, false);
        // Peaks are kept over 16 blocks of 256 samples, 4096 in all. Channel 2 is the mono output,
        // and channel 3 is Output 3's left.
        first = std::max (first, buffer.getMagnitude (0, 0, 256));
        mono = std::max (mono, buffer.getMagnitude (2, 0, 256));
        third = std::max (third, buffer.getMagnitude (3, 0, 256));
    }
    // The host is declared after the rig and is destroyed first, so the plug-in is pointed back at
    // the rig's processor before the test ends.
    plugin.setProcessor (&rig.processor());
    EXPECT_EQ (mono, 0.0f);
    EXPECT_GT (third, 0.01f);
    EXPECT_GT (first, 0.01f);
}
