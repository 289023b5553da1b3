#include "DmEditorTestSupport.h"

#include "browser/ContentBrowser.h"
#include "core/XmlDocumentReader.h"
#include "dmeditor/SequencerBrowser.h"
#include "engine/LegacyPresetBankVer1_6.h"
#include "engine/Pattern.h"
#include "support/FileChangedWhenOpened.h"
#include "support/FileFlippedWithPipe.h"
#include "support/FileFrozenWhenOpened.h"
#include "support/LargeFiles.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/UnreadableFiles.h"

namespace
{
constexpr const char* importedText = "Bank has been imported as new content source.";
constexpr const char* goodBank = "<Bank><Pattern name=\"Beat\" length=\"4\"><BD>o...</BD></Pattern></Bank>";

/** The pattern browser of a real editor, with a folder of the user's own outside "Legacy". */
struct SequencerBrowserTest : DmEditorTest
{
    void SetUp() override
    {
        DmEditorTest::SetUp();
        userFolder.createDirectory();
        patterns = std::make_unique<SequencerBrowser> (*editor, ContentBrowser::Texts { "sequencer", "pattern", "patterns" });
        editor->addChildComponent (*patterns);
    }

    void TearDown() override
    {
        const auto legacy = patterns->getLegacyFolder();
        patterns.reset();
        userFolder.deleteRecursively();
        legacy.deleteRecursively();
    }

    SequencerBrowser& browser() { return *patterns; }

    juce::File bank (const juce::String& fileName, const juce::String& body = goodBank)
    {
        const auto file = userFolder.getChildFile (fileName);
        file.replaceWithText (body);
        return file;
    }

    bool paneHolds (ContentSource* source) { return browser().getSourcesManager().sources.contains (source); }

    std::unique_ptr<SequencerBrowser> patterns;
    juce::File userFolder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("banks-" + juce::Uuid().toDashedString()) };
};
} // namespace

TEST_F (SequencerBrowserTest, ABankImportedTwiceIsCopiedTwiceIntoLegacyAndRemovingACopyLeavesTheUsersFile)
{
    const auto original = bank ("Bank.tbptrbH");
    const auto legacy = browser().getLegacyFolder();
    EXPECT_EQ (browser().getOtherFileExtension(), ".tbptrbH");
    browser().importOtherFile (original);
    browser().importOtherFile (original);
    EXPECT_TRUE (legacy.getChildFile ("Bank.tbptrbH").existsAsFile());
    EXPECT_TRUE (legacy.getChildFile ("Bank (2).tbptrbH").existsAsFile());
    ASSERT_EQ (browser().getLegacySources().size(), 2);
    for (auto* source : browser().getLegacySources())
        EXPECT_TRUE (paneHolds (source));
    EXPECT_EQ (browser().getMessageText(), importedText);

    TestSupport::pumpMessages();
    ASSERT_NE (browser().getMessageWindow(), nullptr);
    EXPECT_EQ (browser().getMessageWindow()->getTitle(), "Import - Legacy Bank of Patterns");

    // Remove the second copy: only that file goes, the user's own stays.
    auto* copy = browser().getLegacySources()[1];
    EXPECT_EQ (copy->getFile(), legacy.getChildFile ("Bank (2).tbptrbH"));
    EXPECT_TRUE (browser().removeSource (copy));
    EXPECT_FALSE (legacy.getChildFile ("Bank (2).tbptrbH").exists());
    EXPECT_TRUE (legacy.getChildFile ("Bank.tbptrbH").existsAsFile());
    EXPECT_TRUE (original.existsAsFile()) << "the dropped file is never the target";
    EXPECT_EQ (browser().getLegacySources().size(), 1);
    EXPECT_EQ (browser().getSourcesManager().rows.size(), browser().getSourcesManager().sources.size());
    EXPECT_FALSE (browser().removeSource (rig.plugin().getUserContentSource (3))) << "not a bank source";

    // Through the pane's own "Remove", as the user chooses it.
    auto* first = browser().getLegacySources()[0];
    browser().getSourcesManager().onRemoveRequested (first);
    EXPECT_TRUE (browser().getLegacySources().isEmpty());
    EXPECT_FALSE (legacy.getChildFile ("Bank.tbptrbH").exists());
    for (auto* row : browser().getSourcesManager().rows)
        EXPECT_NE (row->source, nullptr);
}

TEST_F (SequencerBrowserTest, ImportsThatCannotBeDoneSayWhy)
{
    const auto legacy = browser().getLegacyFolder();
    struct Row
    {
        const char* what;
        std::function<juce::File()> prepare;
        juce::String message;
        juce::String createdName;
    };
    const Row rows[] {
        { "a folder named like a bank", [&] { auto f = userFolder.getChildFile ("x.tbptrbH"); f.createDirectory(); return f; },
          "Bank can't be imported.", {} },
        { "a name without a dot", [&] { return bank ("Plain"); }, importedText, "Plain" },
        { "the same name again", [&] { return bank ("Plain"); }, importedText, "Plain (2)" },
        // Files that hold no bank: each would be a source without patterns.
        { "an empty file", [&] { return bank ("Empty.tbptrbH", {}); }, "Bank can't be imported.", {} },
        { "3000 random bytes", [&] {
             const auto file = userFolder.getChildFile ("Random.tbptrbH");
             juce::MemoryBlock junk (3000);
             juce::Random (57).fillBitsRandomly (junk.getData(), junk.getSize());
             EXPECT_TRUE (file.replaceWithData (junk.getData(), junk.getSize()));
             return file;
         },
          "Bank can't be imported.", {} },
        { "a bank cut short", [&] { return bank ("Cut.tbptrbH", juce::String (goodBank).substring (0, 30)); }, "Bank can't be imported.", {} },
        { "a blank file", [&] { return bank ("Blank.tbptrbH", " \r\n\t \r\n"); }, "Bank can't be imported.", {} },
        { "another document", [&] { return bank ("Other.tbptrbH", Pattern().toXmlText (true)); }, "Bank can't be imported.", {} },
        // Documents that parse but hold no pattern: a source of them would list nothing.
        { "an empty svg", [&] { return bank ("Drawing.tbptrbH", "<svg/>"); }, "Bank can't be imported.", {} },
        { "an empty html page", [&] { return bank ("Page.tbptrbH", "<html/>"); }, "Bank can't be imported.", {} },
        { "a bank root without patterns", [&] { return bank ("Hollow.tbptrbH", "<PatternBank/>"); }, "Bank can't be imported.", {} },
        { "a bank of one pattern", [&] { return bank ("Good.tbptrbH", goodBank); }, importedText, "Good.tbptrbH" },
        // A whole bank followed by zeros, longer than any document the plug-in reads: never copied.
        { "a bank too long to ever load", [&] {
             const auto file = userFolder.getChildFile ("Huge.tbptrbH");
             EXPECT_TRUE (TestSupport::writeSparseFile (file, "<Bank><Pattern name=\"A\"/></Bank>",
                                                        (juce::int64) XmlDocumentReader::maximumTextBytes + 1));
             return file;
         },
          "Bank can't be imported.", {} },
        // A pipe would hold the import until someone writes into it, a link to a device would
        // copy without end: both are refused as a bank too long is.
        { "a named pipe", [&] {
             const auto file = userFolder.getChildFile ("Pipe.tbptrbH");
             EXPECT_TRUE (TestSupport::makeFifo (file));
             return file;
         },
          "Bank can't be imported.", {} },
        { "a link to endless zeros", [&] {
             const auto file = userFolder.getChildFile ("Zeros.tbptrbH");
             EXPECT_TRUE (TestSupport::makeLinkToEndlessZeros (file));
             return file;
         },
          "Bank can't be imported.", {} },
        { "names up to (100) taken", [&] {
             legacy.createDirectory();
             legacy.getChildFile ("Full.tbptrbH").replaceWithText ("x");
             for (int n = 2; n <= 100; ++n)
                 legacy.getChildFile ("Full (" + juce::String (n) + ").tbptrbH").replaceWithText ("x");
             return bank ("Full.tbptrbH");
         },
          "Imported file already exists.", {} },
    };
    // Should a copy run without end, it fails at this size instead of filling the disk.
    const TestSupport::ScopedFileSizeLimit sizeLimit (64 << 20);
    ASSERT_TRUE (sizeLimit.active);
    for (const auto& row : rows)
    {
        const int before = browser().getLegacySources().size();
        const auto file = row.prepare();
        const int filesBefore = legacy.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        const auto finished = TestSupport::finishesWithin (3.0, [&] {
            EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] { browser().importOtherFile (file); })) << row.what << ": a file was read whole";
        }, [&] { TestSupport::openWriteEndOf (file); });
        EXPECT_TRUE (finished) << row.what;
        EXPECT_EQ (browser().getMessageText(), row.message) << row.what;
        if (row.createdName.isNotEmpty())
        {
            EXPECT_TRUE (legacy.getChildFile (row.createdName).existsAsFile()) << row.what;
            EXPECT_EQ (browser().getLegacySources().size(), before + 1) << row.what;
        }
        else
        {
            EXPECT_EQ (legacy.getNumberOfChildFiles (juce::File::findFilesAndDirectories), filesBefore) << row.what;
            EXPECT_EQ (browser().getLegacySources().size(), before) << row.what;
        }
    }

    // "Legacy" being a file.
    legacy.deleteRecursively();
    legacy.replaceWithText ("not a folder");
    browser().importOtherFile (bank ("Late.tbptrbH"));
    EXPECT_EQ (browser().getMessageText(), "Directory for imported bank doesn't exist.");
    legacy.deleteFile();
}

TEST_F (SequencerBrowserTest, ACopyThatCannotBeDeletedAgainIsSaid)
{
    // The copy of a file that holds no bank is read back and deleted; should the deletion fail,
    // it would stay in the legacy folder, a source without patterns for every later browser.
    const auto legacy = browser().getLegacyFolder();
    ASSERT_TRUE (legacy.createDirectory());
    const auto drawing = bank ("Drawing.tbptrbH", "<svg width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>");
    const auto copy = legacy.getChildFile (drawing.getFileName());
    {
        const TestSupport::FileFrozenWhenOpened frozen (copy);
        if (! frozen.isArmed())
            GTEST_SKIP() << "no fanotify or no immutable attribute here: a deletion cannot be made to fail";
        browser().importOtherFile (drawing);
        EXPECT_TRUE (frozen.hasFrozen()) << "the copy was never read back";
        EXPECT_TRUE (copy.existsAsFile()) << "the copy was deleted after all";
    }
    EXPECT_EQ (browser().getMessageText(), "Bank can't be imported. Its copy can't be deleted:\n" + copy.getFullPathName());
    EXPECT_TRUE (browser().getLegacySources().isEmpty()) << "a source was added";
    TestSupport::pumpMessages();
    ASSERT_NE (browser().getMessageWindow(), nullptr);
    EXPECT_EQ (browser().getMessageWindow()->getMessage().getText(), browser().getMessageText()) << "shown as it is";

    // Once it can be deleted, the same file is refused as before and leaves nothing.
    EXPECT_TRUE (copy.deleteFile());
    browser().importOtherFile (drawing);
    EXPECT_EQ (browser().getMessageText(), "Bank can't be imported.");
    EXPECT_TRUE (legacy.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
}

TEST_F (SequencerBrowserTest, TwoBanksOfOneDropShowOneMessageOfTheSecond)
{
    browser().importOtherFile (bank ("One.tbptrbH"));
    auto folderAsBank = userFolder.getChildFile ("Two.tbptrbH");
    folderAsBank.createDirectory();
    browser().importOtherFile (folderAsBank);
    TestSupport::pumpMessages();
    int shown = 0;
    for (auto* child : browser().getChildren())
        if (auto* alert = dynamic_cast<Orvo::AlertWindow*> (child); alert != nullptr && alert->isVisible())
            ++shown;
    for (auto* child : editor->getChildren())
        if (auto* alert = dynamic_cast<Orvo::AlertWindow*> (child); alert != nullptr && alert->getCaller() == &browser())
            ++shown;
    EXPECT_EQ (shown, 1);
    ASSERT_NE (browser().getMessageWindow(), nullptr);
    EXPECT_EQ (browser().getMessageText(), "Bank can't be imported.");

    // Closing it clears the window; a later import shows a new one.
    browser().alertClosed (browser().getMessageWindow(), 1);
    EXPECT_EQ (browser().getMessageWindow(), nullptr);
}

TEST_F (SequencerBrowserTest, ABrowserFindsTheLegacyBanksOfAnyLetterCaseAndGoesWithThem)
{
    const auto legacy = browser().getLegacyFolder();
    legacy.createDirectory();
    legacy.getChildFile ("Upper.TBPTRBH").replaceWithText ("<PatternBank/>");
    legacy.getChildFile ("lower.tbptrbh").replaceWithText ("<PatternBank/>");
    legacy.getChildFile ("notes.txt").replaceWithText ("x");
    legacy.getChildFile ("inside.tbptrbH").createDirectory();
    EXPECT_EQ (SequencerBrowser::findBankFiles (legacy).size(), 2);

    {
        SequencerBrowser second (*editor, { "sequencer", "pattern", "patterns" });
        EXPECT_EQ (second.getLegacySources().size(), 2);
        for (auto* source : second.getLegacySources())
            EXPECT_TRUE (second.getSourcesManager().sources.contains (source));
        // Gone with a message open and its sources in the pane.
        second.importOtherFile (bank ("More.tbptrbH"));
        TestSupport::pumpMessages();
        EXPECT_NE (second.getMessageWindow(), nullptr);
    }
    TestSupport::pumpMessages();
    EXPECT_TRUE (legacy.getChildFile ("More.tbptrbH").existsAsFile()) << "the copy outlives the browser";
}

TEST_F (SequencerBrowserTest, BanksInTheLegacyFolderThatAreNoRegularFilesAreListedEmptyUnopened)
{
    // A pipe would hold the making of every pattern browser until someone writes into it, a link
    // to a device would read without end: each lists no pattern, as a bank too long does.
    const auto legacy = browser().getLegacyFolder();
    legacy.createDirectory();
    const auto pipe = legacy.getChildFile ("Pipe.tbptrbH");
    const auto zeros = legacy.getChildFile ("Zeros.tbptrbH");
    ASSERT_TRUE (TestSupport::makeFifo (pipe));
    ASSERT_TRUE (TestSupport::makeLinkToEndlessZeros (zeros));
    legacy.getChildFile ("Bank.tbptrbH").replaceWithText ("<Bank><Pattern name=\"A\"/></Bank>");

    std::unique_ptr<SequencerBrowser> second;
    const auto finished = TestSupport::finishesWithin (3.0, [&] {
        EXPECT_TRUE (TestSupport::readsLessThanAMebibyte ([&] {
            second = std::make_unique<SequencerBrowser> (*editor, ContentBrowser::Texts { "sequencer", "pattern", "patterns" });
        })) << "a bank was read";
    }, [&] { TestSupport::openWriteEndOf (pipe); });
    EXPECT_TRUE (finished);

    int items = 0;
    for (auto* source : second->getLegacySources())
        items += source->getNumItems();
    EXPECT_EQ (items, 1) << "only the regular bank lists its pattern";
    second.reset();
    EXPECT_TRUE (pipe.exists() && zeros.isSymbolicLink());
}

TEST_F (SequencerBrowserTest, ABankThatGrowsOrShrinksAsItIsOpenedIsCopiedAsTheOpeningFindsIt)
{
    // The bank changes at the moment the import opens it (a file server's lease breaking), still
    // a readable bank. The import measures the very opening it copies: the copy is the bank as that
    // opening found it, whole, never a length measured before the change with bytes read after it.
    const juce::String padding ("\r\n<!-- saved again while imported -->\r\n");
    struct Row
    {
        const char* what;
        juce::String body;
        TestSupport::FileChangedWhenOpened::Change change;
    };
    const Row rows[] {
        { "grows", goodBank, TestSupport::FileChangedWhenOpened::append (padding) },
        { "shrinks", goodBank + padding, TestSupport::FileChangedWhenOpened::truncateTo ((juce::int64) std::strlen (goodBank)) },
    };
    const auto legacy = browser().getLegacyFolder();
    for (const auto& row : rows)
    {
        const auto fileName = juce::String ("Changing ") + row.what + ".tbptrbH";
        const auto file = bank (fileName, row.body);
        const int sourcesBefore = browser().getLegacySources().size();
        {
            TestSupport::FileChangedWhenOpened changing (file, row.change);
            ASSERT_TRUE (changing.isArmed()) << row.what << ": no lease on the bank";
            EXPECT_TRUE (TestSupport::finishesWithin (10.0, [&] { browser().importOtherFile (file); }, [&] { changing.release(); }))
                << row.what;
            EXPECT_TRUE (changing.hasChanged()) << row.what << ": the import never opened the bank";
        }
        EXPECT_NE (file.getSize(), (juce::int64) row.body.getNumBytesAsUTF8()) << row.what << ": the bank did not change";
        EXPECT_EQ (browser().getMessageText(), importedText) << row.what;
        ASSERT_EQ (browser().getLegacySources().size(), sourcesBefore + 1) << row.what;
        juce::MemoryBlock changed, copied;
        ASSERT_TRUE (file.loadFileAsData (changed));
        ASSERT_TRUE (legacy.getChildFile (fileName).loadFileAsData (copied)) << row.what;
        EXPECT_TRUE (copied == changed) << row.what << ": the copy holds \"" << copied.toString() << "\"";
        EXPECT_EQ (legacy.getNumberOfChildFiles (juce::File::findFilesAndDirectories), sourcesBefore + 1) << row.what << ": more than the copy";

        // The same bank once it holds still is imported again.
        browser().importOtherFile (file);
        EXPECT_EQ (browser().getMessageText(), importedText) << row.what;
        EXPECT_EQ (browser().getLegacySources().size(), sourcesBefore + 2) << row.what;
    }
}

TEST_F (SequencerBrowserTest, ABankThatAPipeKeepsChangingPlacesWithIsCopiedWholeOrRefusedAndNeverWaitedFor)
{
    // What the bank's path names at the moment it is opened is what is copied: the bank, whole, or
    // a pipe, which is refused and not waited for. The pipe swaps in every 50 us, so a look at the
    // path followed by an opening of it finds a pipe where it saw the bank within a few hundred
    // imports.
    const auto file = bank ("Flipped.tbptrbH");
    const auto legacy = browser().getLegacyFolder();
    juce::MemoryBlock original;
    ASSERT_TRUE (file.loadFileAsData (original));
    int imported = 0, refused = 0, wrong = 0;
    {
        TestSupport::FileFlippedWithPipe flipped (file, 20000);
        ASSERT_TRUE (flipped.isArmed());
        EXPECT_TRUE (TestSupport::finishesWithin (
            30.0,
            [&] {
                while (! flipped.hasEnded() || imported + refused < 100)
                {
                    const int sourcesBefore = browser().getLegacySources().size();
                    browser().importOtherFile (file);
                    if (browser().getLegacySources().size() == sourcesBefore)
                    {
                        ++(browser().getMessageText() == "Bank can't be imported." ? refused : wrong);
                        continue;
                    }
                    // The copy goes again, so that every import finds its name free.
                    auto* copy = browser().getLegacySources().getLast();
                    juce::MemoryBlock copied;
                    ++(copy->getFile().loadFileAsData (copied) && copied == original ? imported : wrong);
                    browser().removeSource (copy);
                }
            },
            [&] { flipped.unblock(); }))
            << "an import waited on the pipe";
    }
    RecordProperty ("imported", imported);
    RecordProperty ("refused", refused);
    RecordProperty ("wrong", wrong);
    EXPECT_GT (imported, 0) << "the bank was imported while it flipped";
    EXPECT_GT (refused, 0) << "the pipe was found in its place";
    EXPECT_EQ (wrong, 0) << "an import that is not the bank, or a message that is not the refusal";
    EXPECT_EQ (legacy.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "a copy was left";
    browser().importOtherFile (file);
    EXPECT_EQ (browser().getMessageText(), importedText) << "the bank is back in its place";
}

namespace
{
/** The pattern browser of the editor shown on the display, opened as its name display opens it. */
struct BankDropTest : DmEditorShownTest
{
    void SetUp() override
    {
        DmEditorShownTest::SetUp();
        folder.createDirectory();
        editor->handlePresetCommand (3, 4);
        TestSupport::pumpMessages();
        ASSERT_TRUE (patterns().isShowing());
    }

    void TearDown() override
    {
        patterns().close (true);
        folder.deleteRecursively();
        patterns().getLegacyFolder().deleteRecursively();
        DmEditorShownTest::TearDown();
    }

    SequencerBrowser& patterns() { return dynamic_cast<SequencerBrowser&> (*editor->getContentBrowser (3)); }

    /** The alert the browser shows in the editor; null when none shows. */
    Orvo::AlertWindow* shownMessage()
    {
        auto* window = patterns().getMessageWindow();
        return window != nullptr && window->isShowing() ? window : nullptr;
    }

    juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("drops-" + juce::Uuid().toDashedString()) };
};
} // namespace

TEST_F (BankDropTest, ABankWithoutPatternsDroppedOnThePatternListIsRefusedWithoutACopyOrASource)
{
    struct Row
    {
        const char* what;
        const char* fileName;
        juce::MemoryBlock bytes;
    };
    juce::MemoryBlock junk (3000);
    juce::Random (2026).fillBitsRandomly (junk.getData(), junk.getSize());
    const auto textOf = [] (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); };
    const Row rows[] {
        { "3000 random bytes", "Junk.tbptrbH", junk },
        { "a drawing saved as a bank", "Drawing.tbptrbH", textOf ("<svg/>") },
        { "a web page saved as a bank", "Page.tbptrbH", textOf ("<html/>") },
    };
    const auto legacy = patterns().getLegacyFolder();
    const auto sourcesBefore = patterns().getSourcesManager().sources.size();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto file = folder.getChildFile (row.fileName);
        ASSERT_TRUE (file.replaceWithData (row.bytes.getData(), row.bytes.getSize()));

        // Dropped as JUCE hands a drop to the list; the import runs as a job.
        auto& list = patterns().getResultsList();
        ASSERT_TRUE (list.isInterestedInFileDrag ({ file.getFullPathName() }));
        list.filesDropped ({ file.getFullPathName() }, 20, 20);
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return patterns().getRunningJob() == nullptr && shownMessage() != nullptr; }, 60000));

        EXPECT_EQ (shownMessage()->getMessage().getText(), "Bank can't be imported.");
        EXPECT_EQ (shownMessage()->getTitle(), "Import - Legacy Bank of Patterns");
        EXPECT_TRUE (legacy.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty()) << "the file was kept";
        EXPECT_TRUE (patterns().getLegacySources().isEmpty());
        EXPECT_EQ (patterns().getSourcesManager().sources.size(), sourcesBefore) << "a source was added";
        EXPECT_EQ (patterns().getSourcesManager().rows.size(), sourcesBefore);
        EXPECT_TRUE (file.existsAsFile()) << "the user's own file stays";

        patterns().alertClosed (patterns().getMessageWindow(), 1);
        TestSupport::pumpMessages();
        ASSERT_EQ (shownMessage(), nullptr);
    }
}
