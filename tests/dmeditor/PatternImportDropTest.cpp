/*
 * Checks that dropping a Mirovan pattern file on the product editor follows the import map saved
 * from the setup window. writeMirovanPattern builds the file in a temporary folder as a ValueTree
 * whose Tracks children hold step strings. editMirovanMap opens the Mirovan setup window through
 * the settings menu, lets the test change it and presses OK. drop then loads the file onto the
 * first pattern button and returns the bank slot it lands in.
 */
#include "ProductEditorFixture.h"

#include "dmeditor/PatternImportSetup.h"
#include "engine/Pattern.h"
#include "engine/Sequencer.h"

namespace
{
/** A Mirovan pattern file: its accent, bass drum and snare tracks. */
juce::File writeMirovanPattern (const juce::File& folder)
{
    juce::ValueTree pattern ("Pattern");
    pattern.setProperty ("rate", "1/16", nullptr);
    juce::ValueTree tracks ("Tracks");
    // Step text uses 'o' for a set step and '.' for an empty one, sixteen characters per track.
    for (const auto& [name, steps] : { std::pair<const char*, const char*> { "GA", "o.......o......." },
                                       std::pair<const char*, const char*> { "BD", "o...o...o...o..." },
                                       std::pair<const char*, const char*> { "SD", "....o.......o..." } })
    {
        juce::ValueTree track (name);
        track.setProperty ("steps", steps, nullptr);
        tracks.appendChild (track, nullptr);
    }
    pattern.appendChild (tracks, nullptr);
    const auto file = folder.getChildFile ("groove.mv2seq");
    // Writes the whole document as XML text under the file's extension.
    file.replaceWithText (pattern.createXml()->toString());
    return file;
}

struct PatternImportDropTest : ProductEditorTest
{
    void SetUp() override
    {
        ProductEditorTest::SetUp();
        ASSERT_TRUE (installProductSkin());
        showOnDesktop();
        set (330, 1); // the internal sequencer takes drops
        // The temporary file name is turned into a folder here, and TearDown deletes it
        // recursively.
        ASSERT_TRUE (folder.createDirectory());
        file = writeMirovanPattern (folder);
    }

    void TearDown() override
    {
        folder.deleteRecursively();
        ProductEditorTest::TearDown();
    }

    /** Opens the Mirovan window, lets the test edit it, presses OK. */
    template <typename Edit>
    void editMirovanMap (Edit&& edit)
    {
        // 1005 is 1004 + kind 1, the menu result that opens the setup window for the Mirovan map
        // (map 1).
        editor->handleSettingsMenuResult (1005);
        TestSupport::pumpMessages();
        auto& window = *editor->getPatternImportSetup();
        edit (window);
        TestSupport::pumpMessages();
        TestSupport::clickOn (window.getOkButton());
        TestSupport::pumpMessages();
        // If OK did not close the window, the edit is not known to be stored, so the test stops.
        ASSERT_FALSE (window.isVisible());
    }

    /** Drops the Mirovan file on the first pattern button and reads the slot it went to. */
    const Pattern& drop()
    {
        editor->loadPatternFilesAt ({ file.getFullPathName() }, 0);
        TestSupport::pumpMessages();
        // The slot for the first pattern button is the current bank's index times 12.
        return rig.plugin().getSequencer().getBank().getPattern (editor->getCurrentBank() * 12);
    }

    juce::File folder = juce::File::createTempFile ("drops");
    juce::File file;
};
} // namespace

TEST_F (PatternImportDropTest, AfterOkWithoutChangesADropKeepsItsAccentSteps)
{
    editMirovanMap ([] (PatternImportSetup&) {});
    // With the window left as it was, the accent track still maps onto itself.
    EXPECT_EQ (rig.plugin().getPatternImportMap (1).getSourceFor ("GA"), "GA");

    const auto& pattern = drop();
    EXPECT_EQ (pattern.getTrack (17)->getStepsText (16), "o.......o.......") << "the global-accent track";
    EXPECT_EQ (pattern.getTrack (0)->getStepsText (16), "o...o...o...o...");
    EXPECT_EQ (pattern.getTrack (2)->getStepsText (16), "....o.......o...");
}

TEST_F (PatternImportDropTest, AMapEditedToBassDrumFromSnareGivesTheBassDrumTheSnaresSteps)
{
    // In the Mirovan list, item id 2 is Snare Drum, so row 0 (the bass drum destination) takes its
    // steps from SD.
    editMirovanMap ([] (PatternImportSetup& window) { window.getRow (0).combo.setSelectedId (2, juce::sendNotificationAsync); });
    EXPECT_EQ (rig.plugin().getPatternImportMap (1).getSourceFor ("BD"), "SD");

    const auto& pattern = drop();
    // The bass drum now carries the snare's steps; the snare keeps its own.
    EXPECT_EQ (pattern.getTrack (0)->getStepsText (16), "....o.......o...");
    EXPECT_EQ (pattern.getTrack (2)->getStepsText (16), "....o.......o...");
    EXPECT_EQ (pattern.getTrack (17)->getStepsText (16), "o.......o.......");
}
