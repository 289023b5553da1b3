#include <gtest/gtest.h>

#include "core/SaveFileChooser.h"

#include <vector>

// The name a save dialog's choice is written under, and the one question before replacing a file.
namespace
{
struct SaveFileChooserTest : ::testing::Test
{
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
        bool typedExists, targetExists;
        bool withAsk, agree;
        int questions;
        bool written;
    };
    const Case cases[] = {
        { "no file there", false, false, true, true, 0, true },
        { "a file of the typed name only", true, false, true, true, 0, true },
        { "the file to be written, agreed", false, true, true, true, 1, true },
        { "the file to be written, refused", true, true, true, false, 1, false },
        { "the file to be written, no one to ask", false, true, false, false, 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto typed = root.getChildFile ("Pads v2.1");
        const auto target = root.getChildFile ("Pads v2.1.orvodmmap");
        ASSERT_TRUE (c.typedExists ? typed.replaceWithText ("typed") : typed.deleteFile());
        ASSERT_TRUE (c.targetExists ? target.replaceWithText ("old") : target.deleteFile());

        std::vector<juce::File> asked, saved;
        SaveFileChooser::AskBeforeReplacing ask;
        if (c.withAsk)
            ask = [&] (const juce::File& existing, std::function<void()> replace)
            {
                asked.push_back (existing);
                if (c.agree)
                    replace();
            };
        SaveFileChooser::saveAsking (typed, ".orvodmmap", ask, [&] (const juce::File& file) { saved.push_back (file); });

        EXPECT_EQ ((int) asked.size(), c.questions);
        for (const auto& file : asked)
            EXPECT_EQ (file, target) << "asked about " << file.getFileName();
        ASSERT_EQ (saved.size(), c.written ? 1u : 0u);
        if (c.written)
        {
            EXPECT_EQ (saved.front(), target);
        }
    }
}
