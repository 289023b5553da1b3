/*
 * Tests FileChooserFolders, which picks the folder a file dialog opens in from the dialog's
 * wildcard. Each test gets a fresh root holding a "user data" folder that is set as the default.
 * remember stores a chosen file under the kind of its wildcard. getStartFolder returns that file's
 * folder, and falls back to the default when the folder is gone or nothing of the kind was chosen.
 */
#include <gtest/gtest.h>

#include "core/FileChooserFolders.h"

// Where the file dialogs of a kind open: the default (user data) folder until a file of the kind
// was chosen, then that file's folder while it exists; kinds are told apart by the first pattern
// of their wildcard.
namespace
{
struct FileChooserFoldersTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (root.createDirectory());
        ASSERT_TRUE (userData.createDirectory());
        folders.setDefaultFolder (userData);
    }

    void TearDown() override { root.deleteRecursively(); }

    // Makes a subfolder of the root and returns it; the tests remember a file inside it, and that
    // file is never created.
    juce::File folder (const char* name)
    {
        const auto made = root.getChildFile (name);
        made.createDirectory();
        return made;
    }

    // createTempFile only gives a fresh name; SetUp makes it a directory, and TearDown removes it
    // along with everything made inside.
    const juce::File root = juce::File::createTempFile ("folders");
    const juce::File userData = root.getChildFile ("user data");
    FileChooserFolders folders;
};
} // namespace

TEST_F (FileChooserFoldersTest, AKindOpensWhereItsLastFileWasChosenAndOtherKindsKeepTheirs)
{
    for (const char* wildcard : { "*.tbouts", "*.orvodmmap;*.tbdrmap", "*.tbccmap" })
        EXPECT_EQ (folders.getStartFolder (wildcard).getFullPathName(), userData.getFullPathName()) << wildcard;

    struct Choice
    {
        const char* chosenIn;
        const char* wildcard;
        const char* sameKind; // another wildcard of the kind
    };
    // The sameKind column shows how a kind is matched: by its first pattern, ignoring case and
    // surrounding spaces. So "*.TBOUTS" finds the folder of "*.tbouts", and " *.tbccmap ; *.other"
    // finds that of "*.tbccmap".
    const Choice choices[] = {
        { "setups", "*.tbouts", "*.TBOUTS" },
        { "maps", "*.orvodmmap", "*.orvodmmap;*.tbdrmap" },
        { "cc maps", "*.tbccmap", " *.tbccmap ; *.other" },
    };
    for (const auto& c : choices)
        folders.remember (c.wildcard, folder (c.chosenIn).getChildFile ("chosen file"));
    for (const auto& c : choices)
    {
        SCOPED_TRACE (c.wildcard);
        EXPECT_EQ (folders.getStartFolder (c.wildcard).getFullPathName(), root.getChildFile (c.chosenIn).getFullPathName());
        EXPECT_EQ (folders.getStartFolder (c.sameKind).getFullPathName(), root.getChildFile (c.chosenIn).getFullPathName());
    }
    EXPECT_EQ (folders.getStartFolder ("*.tbautomap").getFullPathName(), userData.getFullPathName()) << "a kind never chosen";
}

TEST_F (FileChooserFoldersTest, AFolderThatIsGoneGivesWayToTheDefaultWhichIsMadeAgain)
{
    folders.remember ("*.tbouts", folder ("setups").getChildFile ("Live.tbouts"));
    ASSERT_TRUE (root.getChildFile ("setups").deleteRecursively());
    // The default is removed too, so the check below shows that getStartFolder makes it again.
    ASSERT_TRUE (userData.deleteRecursively());

    EXPECT_EQ (folders.getStartFolder ("*.tbouts").getFullPathName(), userData.getFullPathName());
    EXPECT_TRUE (userData.isDirectory()) << "a dialog opens in a folder that is there";
    folders.remember ("*.tbouts", juce::File());
    EXPECT_EQ (folders.getStartFolder ("*.tbouts").getFullPathName(), userData.getFullPathName()) << "a cancelled dialog changes nothing";

    // With no default set and nothing remembered, the start folder is an empty File.
    FileChooserFolders withoutDefault;
    EXPECT_EQ (withoutDefault.getStartFolder ("*.tbouts"), juce::File());
}
