#include "core/TemporaryFolder.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <fcntl.h>
 #include <sys/file.h>
 #include <sys/stat.h>
 #include <unistd.h>
 #define TAMBOREL_POSIX_TEMPORARY_FOLDER 1
#else
 #define TAMBOREL_POSIX_TEMPORARY_FOLDER 0
#endif

#include <cerrno>
#include <cstdlib>

namespace
{
/** A folder without a lock file may be one another instance has just made and not yet locked:
    only one this old is taken as left behind. */
constexpr juce::int64 unlockedFolderAgeMs = 10 * 60 * 1000;

juce::File absoluteFolderFromVariable (const char* name)
{
    const char* value = std::getenv (name);
    if (value == nullptr || value[0] != '/')
        return {};
    return juce::File (juce::String::fromUTF8 (value));
}

#if TAMBOREL_POSIX_TEMPORARY_FOLDER
/** Makes the folder with mode 0700 unless it exists; either way it must then be a real folder
    (not a link) that this user owns, and it is left with mode 0700. */
bool makePrivateFolder (const juce::File& target)
{
    const auto path = target.getFullPathName();
    if (::mkdir (path.toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return false;

    struct stat info {};
    if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & 0777) == 0700 || ::chmod (path.toRawUTF8(), 0700) == 0;
}

bool isRealFolder (const juce::File& target)
{
    struct stat info {};
    return ::lstat (target.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

/** True when the instance that made the folder no longer runs: its lock file can be locked, or
    there is none and the folder is old. */
bool isLeftBehind (const juce::File& instanceFolder)
{
    const auto lockPath = instanceFolder.getChildFile (TemporaryFolder::lockFileName).getFullPathName();
    const int descriptor = ::open (lockPath.toRawUTF8(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return juce::Time::currentTimeMillis() - instanceFolder.getLastModificationTime().toMilliseconds() > unlockedFolderAgeMs;

    // flock belongs to the open file, so another instance in this same process still counts as running.
    const bool unlocked = ::flock (descriptor, LOCK_EX | LOCK_NB) == 0;
    ::close (descriptor);
    return unlocked;
}
#endif
} // namespace

TemporaryFolder::~TemporaryFolder()
{
    remove();
}

juce::File TemporaryFolder::getRoot()
{
    auto root = absoluteFolderFromVariable ("XDG_RUNTIME_DIR");
    if (root == juce::File())
        root = absoluteFolderFromVariable ("XDG_CACHE_HOME");
    if (root == juce::File())
        root = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".cache");
    return root;
}

bool TemporaryFolder::create (const juce::String& makerName, const juce::String& productName)
{
    remove();

#if TAMBOREL_POSIX_TEMPORARY_FOLDER
    const auto root = getRoot();
    // The cache folder may not exist yet on a fresh account; the runtime folder always does.
    if (! root.isDirectory() && ! (root.getParentDirectory().isDirectory() && makePrivateFolder (root)))
        return false;

    const auto maker = root.getChildFile (makerName);
    const auto product = maker.getChildFile (productName);
    if (! makePrivateFolder (maker) || ! makePrivateFolder (product))
        return false;

    for (const auto& child : product.findChildFiles (juce::File::findDirectories, false))
        if (isRealFolder (child) && isLeftBehind (child))
            child.deleteRecursively (false);

    const auto instance = product.getChildFile (juce::Uuid().toDashedString());
    if (::mkdir (instance.getFullPathName().toRawUTF8(), 0700) != 0)
        return false;

    const auto lockPath = instance.getChildFile (lockFileName).getFullPathName();
    lockDescriptor = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockDescriptor < 0 || ::flock (lockDescriptor, LOCK_EX | LOCK_NB) != 0)
    {
        if (lockDescriptor >= 0)
            ::close (lockDescriptor);
        lockDescriptor = -1;
        instance.deleteRecursively (false);
        return false;
    }

    folder = instance;
    return true;
#else
    const auto instance = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getChildFile (makerName)
                              .getChildFile (productName)
                              .getChildFile (juce::Uuid().toDashedString());
    if (! instance.createDirectory())
        return false;
    folder = instance;
    return true;
#endif
}

void TemporaryFolder::remove()
{
    if (folder != juce::File())
        folder.deleteRecursively (false);
    folder = juce::File();

#if TAMBOREL_POSIX_TEMPORARY_FOLDER
    if (lockDescriptor >= 0)
        ::close (lockDescriptor);
#endif
    lockDescriptor = -1;
}
