// Pattern documents: the tree and its text, pattern files, the older single-pattern form, the
// bank's document and exported file names.

#include <gtest/gtest.h>

#include "core/XmlDocumentReader.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "engine/PatternBank.h"
#include "support/LargeFiles.h"

#include <random>

namespace
{
// The random 64-bit hex suffix keeps each test's folder apart from any other run's; every test
// deletes its folder recursively when it ends.
juce::File freshPatternFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("tamborel-patterns-" + name + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    folder.createDirectory();
    return folder;
}

/** Everything a document carries, as one comparable text. */
juce::String describe (const Pattern& p, bool withName = true)
{
    juce::String d;
    if (withName)
        d << p.getName() << "|";
    d << p.length.load() << "," << p.shuffle.load() << "," << p.rate.load() << "," << p.modifier.load() << ","
      << p.normalVelocity.load() << "," << p.accentedVelocity.load() << "," << p.globalAccentBoost.load() << ","
      << p.graceDelay.load() << "," << p.graceVolume.load() << "," << p.startVolume.load() << "," << p.endVolume.load()
      << "|" << p.getItemInfo().author << "|" << p.getItemInfo().desc << "|" << p.getItemInfo().tags.joinIntoString ("|");
    // t runs from 0 to 17, so eighteen tracks are compared, as many as the eighteen track elements
    // the default text lists.
    for (int t = 0; t <= 17; ++t)
        d << "|" << p.getTrack (t)->getLength() << ":" << p.getTrack (t)->getStepsText (64);
    return d;
}

// Seventeen entries, each -1, passed as the notes argument of every exportFile call below.
const std::array<int, 17> noNotes = [] {
    std::array<int, 17> notes {};
    notes.fill (-1);
    return notes;
}();
} // namespace

TEST (PatternDocument, ADefaultPatternWithItsNameIsExactlyThisText)
{
    const Pattern pattern;
    // CRLF line ends, a blank line after the declaration and GA listed before BD are all part of
    // the expected text; sixteen dots per track show that the default length is 16.
    juce::String expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                            "<Pattern shuffle=\"0\" rate=\"1/16\" modifier=\"Full\" name=\"- Empty -\">\r\n"
                            "  <Dynamics normalVelocity=\"64\" accentedVelocity=\"96\" globalAccentBoost=\"32\"/>\r\n"
                            "  <Flam graceDelay=\"25\" graceVolume=\"50\"/>\r\n"
                            "  <SubStep startVolume=\"100\" endVolume=\"100\"/>\r\n"
                            "  <Tracks>\r\n";
    for (const auto* abbreviation : { "GA", "BD", "LG", "SD", "RS", "CP", "LC", "MC", "HC", "LT", "MT", "HT", "CH", "OH", "CY", "CL", "MA", "CB" })
        expected << "    <" << abbreviation << " steps=\"................\"/>\r\n";
    expected << "  </Tracks>\r\n</Pattern>\r\n";
    EXPECT_EQ (pattern.toXmlText (true), expected);
    EXPECT_FALSE (pattern.toXmlText (false).contains ("name="));
}

TEST (PatternDocument, WritingReadingAndWritingAgainGivesTheSameText)
{
    auto patterns = std::vector<std::unique_ptr<Pattern>>();
    // Lengths 1, 7 and 64 cover the shortest pattern, an odd one and the longest, since reading
    // limits the length to 1..64.
    for (const int length : { 1, 7, 64 })
    {
        auto p = std::make_unique<Pattern>();
        p->setLength (length);
        p->setShuffle (length);
        p->setRate (length % 5);
        p->setModifier (length % 3);
        p->setNormalVelocity (10 + length);
        p->setAccentedVelocity (120);
        p->setGlobalAccentBoost (0);
        p->setFlamGraceDelay (100);
        p->setGraceVolume (1);
        p->setStartVolume (0);
        p->setEndVolume (33);
        // Eleven step characters are cycled by (t + i) % 11, so neighbouring tracks start one
        // character apart: for length 1, track 3 holds only 'X' and track 14 holds all[3] as well.
        const char* all = "oOxX2@3#4$.";
        for (int t = 0; t <= 17; ++t)
            for (int i = 0; i < length; ++i)
                p->getTrack (t)->setStep (i, Track::stepWordForCharacter ((juce::juce_wchar) all[(t + i) % 11]));
        ContentItemInfo info;
        info.author = "Ana";
        // The ampersand and angle brackets must be escaped in the text and come back unchanged.
        info.desc = "Line one & <two>";
        info.tags = juce::StringArray ({ "funk", "slow" });
        p->setItemInfo (info);
        // Quotes, non-ASCII UTF-8 and a space before the number all have to survive the attribute
        // round trip.
        p->setName (juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f \"quoted\" \xe2\x99\xa9 ")) + juce::String (length));
        patterns.push_back (std::move (p));
    }

    for (const auto& p : patterns)
    {
        SCOPED_TRACE (p->length.load());
        const auto text = p->toXmlText (true);
        const Pattern copy (text, {});
        // describe includes the name, so the copy must take its name from the text, since the
        // constructor is given none.
        EXPECT_EQ (describe (copy), describe (*p));
        EXPECT_EQ (copy.toXmlText (true), text);
        // Reading a text that parses leaves the name without the star prefix that an unparsable
        // document adds below.
        EXPECT_FALSE (copy.getName().startsWith ("*")) << "reading marks nothing";
        // Only the first length steps are written, so the steps attribute is exactly as long as
        // the pattern.
        EXPECT_TRUE (text.contains ("steps=\"" + p->tracks[0].getStepsText() + "\""));
        EXPECT_EQ (p->tracks[0].getStepsText().length(), p->length.load());
    }
}

TEST (PatternDocument, ReadingFollowsTheRules)
{
    // Only BD and GA, with 8 characters each: length 8 and every other track emptied.
    Pattern p;
    // Track 5 gets a step before reading and is absent from the document, so the check below shows
    // that reading empties tracks it does not mention.
    p.tracks[5].setStep (3, 1);
    p.setName ("Kept");
    p.readFromValueTree (juce::ValueTree::fromXml (
        "<Pattern rate=\"1/8\" modifier=\"Dotted\" shuffle=\"250\"><Tracks><BD steps=\"o...o...\"/><GA steps=\"O.......\"/></Tracks></Pattern>"));
    EXPECT_EQ (p.length.load(), 8);
    EXPECT_EQ (p.tracks[0].getStepsText(), "o...o...");
    EXPECT_EQ (p.globalAccentTrack.getStepsText(), "O.......");
    EXPECT_TRUE (p.tracks[5].isEmpty());
    EXPECT_EQ (p.tracks[5].getLength(), 8);
    EXPECT_EQ (p.rate.load(), 3);
    EXPECT_EQ (p.modifier.load(), 1);
    // The shuffle of 250 is limited to 100.
    EXPECT_EQ (p.shuffle.load(), 100);
    EXPECT_EQ (p.getName(), "Kept");

    struct RateCase { const char* attributes; int rate, modifier; };
    // Rates map 1/64 to 0, 1/32 to 1, 1/16 to 2, 1/8 to 3 and 1/4 to 4. An unknown rate, a missing
    // one or one with a leading space reads as 0, not as the default 2. Modifier names are matched
    // with their case: "triplet" reads as 0, while "Triplet" reads as 2.
    const RateCase rates[] = { { "rate=\"1/2\"", 0, 0 }, { "", 0, 0 }, { "rate=\"1/64\" modifier=\"triplet\"", 0, 0 },
                               { "rate=\"1/32\" modifier=\"Triplet\"", 1, 2 }, { "rate=\"1/4\"", 4, 0 }, { "rate=\" 1/4\"", 0, 0 } };
    for (const auto& c : rates)
    {
        SCOPED_TRACE (c.attributes);
        Pattern q;
        q.readFromValueTree (juce::ValueTree::fromXml (juce::String ("<Pattern ") + c.attributes + "/>"));
        EXPECT_EQ (q.rate.load(), c.rate);
        EXPECT_EQ (q.modifier.load(), c.modifier);
    }

    // Unknown track names are skipped; a later element for the same track wins.
    Pattern r;
    // SD is track index 2 and its second element wins, giving ".O"; XX and __ are skipped, and the
    // length of 2 comes from the steps that were read.
    r.readFromValueTree (juce::ValueTree::fromXml ("<Pattern><Tracks><XX steps=\"oooo\"/><__ steps=\"oooo\"/><SD steps=\"o.\"/>"
                                                   "<SD steps=\".O\"/><AC steps=\"oo\"/></Tracks></Pattern>"));
    EXPECT_EQ (r.tracks[2].getStepsText(), ".O");
    EXPECT_EQ (r.globalAccentTrack.getStepsText(), "oo") << "AC is the older name of the accent track";
    EXPECT_EQ (r.length.load(), 2);
    // Each of the 17 instrument tracks carries its own position as its instrument number.
    for (int t = 0; t < 17; ++t)
        EXPECT_EQ (r.tracks[(size_t) t].instrument, t);

    // An unparsable document: an empty pattern at "1/64" with the defaults, name and length kept.
    Pattern s;
    s.setLength (12);
    s.setName ("Mine");
    s.setShuffle (20);
    s.tracks[0].setStep (0, 1);
    // The pattern's name gains a star and its length of 12 stays, while the rate, shuffle,
    // dynamics and steps go back to the values checked below.
    s.readFromValueTree (juce::ValueTree::fromXml ("this is no document"));
    EXPECT_EQ (s.getName(), "*Mine");
    EXPECT_EQ (s.length.load(), 12);
    EXPECT_EQ (s.rate.load(), 0);
    EXPECT_EQ (s.shuffle.load(), 0);
    EXPECT_EQ (s.normalVelocity.load(), 64);
    EXPECT_TRUE (s.isEmpty());
}

TEST (PatternDocument, NumbersOutOfRangeAreLimited)
{
    Pattern p;
    // Each value tests one limit: shuffle is held to 0..100, velocities to 0..127 (a number past
    // 64 bits still gives 127), "12abc" keeps its leading digits, grace delay 101 becomes 100, "x"
    // reads as 0, a start volume below the 32-bit minimum reads as 0, and a missing end volume
    // keeps its default of 100.
    p.readFromValueTree (juce::ValueTree::fromXml (
        "<Pattern shuffle=\"-5\"><Dynamics normalVelocity=\"99999999999999999999\" accentedVelocity=\"-3\" globalAccentBoost=\"12abc\"/>"
        "<Flam graceDelay=\"101\" graceVolume=\"x\"/><SubStep startVolume=\"-2147483649\"/></Pattern>"));
    EXPECT_EQ (p.shuffle.load(), 0);
    EXPECT_EQ (p.normalVelocity.load(), 127);
    EXPECT_EQ (p.accentedVelocity.load(), 0);
    EXPECT_EQ (p.globalAccentBoost.load(), 12);
    EXPECT_EQ (p.graceDelay.load(), 100);
    EXPECT_EQ (p.graceVolume.load(), 0);
    EXPECT_EQ (p.startVolume.load(), 0);
    EXPECT_EQ (p.endVolume.load(), 100) << "missing: the default";
}

TEST (PatternDocument, LongAndForeignStepsTextsStayInsideTheTrack)
{
    // The text is count / 2 copies of a two-character pair, so its length equals count; the length
    // is held to 1..64, giving 1 for count 0 and 64 for 70 and 10000.
    for (const int count : { 0, 70, 10000 })
    {
        SCOPED_TRACE (count);
        Pattern p;
        const auto text = juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xa9o")), count / 2);
        p.readFromValueTree (juce::ValueTree::fromXml ("<Pattern><Tracks><GA steps=\"" + text + "\"/><CB steps=\"" + text + "\"/></Tracks></Pattern>"));
        EXPECT_EQ (p.length.load(), juce::jlimit (1, 64, text.length()));
        // Track 16 is CB; its step 1 is the 'o' of the first pair, and step 0, holding the other
        // character of the pair, reads as no step.
        EXPECT_EQ (p.tracks[16].getStep (1), count > 0 ? 1 : 0);
        EXPECT_EQ (p.tracks[16].getStep (0), 0);
    }
}

TEST (PatternDocument, DeeplyNestedDocumentsAreRefusedBeforeParsing)
{
    // Built in one allocation: appending to a juce::String grows it to the exact size each time.
    const auto deep = juce::String::repeatedString ("<a>", 100000);
    // 100000 nested elements are refused before parsing: the given name stays without a star and
    // the pattern reads as the unparsable one, at rate 0.
    const Pattern p (deep, "Deep");
    EXPECT_EQ (p.getName(), "Deep");
    EXPECT_TRUE (p.isEmpty());
    EXPECT_EQ (p.rate.load(), 0) << "read as an unparsable document";
}

TEST (PatternDocument, LegacyElementsConvertTheirSettings)
{
    // The legacy form keeps steps as element text, shuffle and flam as fractions (0.5 gives 50,
    // 0.25 gives 25) and the rate as a scale, where 6 gives rate 2 with modifier 2.
    auto legacy = Pattern::fromLegacyText ("<Pattern name=\"Old\" shuffle=\"0.5\" flam=\"0.25\" scale=\"6\" length=\"12\">"
                                           "<BD>o..o</BD><AC>O.</AC><XX>oooo</XX></Pattern>");
    EXPECT_EQ (legacy->shuffle.load(), 50);
    EXPECT_EQ (legacy->graceDelay.load(), 25);
    EXPECT_EQ (legacy->rate.load(), 2);
    EXPECT_EQ (legacy->modifier.load(), 2);
    EXPECT_EQ (legacy->length.load(), 12);
    EXPECT_EQ (legacy->getName(), "- Empty -") << "the name is taken only when asked for, and no star";
    EXPECT_EQ (legacy->tracks[0].getStepsText(), "o..o");
    EXPECT_EQ (legacy->globalAccentTrack.getStepsText(), "O.");

    struct ScaleCase { int scale, rate, modifier; };
    // Worked scales: 3 gives rate 3 with modifier 2, 4 and 5 both give rate 2 with modifier 0, and
    // 8 gives rate 1 with modifier 0.
    for (const auto& c : { ScaleCase { 3, 3, 2 }, ScaleCase { 4, 2, 0 }, ScaleCase { 8, 1, 0 }, ScaleCase { 5, 2, 0 } })
    {
        auto p = Pattern::fromLegacyText ("<Pattern scale=\"" + juce::String (c.scale) + "\"/>");
        EXPECT_EQ (p->rate.load(), c.rate) << c.scale;
        EXPECT_EQ (p->modifier.load(), c.modifier) << c.scale;
    }

    Pattern named;
    int changes = 0;
    named.onChange = [&changes] (Pattern&) { ++changes; };
    // Passing true takes the name from the element; the count of 0 shows that reading calls no
    // onChange.
    named.readLegacyXml (*juce::parseXML ("<Pattern name=\"Old\" length=\"3\"/>"), true);
    EXPECT_EQ (named.getName(), "Old");
    EXPECT_EQ (named.length.load(), 3);
    EXPECT_EQ (changes, 0);
    // A lowercase element is ignored as a whole, so neither its name nor anything else is taken.
    named.readLegacyXml (*juce::parseXML ("<pattern name=\"Other\"/>"), true);
    EXPECT_EQ (named.getName(), "Old") << "the element must be exactly \"Pattern\"";

    // Non-finite and huge numbers are limited before they become integers.
    for (const char* bad : { "nan", "inf", "-inf", "1e400", "-1e400", "0x10" })
    {
        // "0x10" joins the non-finite and overflowing values; whatever they parse to, shuffle and
        // grace delay must stay within 0..100.
        auto p = Pattern::fromLegacyText (juce::String ("<Pattern shuffle=\"") + bad + "\" flam=\"" + bad + "\"/>");
        EXPECT_GE (p->shuffle.load(), 0);
        EXPECT_LE (p->shuffle.load(), 100);
        EXPECT_GE (p->graceDelay.load(), 0);
        EXPECT_LE (p->graceDelay.load(), 100);
    }
    EXPECT_EQ (Pattern::fromLegacyText ("<Pattern flam=\"nan\"/>")->graceDelay.load(), 0);
    // A flam of 7 becomes 700 after scaling and is limited to 100.
    EXPECT_EQ (Pattern::fromLegacyText ("<Pattern flam=\"7\"/>")->graceDelay.load(), 100);
    EXPECT_TRUE (Pattern::fromLegacyText ("not xml")->isEmpty());
}

TEST (PatternDocument, FilesAreNamedAfterTheFileAndMissingFilesChangeNothing)
{
    const auto folder = freshPatternFolder ("files");
    Pattern source;
    source.tracks[0].setStep (0, 3);
    const auto file = folder.getChildFile ("Funk 01.tb2seq");
    ASSERT_TRUE (source.saveToFile (file));
    // saveToFile writes no name attribute; the name comes back from the file's name on loading.
    EXPECT_FALSE (file.loadFileAsString().contains ("name="));

    Pattern loaded;
    loaded.loadFromFile (file);
    EXPECT_EQ (loaded.getName(), "Funk 01");
    EXPECT_EQ (loaded.tracks[0].getStep (0), 3);

    // The uppercase ".TBPTRH" extension is still read in the legacy form, with steps as element
    // text.
    const auto legacy = folder.getChildFile ("Old One.TBPTRH");
    legacy.replaceWithText ("<Pattern length=\"4\"><SD>oooo</SD></Pattern>");
    Pattern fromLegacy;
    fromLegacy.loadFromFile (legacy);
    EXPECT_EQ (fromLegacy.getName(), "Old One");
    EXPECT_EQ (fromLegacy.tracks[2].getStepsText(), "oooo");

    const auto junk = folder.getChildFile ("Junk.tb2seq");
    junk.replaceWithText ("not a pattern");
    Pattern fromJunk;
    fromJunk.loadFromFile (junk);
    // An unparsable file still takes its name from the file, without a star, and reads at rate 0.
    EXPECT_EQ (fromJunk.getName(), "Junk");
    EXPECT_EQ (fromJunk.rate.load(), 0);

    Pattern untouched;
    untouched.setName ("Same");
    // A missing file, a folder and the empty File each leave the pattern unchanged, so it keeps
    // its name and its default rate of 2.
    untouched.loadFromFile (folder.getChildFile ("absent.tb2seq"));
    untouched.loadFromFile (folder);
    untouched.loadFromFile (juce::File());
    EXPECT_EQ (untouched.getName(), "Same");
    EXPECT_EQ (untouched.rate.load(), 2);

    folder.deleteRecursively();
}

TEST (PatternDocument, FilesTooLongToEverLoadReadAsTextsTheReaderRefusesWithoutBeingRead)
{
    // Whole documents followed by zeros: JUCE's text of such a file ends at the first zero, so a
    // file read whole would load. The reader refuses an overlong text as it refuses one that is
    // no pattern, so such a file reads as one whose text is no pattern.
    const auto folder = freshPatternFolder ("too-long");
    const auto refusedFolder = folder.getChildFile ("refused");
    ASSERT_TRUE (refusedFolder.createDirectory());
    // One byte beyond what the reader accepts, so the file's size alone must make it be refused.
    const auto tooLong = (juce::int64) XmlDocumentReader::maximumTextBytes + 1;
    Pattern stored;
    stored.tracks[0].setStep (0, 3);
    stored.setShuffle (40);
    struct Case
    {
        const char* fileName;
        juce::String start;
    };
    // Both forms are covered: the current one without a name, and the legacy one under a
    // mixed-case extension.
    const Case cases[] = {
        { "Long.tb2seq", stored.toXmlText (false) },
        { "Long.tbptrH", "<Pattern length=\"4\" shuffle=\"0.5\"><SD>oooo</SD></Pattern>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (TestSupport::writeSparseFile (file, c.start, tooLong));
        const auto refused = refusedFolder.getChildFile (c.fileName);
        ASSERT_TRUE (refused.replaceWithText ("not a pattern"));

        Pattern fromLong, fromRefused;
        // Both patterns start from the same non-default state, so describe compares only what each
        // load leaves behind.
        for (auto* p : { &fromLong, &fromRefused })
        {
            p->setName ("Before");
            p->setLength (12);
            p->tracks[3].setStep (2, 3);
        }
        EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { fromLong.loadFromFile (file); })) << "the file was read whole";

        fromRefused.loadFromFile (refused);
        EXPECT_EQ (describe (fromLong), describe (fromRefused));
        // Loading must leave the oversized file at its full size.
        EXPECT_EQ (file.getSize(), tooLong);
    }
    folder.deleteRecursively();
}

TEST (PatternDocument, ExportedFilesAreNamedSafelyInsideTheFolder)
{
    const auto folder = freshPatternFolder ("export");
    struct Case { juce::String name; juce::String expectedFile; };
    const juce::String longName = juce::String::repeatedString ("n", 300);
    // Stars are dropped; slashes, backslashes, tabs and a leading '~' become '_'; "#", "," and ":"
    // are kept; an empty or star-only name becomes "Pattern"; 300 characters are cut to 248, so
    // the name plus its seven-character extension is 255.
    const Case cases[] = {
        { "Funk 01", "Funk 01.tb2seq" },
        { "*Funk 01", "Funk 01.tb2seq" },
        { "../../x", ".._.._x.tb2seq" },
        { "a/b", "a_b.tb2seq" },
        { "a\\b", "a_b.tb2seq" },
        { "..", "...tb2seq" },
        { "", "Pattern.tb2seq" },
        { "*", "Pattern.tb2seq" },
        { "~root", "_root.tb2seq" },
        { "Tab\there", "Tab_here.tb2seq" },
        { "#1, a: b", "#1, a: b.tb2seq" },
        { longName, juce::String::repeatedString ("n", 255 - 7) + ".tb2seq" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        Pattern p;
        p.setName (c.name);
        const auto path = p.exportFile (folder, 0, noNotes, ".tb2seq");
        EXPECT_EQ (path, folder.getChildFile (c.expectedFile).getFullPathName());
        EXPECT_TRUE (juce::File (path).existsAsFile());
        EXPECT_EQ (juce::File (path).getParentDirectory(), folder);
    }
    // "*Funk 01", "a\\b" and "*" give the same files as "Funk 01", "a/b" and "", so twelve cases
    // leave nine files.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*"), (int) std::size (cases) - 3) << "three names repeat";

    // An unwritable folder: the empty result, nothing left behind.
    Pattern p;
    p.setName ("Nowhere");
    const auto plain = folder.getChildFile ("plain");
    // "plain" is a file, so exporting into it as a folder must fail and return the empty path.
    plain.replaceWithText ("x");
    EXPECT_EQ (p.exportFile (plain, 0, noNotes, ".tb2seq"), "");
    EXPECT_EQ (p.exportFile (plain, 1, noNotes, ""), "");
    EXPECT_EQ (p.exportFile (folder, 2, noNotes, ".tb2seq"), "") << "no such kind";
    folder.deleteRecursively();
}

TEST (PatternBankDocument, FortyEightNamedPatternsRoundTrip)
{
    PatternBank bank ("Sequencer");
    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        // Pattern i gets length i + 1 and a flammed step on track i % 17, so each pattern differs
        // from its neighbours.
        bank.getPattern (i).setLength (1 + i);
        bank.getPattern (i).tracks[(size_t) (i % 17)].setStep (0, StepOn | StepFlam);
        bank.getPattern (i).setName ("Pattern " + juce::String (i));
    }
    const auto tree = bank.createValueTree();
    // The tree's type is the name given to the bank, with a single "Patterns" child holding one
    // "Pattern" element per pattern.
    EXPECT_EQ (tree.getType().toString(), "Sequencer");
    ASSERT_EQ (tree.getNumChildren(), 1);
    const auto children = tree.getChildWithName ("Patterns");
    ASSERT_EQ (children.getNumChildren(), 48);
    for (const auto& child : children)
        EXPECT_EQ (child.getType().toString(), "Pattern");

    PatternBank other ("Sequencer");
    other.readFromValueTree (tree);
    for (int i = 0; i < PatternBank::numPatterns; ++i)
        EXPECT_EQ (describe (other.getPattern (i)), describe (bank.getPattern (i))) << i;

    PatternBank foreign ("PatternsBackup");
    foreign.readFromValueTree (tree);
    // A bank made with another name ignores the tree, so pattern 0 keeps its default length of 16.
    EXPECT_EQ (foreign.getPattern (0).length.load(), 16) << "another name: ignored";
}

TEST (PatternBankDocument, ReadsOnlyTheChildrenThereAre)
{
    auto treeWith = [] (int count) {
        juce::ValueTree tree ("Sequencer");
        juce::ValueTree children ("Patterns");
        for (int i = 0; i < count; ++i)
        {
            Pattern p;
            p.setLength (5);
            p.setName ("Read " + juce::String (i));
            auto child = p.createValueTree (true);
            // For i == 1, the parent of the child's first child is the child's own tree, so the
            // same element is appended by another route.
            children.appendChild (i == 1 ? child.getChild (0).getParent() : child, nullptr);
        }
        tree.appendChild (children, nullptr);
        return tree;
    };

    PatternBank bank ("Sequencer");
    bank.readFromValueTree (treeWith (3));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (bank.getPattern (i).getName(), "Read " + juce::String (i));
    // With three children, pattern 3 keeps its default name.
    EXPECT_EQ (bank.getPattern (3).getName(), "- Empty -");

    PatternBank big ("Sequencer");
    // Fifty children: the first 48 fill the bank and the rest are passed over.
    big.readFromValueTree (treeWith (50));
    EXPECT_EQ (big.getPattern (47).getName(), "Read 47");

    // An empty name gives the tree the type "PatternBank".
    PatternBank unnamed ({});
    EXPECT_EQ (unnamed.createValueTree().getType().toString(), "PatternBank");
}
