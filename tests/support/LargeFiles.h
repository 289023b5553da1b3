#pragma once

#include <juce_core/juce_core.h>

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
