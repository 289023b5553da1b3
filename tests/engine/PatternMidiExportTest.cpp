// A pattern exported as a MIDI file, read back by JUCE's own reader.

#include <gtest/gtest.h>

#include "engine/Pattern.h"

#include <functional>

namespace
{
struct Note
{
    // Note-offs carry velocity 0, so JUCE's off events and mido's velocity-0 note-ons compare
    // equal in the cross-reader test.
    int tick, note, velocity;
    bool on;
    bool operator== (const Note& o) const { return tick == o.tick && note == o.note && velocity == o.velocity && on == o.on; }
};

std::ostream& operator<< (std::ostream& os, const Note& n)
{
    return os << "{" << n.tick << (n.on ? " on " : " off ") << n.note << " " << n.velocity << "}";
}

std::array<int, 17> productNotes()
{
    // Note numbers are indexed by instrument track. The tests below show index 0 writing note 36
    // and index 2 writing note 38.
    return { 36, 58, 38, 37, 39, 61, 63, 60, 41, 47, 43, 42, 46, 49, 75, 70, 56 };
}

/** Writes the file, reads it back and lists its notes (in file order) and its track name. */
std::vector<Note> roundTrip (const Pattern& pattern, juce::String* trackName = nullptr, const std::array<int, 17>& notes = productNotes())
{
    juce::MemoryOutputStream out;
    // writeTo with 1 writes a format-one file. The tests in this file rely on that header and on
    // reading the data back.
    EXPECT_TRUE (pattern.createMidiFile (notes).writeTo (out, 1));
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    juce::MidiFile file;
    // Passing false stops the reader from adding matching note-offs, so only the events the export
    // wrote are listed. Timestamps stay in ticks, since nothing converts them to seconds.
    EXPECT_TRUE (file.readFrom (in, false));
    EXPECT_EQ (file.getTimeFormat(), 960);
    EXPECT_EQ (file.getNumTracks(), 1);
    std::vector<Note> result;
    // Returns the empty list rather than calling getTrack (0) when the track count is wrong; the
    // failed expectation above already reports the problem.
    if (file.getNumTracks() != 1)
        return result;
    for (const auto* holder : *file.getTrack (0))
    {
        const auto& m = holder->message;
        if (m.isTrackNameEvent() && trackName != nullptr)
            *trackName = m.getTextFromTextMetaEvent();
        if (m.isNoteOn() || m.isNoteOff())
        {
            EXPECT_EQ (m.getChannel(), 1);
            result.push_back ({ juce::roundToInt (m.getTimeStamp()), m.getNoteNumber(), m.isNoteOn() ? (int) m.getVelocity() : 0, m.isNoteOn() });
        }
    }
    return result;
}

void fill (Pattern& p, int track, const char* text)
{
    // Writes one step per character, starting at step 0, so a string of n characters sets the
    // first n steps of the track.
    for (int i = 0; text[i] != 0; ++i)
        p.getTrack (track)->setStep (i, Track::stepWordForCharacter ((juce::juce_wchar) text[i]));
}
} // namespace

TEST (PatternMidiExport, FileHeaderIsFormatOneWithOneTrackAt960Ticks)
{
    const Pattern pattern;
    juce::MemoryOutputStream out;
    ASSERT_TRUE (pattern.createMidiFile (productNotes()).writeTo (out, 1));
    const auto* bytes = static_cast<const juce::uint8*> (out.getData());
    const juce::uint8 header[] = { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0x03, 0xC0 };
    ASSERT_GE (out.getDataSize(), sizeof (header));
    // Comparing byte by byte lets a failure report the index of the first differing header byte.
    for (size_t i = 0; i < sizeof (header); ++i)
        EXPECT_EQ (bytes[i], header[i]) << i;
}

TEST (PatternMidiExport, BassDrumOnEveryFourthStep)
{
    Pattern p;
    p.setName ("*Four");
    fill (p, 0, "o...o...o...o...");
    juce::String name;
    const auto notes = roundTrip (p, &name);
    EXPECT_EQ (name, "*Four");
    // At the default rate a step lasts 240 ticks, a quarter of a 960-tick beat, so every fourth
    // step lands on a beat. Each note-off follows its note-on by one step, and the default hit
    // velocity is 64.
    const std::vector<Note> expected { { 0, 36, 64, true },    { 240, 36, 0, false },  { 960, 36, 64, true },  { 1200, 36, 0, false },
                                       { 1920, 36, 64, true }, { 2160, 36, 0, false }, { 2880, 36, 64, true }, { 3120, 36, 0, false } };
    EXPECT_EQ (notes, expected);
}

TEST (PatternMidiExport, RatesModifiersAndShuffleSetTheStepLength)
{
    struct Case { int rate, modifier, shuffle; std::vector<int> starts; };
    // Worked starts: rate 3 with modifier 2 gives 320-tick steps, and rate 2 with modifier 1 gives
    // 240 × 1.5 = 360. Rate 0 gives 60 and rate 4 gives 960. Shuffle 100 delays each second step
    // by 86.4 ticks from its 240-tick grid position.
    const Case cases[] = {
        { 3, 2, 0, { 0, 320, 640, 960 } },
        { 2, 1, 0, { 0, 360, 720, 1080 } },
        { 2, 0, 100, { 0, 326, 480, 806 } }, // 326.4, 480, 806.4 rounded
        { 0, 0, 0, { 0, 60, 120, 180 } },
        { 4, 0, 0, { 0, 960, 1920, 2880 } },
    };
    for (const auto& c : cases)
    {
        // Folds rate, modifier and shuffle into one number so a failure shows which case it came
        // from.
        SCOPED_TRACE (c.rate * 100 + c.modifier * 10 + c.shuffle);
        Pattern p;
        p.setRate (c.rate);
        p.setModifier (c.modifier);
        p.setShuffle (c.shuffle);
        fill (p, 2, "oooo");
        std::vector<int> starts;
        for (const auto& n : roundTrip (p))
            if (n.on)
                starts.push_back (n.tick);
        EXPECT_EQ (starts, c.starts);
    }
}

TEST (PatternMidiExport, FlamsSubStepsAndVelocities)
{
    {
        Pattern p;
        p.setFlamGraceDelay (50);
        p.setGraceVolume (50);
        fill (p, 0, "X");
        // The accented flam plays a grace note at 50 % of the accented 96, which is 48, at tick 0.
        // The main hit follows half a step later, at 120, and each note lasts until the next
        // event.
        const std::vector<Note> expected { { 0, 36, 48, true }, { 120, 36, 0, false }, { 120, 36, 96, true }, { 240, 36, 0, false } };
        EXPECT_EQ (roundTrip (p), expected);
    }
    {
        Pattern p;
        p.setNormalVelocity (96);
        p.setEndVolume (25);
        fill (p, 0, "4");
        std::vector<std::pair<int, int>> ons;
        for (const auto& n : roundTrip (p))
            if (n.on)
                ons.emplace_back (n.tick, n.velocity);
        // Four sub-steps split the 240-tick step into 60-tick hits. Their velocity falls in equal
        // steps from 96 to 25 % of 96, which is 24.
        const std::vector<std::pair<int, int>> expected { { 0, 96 }, { 60, 72 }, { 120, 48 }, { 180, 24 } };
        EXPECT_EQ (ons, expected);
    }
    {
        // 0.4 is not exact in single precision: 100 x 0.4 is cut to 39.
        Pattern p;
        p.setNormalVelocity (100);
        p.setEndVolume (40);
        fill (p, 0, "2");
        const auto notes = roundTrip (p);
        ASSERT_EQ (notes.size(), 4u);
        EXPECT_EQ (notes[2].velocity, 39);
    }
    {
        // Accent with the global accent: 96 + 32 limited to 127; three sub-steps.
        Pattern p;
        fill (p, 0, "#");
        // Track 17 holds the global accent, which adds to the accented step on track 0 for the
        // same step.
        fill (p, 17, "o");
        p.setEndVolume (40);
        std::vector<int> velocities;
        for (const auto& n : roundTrip (p))
            if (n.on)
                velocities.push_back (n.velocity);
        ASSERT_EQ (velocities.size(), 3u);
        EXPECT_EQ (velocities[0], 127);
    }
}

TEST (PatternMidiExport, InstrumentsWithoutANotePlayNothing)
{
    Pattern p;
    fill (p, 0, "o");
    fill (p, 2, "o");
    auto notes = productNotes();
    // A note number of -1 leaves track 0 silent, so only track 2's note 38 produces events: one on
    // and one off.
    notes[0] = -1;
    const auto events = roundTrip (p, nullptr, notes);
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].note, 38);
}

TEST (PatternMidiExport, ExportWritesTheFileWithoutTheStar)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tamborel-midi-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    Pattern p;
    p.setName ("*Groove");
    fill (p, 0, "o");
    // The leading star is dropped from the file name, and the file is written as .mid whatever
    // extension is passed.
    const auto path = p.exportFile (folder, 1, productNotes(), ".ignored");
    EXPECT_EQ (path, folder.getChildFile ("Groove.mid").getFullPathName());
    juce::FileInputStream in { juce::File (path) };
    juce::MidiFile file;
    ASSERT_TRUE (file.readFrom (in, false));
    EXPECT_EQ (file.getTrack (0)->getNumEvents(), 3 + 1) << "name, on, off and the end of the track";
    folder.deleteRecursively();
}

// --- Read back by an outside reader -------------------------------------------------------------

namespace
{
/** Debian's own interpreter: the outside reader is its packaged mido, not whatever python3 a
    search path offers first. */
const char* const debianPython = "/usr/bin/python3";

/** Prints the file as mido reads it: "type", "tpb", "tracks", then per track its name and its
    note events with absolute ticks (a note-on of velocity 0 counts as an off). */
const char* const midoListing = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('type', f.type)
print('tpb', f.ticks_per_beat)
print('tracks', len(f.tracks))
for track in f.tracks:
    tick = 0
    for m in track:
        tick += m.time
        if m.type == 'track_name':
            print('name', m.name)
        elif m.type in ('note_on', 'note_off'):
            on = m.type == 'note_on' and m.velocity > 0
            print('on' if on else 'off', tick, m.note, m.velocity if on else 0, m.channel)
)";

/** The outside reader's output; empty when it could not run. */
juce::String runProcess (const juce::StringArray& command)
{
    juce::ChildProcess process;
    // Only standard output is captured. A failed start or a nonzero exit code both give an empty
    // string, which callers treat as "could not run".
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return {};
    const auto output = process.readAllProcessOutput();
    // Reading all output waits for the process to close its output; the 60-second wait then
    // collects its exit code.
    process.waitForProcessToFinish (60000);
    return process.getExitCode() == 0 ? output : juce::String();
}

bool midoIsAvailable()
{
    // Checks for the interpreter file first, so a missing interpreter is reported as unavailable
    // without trying to start it.
    return juce::File (debianPython).existsAsFile()
        && runProcess ({ debianPython, "-c", "import mido; print(mido.__version__)" }).isNotEmpty();
}

struct MidoReading
{
    // Fields stay at -1 when mido's output lacks that line, so a missing header field fails its
    // comparison instead of passing by chance.
    int type = -1, ticksPerBeat = -1, tracks = -1;
    juce::String trackName;
    std::vector<Note> notes;
};

MidoReading readWithMido (const Pattern& pattern, const juce::File& folder)
{
    const auto file = folder.getChildFile ("pattern.mid");
    juce::MemoryOutputStream bytes;
    EXPECT_TRUE (pattern.createMidiFile (productNotes()).writeTo (bytes, 1));
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));

    MidoReading reading;
    const auto output = runProcess ({ debianPython, "-c", midoListing, file.getFullPathName() });
    EXPECT_TRUE (output.isNotEmpty()) << "mido could not read the file";
    for (const auto& line : juce::StringArray::fromLines (output))
    {
        auto words = juce::StringArray::fromTokens (line, " ", {});
        if (words.isEmpty())
            continue;
        const auto key = words[0];
        if (key == "type")
            reading.type = words[1].getIntValue();
        else if (key == "tpb")
            reading.ticksPerBeat = words[1].getIntValue();
        else if (key == "tracks")
            reading.tracks = words[1].getIntValue();
        else if (key == "name")
            reading.trackName = line.fromFirstOccurrenceOf ("name ", false, false);
        else if (key == "on" || key == "off")
        {
            // mido numbers channels from 0, so channel 0 there is the channel 1 that JUCE reports
            // in roundTrip.
            EXPECT_EQ (words[4], "0") << "channel 1";
            reading.notes.push_back ({ words[1].getIntValue(), words[2].getIntValue(), words[3].getIntValue(), key == "on" });
        }
    }
    return reading;
}
} // namespace

TEST (PatternMidiExport, MidoReadsTheSameFile)
{
    if (! midoIsAvailable())
        GTEST_SKIP() << "python3-mido is not installed for " << debianPython << " (tools/dev.sh installs it)";

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("tamborel-mido-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();

    struct Case
    {
        const char* what;
        std::function<void (Pattern&)> setUp;
        std::vector<std::pair<int, int>> ons; // tick, velocity
    };
    const Case cases[] = {
        { "bass drum every fourth step", [] (Pattern& p) { fill (p, 0, "o...o...o...o..."); },
          { { 0, 64 }, { 960, 64 }, { 1920, 64 }, { 2880, 64 } } },
        { "1/8 triplet", [] (Pattern& p) { p.setRate (3); p.setModifier (2); fill (p, 0, "ooo"); },
          { { 0, 64 }, { 320, 64 }, { 640, 64 } } },
        { "1/16 dotted", [] (Pattern& p) { p.setModifier (1); fill (p, 0, "ooo"); },
          { { 0, 64 }, { 360, 64 }, { 720, 64 } } },
        { "shuffle 100", [] (Pattern& p) { p.setShuffle (100); fill (p, 0, "oooo"); },
          { { 0, 64 }, { 326, 64 }, { 480, 64 }, { 806, 64 } } },
        { "accented flam 50/50", [] (Pattern& p) { p.setFlamGraceDelay (50); p.setGraceVolume (50); fill (p, 0, "X"); },
          { { 0, 48 }, { 120, 96 } } },
        { "four sub-steps to 25 %", [] (Pattern& p) { p.setNormalVelocity (96); p.setEndVolume (25); fill (p, 0, "4"); },
          { { 0, 96 }, { 60, 72 }, { 120, 48 }, { 180, 24 } } },
        { "end volume 40 % on 100", [] (Pattern& p) { p.setNormalVelocity (100); p.setEndVolume (40); fill (p, 0, "2"); },
          { { 0, 100 }, { 120, 39 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Pattern p;
        p.setName ("*Groove 1");
        c.setUp (p);
        const auto reading = readWithMido (p, folder);
        EXPECT_EQ (reading.type, 1);
        EXPECT_EQ (reading.ticksPerBeat, 960);
        EXPECT_EQ (reading.tracks, 1);
        EXPECT_EQ (reading.trackName, "*Groove 1");

        std::vector<std::pair<int, int>> ons;
        for (const auto& n : reading.notes)
        {
            EXPECT_EQ (n.note, 36);
            if (n.on)
                ons.emplace_back (n.tick, n.velocity);
        }
        EXPECT_EQ (ons, c.ons);
        // Every on has its off, and both readers see the same events in the same order.
        EXPECT_EQ (reading.notes.size(), 2 * c.ons.size());
        // Compares mido's full event list, offs included, with JUCE's reading of the same pattern,
        // so the two readers must agree on tick, note, velocity and order for every event.
        EXPECT_EQ (reading.notes, roundTrip (p));
    }
    folder.deleteRecursively();
}
