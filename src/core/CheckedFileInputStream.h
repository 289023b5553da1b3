#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A file opened once to be read, and asked what it is through the descriptor that reads it: the
    readers of packages and of documents in user folders take only a regular file no larger than
    their bound, and what they read is what was checked. Looking at the path first and opening it
    after would let the path change in between (a file saved again, or swapped for a pipe whose
    opening waits for a writer); opening it twice would read two different files.

    The opening never waits on what the path names: a named pipe is opened without waiting for a
    writer and refused, a device is refused before a byte is read, and a file under a lease that is
    being broken (a file server's) is asked again for up to two seconds, each time whatever the
    path then names. It cannot make the file system itself answer sooner: a regular file on a
    network mount that has stalled blocks its opening and its reads as long as the mount does. The
    total length is the size the file had when it was opened; reads go on to wherever the file
    ends, so a reader that reads no further than its bound, or asks for a byte more than it
    expects, still sees a file that grew meanwhile. Reads go by position (pread); the stream is no
    more thread-safe than any stream. */
class CheckedFileInputStream final : public juce::InputStream
{
public:
    /** Why a file was not opened. */
    enum class Refusal
    {
        none,
        missing,    // nothing at the path
        folder,     // a folder at the path
        unreadable, // the user may not read it, or a lease on it was not given up
        notRegular, // a pipe, a device or a socket
        tooLarge,   // larger than the reader's bound
    };

    CheckedFileInputStream (const juce::File& file, juce::int64 maximumBytes);
    ~CheckedFileInputStream() override;

    CheckedFileInputStream (const CheckedFileInputStream&) = delete;
    CheckedFileInputStream& operator= (const CheckedFileInputStream&) = delete;

    bool openedOk() const noexcept { return refusal == Refusal::none; }
    Refusal getRefusal() const noexcept { return refusal; }

    /** The size the file had when it was opened (reads may go past it when it grew). */
    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    struct Source;
    std::unique_ptr<Source> source;
    juce::int64 size = 0, position = 0;
    Refusal refusal = Refusal::missing;
};
