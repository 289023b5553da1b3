/*
 * Checks that CheckedFileInputStream opens a path against a byte bound and gives a Refusal when
 * the target is missing, is a folder, is not a regular file or is larger than the bound. The first
 * test makes one kind of target at a time on a single path and opens it inside
 * TestSupport::finishesWithin. The second action given to finishesWithin opens the write end of
 * the path, so a read-side opening held on a pipe would be let go, and the check still fails if
 * the opening took more than 5 seconds. The later tests swap or grow the file after it was opened
 * and check what the stream still reads and reports.
 */
#include <gtest/gtest.h>

#include "core/CheckedFileInputStream.h"
#include "support/LargeFiles.h"
#include "support/UnreadableFiles.h"

#include <cstdio>
#include <functional>

// A file is opened once, without waiting, and asked through that opening what it is; what is
// read is what was opened, whatever the path names afterwards.

namespace
{
// Gives each test its own folder under the temp directory with a fresh Uuid in its name, made on
// construction and removed with all its contents on destruction.
struct Folder
{
    Folder() { folder.createDirectory(); }
    ~Folder() { folder.deleteRecursively(); }
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("checked-stream-" + juce::Uuid().toDashedString());
};

// Every stream gets this bound, and the cases sit at it, one byte past it and far past it: a
// 1000-byte file opens, while 1001 bytes is refused as tooLarge.
constexpr juce::int64 bound = 1000;
} // namespace

TEST (CheckedFileInputStream, OnlyARegularFileWithinTheBoundOpensAndNothingIsWaitedFor)
{
    using Refusal = CheckedFileInputStream::Refusal;
    const Folder scratch;
    const auto& folder = scratch.folder;
    struct Case
    {
        const char* what;
        // Makes the case's target at the given path and returns whether that worked; for "nothing"
        // it only confirms that nothing is at the path.
        std::function<bool (const juce::File&)> make;
        Refusal refusal;
    };
    const Case cases[] = {
        { "a regular file", [] (const juce::File& f) { return f.replaceWithText ("twelve bytes"); }, Refusal::none },
        { "an empty file", [] (const juce::File& f) { return f.create().wasOk(); }, Refusal::none },
        { "a file of the bound", [] (const juce::File& f) { return TestSupport::writeSparseFile (f, "x", bound); }, Refusal::none },
        { "a file one byte past the bound", [] (const juce::File& f) { return TestSupport::writeSparseFile (f, "x", bound + 1); },
          Refusal::tooLarge },
        { "a sparse file of 50 GiB", [] (const juce::File& f) { return TestSupport::writeSparseFile (f, "x", (juce::int64) 50 << 30); },
          Refusal::tooLarge },
        { "nothing", [] (const juce::File& f) { return ! f.exists(); }, Refusal::missing },
        { "a link to nothing", [&] (const juce::File& f) { return folder.getChildFile ("gone").createSymbolicLink (f, true); },
          Refusal::missing },
        { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); }, Refusal::folder },
        { "a named pipe", TestSupport::makeFifo, Refusal::notRegular },
        { "a link to endless zeros", TestSupport::makeLinkToEndlessZeros, Refusal::notRegular },
    };
    // Every case uses the same path "file", so the deleteRecursively at the end of each pass is
    // what lets the next case make its own target there.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile ("file");
        ASSERT_TRUE (c.make (file));
        EXPECT_TRUE (TestSupport::finishesWithin (
            5.0,
            [&] {
                CheckedFileInputStream in (file, bound);
                EXPECT_EQ (in.getRefusal(), c.refusal);
                EXPECT_EQ (in.openedOk(), c.refusal == Refusal::none);
                if (in.openedOk())
                {
                    EXPECT_EQ (in.getTotalLength(), file.getSize());
                    juce::MemoryBlock bytes;
                    // The byte count comes back unsigned and is cast to compare with getSize; for
                    // the sparse file that is all 1000 bytes, holes included.
                    EXPECT_EQ ((juce::int64) in.readIntoMemoryBlock (bytes), file.getSize());
                    EXPECT_TRUE (in.isExhausted());
                }
                else
                {
                    // A refused stream acts as an empty one: its length is 0 and a one-byte read
                    // returns nothing.
                    char byte = 0;
                    EXPECT_EQ (in.getTotalLength(), 0);
                    EXPECT_EQ (in.read (&byte, 1), 0);
                }
            },
            [&] { TestSupport::openWriteEndOf (file); }))
            << "the opening waited";
        file.deleteRecursively();
    }
    // A default juce::File names no path at all and is refused the same way as a path with nothing
    // there.
    EXPECT_EQ (CheckedFileInputStream (juce::File(), bound).getRefusal(), Refusal::missing);
}

TEST (CheckedFileInputStream, WhatIsReadIsWhatWasOpenedWhateverThePathNamesAfter)
{
    const Folder scratch;
    const auto file = scratch.folder.getChildFile ("file");
    const auto pipe = scratch.folder.getChildFile ("pipe");
    ASSERT_TRUE (file.replaceWithText ("the file that was opened"));
    CheckedFileInputStream in (file, bound);
    ASSERT_TRUE (in.openedOk());

    // A pipe takes the file's name: the stream neither sees it nor waits for it.
    ASSERT_TRUE (TestSupport::makeFifo (pipe));
    // std::rename puts the pipe in place of the opened file's directory entry; the stream keeps
    // reading the file it opened.
    ASSERT_EQ (std::rename (pipe.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
    EXPECT_TRUE (TestSupport::finishesWithin (
        5.0,
        [&] {
            // Position 4 skips "the ", so the rest is 20 bytes; going back to 0 afterwards shows
            // that an exhausted stream can still seek.
            EXPECT_TRUE (in.setPosition (4));
            EXPECT_EQ (in.readEntireStreamAsString(), "file that was opened");
            EXPECT_TRUE (in.setPosition (0));
            EXPECT_EQ (in.readString(), "the file that was opened");
        },
        [&] { TestSupport::openWriteEndOf (file); }));
}

TEST (CheckedFileInputStream, AFileThatGrowsOnceOpenedKeepsItsLengthAndReadsOnToItsEnd)
{
    // A reader that reads as much as it expects and asks for one byte more sees the growth.
    const Folder scratch;
    const auto file = scratch.folder.getChildFile ("file");
    ASSERT_TRUE (file.replaceWithText ("first"));
    CheckedFileInputStream in (file, bound);
    ASSERT_TRUE (in.openedOk());
    // The file is 16 bytes on disk after this, but the stream keeps the length of 5 it took when
    // it opened.
    ASSERT_TRUE (file.appendText (", then more"));

    EXPECT_EQ (in.getTotalLength(), 5);
    // Zero-filled, so the six bytes read are followed by a terminator when the array is turned
    // into a String.
    char bytes[32] = {};
    EXPECT_EQ (in.read (bytes, 5), 5);
    EXPECT_TRUE (in.isExhausted());
    EXPECT_EQ (in.read (bytes + 5, 1), 1) << "the byte past the length it was opened with";
    EXPECT_EQ (juce::String (bytes), "first,");
}
