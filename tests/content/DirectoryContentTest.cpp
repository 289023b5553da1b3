/*
 * Tests for TextDirectoryContent, a content source backed by one folder of .txi files: which files
 * a scan lists, which names are refused, and how create, overwrite, rename, save, export, rewrite,
 * import and state text act on disk. Each test writes files with writeItem, builds a scanned
 * source with makeSource, acts on it, then checks both the source's list and the files through
 * fileNamesIn and stateIn. Files too long, pipes and links to devices are checked to be skipped
 * without being read. The last group follows favourites, pins and tags across renames, deletes,
 * write-refused settings folders and files that leave the folder and return.
 */
#include "ContentFixture.h"

#include "core/XmlDocumentReader.h"
#include "support/FileFlippedWithPipe.h"
#include "support/LargeFiles.h"
#include "support/ScopedReadOnlyFolder.h"
#include "support/ScopedWriteRefusal.h"
#include "support/UnreadableFiles.h"

using namespace ContentTests;

namespace
{
class DirectoryContentTest : public ContentFixture
{
protected:
    // Returns a source after a forced refresh, so files written before the call are listed and
    // files written after it are not until another forced refresh.
    std::unique_ptr<TextDirectoryContent> makeSource()
    {
        auto source = std::make_unique<TextDirectoryContent> (plugin, folder);
        source->refresh (true);
        return source;
    }
};
} // namespace

// Only files ending in .txi, in any letter case, are listed, by base name; other extensions, names
// starting with a dot (hidden files and temporaries) and directories named like items, with what
// they hold, are left out.
TEST_F (DirectoryContentTest, ScanListsFilesOfTheExtensionInAnyCaseAndNothingElse)
{
    writeItem ("A.txi", "a");
    writeItem ("B.TXI", "b");
    writeItem ("C.other", "c");
    writeItem (".hidden.txi", "h");
    writeItem (".X_temp1a.txi", "t");
    folder.getChildFile ("Sub.txi").createDirectory();
    folder.getChildFile ("Sub.txi/D.txi").replaceWithText ("d");

    auto source = makeSource();
    auto names = source->getItemNames();
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "A", "B" }));
    // The name "B" reaches the file B.TXI, so the extension's letter case is kept from the scan.
    EXPECT_TRUE (source->loadItemByName ("B"));
    EXPECT_EQ (source->getLoaded(), "b");
}

TEST_F (DirectoryContentTest, AMissingFolderListsNothingAndCreatesNothing)
{
    TextDirectoryContent source (plugin, root.folder.getChildFile ("missing"));
    source.refresh (true);
    EXPECT_EQ (source.getNumItems(), 0);
    // Saving into a folder that does not exist fails instead of creating the folder.
    EXPECT_FALSE (source.saveItem ("New"));
    EXPECT_FALSE (root.folder.getChildFile ("missing").exists());
}

TEST_F (DirectoryContentTest, OnlyAForcedScanSeesFilesAddedOnDisk)
{
    writeItem ("A.txi", "a");
    auto source = makeSource();
    writeItem ("B.txi", "b");

    // A plain refresh keeps the list of the last scan, so B stays unlisted until the forced one.
    source->refresh (false);
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "A" }));
    source->refresh (true);
    EXPECT_EQ (source->getItemNames().size(), 2);
}

// createItem writes only a file that is not there yet and overwriteItem only one that is; each
// writes the current state and leaves the other case untouched.
TEST_F (DirectoryContentTest, CreateRefusesAnExistingFileAndOverwriteAMissingOne)
{
    writeItem ("A.txi", "a");
    auto source = makeSource();
    source->setState ("new");

    EXPECT_FALSE (source->createItem ("A"));
    EXPECT_EQ (stateIn (folder.getChildFile ("A.txi")), "a");
    EXPECT_FALSE (source->overwriteItem ("Missing"));
    EXPECT_FALSE (folder.getChildFile ("Missing.txi").exists());

    EXPECT_TRUE (source->createItem ("B"));
    EXPECT_EQ (stateIn (folder.getChildFile ("B.txi")), "new");
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "A", "B" }));
    EXPECT_TRUE (source->overwriteItem ("A"));
    EXPECT_EQ (stateIn (folder.getChildFile ("A.txi")), "new");
}

TEST_F (DirectoryContentTest, NamesThatAreNotOneFileNameAreRefusedAndNothingIsWritten)
{
    auto source = makeSource();
    const juce::String tooLong = juce::String::repeatedString ("x", 252);    // 252 + ".txi" > 255 bytes
    // Empty, separator-only, dot-only and path-like names, and one whose file name would pass the
    // length limit.
    for (const auto& name : { juce::String(), juce::String ("/"), juce::String ("\\"), juce::String ("."),
                              juce::String (".."), juce::String ("a/b"), juce::String ("../up"), juce::String ("a\\b"), tooLong })
    {
        EXPECT_FALSE (source->saveItem (name)) << name;
        EXPECT_FALSE (source->createItem (name)) << name;
        // An export under a refused name returns an empty path and writes nothing under
        // root.folder, as the check below confirms.
        EXPECT_EQ (source->exportItemTo (name, root.folder.getChildFile ("export")), "") << name;
    }
    writeItem ("Ok.txi", "ok");
    source->refresh (true);
    EXPECT_FALSE (source->renameItem ("Ok", "a/b"));
    EXPECT_FALSE (source->renameItem ("Ok", ".."));

    // Hidden files are counted here, so no temporary may be left by the refused calls.
    EXPECT_EQ (fileNamesIn (folder, true), juce::StringArray ({ "Ok.txi" }));
    EXPECT_EQ (fileNamesIn (root.folder), juce::StringArray());
    // 251 characters plus ".txi" is 255 bytes, the longest name that must still be accepted.
    EXPECT_TRUE (source->saveItem (juce::String::repeatedString ("y", 251)));
}

TEST_F (DirectoryContentTest, RenameNeverReplacesAnotherFile)
{
    writeItem ("A.txi", "a");
    writeItem ("B.txi", "b");
    auto source = makeSource();

    // Renaming onto another item, onto itself or from a missing item all fail and leave both
    // files' contents as they were.
    EXPECT_FALSE (source->renameItem ("A", "B"));
    EXPECT_FALSE (source->renameItem ("A", "A"));
    EXPECT_FALSE (source->renameItem ("Missing", "C"));
    EXPECT_EQ (stateIn (folder.getChildFile ("A.txi")), "a");
    EXPECT_EQ (stateIn (folder.getChildFile ("B.txi")), "b");

    EXPECT_TRUE (source->renameItem ("A", "C"));
    EXPECT_EQ (fileNamesIn (folder), juce::StringArray ({ "B.txi", "C.txi" }));
    EXPECT_EQ (stateIn (folder.getChildFile ("C.txi")), "a");
}

TEST_F (DirectoryContentTest, LetterCaseRenamesOnACaseSensitiveVolume)
{
    struct Case
    {
        juce::StringArray onDisk;
        bool expected;
        juce::StringArray after;
    };
    // First case: only Foo.txi, so the rename succeeds and leaves foo.txi. Second: both files
    // exist, so the rename is refused and both stay.
    const Case cases[] = {
        { { "Foo.txi" }, true, { "foo.txi" } },
        { { "Foo.txi", "foo.txi" }, false, { "Foo.txi", "foo.txi" } },
    };

    for (const auto& c : cases)
    {
        folder.deleteRecursively();
        folder.createDirectory();
        // writeItem stores the file name as the state, so the check below can tell which file's
        // bytes ended up where.
        for (const auto& fileName : c.onDisk)
            writeItem (fileName, fileName);

        auto source = makeSource();
        EXPECT_EQ (source->renameItem ("Foo", "foo"), c.expected) << c.onDisk.joinIntoString (",");
        EXPECT_EQ (fileNamesIn (folder, true), c.after);
        for (const auto& fileName : c.onDisk)
        {
            // After a successful rename the one remaining file, foo.txi, must still hold the bytes
            // written as "Foo.txi".
            const auto file = folder.getChildFile (c.expected ? juce::String ("foo.txi") : fileName);
            EXPECT_EQ (stateIn (file), fileName) << "same bytes";
        }
    }
}

TEST_F (DirectoryContentTest, RenameBookkeepingMovesPinsAndFavouritesAndTellsTheListener)
{
    writeItem ("Foo.txi", "foo");
    auto source = makeSource();
    source->getPinned().set ("Foo", true);
    source->getFavourites().set ("Foo", true);

    juce::StringArray told;
    source->onItemRenamed = [&] (const juce::String& from, const juce::String& to) { told.add (from + ">" + to); };

    ASSERT_TRUE (source->renameItem ("Foo", "Bar"));
    // renameItem changes the file and noteItemRenamed the bookkeeping; the listener must be told
    // once in all, and pins and favourites move to the new name.
    source->noteItemRenamed ("Foo", "Bar");

    EXPECT_EQ (told, juce::StringArray ({ "Foo>Bar" }));
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "Bar" }));
    EXPECT_TRUE (source->getPinned().contains ("Bar"));
    EXPECT_TRUE (source->getFavourites().contains ("Bar"));
    EXPECT_FALSE (source->getFavourites().contains ("Foo"));
    EXPECT_TRUE (source->loadItemByName ("Bar"));
    EXPECT_EQ (source->getLoaded(), "foo");
}

TEST_F (DirectoryContentTest, SaveUnderANameOfOtherLetterCase)
{
    // Foo.txi pinned and favourite: saveItem ("foo") leaves only foo.txi, with the new state,
    // and the name as now saved carries the pin and the favourite.
    {
        writeItem ("Foo.txi", "old");
        auto source = makeSource();
        source->getPinned().set ("Foo", true);
        source->getFavourites().set ("Foo", true);
        source->setState ("new");

        // Only Foo.txi exists, so saving as "foo" replaces it instead of adding a second file.
        EXPECT_TRUE (source->saveItem ("foo"));
        pump();

        EXPECT_EQ (fileNamesIn (folder), juce::StringArray ({ "foo.txi" }));
        EXPECT_EQ (stateIn (folder.getChildFile ("foo.txi")), "new");
        EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "foo" }));
        EXPECT_TRUE (source->getPinned().contains ("foo"));
        EXPECT_TRUE (source->getFavourites().contains ("foo"));
        EXPECT_FALSE (source->getPinned().contains ("Foo"));
        EXPECT_FALSE (source->getFavourites().contains ("Foo"));
        // Besides the pinned and favourite sets, the listed record's own flags must follow the new
        // name.
        EXPECT_TRUE (source->findItem ("foo")->pinned);
        EXPECT_TRUE (source->findItem ("foo")->favourite);
    }

    // Foo.txi and foo.txi: saveItem ("foo") writes foo.txi and leaves Foo.txi.
    folder.deleteRecursively();
    folder.createDirectory();
    writeItem ("Foo.txi", "Foo");
    writeItem ("foo.txi", "foo");
    auto source = makeSource();
    source->setState ("new");
    // With both files present, the save goes to the file whose name matches exactly, leaving the
    // other one's state as it was.
    EXPECT_TRUE (source->saveItem ("foo"));
    EXPECT_EQ (stateIn (folder.getChildFile ("foo.txi")), "new");
    EXPECT_EQ (stateIn (folder.getChildFile ("Foo.txi")), "Foo");
}

TEST_F (DirectoryContentTest, AnItemFoundByItsScanIsLoadedFromItsOwnFileBesideALeftoverTemporary)
{
    writeItem ("X.TXI", "x");
    // A leftover temporary with an incomplete document sits beside the item and must neither be
    // listed nor read in its place.
    folder.getChildFile (".X_temp1a.txi").replaceWithText ("half a document");

    auto source = makeSource();
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "X" }));
    EXPECT_TRUE (source->loadItemByName ("X"));
    EXPECT_EQ (source->getLoaded(), "x");
    // getItemText gives the raw text of the document, state attribute included.
    EXPECT_TRUE (source->getItemText ("X").contains ("state=\"x\""));
}

TEST_F (DirectoryContentTest, ExportWritesIntoTheSourcesSubFolderAndReplacesAnEarlierCopy)
{
    writeItem ("A.txi", "first");
    auto source = makeSource();
    const auto destination = root.folder.getChildFile ("exports");

    const auto path = source->exportItemTo ("A", destination);
    // Exports land in destination's User subfolder, with the item's file name.
    EXPECT_EQ (path, destination.getChildFile ("User/A.txi").getFullPathName());
    EXPECT_EQ (stateIn (juce::File (path)), "first");

    writeItem ("A.txi", "second");
    // A second export replaces the earlier copy at the same path, and the check below shows no
    // temporary beside it.
    EXPECT_EQ (source->exportItemTo ("A", destination), path);
    EXPECT_EQ (stateIn (juce::File (path)), "second");
    EXPECT_EQ (fileNamesIn (destination.getChildFile ("User"), true), juce::StringArray ({ "A.txi" }));

    // A missing item exports nothing and returns an empty path.
    EXPECT_EQ (source->exportItemTo ("Missing", destination), "");
    EXPECT_EQ (fileNamesIn (destination.getChildFile ("User"), true), juce::StringArray ({ "A.txi" }));

}

TEST_F (DirectoryContentTest, ExportOntoTheItemsOwnFileCopiesNothing)
{
    // The source's folder is x/User, so exporting to x targets the item's own file.
    const auto own = root.folder.getChildFile ("x/User");
    own.createDirectory();
    BasePlugin::writeXmlFile (*TextItemFormat::makeDocument ("own"), own.getChildFile ("A.txi"));
    TextDirectoryContent source (plugin, own);
    source.refresh (true);

    // The export returns the item's own path and leaves the file and its folder as they were.
    EXPECT_EQ (source.exportItemTo ("A", root.folder.getChildFile ("x")), own.getChildFile ("A.txi").getFullPathName());
    EXPECT_EQ (stateIn (own.getChildFile ("A.txi")), "own");
    EXPECT_EQ (fileNamesIn (own, true), juce::StringArray ({ "A.txi" }));
}

TEST_F (DirectoryContentTest, RewriteDropsTheAsteriskOfValuesAndNames)
{
    const auto file = folder.getChildFile ("R.txi");
    // Expected after the rewrite: p's value="*12", name="*Kick" and othervalue="*3" lose the
    // asterisk, because each contains the text value="* or name="*; q's value = "*7" (spaces
    // around the sign) and Name="*Up" (capital N) keep it. Line ends become CRLF.
    file.replaceWithText ("<Item state=\"s\">\n<p value=\"*12\" name=\"*Kick\" othervalue=\"*3\"/>\n"
                          "<q value = \"*7\" Name=\"*Up\"/>\n</Item>\n");
    auto source = makeSource();

    ASSERT_TRUE (source->rewriteItem ("R"));
    EXPECT_EQ (file.loadFileAsString(), "<Item state=\"s\">\r\n<p value=\"12\" name=\"Kick\" othervalue=\"3\"/>\r\n"
                                        "<q value = \"*7\" Name=\"*Up\"/>\r\n</Item>\r\n");
    // A missing item is not rewritten and the call reports failure.
    EXPECT_FALSE (source->rewriteItem ("Missing"));
}

TEST_F (DirectoryContentTest, AnItemFileTooLongToEverLoadIsNeitherReadNorRewritten)
{
    // A listed item whose file has grown past the limit since the scan. A whole document followed
    // by zeros: JUCE's text of the file would end at the first zero, so a file read whole would
    // give its text and be rewritten as that text alone.
    writeItem ("Big.txi", "small");
    auto source = makeSource();
    const auto file = folder.getChildFile ("Big.txi");
    // One byte past the largest text the reader accepts.
    const auto tooLong = (juce::int64) XmlDocumentReader::maximumTextBytes + 1;
    const auto start = juce::String ("<Item state=\"big\"><p value=\"*1\"/></Item>");
    ASSERT_TRUE (TestSupport::writeSparseFile (file, start, tooLong));
    // Kept to prove below that the file was not written again.
    const auto modified = file.getLastModificationTime();

    // Both calls must read under a mebibyte, so the file is refused by its size before its
    // contents are read.
    EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&]
    {
        EXPECT_EQ (source->getItemText ("Big"), juce::String());
        EXPECT_FALSE (source->rewriteItem ("Big"));
    })) << "the file was read whole";

    EXPECT_EQ (file.getSize(), tooLong);
    EXPECT_EQ (file.getLastModificationTime(), modified);
    juce::FileInputStream in (file);
    EXPECT_EQ (in.readString(), start);
}

TEST_F (DirectoryContentTest, AnItemFileThatIsNoRegularFileIsNeitherListedReadRewrittenNorExported)
{
    // A pipe would hold the scan until someone writes into it, a link to a device would read
    // without end: each is left out as a file too long is, and never opened.
    struct Case
    {
        const char* what;
        bool (*make) (const juce::File&);
    };
    const Case cases[] = { { "a named pipe", TestSupport::makeFifo }, { "a link to endless zeros", TestSupport::makeLinkToEndlessZeros } };
    writeItem ("A.txi", "a");
    const auto destination = root.folder.getChildFile ("exports");
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile ("Special.txi");
        ASSERT_TRUE (c.make (file)) << c.what;
        // Compared after the case to show the special file was never replaced by a new one.
        const auto identity = TestSupport::identityOf (file);
        // finishesWithin is false when the body runs past 3 seconds; it is also given a callable
        // that opens the file's write end, for a body blocked on the pipe.
        const auto finished = TestSupport::finishesWithin (3.0, [&] {
            EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] {
                auto source = makeSource();
                EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "A" })) << c.what;
                EXPECT_EQ (source->getItemText ("Special"), juce::String()) << c.what;
                EXPECT_FALSE (source->loadItemByName ("Special")) << c.what;
                EXPECT_FALSE (source->rewriteItem ("Special")) << c.what;
                EXPECT_EQ (source->exportItemTo ("Special", destination), juce::String()) << c.what;
            })) << c.what;
        }, [&] { TestSupport::openWriteEndOf (file); });
        EXPECT_TRUE (finished) << c.what;
        EXPECT_EQ (TestSupport::identityOf (file), identity) << c.what << ": the file was replaced";
        EXPECT_FALSE (destination.getChildFile ("User/Special.txi").exists()) << c.what;
        // Removed so the next case can create its own special file at the same path.
        file.deleteFile();
    }
}

TEST_F (DirectoryContentTest, AnItemThatAPipeKeepsChangingPlacesWithIsReadOrExportedWholeOrNotAtAllAndNeverWaitedFor)
{
    // What the item's path names at the moment it is opened is what is read or copied: the item,
    // or a pipe, which is left alone and not waited for. The pipe swaps in every 50 us.
    writeItem ("A.txi", "flipped");
    auto source = makeSource();
    const auto destination = root.folder.getChildFile ("exports");
    int read = 0, exported = 0, refused = 0, wrong = 0;
    {
        TestSupport::FileFlippedWithPipe flipped (folder.getChildFile ("A.txi"), 20000);
        ASSERT_TRUE (flipped.isArmed());
        EXPECT_TRUE (TestSupport::finishesWithin (
            30.0,
            [&] {
                // Runs until flipping has ended and at least 200 results are counted; refused
                // counts from both the read and the export.
                while (! flipped.hasEnded() || read + exported + refused < 200)
                {
                    const auto text = source->getItemText ("A");
                    // An empty text means the pipe was in place when the file was opened, so
                    // nothing was read.
                    ++(text.isEmpty() ? refused : read);
                    const auto path = source->exportItemTo ("A", destination);
                    if (path.isEmpty())
                        ++refused;
                    else if (stateIn (juce::File (path)) == "flipped")
                        ++exported;
                    else
                        ++wrong;
                }
            },
            [&] { flipped.unblock(); }))
            << "a reading or a copy waited on the pipe";
    }
    RecordProperty ("read", read);
    RecordProperty ("exported", exported);
    RecordProperty ("refused", refused);
    EXPECT_GT (read, 0);
    EXPECT_GT (exported, 0);
    EXPECT_GT (refused, 0) << "the pipe was found in its place";
    EXPECT_EQ (wrong, 0) << "a copy that is not the item";
    // After the flipping object is gone the path names the item again, so its text must read once
    // more.
    EXPECT_EQ (source->getItemText ("A").isEmpty(), false) << "the item is back in its place";
}

TEST_F (DirectoryContentTest, DeletingAnItemWhoseFileIsGoneStillRemovesTheEntry)
{
    writeItem ("A.txi", "a");
    auto source = makeSource();
    folder.getChildFile ("A.txi").deleteFile();

    // The entry is removed even though the file is already gone, and a second removal fails
    // because the entry is no longer there.
    EXPECT_TRUE (source->removeItem ("A"));
    EXPECT_EQ (source->getNumItems(), 0);
    EXPECT_FALSE (source->removeItem ("A"));
}

TEST_F (DirectoryContentTest, WritersChangeTheFileButNotTheEntry)
{
    writeItem ("A.txi", "a");
    auto source = makeSource();

    // These writers change the file's tags, author and description, and a missing item fails.
    EXPECT_TRUE (source->setItemTags ("A", { "x", "y" }));
    EXPECT_TRUE (source->writeItemAuthor ("A", "Me"));
    EXPECT_TRUE (source->writeItemDescription ("A", "Words"));
    EXPECT_FALSE (source->writeItemAuthor ("Missing", "Me"));

    const auto info = TextItemFormat::infoOf (TextItemFormat::read (folder.getChildFile ("A.txi")));
    EXPECT_EQ (info.tags, juce::StringArray ({ "x", "y" }));
    EXPECT_EQ (info.author, "Me");
    EXPECT_EQ (info.desc, "Words");
    // The listed record keeps the tags of the last scan; only a new scan would show the written
    // ones.
    EXPECT_TRUE (source->findItem ("A")->info.tags.isEmpty());
}

TEST_F (DirectoryContentTest, ImportTakesTheBaseNameThenNumbersAndNeverOverwrites)
{
    auto source = makeSource();
    const auto outside = root.folder.getChildFile ("Outside.txi");
    BasePlugin::writeXmlFile (*TextItemFormat::makeDocument ("imported"), outside);

    EXPECT_EQ (source->importFile (outside), "Outside");
    // The base name is taken, so the first free number is used.
    EXPECT_EQ (source->importFile (outside), "Outside (1)");
    EXPECT_EQ (stateIn (folder.getChildFile ("Outside (1).txi")), "imported");

    // A file on disk under the next unique name, not listed since no scan saw it, is numbered
    // past and never overwritten.
    writeItem ("Outside (2).txi", "leftover");
    // Outside (2).txi is on disk but unlisted; the import still skips it, so the free name is
    // judged on the disk, not from the list.
    EXPECT_EQ (source->importFile (outside), "Outside (3)");
    EXPECT_EQ (stateIn (folder.getChildFile ("Outside (2).txi")), "leftover");
    EXPECT_EQ (stateIn (folder.getChildFile ("Outside (3).txi")), "imported");

    // An outside file that does not exist imports nothing and returns an empty name.
    EXPECT_EQ (source->importFile (root.folder.getChildFile ("missing.txi")), "");
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "Outside", "Outside (1)", "Outside (3)" }));
}

TEST_F (DirectoryContentTest, ImportNumbersPastTheNamesOfFilesTooLongToList)
{
    // Sparse files: as long as the limit needs at no cost on disk. The folder holds "Kick", the
    // name the import wants, in a file too long to list.
    const auto tooLong = (juce::int64) XmlDocumentReader::maximumTextBytes + 1;
    const auto start = juce::String ("<Item state=\"big\">");
    const auto big = folder.getChildFile ("Kick.txi");
    ASSERT_TRUE (TestSupport::writeSparseFile (big, start, tooLong));
    const auto modified = big.getLastModificationTime();

    auto source = makeSource();
    // Kick.txi is past the length limit, so the scan lists nothing.
    ASSERT_EQ (source->getNumItems(), 0) << "a file too long to list is not listed";
    const auto outside = root.folder.getChildFile ("Kick.txi");
    BasePlugin::writeXmlFile (*TextItemFormat::makeDocument ("imported"), outside);

    // The unlisted Kick.txi still blocks the name, so the import numbers past it.
    EXPECT_EQ (source->importFile (outside), "Kick (1)");
    EXPECT_EQ (stateIn (folder.getChildFile ("Kick (1).txi")), "imported");

    // The next free name, held by such a file whose extension has other letters (a scan would
    // list it were it shorter).
    const auto bigInOtherLetters = folder.getChildFile ("Kick (2).TXI");
    ASSERT_TRUE (TestSupport::writeSparseFile (bigInOtherLetters, start, tooLong));
    // Kick (2).TXI blocks the name even with an upper-case extension, so Kick (3) is the next free
    // one.
    EXPECT_EQ (source->importFile (outside), "Kick (3)");
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "Kick (1)", "Kick (3)" }));

    // Neither oversized file was read whole or changed: size and opening text as written, and
    // Kick.txi's modification time as before.
    for (const auto& file : { big, bigInOtherLetters })
    {
        EXPECT_EQ (file.getSize(), tooLong) << file.getFileName();
        juce::FileInputStream in (file);
        EXPECT_EQ (in.readString(), start) << file.getFileName();
    }
    EXPECT_EQ (big.getLastModificationTime(), modified);
}

TEST_F (DirectoryContentTest, CaptureAndApplyTheStateText)
{
    auto source = makeSource();
    source->setState ("captured");
    const auto text = source->captureStateText();
    source->setState ("changed");
    EXPECT_TRUE (source->applyStateText (text));
    EXPECT_EQ (source->getState(), "captured");
    // Text that is no document is refused and the call reports it.
    EXPECT_FALSE (source->applyStateText ("not a document"));
}

//==================================================================================================
// What the favourites become when their items are renamed or deleted, with the favourites file
// writable or not.

namespace
{
class FavouritesFollowTheItemsTest : public DirectoryContentTest
{
protected:
    // The favourites file of a source, kept in the plugin's settings folder.
    juce::File favouritesFile() const { return plugin.settings.getChildFile ("User.favorites"); }

    /** The names the favourites file lists, in its order. */
    juce::StringArray namesInFile() const
    {
        juce::StringArray names;
        // A missing or unparsable file gives an empty list, since juce::parseXML then returns
        // null.
        if (const auto xml = juce::parseXML (favouritesFile()))
            for (const auto* item : xml->getChildWithTagNameIterator ("item"))
                names.add (item->getStringAttribute ("name"));
        return names;
    }

    /** The names whose entries show a heart, sorted. */
    static juce::StringArray hearts (ContentSource& source)
    {
        juce::StringArray names;
        // Read from each listed record's favourite flag, not from the favourites file.
        for (const auto& name : source.getItemNames())
            if (const auto* record = source.findItem (name); record != nullptr && record->favourite)
                names.add (name);
        names.sort (true);
        return names;
    }

    /** The hearts the source shows after a refresh, the way the browser refreshes it. */
    static juce::StringArray heartsAfterAReload (ContentSource& source)
    {
        source.refresh (false);
        pump();
        return hearts (source);
    }
};
} // namespace

TEST_F (FavouritesFollowTheItemsTest, ARenameOrDeleteShowsTheHeartsTheFileHoldsAndNoEntryPassesToANewItemOfTheName)
{
    // "Kick" and "Snare" are favourites. "Kick" is renamed to "Kick Old" or deleted while the
    // favourites file can be written, while its folder is write-protected, or while no file can
    // grow (a full disk: renaming and deleting an item need no space). A new "Kick" is saved
    // afterwards. The items live in their own folder, which stays writable.
    using Blocked = TestSupport::ScopedWriteRefusal::Kind;
    struct Case
    {
        const char* what;
        bool rename;
        Blocked blocked;
    };
    const Case cases[] = {
        { "renamed, file writable", true, Blocked::none },
        { "renamed, folder write-protected", true, Blocked::readOnlyFolder },
        { "renamed, disk full", true, Blocked::fullDisk },
        { "deleted, file writable", false, Blocked::none },
        { "deleted, folder write-protected", false, Blocked::readOnlyFolder },
        { "deleted, disk full", false, Blocked::fullDisk },
    };

    int mismatches = 0, passedToANewItem = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        folder.createDirectory();
        plugin.settings.deleteRecursively();
        writeItem ("Kick.txi", "kick");
        writeItem ("Snare.txi", "snare");
        auto source = makeSource();
        ASSERT_TRUE (source->setFavourite ("Kick", true));
        ASSERT_TRUE (source->setFavourite ("Snare", true));
        pump();
        ASSERT_EQ (namesInFile(), juce::StringArray ({ "Kick", "Snare" }));
        // Either kind of refusal counts as blocked for the expectations below.
        const auto blocked = c.blocked != Blocked::none;
        // Destroys the source and builds a fresh one, so only what persisted can show a heart.
        const auto restart = [&] {
            source.reset();
            source = makeSource();
        };

        {
            // The refusal covers the settings folder only; the items' folder stays writable.
            const TestSupport::ScopedWriteRefusal refusal (c.blocked, plugin.settings);
            ASSERT_TRUE (refusal.active);

            if (c.rename)
            {
                ASSERT_TRUE (source->renameItem ("Kick", "Kick Old"));
                source->noteItemRenamed ("Kick", "Kick Old");
            }
            else
            {
                ASSERT_TRUE (source->removeItem ("Kick"));
            }
            pump();

            // What the list shows is what the file holds: the heart went with the name or not at all.
            const juce::StringArray carried { "Kick Old", "Snare" }, kept { "Snare" };
            // Example: renamed with the folder write-protected gives kept, just Snare, because a
            // heart the file cannot hold is not shown for Kick Old either.
            const auto& expected = c.rename && ! blocked ? carried : kept;
            const auto shown = hearts (*source);
            EXPECT_EQ (shown.joinIntoString (","), expected.joinIntoString (",")) << "shown at once";
            // Counted for the recorded property at the end, alongside the failing expectation.
            mismatches += shown == expected ? 0 : 1;
            EXPECT_EQ (heartsAfterAReload (*source).joinIntoString (","), expected.joinIntoString (","));
            if (blocked)
            {
                // A blocked write leaves the file listing the old Kick entry, and no temporary
                // beside it.
                EXPECT_EQ (namesInFile().joinIntoString (","), "Kick,Snare") << "the file changed";
                EXPECT_EQ (fileNamesIn (plugin.settings, true), juce::StringArray ({ "User.favorites" }))
                    << "a temporary was left";
            }
            else
            {
                EXPECT_EQ (namesInFile().joinIntoString (","), expected.joinIntoString (","));
            }
            restart();
            EXPECT_EQ (hearts (*source).joinIntoString (","), expected.joinIntoString (",")) << "after a restart";

            // A new item of the old name, saved while the file still cannot be written (where the
            // disk is full it cannot be saved at all): no heart the user never gave it.
            if (c.blocked == Blocked::readOnlyFolder)
            {
                source->setState ("new kick");
                ASSERT_TRUE (source->saveItem ("Kick"));
                pump();
                EXPECT_FALSE (source->findItem ("Kick")->favourite) << "saved while the file cannot be written";
                passedToANewItem += source->findItem ("Kick")->favourite ? 1 : 0;
                EXPECT_FALSE (heartsAfterAReload (*source).contains ("Kick")) << "saved while the file cannot be written";
            }
        }

        // The file writable again: a new "Kick" is no favourite, now or after a restart.
        if (source->findItem ("Kick") == nullptr)
        {
            source->setState ("new kick");
            ASSERT_TRUE (source->saveItem ("Kick"));
            pump();
        }
        const auto newKickHeart = heartsAfterAReload (*source).contains ("Kick");
        EXPECT_FALSE (newKickHeart) << "a new item took the old entry";
        restart();
        const auto newKickHeartAfterRestart = hearts (*source).contains ("Kick");
        EXPECT_FALSE (newKickHeartAfterRestart) << "a new item took the old entry after a restart";
        passedToANewItem += newKickHeart || newKickHeartAfterRestart ? 1 : 0;
        // With the file writable again, its stale Kick entry must be gone, even where the blocked
        // case left it there.
        EXPECT_FALSE (namesInFile().contains ("Kick")) << "the entry of the old item is still in the file";
        EXPECT_EQ (hearts (*source).contains ("Kick Old"), c.rename && ! blocked);
        EXPECT_TRUE (hearts (*source).contains ("Snare"));
    }
    RecordProperty ("mismatches", mismatches);
    RecordProperty ("passedToANewItem", passedToANewItem);
}

TEST_F (FavouritesFollowTheItemsTest, AUserItemsOwnTagsTravelInItsFileWhateverTheSettingsFolder)
{
    // A folder source keeps an item's tags in the item's own file, never in a tagging file: a
    // rename carries them and a delete takes them away, with the settings folder write-protected.
    ContentItemInfo tagged;
    tagged.tags = { "Mine" };
    writeItem ("Kick.txi", "kick", tagged);
    auto source = makeSource();
    const auto tagsOf = [&] (const juce::String& name) {
        source.reset();
        source = makeSource();
        const auto* record = source->findItem (name);
        return record != nullptr ? record->info.tags.joinIntoString ("|") : juce::String ("<none>");
    };
    ASSERT_TRUE (plugin.settings.createDirectory());
    const TestSupport::ScopedReadOnlyFolder readOnly (plugin.settings);
    ASSERT_TRUE (readOnly.active);

    ASSERT_TRUE (source->renameItem ("Kick", "Kick Old"));
    // Kick is no favourite, so there is nothing in the settings folder to change and the call
    // succeeds.
    EXPECT_TRUE (source->noteItemRenamed ("Kick", "Kick Old")) << "no favourite to carry";
    EXPECT_EQ (tagsOf ("Kick Old"), "Mine");
    ASSERT_TRUE (source->removeItem ("Kick Old"));
    source->setState ("new");
    ASSERT_TRUE (source->saveItem ("Kick Old"));
    pump();
    EXPECT_EQ (tagsOf ("Kick Old"), "");
    // With the settings folder write-protected throughout, no tagging file or temporary appeared
    // there.
    EXPECT_TRUE (fileNamesIn (plugin.settings, true).isEmpty());
}

TEST_F (FavouritesFollowTheItemsTest, AFavouriteWhoseFileIsAwayForAWhileKeepsItsEntryAndHasItsHeartBack)
{
    // "Kick" and "Snare" are favourites, "Hat" is not; "Kick" is pinned. Kick's file leaves the
    // folder (a file manager, a sync tool) and comes back; in between the source is reloaded (the
    // browser's "Reload": a forced refresh) or restarted (pins restored from the state), the user
    // changes other items, or gives the name "Kick" to an item of the application's own.
    enum Step { out, allOut, back, allBack, reload, restart, heartOnHat, heartOffSnare, snareToLower,
                saveNewKick, hatToKick, importKick };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        juce::String hearts, inFile;
    };
    // Each case lists its steps, the hearts expected at the end and the names the favourites file
    // must hold. Example: while Kick is away, Hat gains a heart and Snare loses its one, giving
    // "Hat,Kick" in both.
    const Case cases[] = {
        { "away at a Reload, back at the next", { out, reload, back, reload }, "Kick,Snare", "Kick,Snare" },
        { "away at a restart, back at the next", { out, restart, back, restart }, "Kick,Snare", "Kick,Snare" },
        { "away at a Reload, back at a restart", { out, reload, back, restart }, "Kick,Snare", "Kick,Snare" },
        { "away across several scans", { out, reload, reload, restart, reload, back, reload }, "Kick,Snare", "Kick,Snare" },
        { "away while other hearts change", { out, reload, heartOnHat, heartOffSnare, restart, back, reload }, "Hat,Kick", "Hat,Kick" },
        { "the folder empty at a scan", { allOut, reload, restart, allBack, reload }, "Kick,Snare", "Kick,Snare" },
        { "another favourite renamed in letter case", { out, reload, snareToLower, back, reload }, "Kick,snare", "Kick,snare" },
        { "a new Kick saved while it is away", { out, reload, saveNewKick, reload }, "Snare", "Snare" },
        { "another item renamed to Kick", { out, reload, hatToKick, reload }, "Snare", "Snare" },
        { "a Kick imported", { out, restart, importKick, reload }, "Snare", "Snare" },
    };

    // away holds files moved out of the folder; drops holds the file the import step reads.
    const auto away = root.folder.getChildFile ("away"), drops = root.folder.getChildFile ("drops");
    int heartsLost = 0, entriesGone = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (const auto& dir : { folder, away, drops, plugin.settings })
            dir.deleteRecursively();
        for (const auto& dir : { folder, away, drops })
            dir.createDirectory();
        for (const auto* name : { "Kick", "Snare", "Hat" })
            writeItem (juce::String (name) + ".txi", name);
        auto source = makeSource();
        ASSERT_TRUE (source->setFavourite ("Kick", true));
        ASSERT_TRUE (source->setFavourite ("Snare", true));
        source->setPinned ("Kick", true);
        pump();
        ASSERT_EQ (namesInFile(), juce::StringArray ({ "Kick", "Snare" }));
        // Tracks whether Kick should still be pinned at the end; each restart may clear it.
        bool kickPinned = true;

        // Moves Kick.txi alone, or every .txi file when all is true, between the two folders.
        const auto move = [&] (const juce::File& from, const juce::File& to, bool all) {
            for (const auto& file : from.findChildFiles (juce::File::findFiles, false, "*.txi"))
            {
                if (all || file.getFileName() == "Kick.txi")
                {
                    ASSERT_TRUE (file.moveFileTo (to.getChildFile (file.getFileName())));
                }
            }
        };
        for (const auto step : c.steps)
        {
            switch (step)
            {
                case out:           move (folder, away, false); break;
                case allOut:        move (folder, away, true); break;
                case back:          move (away, folder, false); break;
                case allBack:       move (away, folder, true); break;
                case reload:        source->refresh (true); pump(); break;
                case heartOnHat:    ASSERT_TRUE (source->setFavourite ("Hat", true)); break;
                case heartOffSnare: ASSERT_FALSE (source->setFavourite ("Snare", false)); break;
                case restart:
                {
                    // Restored pins are those of the items there (all of them in an empty
                    // folder), as ever.
                    const auto state = source->createStateTree();
                    source.reset();
                    source = makeSource();
                    source->restoreStateTree (state);
                    // Kick stays pinned only if it was listed at the restore or the folder was
                    // empty. Example: "away at a restart" has Snare and Hat listed and Kick
                    // absent, so the pin is lost.
                    kickPinned = kickPinned && (source->findItem ("Kick") != nullptr || source->getNumItems() == 0);
                    break;
                }
                case snareToLower:
                    ASSERT_TRUE (source->renameItem ("Snare", "snare"));
                    ASSERT_TRUE (source->noteItemRenamed ("Snare", "snare"));
                    break;
                case saveNewKick:
                    source->setState ("new kick");
                    ASSERT_TRUE (source->saveItem ("Kick"));
                    break;
                case hatToKick:
                    ASSERT_TRUE (source->renameItem ("Hat", "Kick"));
                    ASSERT_TRUE (source->noteItemRenamed ("Hat", "Kick"));
                    break;
                case importKick:
                    BasePlugin::writeXmlFile (*TextItemFormat::makeDocument ("imported", {}), drops.getChildFile ("Kick.txi"));
                    ASSERT_EQ (source->importFile (drops.getChildFile ("Kick.txi")), "Kick");
                    break;
            }
            pump();
            // saveNewKick, hatToKick and importKick come last in the enum, so this check runs
            // after each step that makes a new Kick, which must not take the old heart.
            if (step >= saveNewKick)
            {
                source->refresh (false);
                pump();
                EXPECT_FALSE (source->findItem ("Kick")->favourite) << "another item took the heart of the Kick away";
            }
            // The entry check below is skipped right after a move out and runs after every other
            // step.
            if (step == out || step == allOut)
                continue;
            // While Kick is away nothing shows it, and its entry stays where it is.
            if (source->findItem ("Kick") == nullptr)
            {
                EXPECT_TRUE (namesInFile().contains ("Kick")) << "the entry of the item away left the file at step " << (int) step;
            }
        }

        const auto shown = hearts (*source).joinIntoString (",");
        EXPECT_EQ (shown, c.hearts);
        heartsLost += shown == c.hearts ? 0 : 1;
        const auto file = namesInFile().joinIntoString (",");
        EXPECT_EQ (file, c.inFile) << "the favourites file";
        entriesGone += file == c.inFile ? 0 : 1;
        // A pin lives for the session; a restart while Kick is away prunes it, as ever.
        if (juce::StringArray::fromTokens (c.hearts, ",", {}).contains ("Kick"))
        {
            EXPECT_EQ (source->findItem ("Kick")->pinned, kickPinned);
        }
        source.reset();
        // A fresh source must show the same hearts, and the file hold the same names, as before
        // the restart.
        source = makeSource();
        EXPECT_EQ (hearts (*source).joinIntoString (","), c.hearts) << "after a restart";
        EXPECT_EQ (namesInFile().joinIntoString (","), c.inFile) << "after a restart";
    }
    RecordProperty ("heartsLost", heartsLost);
    RecordProperty ("entriesGone", entriesGone);
}
