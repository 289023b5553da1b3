#include "core/SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
constexpr size_t copyChunkBytes = 65536;
constexpr int maximumFileNameBytes = 255;
/** As many links as the system itself follows in one path before it gives up (ELOOP). */
constexpr int maximumLinksFollowed = 40;
/** Fresh temporary names tried before the write gives up, should each be taken already. */
constexpr int temporaryNameAttempts = 100;

/** The file a save over the path replaces: a folder (as the path names it) and a name in it. */
struct Destination
{
    std::string folder, name;
    bool exists = false, reachedThroughLink = false;
    struct stat status {};
};

std::string folderOf (const std::string& path) { return path.substr (0, path.find_last_of ('/') + 1); }
std::string nameOf (const std::string& path) { return path.substr (path.find_last_of ('/') + 1); }

/** Follows the target's chain of symbolic links to the file at its end, or the name a missing
    file would have there. A link's text is taken as the system takes it: relative to the folder
    the link lies in, whatever links that folder's path goes through, which the system resolves
    when the folder is opened. False for a loop of links or a link that cannot be read. */
bool findDestination (const juce::File& target, Destination& destination)
{
    auto path = target.getFullPathName().toStdString();
    int linksFollowed = 0;
    for (;; ++linksFollowed)
    {
        struct stat status {};
        if (::lstat (path.c_str(), &status) != 0)
        {
            if (errno != ENOENT)
                return false;
            destination.exists = false;
            break;
        }
        if (! S_ISLNK (status.st_mode))
        {
            destination.exists = true;
            destination.status = status;
            break;
        }
        if (linksFollowed == maximumLinksFollowed)
            return false;

        char text[PATH_MAX];
        const auto length = ::readlink (path.c_str(), text, sizeof (text));
        if (length <= 0 || (size_t) length >= sizeof (text))
            return false;
        const std::string linkText (text, (size_t) length);
        path = linkText.front() == '/' ? linkText : folderOf (path) + linkText;
    }

    destination.reachedThroughLink = linksFollowed > 0;
    destination.folder = folderOf (path);
    destination.name = nameOf (path);
    return ! destination.folder.empty() && ! destination.name.empty() && destination.name != "." && destination.name != "..";
}

/** A hidden name beside the file's: "." + name + "_temp" + hex + extension, the name shortened so
    that a file of the longest legal name still gets a legal temporary. */
juce::String temporaryNameFor (const juce::String& fileName, juce::Random& random)
{
    const juce::File named ("/" + fileName);
    const auto extension = named.getFileExtension();
    auto base = named.getFileNameWithoutExtension();
    const auto suffix = "_temp" + juce::String::toHexString (random.nextInt());
    const auto spare = maximumFileNameBytes - 1 - (int) (suffix + extension).getNumBytesAsUTF8();
    while (base.isNotEmpty() && (int) base.getNumBytesAsUTF8() > spare)
        base = base.dropLastCharacters (1);
    return "." + base + suffix + extension;
}

/** Writes straight to a descriptor, without a buffer: a short write (a full disk, a size limit)
    shows in the write's own result. */
class DescriptorOutputStream final : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (int descriptor) : fd (descriptor) {}

    void flush() override {}
    bool setPosition (juce::int64 newPosition) override { return newPosition == position; }
    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        auto* bytes = static_cast<const char*> (data);
        for (size_t done = 0; done < numBytes;)
        {
            const auto written = ::write (fd, bytes + done, numBytes - done);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            done += (size_t) written;
            position += written;
        }
        return true;
    }

private:
    const int fd;
    juce::int64 position = 0;
};

/** Copies the extended attributes of the replaced file that this user may set: its access
    control list, the user's own attributes, a security label. One that cannot be set is left
    out, as the attributes a new file gets stand in for it. Called before the permission bits are
    set, which then decide what an access control list's mask allows. */
void keepExtendedAttributes (int fd, const std::string& replacedPath)
{
    const auto listed = ::llistxattr (replacedPath.c_str(), nullptr, 0);
    if (listed <= 0)
        return;
    std::vector<char> names ((size_t) listed);
    const auto namesBytes = ::llistxattr (replacedPath.c_str(), names.data(), names.size());
    std::vector<char> value;
    for (size_t at = 0; namesBytes > 0 && at < (size_t) namesBytes; at += std::strlen (names.data() + at) + 1)
    {
        const auto* name = names.data() + at;
        const auto size = ::lgetxattr (replacedPath.c_str(), name, nullptr, 0);
        if (size < 0)
            continue;
        value.resize ((size_t) size);
        const auto got = ::lgetxattr (replacedPath.c_str(), name, value.data(), value.size());
        if (got >= 0)
            ::fsetxattr (fd, name, value.data(), (size_t) got, 0);
    }
}

/** Gives the temporary what the user made of the file it replaces: its owner and group where
    this user may give them, its extended attributes, then its permission bits. A group that
    cannot be kept takes the group's bits with it, so that a file shared with one group is not
    opened to another. The set-id bits are not carried over to a document. */
void keepWhatTheUserMade (int fd, const struct stat& replaced, const std::string& replacedPath)
{
    auto mode = replaced.st_mode & 0777;
    if (::fchown (fd, replaced.st_uid, replaced.st_gid) != 0 && ::fchown (fd, (uid_t) -1, replaced.st_gid) != 0)
    {
        struct stat made {};
        if (::fstat (fd, &made) != 0 || made.st_gid != replaced.st_gid)
            mode &= ~(mode_t) S_IRWXG;
    }
    keepExtendedAttributes (fd, replacedPath);
    ::fchmod (fd, mode);
}

/** Makes the rename last: until the folder itself is synced, a power cut soon after the save can
    bring the previous file back under the name. The folder's descriptor was opened only to name
    it (O_PATH), which cannot be synced, so the same folder is opened through it to be read. The
    file is in place by then: a folder that cannot be opened or synced (a file system that does
    not sync folders) does not fail the save. */
void syncFolder (int folderFd)
{
    const auto fd = ::openat (folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync (fd);
    ::close (fd);
}

/** Closes what it holds and, unless kept, removes the temporary. */
struct Temporary
{
    ~Temporary()
    {
        if (fd >= 0)
            ::close (fd);
        if (! kept && name.isNotEmpty())
            ::unlinkat (folderFd, name.toRawUTF8(), 0);
        if (folderFd >= 0)
            ::close (folderFd);
    }

    int folderFd = -1, fd = -1;
    juce::String name;
    bool kept = false;
};
} // namespace

bool SafeFileWriter::writeThroughTemporary (const juce::File& target, const Writer& write, juce::int64 expectedBytes)
{
    Destination destination;
    if (target == juce::File() || ! findDestination (target, destination))
        return false;
    const bool replacesFile = destination.exists && S_ISREG (destination.status.st_mode);
    // Only a file is replaced, named directly or at a link's end: not a folder, a pipe, a socket
    // or a device, which would be swapped for a file under the name whoever uses it expects.
    if (destination.exists && ! replacesFile)
        return false;

    // The folder is opened once: the temporary is made and renamed in that very folder.
    Temporary temporary;
    temporary.folderFd = ::open (destination.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (temporary.folderFd < 0)
        return false;

    // Made only where nothing was (a link put at its name is not followed). A file that replaces
    // one of the user's is private while it is written; a new one is made as JUCE makes files,
    // less the user's umask.
    juce::Random random;
    for (int attempt = 0; temporary.fd < 0 && attempt < temporaryNameAttempts; ++attempt)
    {
        const auto name = temporaryNameFor (juce::String::fromUTF8 (destination.name.c_str()), random);
        temporary.fd = ::openat (temporary.folderFd, name.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 replacesFile ? 0600 : 0644);
        if (temporary.fd >= 0)
            temporary.name = name;
        else if (errno != EEXIST)
            return false;
    }
    if (temporary.fd < 0)
        return false;

    DescriptorOutputStream out (temporary.fd);
    if (! write (out))
        return false;
    // Only the whole new content is opened to whoever the user let read the file.
    if (replacesFile)
        keepWhatTheUserMade (temporary.fd, destination.status, destination.folder + destination.name);

    struct stat written {};
    if (::fsync (temporary.fd) != 0 || ::fstat (temporary.fd, &written) != 0 || written.st_size != expectedBytes)
        return false;
    const auto fd = std::exchange (temporary.fd, -1);
    if (::close (fd) != 0)
        return false;

    if (::renameat (temporary.folderFd, temporary.name.toRawUTF8(), temporary.folderFd, destination.name.c_str()) != 0)
        return false;
    temporary.kept = true;
    syncFolder (temporary.folderFd);
    return true;
}

bool SafeFileWriter::writeData (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, [data, numBytes] (juce::OutputStream& out) {
        auto* bytes = static_cast<const char*> (data);
        for (size_t done = 0; done < numBytes;)
        {
            const auto chunk = juce::jmin (copyChunkBytes, numBytes - done);
            if (! out.write (bytes + done, chunk))
                return false;
            done += chunk;
        }
        return true;
    }, (juce::int64) numBytes);
}

bool SafeFileWriter::writeText (const juce::File& target, const juce::String& text, const char* lineEnd)
{
    juce::MemoryOutputStream encoded;
    encoded.writeText (text, false, false, lineEnd);
    return writeData (target, encoded.getData(), encoded.getDataSize());
}

bool SafeFileWriter::writeFromStream (const juce::File& target, juce::InputStream& source, juce::int64 expectedBytes)
{
    if (expectedBytes < 0)
        return false;

    return writeThroughTemporary (target, [&source, expectedBytes] (juce::OutputStream& out) {
        juce::HeapBlock<char> buffer (copyChunkBytes);
        juce::int64 done = 0;
        while (done < expectedBytes)
        {
            const auto wanted = (int) juce::jmin ((juce::int64) copyChunkBytes, expectedBytes - done);
            const auto got = source.read (buffer.get(), wanted);
            if (got <= 0 || ! out.write (buffer.get(), (size_t) got))
                return false;
            done += got;
        }
        // A stream that still has bytes is not the size it claims.
        char extra = 0;
        return source.read (&extra, 1) <= 0;
    }, expectedBytes);
}
