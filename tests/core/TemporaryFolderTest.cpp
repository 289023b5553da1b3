// The instance's temporary folder: where it goes, who may enter it, and the sweep of folders left
// behind by instances that no longer run.

#include <gtest/gtest.h>

#include "core/TemporaryFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
/** Sets an environment variable for the scope and puts the old value back. */
class ScopedVariable
{
public:
    ScopedVariable (const char* nameToUse, const juce::File& folder) : name (nameToUse)
    {
        // The old value is copied into a std::string because the pointer getenv returns may be
        // overwritten by the setenv or unsetenv that follows.
        if (const char* old = std::getenv (name))
            saved = old, hadValue = true;
        // An empty juce::File removes the variable for the scope instead of setting it, so a test
        // can stand for an account without that variable.
        if (folder == juce::File())
            ::unsetenv (name);
        else
            ::setenv (name, folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedVariable()
    {
        // hadValue tells a variable that was unset from one set to an empty string, so each is put
        // back as it was.
        if (hadValue)
            ::setenv (name, saved.c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::string saved;
    bool hadValue = false;
};

// Gives only the permission bits, such as 0700 for a private folder, or -1 when the path cannot be
// examined; lstat looks at a link itself and not at what it points to.
int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? int (info.st_mode & 0777) : -1;
}

class TemporaryFolderTest : public ::testing::Test
{
protected:
    TemporaryFolderTest()
    {
        // A folder with a fresh name under the system temporary folder for each test, so tests
        // never share state; the destructor deletes it with everything inside.
        base = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tf-" + juce::Uuid().toDashedString());
        base.createDirectory();
        // runtime stands for XDG_RUNTIME_DIR in the tests that set it, and it is made here so that
        // create finds an existing parent.
        runtime = base.getChildFile ("runtime");
        runtime.createDirectory();
    }

    ~TemporaryFolderTest() override { base.deleteRecursively(); }

    juce::File base, runtime;
};
} // namespace

TEST_F (TemporaryFolderTest, GoesUnderTheRuntimeFolderWithEveryLevelPrivate)
{
    const ScopedVariable runtimeVariable ("XDG_RUNTIME_DIR", runtime);
    TemporaryFolder temporary;
    ASSERT_TRUE (temporary.create ("Orvo Group", "Test Plug"));

    const auto& folder = temporary.getFolder();
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getParentDirectory(), runtime.getChildFile ("Orvo Group/Test Plug"));
    // The three levels are the instance folder, the product folder and the maker folder, and each
    // one must be 0700, not only the innermost.
    for (const auto& level : { folder, folder.getParentDirectory(), folder.getParentDirectory().getParentDirectory() })
        EXPECT_EQ (modeOf (level), 0700) << level.getFullPathName();

    // After remove, getFolder gives an empty File, which is how a caller tells that no folder is
    // held.
    temporary.remove();
    EXPECT_FALSE (folder.exists());
    EXPECT_EQ (temporary.getFolder(), juce::File());
}

TEST_F (TemporaryFolderTest, WithoutARuntimeFolderGoesUnderTheCacheFolder)
{
    const auto cache = base.getChildFile ("cache"); // not there yet: a fresh account
    // An empty File unsets XDG_RUNTIME_DIR, which leaves the cache folder as the only place to go.
    const ScopedVariable runtimeVariable ("XDG_RUNTIME_DIR", {});
    const ScopedVariable cacheVariable ("XDG_CACHE_HOME", cache);

    TemporaryFolder temporary;
    ASSERT_TRUE (temporary.create ("Orvo Group", "Test Plug"));
    EXPECT_TRUE (temporary.getFolder().isAChildOf (cache.getChildFile ("Orvo Group/Test Plug")));
    // The cache folder did not exist before create, so this checks the mode of a folder the class
    // made itself.
    EXPECT_EQ (modeOf (cache), 0700);
}

TEST_F (TemporaryFolderTest, AnExistingMakerFolderOpenToOthersIsMadePrivate)
{
    const ScopedVariable runtimeVariable ("XDG_RUNTIME_DIR", runtime);
    const auto maker = runtime.getChildFile ("Orvo Group");
    // The mode given to mkdir is cut by the umask, so the chmod that follows is what actually
    // opens the folder to everyone.
    ASSERT_EQ (::mkdir (maker.getFullPathName().toRawUTF8(), 0777), 0);
    ::chmod (maker.getFullPathName().toRawUTF8(), 0777);

    TemporaryFolder temporary;
    ASSERT_TRUE (temporary.create ("Orvo Group", "Test Plug"));
    EXPECT_EQ (modeOf (maker), 0700);
}

TEST_F (TemporaryFolderTest, APlantedLinkIsNeverFollowed)
{
    const ScopedVariable runtimeVariable ("XDG_RUNTIME_DIR", runtime);
    const auto elsewhere = base.getChildFile ("elsewhere");
    elsewhere.createDirectory();
    // The maker folder's name is a symbolic link to elsewhere, and create must fail rather than
    // build the product folder inside elsewhere.
    ASSERT_EQ (::symlink (elsewhere.getFullPathName().toRawUTF8(), runtime.getChildFile ("Orvo Group").getFullPathName().toRawUTF8()), 0);

    TemporaryFolder temporary;
    EXPECT_FALSE (temporary.create ("Orvo Group", "Test Plug"));
    EXPECT_EQ (temporary.getFolder(), juce::File());
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing is made through the link";
}

TEST_F (TemporaryFolderTest, FoldersOfInstancesThatNoLongerRunAreSweptAndLiveOnesKept)
{
    const ScopedVariable runtimeVariable ("XDG_RUNTIME_DIR", runtime);
    const auto product = runtime.getChildFile ("Orvo Group/Test Plug");

    // A live instance of this process: made through the class, so it holds its lock.
    TemporaryFolder live;
    // live keeps its lock for the whole test, so the sweep done by next must leave its folder and
    // work.wav in place.
    ASSERT_TRUE (live.create ("Orvo Group", "Test Plug"));
    live.getFolder().getChildFile ("work.wav").replaceWithText ("x");

    // One that crashed: its lock file is there, nobody holds it.
    const auto crashed = product.getChildFile ("crashed");
    crashed.createDirectory();
    // The lock file exists but no open file holds a lock on it, the state a crashed instance
    // leaves behind.
    crashed.getChildFile (TemporaryFolder::lockFileName).replaceWithText ("");
    crashed.getChildFile ("work.wav").replaceWithText ("x");

    // One held by another process (the lock taken through a separate open file).
    const auto other = product.getChildFile ("other");
    other.createDirectory();
    const auto otherLock = other.getChildFile (TemporaryFolder::lockFileName).getFullPathName();
    // flock locks belong to the open file description, so this separate descriptor holds the lock
    // as another process would, even inside this process.
    const int held = ::open (otherLock.toRawUTF8(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE (held, 0);
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);

    // One without a lock file: old means left behind, young may be an instance starting.
    const auto oldUnlocked = product.getChildFile ("old");
    oldUnlocked.createDirectory();
    // Two hours in the past, so the sweep takes this unlocked folder as left behind; young keeps
    // its fresh time.
    oldUnlocked.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2));
    const auto youngUnlocked = product.getChildFile ("young");
    youngUnlocked.createDirectory();

    // next.create is the only call between the setup and the checks, so the sweep is expected to
    // happen within it.
    TemporaryFolder next;
    ASSERT_TRUE (next.create ("Orvo Group", "Test Plug"));

    EXPECT_FALSE (crashed.exists());
    EXPECT_FALSE (oldUnlocked.exists());
    EXPECT_TRUE (youngUnlocked.isDirectory());
    EXPECT_TRUE (other.isDirectory());
    EXPECT_TRUE (live.getFolder().getChildFile ("work.wav").existsAsFile());
    // held is closed only here, so the lock on other is still taken while next.create sweeps.
    EXPECT_TRUE (next.getFolder().isDirectory());
    ::close (held);
}
