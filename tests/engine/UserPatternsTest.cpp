/*
 * Exercises the user patterns source on a fixture plug-in whose patterns folder lives in a
 * temporary root. It covers listing the folder's own-extension files with the information from
 * their opening tags, loading one as the current pattern, saving, importing other pattern forms,
 * and editing a file's tags, author and description. Most tests build a UserPatterns on the
 * fixture's plugin and call refresh to scan. They then compare the current pattern, its backup
 * slot and the counters patternsLoaded and infoChanges against values taken before. A shared
 * helper runs every read path on files that cannot load, such as files too long, pipes and links
 * to endless devices, and checks that each is refused with nothing changed.
 */
#include "engine/PatternSourcesFixture.h"

#include "core/XmlDocumentReader.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "engine/UserPatterns.h"
#include "support/LargeFiles.h"
#include "support/UnreadableFiles.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace PatternSourceTests;

namespace
{
// Maps a track abbreviation such as BD or CY to the track index patterns use, so checks need not
// hard-code indices.
int trackOf (const char* abbreviation)
{
    return TAMBOREL::instrumentTypeFromAbbreviation (abbreviation);
}

class UserPatternsTest : public PatternSourcesFixture
{
protected:
    juce::File folder() const { return plugin.patternsFolder; }

    // Writes the text to a file of that name in the patterns folder, replacing any earlier file,
    // and fails the test if the write did not succeed; the file is returned so the test can reread
    // or alter it.
    juce::File writePattern (const juce::String& fileName, const juce::String& text) const
    {
        const auto file = folder().getChildFile (fileName);
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    /** Every way the source reads a file (loading and editing a listed file, importing each kind
        of pattern file) is tried on a file that make turns into what cannot load; attempt runs
        the try with its own checks. Each is refused and changes nothing. */
    void expectEveryReadRefusedUnchanged (const std::function<void (const juce::File&, const juce::String& start)>& make,
                                          const std::function<void (const juce::File&, const std::function<void()>&)>& attempt)
    {
        // A readable Grown file is written first so the scan lists it; the first two cases then
        // replace it with what make produces, so a listed file can differ from what the scan saw.
        writePattern ("Grown.tb2seq", patternText ("o..."));
        UserPatterns user (plugin);
        user.refresh (true);
        // A known current pattern applied from text gives a fixed state; this snapshot, the load
        // count and the folder listing are what every refused attempt must leave as they were.
        ASSERT_TRUE (user.applyText (patternText ("ooo.", " name=\"Current\"")));
        const auto before = plugin.current().toXmlText (true);
        const int loads = plugin.patternsLoaded;
        const auto listed = visibleFileNames (folder());

        // Imports read from a folder outside the patterns folder, so the checked listing can only
        // change by a written import.
        const auto inbox = root.folder.getChildFile ("in");
        ASSERT_TRUE (inbox.createDirectory());
        // An import counts as done when importFile returns a non-empty item name.
        const auto import = [&user] (const juce::File& file) { return user.importFile (file).isNotEmpty(); };
        struct Case
        {
            const char* what;
            juce::File file;
            juce::String start;
            std::function<bool (const juce::File&)> attempt;
        };
        // Each start text is a readable document of its kind: the own form, the empty pattern's
        // own export named after the default pattern name, the older bare form and a sibling's
        // form. make may place it at the file's start or ignore it.
        const Case cases[] = {
            { "loading a listed file", folder().getChildFile ("Grown.tb2seq"), patternText ("o.o."),
              [&user] (const juce::File&) { return user.loadItemByName ("Grown"); } },
            { "editing its information", folder().getChildFile ("Grown.tb2seq"), patternText ("o.o."),
              [&user] (const juce::File&) { return user.writeItemTags ("Grown", { "x" }); } },
            { "importing a pattern file", inbox.getChildFile ("Own.tb2seq"), patternText ("o.o."), import },
            { "importing the empty pattern's export", inbox.getChildFile (juce::String (Pattern::defaultName) + ".tb2seq"),
              Pattern().toXmlText (false), import },
            { "importing the older form", inbox.getChildFile ("Old.tbptrH"), "<Pattern length=\"4\"><BD>o.o.</BD></Pattern>", import },
            { "importing a sibling's file", inbox.getChildFile ("Sibling.ks2seq"),
              "<Pattern><Tracks><GA steps=\"....\"/><BD steps=\"o.o.\"/></Tracks></Pattern>", import },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            make (c.file, c.start);
            // done starts true, so if attempt never runs the given function the check below still
            // fails; the result only means something when attempt calls it once.
            bool done = true;
            attempt (c.file, [&] { done = c.attempt (c.file); });
            EXPECT_FALSE (done);

            // Current pattern, load count, information-change count and folder listing must all be
            // as before, so a refusal has no side effect anywhere.
            EXPECT_EQ (plugin.current().toXmlText (true), before);
            EXPECT_EQ (plugin.patternsLoaded, loads);
            EXPECT_EQ (plugin.infoChanges, 0);
            EXPECT_EQ (visibleFileNames (folder()), listed);
        }
    }

    /** The pattern a file of the folder holds now. */
    static std::unique_ptr<Pattern> patternIn (const juce::File& file)
    {
        // A fresh default pattern is filled from the file; the load's result is not checked, so
        // after a failed load the callers' checks see a default pattern.
        auto pattern = std::make_unique<Pattern>();
        pattern->loadFromFile (file);
        return pattern;
    }
};
} // namespace

TEST_F (UserPatternsTest, IsTheUserFolderOfThePatternsKind)
{
    // The source reports itself as User, with kind and content kind 3, the plug-in's patterns
    // folder and the own extension. Its import list adds three more extensions, separated by
    // semicolons. getDrumMachine must return the plug-in itself, seen through its
    // PatternContentHost base.
    UserPatterns user (plugin);
    EXPECT_EQ (user.getName(), "User");
    EXPECT_EQ (user.getKind(), 3);
    EXPECT_EQ (user.getContentKind(), 3);
    EXPECT_EQ (user.getFolder(), folder());
    EXPECT_EQ (user.getExtension(), ".tb2seq");
    EXPECT_FALSE (user.isReadOnly());
    EXPECT_EQ (user.getFileExtensionsText(), ".tb2seq;.tbptrH;.ks2seq;.mv2seq");
    EXPECT_EQ (&user.getDrumMachine(), static_cast<PatternContentHost*> (&plugin));
}

TEST_F (UserPatternsTest, ListsEveryPatternFileWithItsInformation)
{
    // Only own-extension files are listed. A file whose text is no document is still listed under
    // its name, but with empty information. The .txt file is left out even though it holds a
    // pattern.
    writePattern ("Funk 01.tb2seq", patternText ("o...o...", " name=\"Inside\" author=\"Ann\" tags=\"Funk|Live\""));
    writePattern ("Broken.tb2seq", "this is no document");
    writePattern ("Other.txt", patternText ("o..."));

    UserPatterns user (plugin);
    user.refresh (true);
    auto names = user.getItemNames();
    // The order of getItemNames is not relied upon, so the names are sorted first; sort(false)
    // compares with case.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Broken", "Funk 01" }));

    const auto funk = user.getItemCopy ("Funk 01", true);
    ASSERT_TRUE (funk.has_value());
    // The tags attribute Funk|Live is split at the bar into two tags, and the path is the source
    // name and the item name without extension.
    EXPECT_EQ (funk->info.author, "Ann");
    EXPECT_EQ (funk->info.tags, juce::StringArray ({ "Funk", "Live" }));
    EXPECT_EQ (funk->info.path, "User/Funk 01");

    const auto broken = user.getItemCopy ("Broken", true);
    ASSERT_TRUE (broken.has_value());
    EXPECT_TRUE (broken->info.tags.isEmpty());
}

TEST_F (UserPatternsTest, AScanReadsOnlyTheOpeningTagsAndSkipsFilesTooLongToEverLoad)
{
    // The list shows what the opening tag holds; a large pattern is not read whole to list it,
    // and a file longer than any document the plug-in reads is not listed.
    const auto padding = "<!--" + juce::String::repeatedString ("padding ", 1 << 20) + "-->";
    // About 8 MiB of comment (1 << 20 repeats of an 8-character word) sits between the opening tag
    // and the tracks, so the information is near the start but the document is large.
    writePattern ("Large.tb2seq", patternText ("o.O.", " author=\"Large\" tags=\"Big\"").replace ("<Tracks>", padding + "<Tracks>"));
    // Longest is exactly maximumTextBytes long and is still listed; Too Long is one byte more and
    // is not listed. Both are written sparse after a short opening tag.
    const auto limit = (juce::int64) XmlDocumentReader::maximumTextBytes;
    ASSERT_TRUE (TestSupport::writeSparseFile (folder().getChildFile ("Longest.tb2seq"), "<Pattern author=\"Longest\">", limit));
    ASSERT_TRUE (TestSupport::writeSparseFile (folder().getChildFile ("Too Long.tb2seq"), "<Pattern author=\"Too Long\">", limit + 1));

    UserPatterns user (plugin);
    // readsLessThanAMebibyte measures what the scan reads; with Large holding about 8 MiB, reading
    // only each file's opening tag keeps the total below 1 MiB.
    EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { user.refresh (true); })) << "the scan read whole files";

    const auto large = user.getItemCopy ("Large", true);
    ASSERT_TRUE (large.has_value());
    EXPECT_EQ (large->info.author, "Large");
    EXPECT_EQ (large->info.tags, juce::StringArray ({ "Big" }));
    EXPECT_EQ (large->info.path, "User/Large");
    const auto longest = user.getItemCopy ("Longest", true);
    ASSERT_TRUE (longest.has_value());
    EXPECT_EQ (longest->info.author, "Longest");
    EXPECT_FALSE (user.getItemCopy ("Too Long", true).has_value());

    // Loading still reads the whole document.
    ASSERT_TRUE (user.loadItemByName ("Large"));
    EXPECT_EQ (plugin.current().getTrack (trackOf ("BD"))->getStepsText(), "o.O.");
}

TEST_F (UserPatternsTest, LoadingAFileMakesItTheCurrentPatternWithItsPath)
{
    writePattern ("Funk 01.tb2seq", patternText ("o.O.", " tags=\"Funk\""));
    UserPatterns user (plugin);
    user.refresh (true);

    // The loaded pattern takes its name from the file, Funk 01, and its path User/Funk 01 from the
    // source and item name.
    ASSERT_TRUE (user.loadItemByName ("Funk 01"));
    EXPECT_EQ (plugin.patternsLoaded, 1);
    // Both the current pattern and the backup slot of the selected pattern must hold the loaded
    // file.
    for (auto* pattern : { &plugin.current(), &plugin.backup.getPattern (plugin.selected) })
    {
        EXPECT_EQ (pattern->getName(), "Funk 01");
        EXPECT_EQ (pattern->length.load(), 4);
        EXPECT_EQ (pattern->getTrack (trackOf ("BD"))->getStepsText(), "o.O.");
        EXPECT_EQ (pattern->getItemInfo().tags, juce::StringArray ({ "Funk" }));
        EXPECT_EQ (pattern->getItemInfo().path, "User/Funk 01");
    }
    // The bank's first pattern keeps the default name, so loading writes the current pattern and
    // its backup, not the bank.
    EXPECT_EQ (plugin.bank.getPattern (0).getName(), Pattern::defaultName);
}

TEST_F (UserPatternsTest, AnUnreadableFileIsListedButNeverLoaded)
{
    writePattern ("Mine.tb2seq", patternText ("o..."));
    // Each text is no pattern: empty text, plain text, a cut-off tag, a document of another root,
    // and one whose root differs only by case.
    const juce::StringArray unreadable { "", "not xml at all", "<Pattern", "<Preset name=\"x\"/>",
                                         "<pattern><Tracks><BD steps=\"o\"/></Tracks></pattern>" };
    UserPatterns user (plugin);
    ASSERT_TRUE (user.applyText (patternText ("ooo.", " name=\"Current\"")));
    const auto before = plugin.current().toXmlText (true);
    const int loads = plugin.patternsLoaded;

    // The same file name is rewritten for each text, and refresh rescans it. It must stay listed,
    // and both load and applyStateText must refuse it. The current pattern and load count must not
    // change, and the file must keep its text on disk.
    for (const auto& text : unreadable)
    {
        const auto file = writePattern ("Broken.tb2seq", text);
        user.refresh (true);
        EXPECT_TRUE (user.getItemCopy ("Broken", true).has_value());
        EXPECT_FALSE (user.loadItemByName ("Broken")) << text;
        EXPECT_FALSE (user.applyStateText (text)) << text;
        EXPECT_EQ (plugin.current().toXmlText (true), before) << text;
        EXPECT_EQ (plugin.patternsLoaded, loads) << text;
        EXPECT_EQ (file.loadFileAsString(), text);
    }
}

TEST_F (UserPatternsTest, StateTextCarriesTheCurrentPatternThroughApply)
{
    UserPatterns user (plugin);
    ASSERT_TRUE (user.applyText (patternText ("o.o.oo", " name=\"Groove\" desc=\"d\"")));
    EXPECT_EQ (plugin.current().getName(), "Groove");

    // The state text is the current pattern's full document, the same text toXmlText(true) gives.
    const auto text = user.captureStateText();
    EXPECT_EQ (text, plugin.current().toXmlText (true));

    // Applying the captured text after selecting slot 7 must give the very same document again.
    plugin.selected = 7;
    ASSERT_TRUE (user.applyStateText (text));
    EXPECT_EQ (plugin.current().toXmlText (true), text);

    // A document without a name keeps the default name.
    ASSERT_TRUE (user.applyText (patternText ("o")));
    EXPECT_EQ (plugin.current().getName(), Pattern::defaultName);
}

TEST_F (UserPatternsTest, SavingWritesTheCurrentPatternsDocument)
{
    UserPatterns user (plugin);
    ASSERT_TRUE (user.applyText (patternText ("o..o..", " tags=\"Keep\"")));
    // createItem writes the current pattern as Saved.tb2seq in the shorter toXmlText(false) form,
    // not the state form.
    ASSERT_TRUE (user.createItem ("Saved"));
    const auto file = folder().getChildFile ("Saved.tb2seq");
    EXPECT_EQ (file.loadFileAsString(), plugin.current().toXmlText (false));

    // The new file is listed without a refresh, with the current pattern's tags.
    const auto item = user.getItemCopy ("Saved", true);
    ASSERT_TRUE (item.has_value());
    EXPECT_EQ (item->info.tags, juce::StringArray ({ "Keep" }));
}

TEST_F (UserPatternsTest, ImportsConvertOrRefusePatternFiles)
{
    // Each source is written into an in folder under the root, outside the patterns folder.
    const auto ks = writeFile ("in/Kestrune Beat.ks2seq",
                               "<Pattern shuffle=\"30\" rate=\"1/8\" modifier=\"Triplet\" name=\"KS Name\">"
                               "<Flam graceDelay=\"40\" graceVolume=\"60\"/><Tracks><GA steps=\"o...\"/>"
                               "<BD steps=\"o.o.\"/><RD steps=\"..oo\"/><CR steps=\"oooo\"/></Tracks></Pattern>");
    const auto mv = writeFile ("in/Mirovan Beat.mv2seq",
                               "<Pattern><Tracks><GA steps=\"....\"/><CY steps=\"o..o\"/><RD steps=\"oooo\"/></Tracks></Pattern>");
    const auto legacy = writeFile ("in/Old Beat.tbptrH",
                                   "<Pattern name=\"ignored\" length=\"6\" shuffle=\"0.5\" scale=\"6\"><BD>o..o..</BD><AC>O.....</AC></Pattern>");
    const auto own = writeFile ("in/Own.tb2seq", patternText ("oo..", " author=\"Me\""));
    // Empty has no step on a track that carries over (BD is all rests, CR maps nowhere), Garbage
    // is no document, and Foreign has an extension none of the import kinds takes.
    const auto empty = writeFile ("in/Empty.ks2seq", "<Pattern><Tracks><BD steps=\"....\"/><CR steps=\"oooo\"/></Tracks></Pattern>");
    const auto garbage = writeFile ("in/Garbage.tbptrH", "not a pattern");
    const auto unknown = writeFile ("in/Foreign.xx2seq", patternText ("oooo"));

    UserPatterns user (plugin);
    user.refresh (true);

    // The item is named after the source file's base name, not its name attribute KS Name.
    EXPECT_EQ (user.importFile (ks), "Kestrune Beat");
    {
        const auto written = patternIn (folder().getChildFile ("Kestrune Beat.tb2seq"));
        // The sibling's RD steps land on CY and its GA steps on track 17.
        EXPECT_EQ (written->getTrack (trackOf ("BD"))->getStepsText(), "o.o.");
        EXPECT_EQ (written->getTrack (trackOf ("CY"))->getStepsText(), "..oo");
        EXPECT_EQ (written->getTrack (17)->getStepsText(), "o...");
        // Every track below 17 except BD and CY must be empty, which shows the CR steps were
        // dropped.
        for (int t = 0; t < 17; ++t)
        {
            if (t != trackOf ("BD") && t != trackOf ("CY"))
            {
                EXPECT_TRUE (written->getTrack (t)->isEmpty()) << t;
            }
        }
        // Shuffle and flam values carry over as numbers; the rate text 1/8 is expected as 3 and
        // the modifier Triplet as 2.
        EXPECT_EQ (written->shuffle.load(), 30);
        EXPECT_EQ (written->rate.load(), 3);
        EXPECT_EQ (written->modifier.load(), 2);
        EXPECT_EQ (written->graceDelay.load(), 40);
        EXPECT_EQ (written->graceVolume.load(), 60);
    }

    // Mirovan's cymbal maps onto the cymbal; its ride has no entry and is gone.
    EXPECT_EQ (user.importFile (mv), "Mirovan Beat");
    {
        const auto written = patternIn (folder().getChildFile ("Mirovan Beat.tb2seq"));
        EXPECT_EQ (written->getTrack (trackOf ("CY"))->getStepsText(), "o..o");
        // Counting set tracks over all 18 shows CY is the only one: GA is all rests and RD maps
        // nowhere.
        int setTracks = 0;
        for (int t = 0; t < 18; ++t)
            setTracks += written->getTrack (t)->isEmpty() ? 0 : 1;
        EXPECT_EQ (setTracks, 1);
    }

    // The older single pattern becomes a pattern document named after the unique item name.
    ASSERT_TRUE (user.createItem ("Old Beat"));
    EXPECT_EQ (user.importFile (legacy), "Old Beat (1)");
    {
        const auto file = folder().getChildFile ("Old Beat (1).tb2seq");
        // The written file is a full XML document with a declaration, not the older bare element.
        EXPECT_TRUE (file.loadFileAsString().startsWith ("<?xml"));
        const auto written = patternIn (file);
        // Length 6 carries over, the older shuffle 0.5 is expected as 50, the AC steps land on
        // track 17, and the name attribute is not used.
        EXPECT_EQ (written->length.load(), 6);
        EXPECT_EQ (written->shuffle.load(), 50);
        EXPECT_EQ (written->modifier.load(), 2);
        EXPECT_EQ (written->getTrack (trackOf ("BD"))->getStepsText(), "o..o..");
        EXPECT_EQ (written->getTrack (17)->getStepsText(), "O.....");
    }

    // An own-form file imports with its author and is listed at once with its path.
    EXPECT_EQ (user.importFile (own), "Own");
    EXPECT_EQ (user.getItemCopy ("Own", true)->info.author, "Me");
    EXPECT_EQ (user.getItemCopy ("Own", true)->info.path, "User/Own");

    // Nothing to import: no step, no pattern, no product.
    const auto before = visibleFileNames (folder());
    // A refused import returns an empty name.
    EXPECT_EQ (user.importFile (empty), "");
    EXPECT_EQ (user.importFile (garbage), "");
    EXPECT_EQ (user.importFile (unknown), "");
    EXPECT_EQ (visibleFileNames (folder()), before);
    // This count includes hidden files, since findFiles alone does not skip them, so no leftover
    // temporary file appears either.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*").size(), before.size());
    EXPECT_FALSE (user.getItemCopy ("Empty", true).has_value());
}

TEST_F (UserPatternsTest, FilesTooLongToEverLoadAreRefusedWithoutBeingReadAndChangeNothing)
{
    // Whole documents followed by zeros: JUCE's text of such a file ends at the first zero, so a
    // file read whole would load. A listed file may have grown that long since the scan.
    const auto tooLong = (juce::int64) XmlDocumentReader::maximumTextBytes + 1;
    // make writes the readable start and pads the file with zeros up to tooLong. attempt checks
    // that the try reads under a mebibyte and leaves the file's size as it was.
    expectEveryReadRefusedUnchanged ([tooLong] (const juce::File& file, const juce::String& start) {
        EXPECT_TRUE (TestSupport::writeSparseFile (file, start, tooLong));
    }, [tooLong] (const juce::File& file, const std::function<void()>& attempt) {
        EXPECT_TRUE (TestSupport::readsLessThanAMebibyte (attempt)) << "the file was read whole";
        EXPECT_EQ (file.getSize(), tooLong);
    });
}

TEST_F (UserPatternsTest, FilesThatAreNoRegularFilesAreRefusedUnopenedAndChangeNothing)
{
    // A pipe would hold the message thread until someone writes into it, a link to a device would
    // read without end: each is refused as a file too long is, listed or dropped.
    for (const auto make : { TestSupport::makeFifo, TestSupport::makeLinkToEndlessZeros })
    {
        // The pipe or link is made at the case's path; the start text is not used.
        expectEveryReadRefusedUnchanged ([make] (const juce::File& file, const juce::String&) {
            EXPECT_TRUE (make (file));
        }, [] (const juce::File& file, const std::function<void()>& attempt) {
            // The identity is taken before the try, so a file replaced during the try shows as a
            // changed identity.
            const auto identity = TestSupport::identityOf (file);
            // The try must end within 3 seconds. The second function opens the file's write end,
            // so a try stuck on a pipe can be released and the test can finish.
            const auto finished = TestSupport::finishesWithin (3.0, [&] {
                EXPECT_TRUE (TestSupport::readsLessThanAMebibyte (attempt)) << "the file was read";
            }, [&] { TestSupport::openWriteEndOf (file); });
            EXPECT_TRUE (finished);
            EXPECT_EQ (TestSupport::identityOf (file), identity) << "the file was replaced";
        });

        // Nor does a scan list one.
        writePattern ("Grown.tb2seq", patternText ("o..."));
        // A special file sits next to a regular one: the scan must finish, skip it and still list
        // Grown.
        const auto special = folder().getChildFile ("Special.tb2seq");
        EXPECT_TRUE (make (special));
        UserPatterns user (plugin);
        const auto finished = TestSupport::finishesWithin (3.0, [&] { user.refresh (true); }, [&] { TestSupport::openWriteEndOf (special); });
        EXPECT_TRUE (finished);
        EXPECT_FALSE (user.getItemCopy ("Special", true).has_value());
        EXPECT_TRUE (user.getItemCopy ("Grown", true).has_value());
        // The special file is removed so the next kind can be made at the same path.
        special.deleteFile();
    }
}

TEST_F (UserPatternsTest, AFailedImportWriteLeavesNothing)
{
    UserPatterns user (plugin);
    const auto source = writeFile ("in/Beat.tb2seq", patternText ("o..."));
    // The target's folder does not exist, so the write fails: importFileTo returns nullptr and no
    // file appears at the target.
    const auto target = root.folder.getChildFile ("missing folder").getChildFile ("Beat.tb2seq");
    EXPECT_EQ (user.importFileTo (source, target), nullptr);
    EXPECT_FALSE (target.exists());
}

TEST_F (UserPatternsTest, InformationEditsFollowTheCurrentPatternsOwnFileOnly)
{
    const auto mine = writePattern ("Mine.tb2seq", patternText ("o...", " tags=\"Old\""));
    const auto other = writePattern ("Other.tb2seq", patternText ("oo..", " author=\"Bo\" tags=\"Rock\""));
    UserPatterns user (plugin);
    user.refresh (true);
    ASSERT_TRUE (user.loadItemByName ("Mine"));
    // The loaded pattern's information is kept to show that edits of another file leave it as it
    // was.
    const auto mineInfo = plugin.current().getItemInfo();

    // Another file's tags, author and description stay in that file.
    EXPECT_TRUE (user.writeItemTags ("Other", { "Jazz", "Slow" }));
    EXPECT_TRUE (user.writeItemAuthor ("Other", "Cy"));
    EXPECT_TRUE (user.writeItemDescription ("Other", "brushes"));
    // Neither the current pattern nor its backup follows another file's edit, and no information
    // change is counted.
    EXPECT_EQ (plugin.current().getItemInfo(), mineInfo);
    EXPECT_EQ (plugin.backup.getPattern (plugin.selected).getItemInfo(), mineInfo);
    EXPECT_EQ (plugin.infoChanges, 0);
    {
        // Only the information changed in Other's file; its steps stay.
        const auto written = patternIn (other);
        EXPECT_EQ (written->getItemInfo().tags, juce::StringArray ({ "Jazz", "Slow" }));
        EXPECT_EQ (written->getItemInfo().author, "Cy");
        EXPECT_EQ (written->getItemInfo().desc, "brushes");
        EXPECT_EQ (written->getTrack (trackOf ("BD"))->getStepsText(), "oo..");
    }

    // The current pattern's own file: the current pattern follows, path kept, twice in a row.
    EXPECT_TRUE (user.writeItemTags ("Mine", { "New" }));
    EXPECT_EQ (plugin.current().getItemInfo().tags, juce::StringArray ({ "New" }));
    EXPECT_EQ (plugin.current().getItemInfo().path, "User/Mine");
    EXPECT_TRUE (user.writeItemAuthor ("Mine", "Di"));
    EXPECT_EQ (plugin.current().getItemInfo().author, "Di");
    EXPECT_EQ (plugin.current().getItemInfo().tags, juce::StringArray ({ "New" }));
    EXPECT_EQ (plugin.backup.getPattern (plugin.selected).getItemInfo().author, "Di");
    EXPECT_EQ (patternIn (mine)->getItemInfo().author, "Di");

    // A pattern applied from a text is no file's.
    ASSERT_TRUE (user.applyText (patternText ("o")));
    const int changes = plugin.infoChanges;
    EXPECT_TRUE (user.writeItemTags ("Mine", { "Again" }));
    EXPECT_EQ (plugin.infoChanges, changes);
    EXPECT_TRUE (plugin.current().getItemInfo().tags.isEmpty());
}

TEST_F (UserPatternsTest, InformationEditsKeepALinkedPatternALinkAndAPrivateOnePrivate)
{
    // A pattern the user keeps elsewhere (a synced folder) and links into the folder, and one made
    // private: an edit of its information writes the file at the link's end and keeps the mode.
    const auto elsewhere = root.folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto real = elsewhere.getChildFile ("Linked.tb2seq");
    ASSERT_TRUE (real.replaceWithText (patternText ("o...", " tags=\"Old\"")));
    const auto link = folder().getChildFile ("Linked.tb2seq");
    // A symbolic link in the patterns folder points to the real file elsewhere; ::symlink returns
    // 0 on success.
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    const auto secret = writePattern ("Secret.tb2seq", patternText ("oo..", " tags=\"Old\""));
    // 0600 leaves read and write to the owner only.
    ASSERT_EQ (::chmod (secret.getFullPathName().toRawUTF8(), 0600), 0);
    UserPatterns user (plugin);
    user.refresh (true);

    EXPECT_TRUE (user.writeItemTags ("Linked", { "New" }));
    // The edit must write through the link: the link stays a link to the same target, and the
    // target holds the new tags with its steps kept.
    EXPECT_TRUE (link.isSymbolicLink()) << "the link was replaced by a file";
    EXPECT_EQ (link.getLinkedTarget(), real);
    EXPECT_EQ (patternIn (real)->getItemInfo().tags, juce::StringArray ({ "New" }));
    EXPECT_EQ (patternIn (real)->getTrack (trackOf ("BD"))->getStepsText(), "o...");

    EXPECT_TRUE (user.writeItemTags ("Secret", { "New" }));
    struct stat status {};
    ASSERT_EQ (::stat (secret.getFullPathName().toRawUTF8(), &status), 0);
    // Only the permission bits are compared, so a rewrite must keep mode 0600; on failure the mode
    // is printed in octal.
    EXPECT_EQ (status.st_mode & 07777, 0600u) << std::oct << "mode 0" << (status.st_mode & 07777);
    EXPECT_EQ (patternIn (secret)->getItemInfo().tags, juce::StringArray ({ "New" }));
}

TEST_F (UserPatternsTest, InformationEditsOfAnUnreadableFileChangeNothing)
{
    const juce::String text ("<Preset name=\"not a pattern\"/>");
    const auto broken = writePattern ("Broken.tb2seq", text);
    UserPatterns user (plugin);
    user.refresh (true);
    // A listed file that is no pattern refuses all three edits and keeps its text unchanged, and
    // no information change is counted.
    EXPECT_FALSE (user.writeItemTags ("Broken", { "x" }));
    EXPECT_FALSE (user.writeItemAuthor ("Broken", "x"));
    EXPECT_FALSE (user.writeItemDescription ("Broken", "x"));
    EXPECT_EQ (broken.loadFileAsString(), text);
    EXPECT_EQ (plugin.infoChanges, 0);
}
