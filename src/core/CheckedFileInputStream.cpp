#include "core/CheckedFileInputStream.h"

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

namespace
{
/** How often, and how far apart, an opening refused while a lease on the file breaks is tried
    again: a file server gives its lease up within moments. */
constexpr int leaseAttempts = 200;
constexpr int leaseRetryMs = 10;

/** The file opened to read, without waiting for anything: -1 with errno set when it did not open. */
int openWithoutWaiting (const char* path)
{
    // A pipe opens at once (to be refused after) instead of holding the reader until someone
    // writes into it. A file under a lease (a file server's) answers EWOULDBLOCK instead of
    // waiting while the lease breaks, and is asked again. Links are followed, as any opening
    // follows them.
    for (int attempt = 1;; ++attempt)
    {
        const auto fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0 || errno != EWOULDBLOCK || attempt == leaseAttempts)
            return fd;
        juce::Thread::sleep (leaseRetryMs);
    }
}
} // namespace

/** The open descriptor. */
struct CheckedFileInputStream::Source
{
    explicit Source (int descriptor) : fd (descriptor) {}
    ~Source() { ::close (fd); }

    int read (void* destination, size_t bytes, juce::int64 offset)
    {
        for (;;)
        {
            const auto got = ::pread (fd, destination, bytes, (off_t) offset);
            if (got >= 0)
                return (int) got;
            if (errno != EINTR)
                return -1;
        }
    }

    const int fd;
};

CheckedFileInputStream::CheckedFileInputStream (const juce::File& file, juce::int64 maximumBytes)
{
    if (file == juce::File())
        return;

    const auto fd = openWithoutWaiting (file.getFullPathName().toRawUTF8());
    if (fd < 0)
    {
        switch (errno)
        {
            case EACCES:
            case EPERM:
            case EWOULDBLOCK: refusal = Refusal::unreadable; break;
            case ENOENT:
            case ENOTDIR:
            case ELOOP:
            case ENAMETOOLONG: refusal = Refusal::missing; break;
            // A socket (ENXIO), a device that will not open, and the like.
            default: refusal = Refusal::notRegular; break;
        }
        return;
    }
    auto opened = std::make_unique<Source> (fd);

    struct stat status {};
    if (::fstat (fd, &status) != 0)
        refusal = Refusal::unreadable;
    else if (S_ISDIR (status.st_mode))
        refusal = Refusal::folder;
    else if (! S_ISREG (status.st_mode))
        refusal = Refusal::notRegular;
    else if ((juce::int64) status.st_size > maximumBytes)
        refusal = Refusal::tooLarge;
    else
    {
        // Not waiting was for the opening only. A regular file's reads can still wait (on a slow
        // or stalled mount); with the flag off they block as any read does, where a file system
        // that honours the flag for files (some network and FUSE ones) would fail them (EAGAIN).
        const auto flags = ::fcntl (fd, F_GETFL);
        if (flags != -1)
            ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);
        size = (juce::int64) status.st_size;
        source = std::move (opened);
        refusal = Refusal::none;
    }
}

#else

/** Elsewhere a folder, a missing file and the size are asked first; only regular files exist. */
struct CheckedFileInputStream::Source
{
    explicit Source (const juce::File& file) : stream (file) {}

    int read (void* destination, size_t bytes, juce::int64 offset)
    {
        return stream.setPosition (offset) ? stream.read (destination, (int) bytes) : -1;
    }

    juce::FileInputStream stream;
};

CheckedFileInputStream::CheckedFileInputStream (const juce::File& file, juce::int64 maximumBytes)
{
    if (file == juce::File() || ! file.exists())
        return;
    if (file.isDirectory())
    {
        refusal = Refusal::folder;
        return;
    }
    auto opened = std::make_unique<Source> (file);
    if (! opened->stream.openedOk())
        refusal = Refusal::unreadable;
    else if (opened->stream.getTotalLength() > maximumBytes)
        refusal = Refusal::tooLarge;
    else
    {
        size = opened->stream.getTotalLength();
        source = std::move (opened);
        refusal = Refusal::none;
    }
}

#endif

CheckedFileInputStream::~CheckedFileInputStream() = default;

int CheckedFileInputStream::read (void* destination, int maxBytes)
{
    if (source == nullptr || maxBytes <= 0)
        return 0;
    const auto got = source->read (destination, (size_t) maxBytes, position);
    if (got <= 0)
        return 0;
    position += got;
    return got;
}

bool CheckedFileInputStream::setPosition (juce::int64 newPosition)
{
    position = juce::jmax ((juce::int64) 0, newPosition);
    return source != nullptr;
}
