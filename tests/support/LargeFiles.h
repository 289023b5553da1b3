#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <functional>

namespace TestSupport
{
/** The bytes this process has read through read() calls so far, all threads together (Linux
    /proc/self/io "rchar"); -1 when that is not available. The difference around a call tells
    how much of its files it read. */
inline juce::int64 bytesReadByProcess()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/io").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith ("rchar:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return -1;
}

/** Runs the work and tells whether this process read less than a mebibyte meanwhile, all threads
    together: far less than a file at the reader's limit, so no such file was read whole. The
    count is recorded as the test's property "bytesRead". */
inline ::testing::AssertionResult readsLessThanAMebibyte (const std::function<void()>& work)
{
    const auto before = bytesReadByProcess();
    work();
    if (before < 0)
        return ::testing::AssertionFailure() << "no count of the bytes read";
    const auto read = bytesReadByProcess() - before;
    ::testing::Test::RecordProperty ("bytesRead", juce::String (read).toStdString());
    if (read < (1 << 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << read << " bytes read";
}

/** A file of the given size that starts with the text and is zero bytes after it, written
    sparse: as large as needed at no cost. False when it could not be written. */
inline bool writeSparseFile (const juce::File& file, const juce::String& start, juce::int64 size)
{
    if (file.exists() && ! file.deleteFile())
        return false;
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! out.writeText (start, false, false, nullptr) || ! out.setPosition (size - 1) || ! out.writeByte (0))
        return false;
    out.flush();
    return out.getStatus().wasOk() && file.getSize() == size;
}
} // namespace TestSupport
