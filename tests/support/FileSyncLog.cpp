#include "support/FileSyncLog.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
thread_local TestSupport::FileSyncLog* currentSyncLog = nullptr;
} // namespace

namespace TestSupport
{
FileSyncLog::FileSyncLog() { currentSyncLog = this; }

FileSyncLog::~FileSyncLog() { currentSyncLog = nullptr; }

#if defined(__SANITIZE_THREAD__)
bool FileSyncLog::isAvailable() noexcept { return false; }
} // namespace TestSupport
#else
bool FileSyncLog::isAvailable() noexcept { return true; }
} // namespace TestSupport

//==================================================================================================
// The replaced functions: the executable's own definitions take the place of the C library's for
// every caller linked into it; each passes the call on to the C library's function.

namespace
{
template <typename Function>
Function libraryFunction (std::atomic<Function>& cache, const char* name) noexcept
{
    auto function = cache.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (function, std::memory_order_release);
    }
    return function;
}

using SyncFunction = int (*) (int);
using RenameAtFunction = int (*) (int, const char*, int, const char*);
std::atomic<SyncFunction> librarySync { nullptr };
std::atomic<RenameAtFunction> libraryRenameAt { nullptr };
} // namespace

extern "C"
{
int fsync (int fd)
{
    auto* log = currentSyncLog;
    if (log == nullptr)
        return libraryFunction (librarySync, "fsync") (fd);

    struct stat status {};
    const auto known = ::fstat (fd, &status) == 0;
    const auto folder = known && S_ISDIR (status.st_mode);
    const auto failWith = folder ? log->failFolderSyncsWith : log->failFileSyncsWith;
    int result = -1;
    if (failWith == 0)
        result = libraryFunction (librarySync, "fsync") (fd);
    const auto savedErrno = failWith != 0 ? failWith : errno;
    using Kind = TestSupport::FileSyncLog::Kind;
    log->calls.push_back ({ folder ? Kind::folderSync : Kind::fileSync, status.st_dev, status.st_ino, result });
    errno = savedErrno;
    return result;
}

int renameat (int oldFolder, const char* oldName, int newFolder, const char* newName)
{
    const auto result = libraryFunction (libraryRenameAt, "renameat") (oldFolder, oldName, newFolder, newName);
    if (auto* log = currentSyncLog)
    {
        const auto savedErrno = errno;
        log->calls.push_back ({ TestSupport::FileSyncLog::Kind::rename, 0, 0, result });
        errno = savedErrno;
    }
    return result;
}
}
#endif
