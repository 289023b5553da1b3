// The JACK server slots' lock files live in a sticky folder every user shares, made by whichever
// test came first. With fs.protected_regular on (Debian's default), the kernel refuses an open
// with O_CREAT of such a file that another user made, even to root: the slot must still open and
// lock. Where the kernel's check is off (a container's host may turn it off), the refusal is
// made in the child process that opens the file by a seccomp filter that refuses every open with
// O_CREAT, as the kernel would for that file; where it is on and the test runs as root, the file
// is also made another user's and opened under the kernel's own check.

#include <gtest/gtest.h>

#include "support/PrivateJackServer.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
#if defined(__x86_64__)
constexpr unsigned int thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned int thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned int thisArchitecture = 0;
#endif

/** Refuses (EACCES) every open, openat and creat that asks for O_CREAT in this process from now
    on; true once in force. */
bool refuseOpensThatCreate()
{
    // The flags' low word: O_CREAT lies in it.
    constexpr auto flagsOf = [] (int argument) { return (unsigned int) (offsetof (seccomp_data, args) + 8 * (unsigned int) argument); };
    constexpr unsigned int refuse = SECCOMP_RET_ERRNO | (EACCES & SECCOMP_RET_DATA);
    // Jumps count the instructions skipped: each test ends on "refuse" or "allow", the last two.
#ifdef SYS_open
    sock_filter filter[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 2),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, flagsOf (2)),
        BPF_JUMP (BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 4, 5),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_open, 0, 2),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, flagsOf (1)),
        BPF_JUMP (BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 1, 2),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_creat, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, refuse),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
#else
    sock_filter filter[] = {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 0, 3),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, flagsOf (2)),
        BPF_JUMP (BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, refuse),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
#endif
    sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };
    return prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

/** Exit codes of the child that opens the slot's file. */
namespace Opening
{
constexpr int openedAndLocked = 0, noRefusal = 2, refusalNotInForce = 3, notOpened = 10, notLocked = 11;
}

/** Opens the slot's file in a child process, under the refusal of O_CREAT opens when asked, and
    locks it as a slot is taken; the child's exit code (Opening), or 128 + errno of a failed open
    when above notOpened. */
int openInAChild (const std::string& path, bool underRefusal, uid_t asUser)
{
    const auto pid = fork();
    if (pid == 0)
    {
        if (asUser != getuid() && setuid (asUser) != 0)
            _exit (Opening::notOpened);
        if (underRefusal)
        {
            if (! refuseOpensThatCreate())
                _exit (Opening::refusalNotInForce);
            // The refusal itself, on a file that does not exist.
            if (const int probe = open ("/nonexistent-folder/slot", O_RDONLY | O_CREAT, 0666); probe >= 0 || errno != EACCES)
                _exit (Opening::noRefusal);
        }
        const int fd = TestSupport::PrivateJackServer::openSlotFile (path.c_str());
        if (fd < 0)
            _exit (128 + errno);
        _exit (flock (fd, LOCK_EX | LOCK_NB) == 0 ? Opening::openedAndLocked : Opening::notLocked);
    }
    int status = 0;
    if (pid < 0 || waitpid (pid, &status, 0) != pid || ! WIFEXITED (status))
        return -1;
    return WEXITSTATUS (status);
}

juce::String describe (int code)
{
    if (code > 128)
        return "the open failed: " + juce::String (std::strerror (code - 128));
    switch (code)
    {
        case Opening::openedAndLocked: return "opened and locked";
        case Opening::noRefusal: return "the seccomp filter did not refuse an open with O_CREAT";
        case Opening::refusalNotInForce: return "the seccomp filter could not be installed";
        case Opening::notLocked: return "opened, not locked";
        default: return "the child ended with " + juce::String (code);
    }
}

/** A sticky folder every user may write in, as the slots' folder, and a slot file in it. */
struct SharedFolder
{
    SharedFolder()
    {
        folder = juce::File::createTempFile ("-jack-slots");
        folder.createDirectory();
        chmod (folder.getFullPathName().toRawUTF8(), 01777);
        slot = folder.getChildFile ("slot-1").getFullPathName().toStdString();
    }
    ~SharedFolder() { folder.deleteRecursively(); }

    juce::File folder;
    std::string slot;
};

bool kernelRefusesOthersFilesInStickyFolders()
{
    return juce::File ("/proc/sys/fs/protected_regular").loadFileAsString().trim().getIntValue() >= 1;
}
} // namespace

TEST (JackServerSlotFile, AnExistingSlotFileOpensAndLocksWhereOpensThatCreateAreRefused)
{
    if (thisArchitecture == 0)
        GTEST_SKIP() << "no seccomp architecture known for this build";
    const SharedFolder shared;
    // Made by another test first (as another user: refused in the same way).
    ASSERT_TRUE (juce::File (shared.slot).create().wasOk());
    chmod (shared.slot.c_str(), 0666);

    const auto opened = openInAChild (shared.slot, true, getuid());
    EXPECT_EQ (opened, Opening::openedAndLocked) << describe (opened);
}

TEST (JackServerSlotFile, AnotherUsersSlotFileOpensAndLocksUnderTheKernelsOwnCheck)
{
    if (! kernelRefusesOthersFilesInStickyFolders())
        GTEST_SKIP() << "fs.protected_regular is off on this machine: the kernel refuses nothing";
    if (getuid() != 0)
        GTEST_SKIP() << "making a file another user's takes root";
    const SharedFolder shared;
    ASSERT_TRUE (juce::File (shared.slot).create().wasOk());
    chmod (shared.slot.c_str(), 0666);
    // The folder and the file each another user's than the one that opens it (root here).
    ASSERT_EQ (chown (shared.folder.getFullPathName().toRawUTF8(), 65533, 65533), 0);
    ASSERT_EQ (chown (shared.slot.c_str(), 65534, 65534), 0);

    const auto opened = openInAChild (shared.slot, false, 0);
    EXPECT_EQ (opened, Opening::openedAndLocked) << describe (opened);
}

TEST (JackServerSlotFile, AMissingSlotFileIsMadeForEveryUserAndLocks)
{
    const SharedFolder shared;
    const auto mask = umask (022);

    const auto opened = openInAChild (shared.slot, false, getuid());
    umask (mask);
    EXPECT_EQ (opened, Opening::openedAndLocked) << describe (opened);
    struct stat made {};
    ASSERT_EQ (stat (shared.slot.c_str(), &made), 0);
    EXPECT_EQ (made.st_mode & 0777, 0666u) << "every user's tests open the slots";
}

TEST (JackServerSlotFile, ASlotFileHeldByAnotherOpeningIsNotLockedAgain)
{
    const SharedFolder shared;
    const int held = TestSupport::PrivateJackServer::openSlotFile (shared.slot.c_str());
    ASSERT_GE (held, 0) << std::strerror (errno);
    ASSERT_EQ (flock (held, LOCK_EX | LOCK_NB), 0);

    const auto opened = openInAChild (shared.slot, false, getuid());
    EXPECT_EQ (opened, Opening::notLocked) << describe (opened);
    close (held);
}
