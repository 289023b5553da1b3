/*
 * Tests the read-only content source that lists and loads patterns from a legacy bank file. The
 * fixture writes bank documents under banks/ in the test root. Each test builds a
 * LegacyPresetBankVer1_6 over such a file with the fixture's plugin. The tests check item naming,
 * the source's fixed answers, which files and documents count as banks, refresh, files too large
 * or not regular, conversion on load, item text and export. Several reread the file afterwards to
 * show the source left it unchanged.
 */
#include "engine/PatternSourcesFixture.h"

#include "core/XmlDocumentReader.h"
#include "engine/InstrumentType.h"
#include "engine/LegacyPresetBankVer1_6.h"
#include "engine/Pattern.h"
#include "support/LargeFiles.h"
#include "support/UnreadableFiles.h"

using namespace PatternSourceTests;

namespace
{
class LegacyPresetBankTest : public PatternSourcesFixture
{
protected:
    juce::File writeBank (const juce::String& fileName, const juce::String& children) const
    {
        return writeFile ("banks/" + fileName, "<?xml version=\"1.0\"?>\n<Bank>\n" + children + "\n</Bank>\n");
    }

    // nameAttribute is pasted as-is, with its leading space, so passing "" yields a pattern with
    // no name attribute. Each pattern is four steps long with one BD track.
    static juce::String child (const juce::String& nameAttribute, const juce::String& bd = "o...")
    {
        return "  <Pattern" + nameAttribute + " length=\"4\"><BD>" + bd + "</BD></Pattern>\n";
    }

    static juce::String named (const juce::String& name, const juce::String& bd = "o...")
    {
        return child (" name=\"" + name + "\"", bd);
    }
};
} // namespace

TEST_F (LegacyPresetBankTest, NamesItsItemsUniquelyInDocumentOrder)
{
    struct Case
    {
        juce::String children;
        juce::StringArray names;
    };
    // An unnamed or empty-named pattern gets "Pattern N", where N is its position, so the fourth
    // child becomes "Pattern 3". A taken name gains " (1)", and if that is taken too the suffix
    // goes on the taken one: "Beat (1)" becomes "Beat (1) (1)". When the first "Beat (1)" is
    // already taken, the next duplicate counts on to "Beat (2)". Names differing only in case are
    // both kept, and an empty bank lists nothing.
    const Case cases[] = {
        { child ("") + child ("") + child (""), { "Pattern 0", "Pattern 1", "Pattern 2" } },
        { named ("Beat") + named ("Beat") + named ("Beat (1)"), { "Beat", "Beat (1)", "Beat (1) (1)" } },
        { named ("A") + named ("B") + named ("C") + child (" name=\"\""), { "A", "B", "C", "Pattern 3" } },
        { named ("Pattern 1") + child ("") + child (""), { "Pattern 1", "Pattern 1 (1)", "Pattern 2" } },
        { named ("Beat (1)") + named ("Beat") + named ("Beat") + named ("Beat"), { "Beat (1)", "Beat", "Beat (2)", "Beat (3)" } },
        { named ("beat") + named ("Beat"), { "beat", "Beat" } },
        { {}, {} },
    };

    for (const auto& c : cases)
    {
        // The same file name is rewritten for each case, and each case builds a fresh source over
        // it.
        const auto file = writeBank ("Grooves.tbptrbH", c.children);
        const auto text = file.loadFileAsString();
        LegacyPresetBankVer1_6 bank (plugin, file);
        EXPECT_EQ (bank.getItemNames(), c.names) << c.children;
        // Listing the items must not alter the file.
        EXPECT_EQ (file.loadFileAsString(), text);
    }
}

// 100000 patterns all named "Beat" must be named without slowing down with each repeat.
TEST_F (LegacyPresetBankTest, NamingStaysNearLinearOnHugeBanks)
{
    juce::XmlElement bankRoot ("Bank");
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i)
    {
        // Prepending keeps building the list linear.
        auto* pattern = new juce::XmlElement ("Pattern");
        pattern->setAttribute ("name", "Beat");
        bankRoot.prependChildElement (pattern);
    }
    // Names the element tree directly, with no file involved.
    LegacyPresetBankVer1_6::nameChildren (bankRoot);
    EXPECT_EQ (bankRoot.getChildElement (0)->getStringAttribute ("name"), "Beat");
    EXPECT_EQ (bankRoot.getChildElement (1)->getStringAttribute ("name"), "Beat (1)");
    // The k-th duplicate is "Beat (k)", so the last one is "Beat (99999)".
    EXPECT_EQ (bankRoot.getChildElement (count - 1)->getStringAttribute ("name"), "Beat (" + juce::String (count - 1) + ")");
}

TEST_F (LegacyPresetBankTest, IsARemovableReadOnlySourceNamedAfterItsFile)
{
    const auto file = writeBank ("Grooves.tbptrbH", named ("Beat"));
    LegacyPresetBankVer1_6 bank (plugin, file);
    // The name is the file's name without its extension, followed by " v1.6".
    EXPECT_EQ (bank.getName(), "Grooves v1.6");
    EXPECT_EQ (bank.getKind(), 3);
    EXPECT_TRUE (bank.isRemovable());
    EXPECT_TRUE (bank.isReadOnly());
    EXPECT_FALSE (bank.hasUserTaggingFile());
    EXPECT_FALSE (bank.hasUserAttributeFiles());
    EXPECT_EQ (bank.getDescriptionText(),
               "Pattern from imported legacy version's bank. It works in read-only mode.\n\nYou can load it, edit and save in new format.");

    // Nothing in it changes.
    EXPECT_FALSE (bank.setItemTags ("Beat", { "x" }));
    EXPECT_FALSE (bank.writeItemTags ("Beat", { "x" }));
    EXPECT_FALSE (bank.writeItemAuthor ("Beat", "x"));
    EXPECT_FALSE (bank.writeItemDescription ("Beat", "x"));
    EXPECT_FALSE (bank.renameItem ("Beat", "Other"));
    EXPECT_FALSE (bank.removeItem ("Beat"));
    EXPECT_FALSE (bank.saveItem ("Beat"));
    EXPECT_FALSE (bank.createItem ("New"));
    EXPECT_EQ (bank.importFile (file), "");
    EXPECT_FALSE (bank.rewriteItem ("Beat"));
    EXPECT_EQ (bank.getItemNames(), juce::StringArray ({ "Beat" }));
}

TEST_F (LegacyPresetBankTest, ReadsOnlyFilesWithTheBankEndingAndDocuments)
{
    struct Case
    {
        const char* fileName;
        juce::String text;
        int items;
    };
    // The ending is matched without regard to case, but the final "H" is required. The root <B> is
    // enough as long as it holds a pattern. Unclosed, non-XML and empty text give no items.
    const Case cases[] = {
        { "Lower.tbptrbh", "<B>" + named ("X") + "</B>", 1 },
        { "Upper.TBPTRBH", "<B>" + named ("X") + "</B>", 1 },
        { "NoH.tbptrb", "<B>" + named ("X") + "</B>", 0 },
        { "Other.xml", "<B>" + named ("X") + "</B>", 0 },
        { "Broken.tbptrbH", "<B>" + named ("X"), 0 },
        { "Text.tbptrbH", "plain text", 0 },
        { "Empty.tbptrbH", "", 0 },
    };
    for (const auto& c : cases)
    {
        LegacyPresetBankVer1_6 bank (plugin, writeFile (juce::String ("banks/") + c.fileName, c.text));
        EXPECT_EQ (bank.getNumItems(), c.items) << c.fileName;
        // Loading "X" must fail whenever the file gave no items.
        EXPECT_FALSE (bank.loadItemByName ("X") && c.items == 0) << c.fileName;
        EXPECT_EQ (bank.getItemText ("X").isNotEmpty(), c.items != 0) << c.fileName;
    }
}

TEST_F (LegacyPresetBankTest, ADocumentIsABankOnlyWhenItsRootHoldsAPattern)
{
    // The root's name tells nothing (banks of the earlier generation were saved under several):
    // only a pattern among its children makes a document worth a source.
    struct Case
    {
        const char* what;
        juce::String text;
        bool bank;
    };
    const Case cases[] = {
        { "an empty svg", "<svg/>", false },
        { "an empty html page", "<html/>", false },
        { "an html page", "<!DOCTYPE html>\n<html><head><title>x</title></head><body/></html>", false },
        { "a drawing", "<svg width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>", false },
        { "a bank root without patterns", "<Bank/>", false },
        { "a bank root with only white space", "<?xml version=\"1.0\"?>\n<Bank>\n  \n</Bank>\n", false },
        { "a bank root with only other elements", "<Bank><Scene name=\"Odd\"/></Bank>", false },
        { "a bank of one pattern", "<Bank>" + named ("Beat") + "</Bank>", true },
        { "a pattern without attributes", "<PatternBank><Pattern/></PatternBank>", true },
        { "a pattern after another element", "<Bank><Scene name=\"Odd\"/>" + named ("Beat") + "</Bank>", true },
        { "patterns under any root name", "<svg>" + child ("") + child ("") + "</svg>", true },
    };
    for (const auto& c : cases)
    {
        // Parsing is asserted first, so each case tests only the rule about the root's children.
        const auto document = XmlDocumentReader::parse (c.text);
        ASSERT_NE (document, nullptr) << c.what << ": the text parses";
        EXPECT_EQ (LegacyPresetBankVer1_6::isBankDocument (document.get()), c.bank) << c.what;
    }
    // A null document is not a bank.
    EXPECT_FALSE (LegacyPresetBankVer1_6::isBankDocument (nullptr)) << "no document";

    // A bank as the tests' banks are written, read from its file.
    const auto file = writeBank ("Grooves.tbptrbH", named ("One") + named ("Two"));
    // The same rule must hold for a document read from a bank file on disk.
    EXPECT_TRUE (LegacyPresetBankVer1_6::isBankDocument (XmlDocumentReader::readFile (file).get()));
}

TEST_F (LegacyPresetBankTest, AForcedRefreshReadsTheFileAgain)
{
    const auto file = writeBank ("Grooves.tbptrbH", named ("One"));
    LegacyPresetBankVer1_6 bank (plugin, file);
    writeBank ("Grooves.tbptrbH", named ("One") + named ("Two"));
    // Without forcing, the source keeps what it read, so the second pattern does not appear yet.
    bank.refresh (false);
    EXPECT_EQ (bank.getNumItems(), 1);
    // A forced refresh rereads the file and picks up both patterns.
    bank.refresh (true);
    EXPECT_EQ (bank.getItemNames(), juce::StringArray ({ "One", "Two" }));

    // Text that no longer parses empties the source.
    file.replaceWithText ("<Bank>");
    // A forced refresh of unparsable text drops the earlier items rather than keeping them.
    bank.refresh (true);
    EXPECT_EQ (bank.getNumItems(), 0);
    EXPECT_FALSE (bank.loadItemByName ("One"));
}

TEST_F (LegacyPresetBankTest, ABankTooLongToEverLoadIsListedEmptyWithoutBeingRead)
{
    // A whole bank followed by zeros: JUCE's text of the file would end at the first zero, so a
    // bank read whole would list its pattern.
    const auto tooLong = (juce::int64) XmlDocumentReader::maximumTextBytes + 1;
    const auto file = root.folder.getChildFile ("banks/Huge.tbptrbH");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The file is one byte over the reader's limit, with a valid bank at its start.
    ASSERT_TRUE (TestSupport::writeSparseFile (file, "<Bank>" + named ("Beat") + "</Bank>", tooLong));

    LegacyPresetBankVer1_6 bank (plugin, file);
    // A forced refresh must read under a mebibyte, so the size alone must lead to an empty
    // listing.
    EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { bank.refresh (true); })) << "the bank was read whole";

    EXPECT_EQ (bank.getNumItems(), 0);
    EXPECT_FALSE (bank.loadItemByName ("Beat"));
    EXPECT_EQ (plugin.patternsLoaded, 0);
    // The file keeps its full size, so the source did not truncate or rewrite it.
    EXPECT_EQ (file.getSize(), tooLong);
}

TEST_F (LegacyPresetBankTest, ABankThatIsNoRegularFileIsListedEmptyWithoutBeingOpened)
{
    // A pipe would hold the browser's making until someone writes into it, a link to a device
    // would read without end: either is read as a bank too long is.
    const auto file = root.folder.getChildFile ("banks/Special.tbptrbH");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // Runs once with a pipe and once with a link to a source of endless zeros, at the same path.
    for (const auto make : { TestSupport::makeFifo, TestSupport::makeLinkToEndlessZeros })
    {
        ASSERT_TRUE (make (file));
        const auto identity = TestSupport::identityOf (file);
        std::unique_ptr<LegacyPresetBankVer1_6> bank;
        // Building the source and forcing a refresh must finish within three seconds and read
        // under a mebibyte. The second callable opens the file's write end, the thing a reader
        // stuck on a pipe would wait for.
        const auto finished = TestSupport::finishesWithin (3.0, [&] {
            EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] {
                bank = std::make_unique<LegacyPresetBankVer1_6> (plugin, file);
                bank->refresh (true);
            })) << "the bank was read";
        }, [&] { TestSupport::openWriteEndOf (file); });
        EXPECT_TRUE (finished);

        EXPECT_EQ (bank->getNumItems(), 0);
        EXPECT_EQ (plugin.patternsLoaded, 0);
        // The file keeps its identity, so the source did not replace or delete it.
        EXPECT_EQ (TestSupport::identityOf (file), identity);
    }
}

TEST_F (LegacyPresetBankTest, LoadingConvertsTheLegacyPatternIntoTheCurrentOne)
{
    // The second pattern is also named "Beat", so it is listed as "Beat (1)". It carries shuffle,
    // flam, scale and length attributes plus BD and AC tracks.
    const auto file = writeBank ("Grooves.tbptrbH",
                                 named ("Beat") + "<Pattern shuffle=\"0.5\" flam=\"0.25\" scale=\"6\" length=\"12\" name=\"Beat\">"
                                                  "<BD>o..o..o..o..</BD><AC>O...........</AC></Pattern>");
    const auto text = file.loadFileAsString();
    LegacyPresetBankVer1_6 bank (plugin, file);
    ASSERT_EQ (bank.getItemNames(), juce::StringArray ({ "Beat", "Beat (1)" }));

    ASSERT_TRUE (bank.loadItemByName ("Beat (1)"));
    EXPECT_EQ (plugin.patternsLoaded, 1);
    // Both the current pattern and the backup slot at plugin.selected must hold the converted
    // result.
    for (auto* pattern : { &plugin.current(), &plugin.backup.getPattern (plugin.selected) })
    {
        EXPECT_EQ (pattern->getName(), "Beat (1)");
        // Shuffle 0.5 and flam 0.25 come out as 50 and 25; scale 6 becomes rate 2 with modifier 2.
        EXPECT_EQ (pattern->shuffle.load(), 50);
        EXPECT_EQ (pattern->graceDelay.load(), 25);
        EXPECT_EQ (pattern->rate.load(), 2);
        EXPECT_EQ (pattern->modifier.load(), 2);
        EXPECT_EQ (pattern->length.load(), 12);
        EXPECT_EQ (pattern->getTrack (TAMBOREL::BassDrum)->getStepsText(), "o..o..o..o..");
        // The AC line lands on track 17, the number "AC" parses to in the instrument table.
        EXPECT_EQ (pattern->getTrack (17)->getStepsText(), "O...........");
        EXPECT_EQ (pattern->getItemInfo().path, "Grooves v1.6/Beat (1)");
    }
    EXPECT_EQ (file.loadFileAsString(), text);

    // Names must match exactly, case included; neither failed load counts as loaded.
    EXPECT_FALSE (bank.loadItem (ContentItem (&bank, "Missing")));
    EXPECT_FALSE (bank.loadItem (ContentItem (&bank, "beat")));
    EXPECT_EQ (plugin.patternsLoaded, 1);
}

TEST_F (LegacyPresetBankTest, AChildThatIsNoPatternIsListedButNeverLoaded)
{
    // A non-pattern child with a name is still named and listed like a pattern.
    const auto file = writeBank ("Grooves.tbptrbH", "<Scene name=\"Odd\"><BD>oooo</BD></Scene>" + named ("Beat"));
    LegacyPresetBankVer1_6 bank (plugin, file);
    EXPECT_EQ (bank.getItemNames(), juce::StringArray ({ "Odd", "Beat" }));

    plugin.current().setName ("Mine");
    EXPECT_FALSE (bank.loadItemByName ("Odd"));
    EXPECT_EQ (plugin.patternsLoaded, 0);
    // The failed load leaves the current pattern's name untouched.
    EXPECT_EQ (plugin.current().getName(), "Mine");
    EXPECT_EQ (bank.getItemText ("Odd"), "");
    EXPECT_EQ (bank.exportItemTo ("Odd", root.folder), "");
}

TEST_F (LegacyPresetBankTest, ItemTextIsThePatternDocument)
{
    const auto file = writeBank ("Grooves.tbptrbH", named ("Beat", "o.O."));
    LegacyPresetBankVer1_6 bank (plugin, file);
    const auto text = bank.getItemText ("Beat");
    // The item text must parse back into a pattern with the same BD steps.
    const Pattern read (text, {});
    EXPECT_EQ (read.getTrack (TAMBOREL::BassDrum)->getStepsText(), "o.O.");
    // The text uses CRLF line breaks.
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_EQ (bank.getItemText ("Missing"), "");
}

TEST_F (LegacyPresetBankTest, ExportWritesAPatternFileIntoTheFolderItself)
{
    const auto file = writeBank ("Grooves.tbptrbH", named ("Beat", "o.O.") + named ("../../x") + named ("a/b"));
    LegacyPresetBankVer1_6 bank (plugin, file);
    const auto destination = root.folder.getChildFile ("export");
    destination.createDirectory();

    const auto path = bank.exportItemTo ("Beat", destination);
    // The export is named after the item with the .tb2seq ending.
    const auto target = destination.getChildFile ("Beat.tb2seq");
    EXPECT_EQ (path, target.getFullPathName());
    const auto written = target.loadFileAsString();
    EXPECT_EQ (written, bank.getItemText ("Beat"));
    EXPECT_TRUE (written.contains ("\r\n"));
    // With every CRLF removed no newline is left, so every line break is CRLF.
    EXPECT_FALSE (written.replace ("\r\n", "").containsChar ('\n'));

    // An existing file is replaced.
    EXPECT_EQ (bank.exportItemTo ("Beat", destination), path);

    // Slashes become underscores, so "../../x" and "a/b" are written inside the destination, not
    // above or below it.
    EXPECT_EQ (bank.exportItemTo ("../../x", destination), destination.getChildFile (".._.._x.tb2seq").getFullPathName());
    EXPECT_EQ (bank.exportItemTo ("a/b", destination), destination.getChildFile ("a_b.tb2seq").getFullPathName());
    juce::StringArray names;
    // A non-recursive listing must show exactly the three exported files.
    for (const auto& f : destination.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ ".._.._x.tb2seq", "Beat.tb2seq", "a_b.tb2seq" }));

    // An unknown item or a missing destination gives an empty path.
    EXPECT_EQ (bank.exportItemTo ("Missing", destination), "");
    EXPECT_EQ (bank.exportItemTo ("Beat", root.folder.getChildFile ("no such folder")), "");
    // A missing destination folder is not created.
    EXPECT_FALSE (root.folder.getChildFile ("no such folder").exists());
}
