#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace TestSupport
{
/** A file that cannot be deleted from the moment it is first opened, for code that writes a file,
    reads it back and may have to delete it again: the write goes through, the deletion fails, as
    on a folder whose rights changed meanwhile (a permission alone stops no deletion by root).

    A watcher thread holds a fanotify mark on the file's folder that makes every opening of a file
    there wait for its answer (Linux, privileged). The first opening of the file by that name,
    whenever it was made, sets the file's immutable attribute before the opener goes on; every
    other opening goes on at once. The attribute is taken off again on destruction, so the file
    can be cleaned up. Where fanotify or the attribute is refused, isArmed() says so. */
class FileFrozenWhenOpened
{
public:
    explicit FileFrozenWhenOpened (const juce::File& fileToFreeze) : file (fileToFreeze)
    {
        // The attribute is tried on the folder first: without the right to set it nothing could
        // be frozen.
        const auto folder = ::open (file.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const auto mayFreeze = folder >= 0 && setImmutable (folder, true) && setImmutable (folder, false);
        if (folder >= 0)
            ::close (folder);
        if (! mayFreeze)
            return;
        group = ::fanotify_init (FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
        if (group < 0
            || ::fanotify_mark (group, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                                file.getParentDirectory().getFullPathName().toRawUTF8()) != 0)
            return;
        armed = true;
        watcher = std::thread ([this] { watch(); });
    }

    ~FileFrozenWhenOpened()
    {
        stopping = true;
        if (watcher.joinable())
            watcher.join();
        if (group >= 0)
            ::close (group);
        if (frozen)
        {
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            if (fd >= 0)
            {
                setImmutable (fd, false);
                ::close (fd);
            }
        }
    }

    /** Whether openings in the folder wait for the watcher: without that nothing is frozen. */
    bool isArmed() const noexcept { return armed; }
    /** Whether the file was opened and made immutable first. */
    bool hasFrozen() const noexcept { return frozen.load(); }

private:
    static bool setImmutable (int fd, bool on)
    {
        int flags = 0;
        if (::ioctl (fd, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        return ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
    }

    static juce::String pathOf (int fd)
    {
        char path[PATH_MAX] {};
        const auto link = juce::String ("/proc/self/fd/") + juce::String (fd);
        const auto length = ::readlink (link.toRawUTF8(), path, sizeof (path) - 1);
        return length > 0 ? juce::String::fromUTF8 (path, (int) length) : juce::String();
    }

    void watch()
    {
        // Every waiting opener is answered, also the ones still queued when the test ends: an
        // unanswered one would wait for ever.
        alignas (fanotify_event_metadata) char buffer[4096];
        for (;;)
        {
            pollfd waiting { group, POLLIN, 0 };
            const auto ready = ::poll (&waiting, 1, 5);
            if (ready <= 0)
            {
                if (stopping)
                    return;
                continue;
            }
            const auto length = ::read (group, buffer, sizeof (buffer));
            if (length <= 0)
                continue;
            auto remaining = (int) length;
            for (auto* event = reinterpret_cast<fanotify_event_metadata*> (buffer); FAN_EVENT_OK (event, remaining);
                 event = FAN_EVENT_NEXT (event, remaining))
            {
                if (event->fd < 0)
                    continue;
                if (! frozen && pathOf (event->fd) == file.getFullPathName() && setImmutable (event->fd, true))
                    frozen = true;
                const fanotify_response answer { event->fd, FAN_ALLOW };
                [[maybe_unused]] const auto written = ::write (group, &answer, sizeof (answer));
                ::close (event->fd);
            }
        }
    }

    const juce::File file;
    int group = -1;
    bool armed = false;
    std::atomic<bool> stopping { false };
    std::atomic<bool> frozen { false };
    std::thread watcher;
};
} // namespace TestSupport
