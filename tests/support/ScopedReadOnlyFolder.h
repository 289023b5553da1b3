#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport
{
/** Makes a folder read-only for its lifetime, as a write-protected folder of the user's is: no file
    can be made, renamed or deleted in it. The permission bits go first; where they stop no one
    (the tests run as root) the folder's immutable attribute is set as well (Linux, privileged).
    active tells whether a file could no longer be made there. Everything is put back on
    destruction, so the folder can be cleaned up. */
class ScopedReadOnlyFolder
{
public:
    explicit ScopedReadOnlyFolder (const juce::File& folderToProtect) : folder (folderToProtect)
    {
        struct stat status {};
        if (::stat (path(), &status) != 0)
            return;
        savedMode = status.st_mode & 07777;
        modeChanged = ::chmod (path(), 0555) == 0;
        if (! refusesNewFiles())
            immutable = setImmutable (true);
        active = refusesNewFiles();
    }

    ~ScopedReadOnlyFolder()
    {
        if (immutable)
            setImmutable (false);
        if (modeChanged)
            ::chmod (path(), savedMode);
    }

    ScopedReadOnlyFolder (const ScopedReadOnlyFolder&) = delete;
    ScopedReadOnlyFolder& operator= (const ScopedReadOnlyFolder&) = delete;

    bool active = false;

private:
    const char* path() const { return folder.getFullPathName().toRawUTF8(); }

    bool refusesNewFiles() const
    {
        const auto probe = folder.getChildFile (".write-probe").getFullPathName();
        const auto fd = ::open (probe.toRawUTF8(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            return true;
        ::close (fd);
        ::unlink (probe.toRawUTF8());
        return false;
    }

    bool setImmutable (bool on) const
    {
        const auto fd = ::open (path(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close (fd);
        return done;
    }

    const juce::File folder;
    mode_t savedMode = 0700;
    bool modeChanged = false;
    bool immutable = false;
};
} // namespace TestSupport
