#pragma once

#include "UnreadableFiles.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

namespace TestSupport
{
/** A regular file that a named pipe keeps changing places with: a thread exchanges the two names
    atomically (renameat2 with RENAME_EXCHANGE, Linux) every 50 us, a bounded number of times and
    for two seconds at most (a loaded machine sleeps longer between flips), and then stops by
    itself with the file at its name. A reader that asks what is at the path and opens it after finds a pipe
    where it saw a file now and then, and an open of that pipe to read waits for a writer. Made
    beside the file, which it leaves at its name, as it was, when it is deleted. */
class FileFlippedWithPipe
{
public:
    FileFlippedWithPipe (const juce::File& fileToFlip, int flipsToMake)
        : file (fileToFlip), pipe (fileToFlip.getSiblingFile (fileToFlip.getFileName() + ".flip")), flips (flipsToMake)
    {
        if (! file.existsAsFile() || ! makeFifo (pipe))
        {
            ended = true;
            return;
        }
        armed = true;
        flipper = std::thread ([this] { flip(); });
    }

    ~FileFlippedWithPipe()
    {
        stopping = true;
        unblock();
        if (flipper.joinable())
            flipper.join();
        struct stat status {};
        if (::lstat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISFIFO (status.st_mode))
            exchange();
        pipe.deleteFile();
    }

    FileFlippedWithPipe (const FileFlippedWithPipe&) = delete;
    FileFlippedWithPipe& operator= (const FileFlippedWithPipe&) = delete;

    /** Whether the pipe was made and the flipping started. */
    bool isArmed() const noexcept { return armed; }
    /** Whether all flips were made (or the flipping failed): a reader's loop ends then. */
    bool hasEnded() const noexcept { return ended.load(); }
    int getFlipsMade() const noexcept { return made.load(); }

    /** Lets a reader that waits on the pipe under either name go on (any thread). */
    void unblock() const
    {
        openWriteEndOf (file);
        openWriteEndOf (pipe);
    }

private:
    bool exchange() const
    {
        return ::renameat2 (AT_FDCWD, file.getFullPathName().toRawUTF8(), AT_FDCWD, pipe.getFullPathName().toRawUTF8(), RENAME_EXCHANGE) == 0;
    }

    void flip()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (2);
        for (int i = 0; i < flips && ! stopping && std::chrono::steady_clock::now() < end; ++i)
        {
            if (! exchange())
                break;
            ++made;
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
        // An even count leaves the file at its name.
        if (made % 2 != 0 && exchange())
            ++made;
        ended = true;
    }

    const juce::File file, pipe;
    const int flips;
    bool armed = false;
    std::atomic<bool> stopping { false }, ended { false };
    std::atomic<int> made { 0 };
    std::thread flipper;
};
} // namespace TestSupport
