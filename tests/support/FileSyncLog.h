#pragma once

#include <sys/types.h>

#include <vector>

namespace TestSupport
{
/** Records, on the thread that made it and for its lifetime, every fsync and renameat the process
    calls, in their order, and can make a sync fail as a file system may. Linking this file replaces
    fsync and renameat in the test executable (the project's code is static), as LockCounter does
    with the locks; without a log every call passes on unchanged.

    Under ThreadSanitizer, whose own replacements must see these calls, nothing is replaced and
    isAvailable() answers false. */
class FileSyncLog
{
public:
    enum class Kind
    {
        fileSync,   // fsync of anything but a folder
        folderSync, // fsync of a folder
        rename,
    };

    struct Call
    {
        Kind kind;
        /** What the descriptor synced was (for a rename: nothing). */
        dev_t device;
        ino_t inode;
        /** The call's result: 0, or -1 when it failed. */
        int result;
    };

    FileSyncLog();
    ~FileSyncLog();
    FileSyncLog (const FileSyncLog&) = delete;
    FileSyncLog& operator= (const FileSyncLog&) = delete;

    static bool isAvailable() noexcept;

    std::vector<Call> calls;
    /** Non-zero: every fsync of a folder (of anything else) fails with that errno instead of
        syncing, as on a file system that cannot sync folders (a full or failing disk). */
    int failFolderSyncsWith = 0, failFileSyncsWith = 0;
};
} // namespace TestSupport
