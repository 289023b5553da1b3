// What the sequencer leaves behind: no drift of the note grid over long runs, no hanging notes
// on any stop path, no notes on instruments without a note.

#include <gtest/gtest.h>

#include "SequencerRig.h"

#include <cmath>
#include <set>
#include <thread>

using TestSupport::SentMidi;

TEST (SequencerDrift, OneStepSixtyFourthsStayOnTheGridForTenMinutes)
{
    // Length 1 at "1/64": every step is the last, so every step end holds the sub-step clocks.
    // Held samples are made up, so notes never fall behind the grid.
    for (const int mode : { Sequencer::liveMode, Sequencer::hostMode })
    {
        SCOPED_TRACE (mode == Sequencer::liveMode ? "Live" : "Host");
        SequencerRig rig (44100.0, 512);
        auto& p = rig.pattern();
        p.setLength (1);
        p.setRate (0);
        SequencerRig::fill (p, 0, "o");
        rig.host.setMode (mode);
        if (mode == Sequencer::liveMode)
            rig.host.play (0.0);
        else
            rig.host.addMidiInput (0, juce::MidiMessage::noteOn (1, 24, (juce::uint8) 100));

        const long long tenMinutes = 44100LL * 600;
        rig.host.run (tenMinutes);

        const double samplesPerStep = 44100.0 * 60.0 / 120.0 / 16.0; // 1378.125
        const auto ons = rig.host.noteOns();
        ASSERT_GT (ons.size(), 19000u);
        EXPECT_EQ (ons[0].sample, 0);
        // Every step is the pattern's last: each note follows the main clock's step start, one
        // sample after the grid's own sample, and never falls further behind.
        long long largestOffset = 0;
        for (size_t k = 1; k < ons.size(); ++k)
        {
            const double grid = (double) k * samplesPerStep;
            ASSERT_TRUE (TestSupport::isAtSample (ons[k].sample - 1, grid)) << k;
            largestOffset = std::max (largestOffset, ons[k].sample - (long long) std::ceil (grid - 1e-6));
        }
        EXPECT_EQ (ons.size(), (size_t) std::ceil ((double) tenMinutes / samplesPerStep));
        EXPECT_LE (largestOffset, 1);
        std::cout << "largest offset from the grid after ten minutes: " << largestOffset << " sample(s)\n";
    }
}

namespace
{
enum class StartedBy { transport, command, hostNote };

/** A pattern with every instrument on every step, started and run into a step: 17 notes sound. */
std::unique_ptr<SequencerRig> playingRig (StartedBy start)
{
    auto rig = std::make_unique<SequencerRig>();
    for (int t = 0; t < 17; ++t)
        SequencerRig::fill (rig->pattern(), t, "oooooooooooooooo");
    switch (start)
    {
        case StartedBy::transport: rig->host.play (0.0); break;
        case StartedBy::command: rig->sequencer.requestStartStop(); break;
        case StartedBy::hostNote:
            rig->host.setMode (Sequencer::hostMode);
            rig->host.addMidiInput (0, juce::MidiMessage::noteOn (1, 24, (juce::uint8) 100));
            break;
    }
    rig->host.run (8000);
    return rig;
}

int countActive (const Sequencer& sequencer)
{
    int active = 0;
    for (int t = 0; t < Sequencer::numTracks; ++t)
        active += sequencer.isNoteActive (t) ? 1 : 0;
    return active;
}
} // namespace

TEST (SequencerStop, EveryStopPathReleasesEachSoundingNoteOnce)
{
    struct Path { const char* name; StartedBy start; std::function<void (SequencerRig&)> stop; };
    const Path paths[] = {
        { "transport", StartedBy::transport, [] (SequencerRig& r) { r.host.stopTransport(); } },
        { "Int Seq off", StartedBy::transport, [] (SequencerRig& r) { r.host.setIntSeq (false); } },
        { "to Host mode", StartedBy::command, [] (SequencerRig& r) { r.host.setMode (Sequencer::hostMode); } },
        { "controller 123", StartedBy::transport,
          [] (SequencerRig& r) { r.host.addMidiInput (r.host.now() + 3, juce::MidiMessage::allNotesOff (1)); } },
        { "command", StartedBy::command, [] (SequencerRig& r) { r.sequencer.requestStartStop(); } },
        { "Host-mode note-off", StartedBy::hostNote,
          [] (SequencerRig& r) { r.host.addMidiInput (r.host.now() + 3, juce::MidiMessage::noteOff (1, 24)); } },
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        auto rig = playingRig (path.start);
        ASSERT_TRUE (rig->sequencer.isRunning());
        ASSERT_EQ (countActive (rig->sequencer), 17);
        const auto sentBefore = rig->host.sent.size();

        path.stop (*rig);
        rig->host.run (3000);
        EXPECT_FALSE (rig->sequencer.isRunning());
        EXPECT_EQ (countActive (rig->sequencer), 0);

        // One note-off for each of the 17 sounding notes, and nothing else.
        std::vector<SentMidi> after (rig->host.sent.begin() + (long) sentBefore, rig->host.sent.end());
        EXPECT_EQ (after.size(), 17u);
        std::set<int> released;
        for (const auto& m : after)
        {
            EXPECT_TRUE (m.isNoteOff()) << m;
            released.insert (m.note);
        }
        EXPECT_EQ (released.size(), 17u);
    }
}

TEST (SequencerStop, InstrumentsWithoutANoteSendNothing)
{
    SequencerRig rig;
    rig.drum.selectInstrument (0);
    for (int note = 0; note < 128; ++note)
        if (rig.drum.map.getInstrumentForNote (note) != 0)
            rig.drum.map.learnNote (note);
    ASSERT_EQ (rig.drum.map.getFirstNote (2), -1);

    SequencerRig::fill (rig.pattern(), 0, "o...o...o...o...");
    SequencerRig::fill (rig.pattern(), 2, "oooooooooooooooo");
    rig.host.play (0.0);
    rig.host.run (88200 * 2);
    const auto ons = rig.host.noteOns();
    ASSERT_EQ (ons.size(), 8u);
    for (const auto& m : ons)
        EXPECT_EQ (m.note, 0) << "BD's first note is now 0; SD is silent";
    EXPECT_FALSE (rig.sequencer.isNoteActive (2));
}

TEST (SequencerStop, ANoteOffMatchesItsNoteOnAfterTheMapChanged)
{
    SequencerRig rig;
    SequencerRig::fill (rig.pattern(), 0, "o...............");
    rig.host.play (0.0);
    rig.host.run (100);
    rig.drum.selectInstrument (0);
    rig.drum.map.learnNote (30); // BD's first note becomes 30 while 35 sounds
    rig.drum.map.learnNote (35); // BD keeps 30 and 36
    rig.host.run (6000);
    const auto offs = rig.host.noteOffs();
    ASSERT_EQ (offs.size(), 1u);
    EXPECT_EQ (offs[0].note, bassDrumNote);
}
