/*
 * Checks how a name typed into a save dialog becomes the file that is written, and when the user
 * is asked before an existing file is replaced. Each test works inside a temporary directory that
 * SetUp creates and TearDown removes. The first test traces withExtension over typed names. The
 * second runs saveAsking against every combination of existing files, an ask callback that agrees,
 * refuses or is absent, and a write that succeeds or fails. It then counts the questions, writes
 * and failure reports.
 */
#include <gtest/gtest.h>

#include "core/SaveFileChooser.h"

#include <vector>

// The name a save dialog's choice is written under, and the one question before replacing a file.
namespace
{
struct SaveFileChooserTest : ::testing::Test
{
    // The temporary file is only a unique path until SetUp makes it a directory; a failed creation
    // stops the test before any case writes into it.
    void SetUp() override { ASSERT_TRUE (root.createDirectory()); }
    void TearDown() override { root.deleteRecursively(); }

    const juce::File root = juce::File::createTempFile ("saves");
};
} // namespace

TEST_F (SaveFileChooserTest, TheTypedNameIsKeptWholeAndGetsTheExtensionOnce)
{
    struct Case
    {
        const char* typed;
        const char* written;
    };
    // The extension is added unless the name already ends with it, ignoring case.
    // "Map.tbccmap.old" ends in ".old" and gains it, and "Map.tbccmaps" does not end with
    // ".tbccmap" exactly. "Map." keeps its dot and gets the whole extension after it, giving
    // "Map..tbccmap".
    const Case cases[] = {
        { "Knobs 1", "Knobs 1.tbccmap" },
        { "CC v1.5", "CC v1.5.tbccmap" },
        { "notes.txt", "notes.txt.tbccmap" },
        { "Map.tbccmap", "Map.tbccmap" },
        { "Map.TbCcMap", "Map.TbCcMap" },
        { "Caps.TBCCMAP", "Caps.TBCCMAP" },
        { "Map.tbccmap.old", "Map.tbccmap.old.tbccmap" },
        { "Map.tbccmaps", "Map.tbccmaps.tbccmap" },
        { "Map.", "Map..tbccmap" },
        { ".tbccmap", ".tbccmap" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SaveFileChooser::withExtension (root.getChildFile (c.typed), ".tbccmap").getFullPathName(),
                   root.getChildFile (c.written).getFullPathName())
            << c.typed;
}

TEST_F (SaveFileChooserTest, OnlyTheFileToBeWrittenIsAskedAboutAndOnlyOnce)
{
    struct Case
    {
        const char* what;
        const char* typed;
        const char* target; // the file the save writes
        // Existence of the typed-name file and of the target file is set up before each case; when
        // the two are the same file only targetExists counts.
        bool typedExists, targetExists;
        // withAsk false leaves the ask callback empty, meaning no one can be asked; agree decides
        // whether the callback calls replace.
        bool withAsk, agree;
        bool writeFails;
        int questions;
        bool written; // the save ran
        int told;     // failures told
    };
    // The second row puts a file named exactly "Pads v2.1" in place but not the target, and
    // expects no question, because only the file that would be written is asked about. The ".1" in
    // the name is not treated as an extension. When the answer is a refusal, a write that would
    // fail is never reached, so nothing is told.
    const Case cases[] = {
        { "no file there", "Pads v2.1", "Pads v2.1.orvodmmap", false, false, true, true, false, 0, true, 0 },
        { "a file of the typed name only", "Pads v2.1", "Pads v2.1.orvodmmap", true, false, true, true, false, 0, true, 0 },
        { "the file to be written, agreed", "Pads v2.1", "Pads v2.1.orvodmmap", false, true, true, true, false, 1, true, 0 },
        { "the file to be written, refused", "Pads v2.1", "Pads v2.1.orvodmmap", true, true, true, false, false, 1, false, 0 },
        { "the file to be written, no one to ask", "Pads v2.1", "Pads v2.1.orvodmmap", false, true, false, false, false, 0, false, 0 },
        { "no file there, the write fails", "Pads v2.1", "Pads v2.1.orvodmmap", false, false, true, true, true, 0, true, 1 },
        { "the file to be written, agreed, the write fails", "Pads v2.1", "Pads v2.1.orvodmmap", false, true, true, true, true, 1, true, 1 },
        { "the file to be written, refused, the write would fail", "Pads v2.1", "Pads v2.1.orvodmmap", false, true, true, false, true, 1, false, 0 },
        { "the extension typed in capitals, that file there", "Pads.ORVODMMAP", "Pads.ORVODMMAP", false, true, true, true, false, 1, true, 0 },
        { "the extension typed in capitals, no file there", "Pads.ORVODMMAP", "Pads.ORVODMMAP", false, false, true, true, false, 0, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto typed = root.getChildFile (c.typed);
        const auto target = root.getChildFile (c.target);
        // Setting up the typed file separately when it differs from the target keeps the two
        // existence flags from overwriting each other.
        if (typed != target)
        {
            ASSERT_TRUE (c.typedExists ? typed.replaceWithText ("typed") : typed.deleteFile());
        }
        // JUCE's deleteFile also reports success when the file was already absent, so the
        // assertion holds for a fresh directory.
        ASSERT_TRUE (c.targetExists ? target.replaceWithText ("old") : target.deleteFile());

        std::vector<juce::File> asked, saved, told;
        SaveFileChooser::AskBeforeReplacing ask;
        if (c.withAsk)
            ask = [&] (const juce::File& existing, std::function<void()> replace)
            {
                asked.push_back (existing);
                if (c.agree)
                    replace();
            };
        const bool result = SaveFileChooser::saveAsking (
            typed, ".orvodmmap", ask,
            [&] (const juce::File& file)
            {
                saved.push_back (file);
                // The write reports success through its return value, so a failing write is
                // simulated without touching the disk.
                return ! c.writeFails;
            },
            [&] (const juce::File& file) { told.push_back (file); });

        EXPECT_EQ ((int) asked.size(), c.questions);
        for (const auto& file : asked)
            EXPECT_EQ (file, target) << "asked about " << file.getFileName();
        // ASSERT rather than EXPECT keeps the next lines from reading the front of an empty
        // vector.
        ASSERT_EQ (saved.size(), c.written ? 1u : 0u);
        if (c.written)
        {
            EXPECT_EQ (saved.front(), target);
        }
        EXPECT_EQ ((int) told.size(), c.told);
        for (const auto& file : told)
            EXPECT_EQ (file, target) << "told about " << file.getFileName();
        // Written now, and only then, is success: a question still open or a failed write is not.
        EXPECT_EQ (result, c.written && ! c.writeFails && c.questions == 0);
        // Recreating the directory between cases removes files left by the previous row, which
        // would otherwise change the existence checks.
        root.deleteRecursively();
        ASSERT_TRUE (root.createDirectory());
    }
}
