/*
 * Checks the drum map that gives each of the 128 MIDI notes one of 17 instruments or none. It
 * covers the defaults, rebuilding from the learn range, learning and releasing notes, restoring
 * defaults, the XML document, saving and loading files with their failure paths and corrupted
 * input, learning during loads, and change notices on the message thread. The helpers snapshot the
 * whole table, check it against getFirstNote, make unique temporary folders and wrap assign
 * elements in a DrumMap document. Each test builds its own DrumMapFixture, which loads the
 * defaults unless it is given false, and it deletes any folder it made before it ends.
 */
#include <gtest/gtest.h>

#include "engine/DrumMap.h"
#include "engine/InstrumentType.h"
#include "support/DrumMapFixture.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedReadOnlyFolder.h"

#include <optional>
#include <random>
#include <thread>
#include <vector>

using TestSupport::DrumMapFixture;

namespace
{
// Copies the table into 128 entries indexed by note, -1 meaning no instrument, so that two maps,
// or one map at two moments, compare with a single EXPECT_EQ.
std::array<int, 128> entries (const DrumMap& map)
{
    std::array<int, 128> result {};
    for (int note = 0; note < 128; ++note)
        result[(size_t) note] = map.getInstrumentForNote (note);
    return result;
}

/** Every entry names an instrument or none; each first note is -1 or its instrument's lowest. */
void expectConsistent (const DrumMap& map)
{
    // Holds one slot per instrument 0 to 16, at -1 until a note of that instrument is met; notes
    // are scanned upward, so the first one found is the lowest.
    std::array<int, 17> lowest;
    lowest.fill (-1);
    for (int note = 0; note < 128; ++note)
    {
        const int instrument = map.getInstrumentForNote (note);
        // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
        // after an out-of-range entry and reports the rest.
        ASSERT_GE (instrument, -1);
        ASSERT_LE (instrument, 16);
        if (instrument >= 0 && lowest[(size_t) instrument] < 0)
            lowest[(size_t) instrument] = note;
    }
    // Every instrument must report exactly the lowest note scanned; for example, if only notes 40
    // and 45 play instrument 2, getFirstNote (2) must be 40, and an instrument with no note must
    // give -1.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (map.getFirstNote (i), lowest[(size_t) i]) << i;
}

// The random 64-bit hex suffix keeps the folders of repeated or parallel runs apart; each caller
// removes its folder with deleteRecursively.
juce::File freshFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("tamborel-drummap-" + name + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

// Wraps raw assign elements in the root element and application attribute that readFromXml and
// loadFromFile accept; an empty string gives a map with no assigns.
juce::String documentWith (const juce::String& assigns)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DrumMap application=\"Tamborel 2\">" + assigns + "</DrumMap>";
}
} // namespace

TEST (DrumMap, ProductDefaultsGiveEachInstrumentItsLowestNote)
{
    DrumMapFixture f;
    // The lowest default note of each instrument, listed in index order 0 to 16.
    const int expected[17] = { 35, 58, 38, 37, 39, 61, 63, 60, 41, 47, 43, 42, 46, 49, 75, 70, 56 };
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (f.map.getFirstNote (i), expected[i]) << TAMBOREL::instrumentTypeAbbreviation (i);
    EXPECT_EQ (f.map.getInstrumentForNote (36), 0);
    EXPECT_EQ (f.map.getInstrumentForNote (59), 13);
    // Note 34 lies just below the lowest default note, 35, so it plays nothing.
    EXPECT_EQ (f.map.getInstrumentForNote (34), -1);
    EXPECT_EQ (f.map.getInstrumentForNote (-5), -1) << "limited to note 0";
    EXPECT_EQ (f.map.getInstrumentForNote (500), -1) << "limited to note 127";
    EXPECT_EQ (f.map.getFirstNote (17), -1);
    EXPECT_EQ (f.map.getFirstNote (-1), -1);

    // The defaults map 28 notes, more than the 17 instruments, so some instruments own several
    // notes; the document test expects the same 28 assign children.
    int mapped = 0;
    for (int note = 0; note < 128; ++note)
        mapped += f.map.getInstrumentForNote (note) >= 0 ? 1 : 0;
    EXPECT_EQ (mapped, 28);
}

TEST (DrumMap, NewMapIsEmpty)
{
    DrumMapFixture f (false);
    for (int note = 0; note < 128; ++note)
    {
        EXPECT_EQ (f.map.getInstrumentForNote (note), -1);
        EXPECT_EQ (f.map.noteActivity[(size_t) note].load(), 0);
    }
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (f.map.getFirstNote (i), -1);
}

TEST (DrumMap, RebuildFillsFromTheFirstNoteOfTheLearnRange)
{
    DrumMapFixture f (false);
    // Rebuilding an empty map gives instrument i the note 24 + i, so instruments 0 to 16 take
    // notes 24 to 40 from the start of the learn range.
    f.map.rebuild();
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ (f.map.getInstrumentForNote (24 + i), i);
        EXPECT_EQ (f.map.getFirstNote (i), 24 + i);
    }

    // A learn range too small to hold every instrument leaves the rest without a note.
    DrumMapFixture g (false);
    // With first note 72 and five keys, the learn range is 72 to 76: instruments 0 to 4 receive
    // those notes and 5 to 16 receive none.
    g.setFirstNote (72);
    g.owner.keyCount = 5;
    g.map.rebuild();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (g.map.getFirstNote (i), 72 + i);
    for (int i = 5; i < 17; ++i)
        EXPECT_EQ (g.map.getFirstNote (i), -1);
}

TEST (DrumMap, LearningKeepsAnInstrumentsOnlyNote)
{
    DrumMapFixture f;
    // These direct stores bypass learning, so rebuild is called afterwards to bring getFirstNote
    // in line with the table.
    f.map.noteToInstrument[75].store (-1);
    f.map.noteToInstrument[30].store (14); // CL owns 30 and nothing else
    f.map.rebuild();
    f.selectInstrument (14);
    // Learning an instrument's only note keeps it, unlike the release of a second note in the next
    // test, so learning never leaves an instrument without a note.
    EXPECT_EQ (f.map.learnNote (30), 14);
    EXPECT_EQ (f.map.getInstrumentForNote (30), 14);
    EXPECT_EQ (f.map.getFirstNote (14), 30);
}

TEST (DrumMap, LearningASecondNoteTwiceReleasesIt)
{
    DrumMapFixture f;
    f.selectInstrument (14); // CL: 75
    // The first learn of 76 adds a second note to instrument 14, and the second learn releases it
    // again; note 75 stays its first note throughout.
    EXPECT_EQ (f.map.learnNote (76), 14);
    EXPECT_EQ (f.map.getInstrumentForNote (76), 14);
    EXPECT_EQ (f.map.learnNote (76), -1) << "released";
    EXPECT_EQ (f.map.getInstrumentForNote (76), -1);
    EXPECT_EQ (f.map.getFirstNote (14), 75);
}

TEST (DrumMap, TakingBassDrumsOnlyNoteGivesItTheLowestFreeNote)
{
    DrumMapFixture f;
    // With 36 cleared, 35 is instrument 0's only note; taking it for instrument 2 must move
    // instrument 0 to the lowest free note counted from the learn range's first note, here 24.
    f.map.noteToInstrument[36].store (-1); // BD keeps only 35
    f.map.rebuild();
    f.selectInstrument (2); // SD
    EXPECT_EQ (f.map.learnNote (35), 2);
    EXPECT_EQ (f.map.getInstrumentForNote (35), 2);
    EXPECT_EQ (f.map.getFirstNote (2), 35);
    EXPECT_EQ (f.map.getFirstNote (0), 24) << "the lowest free note from Drum Map First Note";
    expectConsistent (f.map);
}

TEST (DrumMap, LearnIgnoresNoSelectionAndClampsTheNote)
{
    DrumMapFixture f;
    const auto before = entries (f.map);
    // The parameter may clamp -1 to its range, so the no-selection case is only checked when the
    // value really reads below zero.
    f.manager.getParameter (DrumMap::selectedInstrumentIndex)->setValue (-1.0f, false);
    if (f.manager.getParameter (DrumMap::selectedInstrumentIndex)->getIntValue() < 0)
    {
        EXPECT_EQ (f.map.learnNote (10), -1);
        EXPECT_EQ (entries (f.map), before);
    }
    f.selectInstrument (15);
    // Notes outside 0 to 127 are clamped before learning: 1000 learns note 127 and -20 learns note
    // 0.
    EXPECT_EQ (f.map.learnNote (1000), 15);
    EXPECT_EQ (f.map.getInstrumentForNote (127), 15);
    EXPECT_EQ (f.map.learnNote (-20), 15);
    EXPECT_EQ (f.map.getInstrumentForNote (0), 15);
}

TEST (DrumMap, AnInstrumentLeftWithoutANoteHasNoFirstNote)
{
    // All 128 notes on BD: nothing is free for the others, whose first notes become -1 instead
    // of keeping notes that now play BD.
    DrumMapFixture f;
    f.selectInstrument (0);
    for (int note = 0; note < 128; ++note)
        if (f.map.getInstrumentForNote (note) != 0) // learning one of BD's own notes would release it
            f.map.learnNote (note);
    // Once every note plays instrument 0, its first note is 0 and the other sixteen have none.
    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (f.map.getInstrumentForNote (note), 0);
    EXPECT_EQ (f.map.getFirstNote (0), 0);
    for (int i = 1; i < 17; ++i)
        EXPECT_EQ (f.map.getFirstNote (i), -1) << i;
}

TEST (DrumMap, RestoreDefaultsAddsNotesForInstrumentsTheDefaultsLeaveOut)
{
    DrumMapFixture f;
    // Cutting the defaults to two entries makes restoreDefaults add notes for the 15 instruments
    // that the defaults leave out.
    f.map.defaultNoteToInstrument.fill (-1);
    f.map.defaultNoteToInstrument[60] = 0;
    f.map.defaultNoteToInstrument[24] = 5;
    f.map.restoreDefaults();
    EXPECT_EQ (f.map.getInstrumentForNote (60), 0);
    EXPECT_EQ (f.map.getInstrumentForNote (24), 5);
    // LG is the first instrument without a note: 25, the lowest free note from 24.
    EXPECT_EQ (f.map.getFirstNote (1), 25);
    // The missing instruments 1 to 4 and 6 to 16 take the free notes 25 to 39 in turn, skipping
    // 24, so the fifteenth, instrument 16, gets 39.
    EXPECT_EQ (f.map.getFirstNote (16), 24 + 15) << "24 is LC's";
    expectConsistent (f.map);
}

TEST (DrumMap, DocumentListsMappedNotesAscending)
{
    DrumMapFixture f;
    const auto tree = f.map.createXml();
    EXPECT_EQ (tree.getType().toString(), "DrumMap");
    EXPECT_EQ (tree["application"].toString(), "Tamborel 2");
    // One assign child per mapped note: the 28 default notes counted in the first test.
    ASSERT_EQ (tree.getNumChildren(), 28);
    int previous = -1;
    for (const auto& child : tree)
    {
        EXPECT_EQ (child.getType().toString(), "assign");
        // The property order is part of the format: midiNote comes first and instrument second.
        EXPECT_EQ (child.getPropertyName (0).toString(), "midiNote");
        EXPECT_EQ (child.getPropertyName (1).toString(), "instrument");
        const int note = child["midiNote"];
        EXPECT_GT (note, previous);
        previous = note;
        // The instrument is written as an abbreviation, and converting it back must give the
        // table's index for that note.
        EXPECT_EQ (TAMBOREL::instrumentTypeFromAbbreviation (child["instrument"].toString()), f.map.getInstrumentForNote (note));
    }

    DrumMapFixture other (false);
    // Reading the tree into a fixture without defaults must reproduce every entry exactly.
    other.map.readFromXml (tree);
    EXPECT_EQ (entries (other.map), entries (f.map));
}

TEST (DrumMap, ReadingFollowsTheDocumentRules)
{
    DrumMapFixture f;
    auto read = [&f] (const juce::String& assigns) {
        const auto xml = juce::parseXML (documentWith (assigns));
        f.map.readFromXml (juce::ValueTree::fromXml (*xml));
    };

    // This list mixes valid entries with ones that must be skipped: a note out of range, unknown
    // or lower-case abbreviations, negative or overflowing numbers, a duplicate note, and elements
    // whose tag is not exactly assign.
    read ("<assign midiKey=\"40\" instrument=\"CP\"/>"
          "<assign midiNote=\"200\" instrument=\"BD\"/>"
          "<assign midiNote=\"41\" instrument=\"XX\"/>"
          "<assign midiNote=\"42\" instrument=\"GA\"/>"
          "<assign midiNote=\"43\" instrument=\"bd\"/>"
          "<assign midiNote=\"-1\" instrument=\"BD\"/>"
          "<assign midiNote=\"99999999999999999999\" instrument=\"BD\"/>"
          "<assign midiNote=\"44\" midiKey=\"45\" instrument=\"SD\"/>"
          "<assign midiNote=\"50\" instrument=\"MA\"/>"
          "<assign midiNote=\"50\" instrument=\"CB\"/>"
          "<Assign midiNote=\"51\" instrument=\"CB\"/>"
          "<other midiNote=\"52\" instrument=\"CB\"/>");
    EXPECT_EQ (f.map.getInstrumentForNote (40), 4) << "midiKey is the older attribute";
    EXPECT_EQ (f.map.getInstrumentForNote (41), -1);
    EXPECT_EQ (f.map.getInstrumentForNote (42), -1) << "GA is no instrument";
    EXPECT_EQ (f.map.getInstrumentForNote (43), -1);
    EXPECT_EQ (f.map.getInstrumentForNote (44), 2) << "midiNote wins over midiKey";
    EXPECT_EQ (f.map.getInstrumentForNote (45), -1);
    EXPECT_EQ (f.map.getInstrumentForNote (50), 16) << "a later duplicate wins";
    EXPECT_EQ (f.map.getInstrumentForNote (51), -1);
    EXPECT_EQ (f.map.getInstrumentForNote (52), -1);
    expectConsistent (f.map);

    // An assign without a note reads note 0.
    read ("<assign instrument=\"HT\"/>");
    // The assign without a note has instrument index 10, and it lands on note 0.
    EXPECT_EQ (f.map.getInstrumentForNote (0), 10);

    // An empty map gives each instrument one note from the learn range.
    read ({});
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (f.map.getFirstNote (i), 24 + i);

    // A foreign tree changes nothing.
    const auto before = entries (f.map);
    // Trees whose type is not DrumMap, even one that differs only in case, are not read, so the
    // map keeps its entries.
    f.map.readFromXml (juce::ValueTree ("drummap"));
    f.map.readFromXml (juce::ValueTree ("Preset"));
    EXPECT_EQ (entries (f.map), before);
}

TEST (DrumMap, SavedFileUsesCrLfAndLoadsBack)
{
    DrumMapFixture f;
    const auto folder = freshFolder ("save");
    const auto file = folder.getChildFile ("kit.orvodmmap");
    ASSERT_TRUE (f.map.saveToFile (file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    EXPECT_TRUE (text.contains ("\r\n"));
    // A bare LF that is left after removing every CR LF pair would show mixed line endings.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    // The position of each note's text in the file shows that assigns are written in ascending
    // note order.
    EXPECT_LT (text.indexOf ("midiNote=\"35\""), text.indexOf ("midiNote=\"36\""));
    EXPECT_LT (text.indexOf ("midiNote=\"59\""), text.indexOf ("midiNote=\"75\""));

    DrumMapFixture other (false);
    EXPECT_TRUE (other.map.loadFromFile (file));
    EXPECT_EQ (entries (other.map), entries (f.map));

    // The product's own extension loads too.
    const auto older = folder.getChildFile ("kit.tbdrmap");
    ASSERT_TRUE (file.copyFileTo (older));
    DrumMapFixture third (false);
    EXPECT_TRUE (third.map.loadFromFile (older));
    EXPECT_EQ (entries (third.map), entries (f.map));

    folder.deleteRecursively();
}

TEST (DrumMap, FailedSaveIsReportedByTheResult)
{
    DrumMapFixture f;
    const auto folder = freshFolder ("fail");
    const auto plainFile = folder.getChildFile ("plain");
    plainFile.replaceWithText ("x");
    // A path below a plain file cannot be created, and a folder cannot be replaced by a file; both
    // saves must return false.
    EXPECT_FALSE (f.map.saveToFile (plainFile.getChildFile ("x.orvodmmap"))) << "a file is no folder";
    EXPECT_FALSE (f.map.saveToFile (folder)) << "a folder is no file";
    folder.deleteRecursively();
}

TEST (DrumMap, ASaveThatCannotBeWrittenIsToldAndKeepsThePreviousFile)
{
    // What the save dialog does with a confirmed name: saving over a map in a write-protected
    // folder, or on a full disk, tells the editor and leaves the map that was there whole.
    enum Failure
    {
        readOnlyFolder,
        fullDisk,
    };
    // Runs the same check once for each way a write can fail.
    for (const auto failure : { readOnlyFolder, fullDisk })
    {
        SCOPED_TRACE (failure == readOnlyFolder ? "a read-only folder" : "a full disk");
        DrumMapFixture f;
        const auto folder = freshFolder ("unwritable");
        const auto target = folder.getChildFile ("Kept.orvodmmap");
        ASSERT_TRUE (target.replaceWithText ("the user's previous map", false, false, nullptr));
        juce::MemoryBlock before;
        // The previous file's bytes are kept so that they can be compared byte for byte after the
        // failed saves.
        ASSERT_TRUE (target.loadFileAsData (before));
        std::vector<juce::File> asked, told;
        // Confirms at once, so the save goes on to the write that fails; only an existing file
        // should be asked about.
        f.map.askBeforeReplacing = [&] (const juce::File& existing, std::function<void()> replace)
        {
            asked.push_back (existing);
            replace();
        };
        f.map.tellSaveFailed = [&] (const juce::File& file) { told.push_back (file); };
        {
            // Only the chosen failure is set up, and both are undone when the block ends, before
            // the checks and the folder's deletion.
            std::optional<TestSupport::ScopedReadOnlyFolder> readOnly;
            std::optional<TestSupport::ScopedFileSizeLimit> sizeLimit;
            if (failure == readOnlyFolder)
            {
                readOnly.emplace (folder);
                ASSERT_TRUE (readOnly->active);
            }
            else
            {
                // The size limit given here is what makes the write fail in the full-disk case.
                sizeLimit.emplace (32);
                ASSERT_TRUE (sizeLimit->active);
            }
            // The names are typed without an extension: "Kept" resolves to the existing file and
            // asks first, while "Fresh" asks nothing but is still reported as failed.
            EXPECT_FALSE (f.map.saveChosenFile (folder.getChildFile ("Kept")));
            EXPECT_FALSE (f.map.saveChosenFile (folder.getChildFile ("Fresh")));
        }
        EXPECT_EQ (asked, (std::vector<juce::File> { target }));
        EXPECT_EQ (told, (std::vector<juce::File> { target, folder.getChildFile ("Fresh.orvodmmap") }));
        juce::MemoryBlock after;
        ASSERT_TRUE (target.loadFileAsData (after));
        EXPECT_EQ (after, before);
        // Only the original file remains, so neither failed save leaves a partial or temporary
        // file behind.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing else left";
        folder.deleteRecursively();
    }
}

TEST (DrumMap, ANameTypedWithTheExtensionInCapitalsSavesTheUsersFile)
{
    DrumMapFixture f;
    const auto folder = freshFolder ("capitals");
    const auto users = folder.getChildFile ("Caps.ORVODMMAP");
    ASSERT_TRUE (users.replaceWithText ("the user's map"));
    std::vector<juce::File> asked;
    f.map.askBeforeReplacing = [&] (const juce::File& existing, std::function<void()> replace)
    {
        asked.push_back (existing);
        replace();
    };
    // Any report of a failed save fails this test.
    f.map.tellSaveFailed = [] (const juce::File& file) { FAIL() << file.getFullPathName() << " not written"; };

    // A map of the user's own, unlike the defaults, so that loading it back shows.
    const auto xml = juce::parseXML (documentWith ("<assign midiNote=\"30\" instrument=\"CB\"/>"));
    f.map.readFromXml (juce::ValueTree::fromXml (*xml));
    // Saving to the name with a capitalised extension must replace that very file, after asking,
    // rather than adding a lower-case extension and writing a second file.
    f.map.saveChosenFile (users);
    EXPECT_EQ (asked, (std::vector<juce::File> { users }));
    EXPECT_TRUE (users.loadFileAsString().contains ("<DrumMap")) << "the user's file was not written";
    EXPECT_FALSE (folder.getChildFile ("Caps.orvodmmap").exists()) << "a twin was written beside it";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // What was saved loads back, whatever the case of its extension (the load dialog lists it).
    const auto saved = entries (f.map);
    for (const char* name : { "Other.TBDRMAP", "Mixed.OrvoDmMap" })
        ASSERT_TRUE (users.copyFileTo (folder.getChildFile (name)));
    DrumMapFixture other;
    // The defaults differ from the saved map, so each successful load shows in the entries.
    ASSERT_NE (entries (other.map), saved);
    for (const char* name : { "Caps.ORVODMMAP", "Other.TBDRMAP", "Mixed.OrvoDmMap" })
    {
        SCOPED_TRACE (name);
        // Restoring the defaults before each name makes each load bring the saved entries by
        // itself.
        other.map.restoreDefaults();
        EXPECT_TRUE (other.map.loadFromFile (folder.getChildFile (name)));
        EXPECT_EQ (entries (other.map), saved);
    }
    folder.deleteRecursively();
}

TEST (DrumMap, LoadingRefusesWrongNamesMissingFilesAndForeignDocuments)
{
    DrumMapFixture f;
    const auto folder = freshFolder ("refuse");
    const auto valid = documentWith ("<assign midiNote=\"30\" instrument=\"CB\"/>");
    const auto before = entries (f.map);

    struct Case { const char* name; juce::String content; };
    // Each case is refused either for its name (.xml, a trailing .bak) or for its contents (not
    // XML, empty, a foreign root), and none may change the map.
    const Case cases[] = {
        { "map.xml", valid },
        { "map.orvodmmap.bak", valid },
        { "notxml.orvodmmap", "this is not a document" },
        { "empty.orvodmmap", "" },
        { "foreign.orvodmmap", "<?xml version=\"1.0\"?><Preset><assign midiNote=\"30\" instrument=\"CB\"/></Preset>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        file.replaceWithText (c.content);
        EXPECT_FALSE (f.map.loadFromFile (file));
        EXPECT_EQ (entries (f.map), before);
    }
    EXPECT_FALSE (f.map.loadFromFile (folder.getChildFile ("absent.orvodmmap")));
    // A default-constructed File has no path at all.
    EXPECT_FALSE (f.map.loadFromFile (juce::File()));
    const auto sub = folder.getChildFile ("folder.orvodmmap");
    sub.createDirectory();
    EXPECT_FALSE (f.map.loadFromFile (sub));
    EXPECT_EQ (entries (f.map), before);

    // UTF-16 with a byte-order mark is read like UTF-8.
    const auto wide = folder.getChildFile ("wide.orvodmmap");
    {
        juce::FileOutputStream out (wide);
        // The two true flags write UTF-16 with a byte-order mark; the braces close the stream, so
        // the text is on disk before loading.
        out.writeText (valid, true, true, nullptr);
    }
    EXPECT_TRUE (f.map.loadFromFile (wide));
    // The valid document assigns note 30 to CB, which is index 16.
    EXPECT_EQ (f.map.getInstrumentForNote (30), 16);

    folder.deleteRecursively();
}

TEST (DrumMap, CorruptedFilesNeverBreakTheMap)
{
    DrumMapFixture f;
    const auto folder = freshFolder ("fuzz");
    const auto file = folder.getChildFile ("seed.orvodmmap");
    ASSERT_TRUE (f.map.saveToFile (file));
    // The saved default map is the seed from which every round's corruption starts.
    const auto original = file.loadFileAsString().toStdString();

    // A fixed seed makes the 300 rounds the same on every run, so a failing round can be
    // reproduced.
    std::mt19937 random (1234);
    // The note values that replace real ones overflow int, are negative, lie one past the range,
    // are written as a float or as hex, or are empty.
    const std::string numbers[] = { "999999999999999999999999", "-2147483649", "-1", "128", "4294967296", "1e300", "0x7f", "" };
    const auto target = folder.getChildFile ("corrupt.orvodmmap");
    for (int round = 0; round < 300; ++round)
    {
        std::string text = original;
        const int edits = 1 + (int) (random() % 4);
        for (int edit = 0; edit < edits && ! text.empty(); ++edit)
        {
            const size_t at = random() % text.size();
            switch (random() % 6)
            {
                // The six edits flip one bit, cut off the rest, insert a copy of a random slice up
                // to 39 characters long, repeat the text that follows, swap a note value, or erase
                // up to 19 characters.
                case 0: text[at] = (char) (text[at] ^ (1 << (random() % 8))); break;
                case 1: text.resize (at); break;
                case 2: text.insert (at, text.substr (random() % text.size(), random() % 40)); break;
                case 3: { const size_t len = random() % 60; text.insert (at, text.substr (at, len)); break; }
                case 4:
                {
                    // The search starts at a random offset so that different assigns get hit; pos
                    // + 10 skips the ten characters of midiNote=".
                    const auto pos = text.find ("midiNote=\"", random() % text.size());
                    if (pos != std::string::npos)
                    {
                        const auto end = text.find ('"', pos + 10);
                        // If no closing quote is left, end is npos, and replace limits the count
                        // to the end of the text.
                        text.replace (pos + 10, end - pos - 10, numbers[random() % std::size (numbers)]);
                    }
                    break;
                }
                default: text.erase (at, random() % 20); break;
            }
        }
        target.replaceWithData (text.data(), text.size());
        // The result is ignored: a load may succeed or fail, and only the consistency of the map
        // afterwards matters.
        f.map.loadFromFile (target);
        expectConsistent (f.map);
    }
    folder.deleteRecursively();
}

TEST (DrumMap, LearnOnTheAudioThreadDuringLoadsStaysInRange)
{
    DrumMapFixture f;
    f.selectInstrument (3);
    const auto tree = f.map.createXml();
    std::atomic<bool> done { false };
    // The step of 7 has no common factor with 128, so this thread cycles through all 128 notes
    // while the main thread reads and restores the map 300 times.
    std::thread audio ([&] {
        int note = 0;
        while (! done.load())
        {
            const int given = f.map.learnNote (note);
            // With instrument 3 selected, a learn returns 3 when it assigns a note and -1 when it
            // releases one.
            EXPECT_TRUE (given == -1 || given == 3);
            note = (note + 7) % 128;
        }
    });
    for (int i = 0; i < 300; ++i)
    {
        f.map.readFromXml (tree);
        f.map.restoreDefaults();
    }
    done = true;
    audio.join();
    for (int note = 0; note < 128; ++note)
    {
        EXPECT_GE (f.map.getInstrumentForNote (note), -1);
        EXPECT_LE (f.map.getInstrumentForNote (note), 16);
    }
    // Each entry is checked to be in range straight after the race, but the full consistency check
    // is made only after rebuild.
    f.map.rebuild();
    expectConsistent (f.map);
}

TEST (DrumMap, ChangesAreToldOnTheMessageThreadCoalesced)
{
    FlagSweeper sweeper;
    DrumMapFixture f;
    f.map.attachTo (sweeper);
    int calls = 0;
    bool onMessageThread = false;
    f.map.onChange = [&] {
        ++calls;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    };
    // Runs the message loop for 40 ms so that the change left pending by loading the defaults is
    // told before counting starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (40); // the defaults' change

    calls = 0;
    f.selectInstrument (4);
    std::thread audio ([&f] {
        for (int i = 0; i < 10; ++i)
            f.map.learnNote (80 + (i % 2));
    });
    audio.join();
    // Changes made on the other thread are not told directly; they wait until the message loop
    // runs.
    EXPECT_EQ (calls, 0);
    // Runs the loop in 20 ms steps until the first call, then for 40 ms more so that an extra call
    // would show; exactly one call means the ten changes were combined.
    for (int i = 0; i < 20 && calls == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (onMessageThread);
}
