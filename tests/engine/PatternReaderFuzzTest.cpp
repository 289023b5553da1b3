// Damaged pattern documents, older single patterns, bank documents, legacy banks and sibling
// pattern files: every reader either refuses the input or gives patterns within their limits
// that write and read back unchanged. Seeded and bounded, so every run reads the same inputs.

#include "engine/PatternSourcesFixture.h"

#include "engine/FactoryPatterns.h"
#include "engine/LegacyPresetBankVer1_6.h"
#include "engine/Pattern.h"
#include "engine/PatternBank.h"
#include "engine/PatternFiles.h"
#include "engine/UserPatterns.h"
#include "support/TextCorruption.h"

#include <set>

using namespace PatternSourceTests;

namespace
{
/** A pattern of every articulation, odd lengths, information and a non-ASCII name. */
juce::String richDocument (bool includeName)
{
    // Each setting gets a value away from its default, so the damaged text carries attributes that
    // the readers must clamp, refuse or keep.
    Pattern p;
    // The name is given as raw UTF-8 bytes, so the document holds multi-byte sequences that the
    // damage can cut short.
    p.setName (juce::String::fromUTF8 ("Gr\xc3\xbc\x6e \xe2\x99\xab 7"));
    p.setLength (7);
    p.setShuffle (33);
    p.setRate (3);
    p.setModifier (2);
    p.setNormalVelocity (70);
    p.setFlamGraceDelay (40);
    p.setEndVolume (30);
    ContentItemInfo info;
    info.tags = { "Funk", "Odd" };
    info.author = "Fuzz";
    info.desc = "a \"quoted\" <desc> & more";
    p.setItemInfo (info);
    // Track t takes texts[t % 4]: tracks 0, 4, 8, 12 and 16 take the first text, and track 17
    // takes the second. Together the four texts use all eleven step characters, so every step word
    // appears in the original document.
    const char* texts[] = { "oOxX2@3", "#$4..o.", ".......", "o.o.o.o" };
    for (int t = 0; t < 18; ++t)
        p.getTrack (t)->parseStepsText (texts[t % 4]);
    // With includeName false the document has no name. The import test below uses it as its
    // .tb2seq kind, where the name comes from the target file.
    return p.toXmlText (includeName);
}

// The older single-pattern form keeps settings as attributes and steps as the text of one element
// per instrument. Shuffle and flam are fractions here, while the current document writes integers
// such as shuffle="30".
const char* const legacyDocument =
    "<?xml version=\"1.0\"?>\n<Pattern name=\"Old One\" length=\"12\" shuffle=\"0.5\" flam=\"0.25\" scale=\"6\">"
    "<BD>o..o..o..o..</BD><SD>...O.....X..</SD><CH>2@3#4$oOxX..</CH><AC>O...........</AC></Pattern>\n";

/** The limits every read pattern keeps, and a write that reads back as itself. */
void expectValidPattern (const Pattern& p, const juce::String& input)
{
    // The raw bytes: a damaged text may hold a multi-byte sequence cut short, which JUCE's own
    // character stepping would follow past its end.
    SCOPED_TRACE (std::string (input.toRawUTF8()).substr (0, 300));
    // Both bounds are inclusive, so v = lo and v = hi pass.
    const auto inRange = [] (int v, int lo, int hi) { return v >= lo && v <= hi; };
    // These ranges are the clamps of the setters that PatternTest checks, so no reader may give a
    // value that a setter could not.
    EXPECT_TRUE (inRange (p.length.load(), 1, 64));
    EXPECT_TRUE (inRange (p.shuffle.load(), 0, 100));
    EXPECT_TRUE (inRange (p.rate.load(), 0, 4));
    EXPECT_TRUE (inRange (p.modifier.load(), 0, 2));
    for (const auto* v : { &p.normalVelocity, &p.accentedVelocity, &p.globalAccentBoost })
        EXPECT_TRUE (inRange (v->load(), 0, 127));
    for (const auto* v : { &p.graceDelay, &p.graceVolume, &p.startVolume, &p.endVolume })
        EXPECT_TRUE (inRange (v->load(), 0, 100));

    // There are 18 track indices, 0 to 17. Each must keep its instrument equal to its index,
    // whatever the input said.
    for (int t = 0; t < 18; ++t)
    {
        const auto* track = p.getTrack (t);
        ASSERT_NE (track, nullptr);
        EXPECT_EQ (track->instrument, t);
        EXPECT_TRUE (inRange (track->getLength(), 1, 64));
        // All 64 steps are checked, including those past the track's length. The step words in the
        // StepsText tests all lie below 64, so a set bit of 64 or above can only come from a
        // damaged reading.
        for (int i = 0; i < Track::maxSteps; ++i)
            EXPECT_EQ (track->getStep (i) & ~63, 0) << t << " " << i;
    }
    // Indices outside 0 to 17 must still give null after any read.
    EXPECT_EQ (p.getTrack (-1), nullptr);
    EXPECT_EQ (p.getTrack (18), nullptr);

    // The pattern is written, read back with an empty second argument and written again. Equal
    // texts mean that every value the reader accepted survives a write unchanged.
    const auto text = p.toXmlText (true);
    const Pattern again (text, {});
    EXPECT_EQ (again.toXmlText (true), text);
}

// Each test adds its own offset to this seed, so each test draws its own damage stream and repeats
// it on every run.
constexpr std::uint32_t seed = 0x7ab0e1u;
} // namespace

// Each case writes a damaged copy of the document to one file and reads it two ways. loadFromFile
// must always leave a valid pattern, while readPatternFile may refuse.
TEST (PatternReaderFuzz, DamagedDocumentsReadFromFiles)
{
    PluginTests::TemporaryRoot root;
    TestSupport::TextCorruption corruption (seed);
    const auto original = richDocument (true);
    const auto file = root.folder.getChildFile ("Fuzz 1.tb2seq");
    int read = 0;
    constexpr int cases = 400;
    for (int i = 0; i < cases; ++i)
    {
        // Each case damages a fresh copy of the original bytes, not the output of the previous
        // case.
        const auto bytes = corruption.corrupt (juce::MemoryBlock (original.toRawUTF8(), original.getNumBytesAsUTF8()));
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        Pattern p;
        // When the file exists, the pattern takes the file's name, "Fuzz 1", even if the damaged
        // document cannot be read. The name stored inside the document is not used.
        p.loadFromFile (file);
        // JUCE deletes a file replaced by no bytes: a missing file leaves the pattern alone.
        EXPECT_EQ (p.getName(), file.existsAsFile() ? "Fuzz 1" : Pattern::defaultName);
        // The trace is taken from what is on disk, so a failure shows the bytes that were actually
        // read.
        expectValidPattern (p, file.loadFileAsString());
        // Only this count depends on refusal. The pattern loaded above must pass the checks
        // whether or not the document was readable.
        read += PatternContent::readPatternFile (file) != nullptr ? 1 : 0;
    }
    // The damage leaves both readable and unreadable documents.
    EXPECT_GT (read, cases / 10);
    // With 400 cases, more than 40 and fewer than 400 must be read. The damage must neither ruin
    // every document nor leave all of them readable.
    EXPECT_LT (read, cases);
}

// Damaged texts are given to the two in-memory readers, 2000 cases.
TEST (PatternReaderFuzz, DamagedDocumentTexts)
{
    TestSupport::TextCorruption corruption (seed + 1);
    const auto original = richDocument (true);
    for (int i = 0; i < 2000; ++i)
    {
        const auto text = corruption.corrupt (original);
        // The constructor has no way to refuse, so whatever the text, the pattern it builds must
        // keep its limits.
        const Pattern p (text, {});
        expectValidPattern (p, text);
        // A null result is a refusal. An accepted text takes the name passed in, "Named", in place
        // of any name in the document.
        if (const auto read = PatternContent::readPatternText (text, "Named"))
        {
            EXPECT_EQ (read->getName(), "Named");
            expectValidPattern (*read, text);
        }
    }
}

TEST (PatternReaderFuzz, DamagedLegacyTexts)
{
    TestSupport::TextCorruption corruption (seed + 2);
    for (int i = 0; i < 2000; ++i)
    {
        const auto text = corruption.corrupt (juce::String (legacyDocument));
        // The legacy reader has no refusal either: every damaged text still gives a pattern.
        const auto p = Pattern::fromLegacyText (text);
        ASSERT_NE (p, nullptr);
        // Reading must not leave the leading star that the setters use to mark an edited pattern.
        EXPECT_FALSE (p->getName().startsWith ("*"));
        expectValidPattern (*p, text);
    }
}

TEST (PatternReaderFuzz, DamagedBankDocuments)
{
    // Slots 0, 5, 10 … 45 get the rich pattern and the others stay default, so the bank text mixes
    // full and empty patterns.
    PatternBank source ("");
    for (int i = 0; i < PatternBank::numPatterns; i += 5)
    {
        const Pattern p (richDocument (true), "Pattern " + juce::String (i));
        source.getPattern (i).copyFrom (p);
    }
    const auto original = source.createValueTree().toXmlString();

    TestSupport::TextCorruption corruption (seed + 3);
    // Only 150 cases are run, since each one checks all 48 patterns.
    for (int i = 0; i < 150; ++i)
    {
        const auto text = corruption.corrupt (original);
        PatternBank bank ("");
        // If parseDocument refuses, the bank keeps its defaults. If it accepts, readFromValueTree
        // may apply only part of the tree. Either way every slot must pass.
        if (const auto element = PatternFiles::parseDocument (text))
            bank.readFromValueTree (juce::ValueTree::fromXml (*element));
        for (int n = 0; n < PatternBank::numPatterns; ++n)
            expectValidPattern (bank.getPattern (n), text);
    }
}

namespace
{
// The fixture gives each test a temporary root and a PatternPlugin that counts loads into its
// selected slot.
class PatternSourceFuzz : public PatternSourcesFixture
{
};
} // namespace

TEST_F (PatternSourceFuzz, DamagedLegacyBanks)
{
    juce::String children;
    // Six children include two "Beat", two empty names and "Beat (1)", so the listing must keep
    // names distinct even when a renamed duplicate meets an existing name.
    for (const auto* name : { "Beat", "Beat", "", "Beat (1)", "Fill", "" })
        children << "<Pattern name=\"" << name << "\" length=\"8\" shuffle=\"0.25\" scale=\"3\"><BD>o.O.x.X.</BD><AC>O.......</AC></Pattern>\n";
    const auto original = "<?xml version=\"1.0\"?>\n<Bank>\n" + children + "</Bank>\n";

    // The bank sits in its own subfolder, apart from the export folder, so the final check sees
    // only what the exports wrote.
    const auto file = root.folder.getChildFile ("banks").getChildFile ("Fuzz.tbptrbH");
    const auto destination = root.folder.getChildFile ("export");
    file.getParentDirectory().createDirectory();
    destination.createDirectory();

    TestSupport::TextCorruption corruption (seed + 4);
    int listed = 0;
    for (int i = 0; i < 200; ++i)
    {
        const auto text = corruption.corrupt (original);
        ASSERT_TRUE (file.replaceWithText (text));
        // The file is read back after writing, and the last check of each case compares against
        // exactly these stored bytes.
        const auto onDisk = file.loadFileAsString();
        LegacyPresetBankVer1_6 bank (plugin, file);
        const auto names = bank.getItemNames();
        listed += names.size();

        // A set drops repeats, so equal sizes prove that the listed names are distinct.
        std::set<juce::String> unique (names.begin(), names.end());
        EXPECT_EQ ((int) unique.size(), names.size()) << text;

        for (const auto& name : names)
        {
            // patternsLoaded rises once per loadPatternIntoSelectedSlot call. A successful load
            // must call it exactly once and name the selected pattern after the item; a refused
            // load must not call it.
            const int loadsBefore = plugin.patternsLoaded;
            if (bank.loadItemByName (name))
            {
                EXPECT_EQ (plugin.patternsLoaded, loadsBefore + 1);
                EXPECT_EQ (plugin.current().getName(), name);
                expectValidPattern (plugin.current(), text);
            }
            else
            {
                EXPECT_EQ (plugin.patternsLoaded, loadsBefore);
            }

            // An empty item text means none. Any other item text must be a pattern document that
            // readPatternText accepts.
            const auto itemText = bank.getItemText (name);
            if (itemText.isNotEmpty())
            {
                ASSERT_NE (PatternContent::readPatternText (itemText, {}), nullptr);
            }

            // An empty path means the export was refused. Otherwise the file must lie directly in
            // the destination and hold the same text as getItemText.
            const auto path = bank.exportItemTo (name, destination);
            if (path.isNotEmpty())
            {
                const juce::File exported (path);
                EXPECT_EQ (exported.getParentDirectory(), destination);
                EXPECT_EQ (exported.loadFileAsString(), itemText);
            }
        }
        // Listing, loading, reading item texts and exporting must leave the bank file unchanged.
        EXPECT_EQ (file.loadFileAsString(), onDisk);
    }
    EXPECT_GT (listed, 0);

    // Nothing was written outside the destination folder itself.
    EXPECT_EQ (destination.findChildFiles (juce::File::findDirectories, true, "*").size(), 0);
}

// Each case damages one source kind, imports it to a fixed target, and expects either a refusal
// with no target file or a valid, non-empty pattern written there.
TEST_F (PatternSourceFuzz, DamagedImportsAreConvertedOrRefused)
{
    // The sibling document names its rate and modifier with words and uses GA, RD, CY and CR rows
    // beside BD.
    const juce::String sibling ("<Pattern shuffle=\"30\" rate=\"1/8\" modifier=\"Triplet\"><Dynamics normalVelocity=\"90\"/>"
                                "<Tracks><GA steps=\"o...\"/><BD steps=\"o.o.\"/><RD steps=\"..oo\"/><CY steps=\"o..o\"/>"
                                "<CR steps=\"oooo\"/></Tracks></Pattern>");
    struct Kind
    {
        const char* extension;
        juce::String text;
    };
    // Kinds are taken by i % 4, so each of the four gets 75 of the 300 cases. The two sibling
    // extensions share one text.
    const Kind kinds[] = { { ".ks2seq", sibling }, { ".mv2seq", sibling }, { ".tbptrH", legacyDocument }, { ".tb2seq", richDocument (false) } };

    UserPatterns user (plugin);
    const auto incoming = root.folder.getChildFile ("incoming");
    incoming.createDirectory();
    TestSupport::TextCorruption corruption (seed + 5);
    int imported = 0;
    for (int i = 0; i < 300; ++i)
    {
        const auto& kind = kinds[i % 4];
        const auto text = corruption.corrupt (kind.text);
        const auto source = incoming.getChildFile (juce::String ("In") + kind.extension);
        ASSERT_TRUE (source.replaceWithText (text));
        // The target is deleted first, so a target file seen after a refusal can only have been
        // written in this case.
        const auto target = plugin.patternsFolder.getChildFile ("Imported.tb2seq");
        target.deleteFile();

        // importFileTo returns null on refusal. On success the entry is named after the target
        // file without its extension.
        const auto entry = user.importFileTo (source, target);
        if (entry == nullptr)
        {
            EXPECT_FALSE (target.exists()) << text;
            continue;
        }
        ++imported;
        EXPECT_EQ (entry->name, "Imported");
        const auto written = PatternContent::readPatternFile (target);
        ASSERT_NE (written, nullptr) << text;
        // An accepted import must carry steps; an empty pattern counts as a failure.
        EXPECT_FALSE (written->isEmpty());
        expectValidPattern (*written, text);
    }
    // At least one damaged source must still import.
    EXPECT_GT (imported, 0);
    // No temporary file stays behind.
    EXPECT_EQ (plugin.patternsFolder.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

TEST_F (PatternSourceFuzz, DamagedFactoryEntries)
{
    // The package file does not exist; each entry is given directly as a stream.
    FactoryPatterns factory (plugin, root.folder.getChildFile ("none.orvopkg"));
    TestSupport::TextCorruption corruption (seed + 6);
    const auto original = richDocument (true);
    int loaded = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const auto text = corruption.corrupt (original);
        {
            // The name and the "Factory/"-prefixed path come from the entry name alone, whatever
            // the damaged text holds.
            juce::MemoryInputStream entry (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
            const auto item = factory.readItemInfo (entry, "Entry");
            EXPECT_EQ (item.name, "Entry");
            EXPECT_EQ (item.info.path, "Factory/Entry");
        }
        const int loadsBefore = plugin.patternsLoaded;
        // A fresh stream at position zero is built for the load, so the result does not depend on
        // how far readItemInfo read the first stream.
        juce::MemoryInputStream entry (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
        // A refused entry must not reach the plug-in's selected slot.
        if (factory.loadEntry (entry, "Entry"))
        {
            ++loaded;
            EXPECT_EQ (plugin.current().getName(), "Entry");
            expectValidPattern (plugin.current(), text);
        }
        else
        {
            EXPECT_EQ (plugin.patternsLoaded, loadsBefore);
        }
    }
    EXPECT_GT (loaded, 0);
}
