#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace TestSupport
{
/** A regular file that changes at the moment someone opens it, for readers that ask a file's
    size first and read it after: what they asked is the size before the change, what they read
    is the file after it. Holds a write lease on the file (Linux): the first open by a reader
    waits while the lease breaks; a watcher thread sees the break, makes the change through the
    lease's own descriptor and lets the reader go on. A size asked without opening (stat) breaks
    nothing. Made on a file of this process's user that nothing else holds open. */
class FileChangedWhenOpened
{
public:
    /** The change, made through a descriptor open to read and write; false when it failed. */
    using Change = std::function<bool (int fd)>;

    FileChangedWhenOpened (const juce::File& file, Change changeToMake) : change (std::move (changeToMake))
    {
        fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
        // The break is told by a signal, SIGIO unless set: that one would end the process, SIGURG
        // is ignored unless handled. The watcher asks for the lease's state instead.
        if (fd < 0 || ::fcntl (fd, F_SETSIG, SIGURG) != 0 || ::fcntl (fd, F_SETLEASE, F_WRLCK) != 0)
            return;
        armed = true;
        watcher = std::thread ([this] { watch(); });
    }

    ~FileChangedWhenOpened()
    {
        release();
        if (watcher.joinable())
            watcher.join();
        if (fd >= 0)
            ::close (fd);
    }

    /** Whether the lease was taken: without it no open would wait for the change. */
    bool isArmed() const noexcept { return armed; }
    /** Whether a reader opened the file and the change was made first. */
    bool hasChanged() const noexcept { return changed.load(); }
    /** Gives the lease up unchanged, so a reader still waiting goes on (any thread). */
    void release()
    {
        stopping = true;
        if (armed)
            ::fcntl (fd, F_SETLEASE, F_UNLCK);
    }

    /** Appends bytes at the file's end. */
    static Change append (const juce::String& text)
    {
        return [text] (int file) {
            struct stat status {};
            const auto size = text.getNumBytesAsUTF8();
            return ::fstat (file, &status) == 0
                   && ::pwrite (file, text.toRawUTF8(), size, status.st_size) == (ssize_t) size;
        };
    }

    /** Cuts the file to its first bytes. */
    static Change truncateTo (juce::int64 size)
    {
        return [size] (int file) { return ::ftruncate (file, (off_t) size) == 0; };
    }

private:
    void watch()
    {
        // While nobody opens the file the lease stays a write lease; a break makes it report the
        // lease it is being broken to.
        while (! stopping)
        {
            if (::fcntl (fd, F_GETLEASE) != F_WRLCK)
            {
                if (! stopping && change (fd))
                    changed = true;
                ::fcntl (fd, F_SETLEASE, F_UNLCK);
                return;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    Change change;
    int fd = -1;
    bool armed = false;
    std::atomic<bool> stopping { false };
    std::atomic<bool> changed { false };
    std::thread watcher;
};
} // namespace TestSupport
