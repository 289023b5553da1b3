// Saving the kind's state under a name: the prompt, the overwrite question, and a refused save
// that says so instead of closing as if it had worked.

#include "BrowserFixture.h"

#include "support/ScopedFileSizeLimit.h"

using namespace BrowserTests;

namespace
{
// The fixture is built with false and the ".tsp" extension, and the files checked below carry that
// extension.
class SavingTest : public BrowserFixture
{
protected:
    SavingTest() : BrowserFixture (false, ".tsp") {}

    juce::File folder() { return plugin.getUserPresetsFolder (0); }

    // Only plain files directly inside the folder are listed; sort (false) compares
    // case-sensitively, so "Kick.tsp" and "KICK.tsp" stay two distinct entries.
    juce::StringArray filesOnDisk()
    {
        juce::StringArray names;
        for (const auto& file : folder().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }

    /** Types the name into the open prompt and answers it. */
    void answerPrompt (const juce::String& name, bool ok = true)
    {
        auto* prompt = browser->getSavePrompt();
        ASSERT_NE (prompt, nullptr);
        // setText with true sends the change, and the pump lets the prompt recheck its validity
        // before it is answered.
        prompt->getTextField().setText (name, true);
        TestSupport::pumpMessages();
        press (*prompt, ok);
    }

    void press (Orvo::AlertWindow& alert, bool ok)
    {
        // ok picks the default button and otherwise the escape button; buttonClicked handles the
        // answer at once, and the pump lets whatever follows appear, such as a reopened prompt, an
        // alert or a refresh.
        auto* button = ok ? alert.getDefaultButton() : alert.getEscapeButton();
        ASSERT_NE (button, nullptr);
        alert.buttonClicked (button);
        TestSupport::pumpMessages();
    }

    using BrowserFixture::press;
};

// The letters cycle from a to z, so longName (28) is the 26 letters followed by "ab".
juce::String longName (int length)
{
    juce::String name;
    for (int i = 0; i < length; ++i)
        name << juce::String::charToString ((juce::juce_wchar) ('a' + i % 26));
    return name;
}
} // namespace

TEST_F (SavingTest, ThePromptDropsTheModifiedMarkAndANewNameIsSavedSelectedAndApplied)
{
    saveItem ("Kick", "61");
    auto& b = makeBrowser (true);
    open();

    struct Case { const char* suggested; const char* shown; };
    // Only a leading "*" is dropped from the suggestion ("*Kick" becomes "Kick"); an inner one
    // stays, and an empty suggestion stays empty.
    for (const auto& c : { Case { "*Kick", "Kick" }, Case { "Ki*ck", "Ki*ck" }, Case { "", "" } })
    {
        b.showSaveDialog (c.suggested);
        auto* prompt = b.getSavePrompt();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getText(), c.shown) << c.suggested;
        EXPECT_EQ (prompt->getTitle(), "Save main preset");
        EXPECT_TRUE (prompt->isShowing()) << "shown in the editor's window stack";
    }

    // Blanks only: the prompt refuses them.
    browser->getSavePrompt()->getTextField().setText ("   ", true);
    TestSupport::pumpMessages();
    // A name of spaces only makes the prompt invalid and disables its default button.
    EXPECT_FALSE (browser->getSavePrompt()->isValid());
    EXPECT_FALSE (browser->getSavePrompt()->getDefaultButton()->isEnabled());

    // The state is set to "42" before saving, so the value applied after the refresh shows that
    // the new item holds that state.
    manager().setText (2, "42");
    answerPrompt ("Fresh");
    // A save that worked leaves neither the prompt nor an error alert open.
    EXPECT_EQ (b.getSavePrompt(), nullptr);
    EXPECT_EQ (b.getSaveErrorAlert(), nullptr);
    EXPECT_TRUE (folder().getChildFile ("Fresh.tsp").existsAsFile());

    // The source's change notification refreshes the browser, which selects and applies it.
    TestSupport::pumpMessages();
    // After the refresh the new item is current, is the only one selected and is applied, the
    // right pane is shown, and no selection is left pending.
    ASSERT_NE (b.getResultsList().getCurrentItem(), nullptr);
    EXPECT_EQ (b.getResultsList().getCurrentItem()->name, "Fresh");
    EXPECT_EQ (b.getResultsList().getSelected().size(), 1);
    EXPECT_EQ (manager().getText (2), "42");
    EXPECT_TRUE (b.isRightPaneShown());
    EXPECT_TRUE (b.getPendingSelectName().isEmpty());
}

TEST_F (SavingTest, AnExistingNameAsksToOverwriteWithTheShortenedNameAndCancelAsksAgain)
{
    const auto seventy = longName (70);
    saveItem (seventy, "1");
    auto& b = makeBrowser (true);

    b.showSaveDialog ("x");
    // The same name in capitals counts as existing, so the check ignores case; the question shows
    // the first 63 characters followed by "...", while the pending name keeps all 70.
    answerPrompt (seventy.toUpperCase());
    auto* question = b.getOverwriteQuestion();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getTitle(), "Overwrite confirmation");
    EXPECT_EQ (question->getMessage().getText(),
               "'" + seventy.toUpperCase().substring (0, 63) + "...'  already exists.\nDo you want to overwrite it?");
    EXPECT_EQ (b.getPendingSaveName(), seventy.toUpperCase());

    // Cancel on the question reopens the prompt with the name that was typed; Cancel on the prompt
    // ends the flow, and only the original file remains.
    press (*question, false);
    EXPECT_EQ (b.getOverwriteQuestion(), nullptr);
    ASSERT_NE (b.getSavePrompt(), nullptr) << "Cancel reopens the prompt";
    EXPECT_EQ (b.getSavePrompt()->getText(), seventy.toUpperCase());
    press (*b.getSavePrompt(), false);
    EXPECT_EQ (b.getSavePrompt(), nullptr) << "Cancel on the prompt ends the flow";
    EXPECT_EQ (filesOnDisk(), juce::StringArray (seventy + ".tsp"));
}

TEST_F (SavingTest, ACaseOnlyOverwriteLeavesOneFileAndMovesThePinAndTheFavourite)
{
    saveItem ("Kick", "61");
    user->setPinned ("Kick", true);
    user->setFavourite ("Kick", true);
    auto& b = makeBrowser (true);
    open();

    manager().setText (2, "99");
    b.showSaveDialog ("Kick");
    // "KICK" differs from "Kick" only in case, so the save asks to overwrite; accepting leaves a
    // single file under the new capitals, and the pin and the favourite move with it.
    answerPrompt ("KICK");
    ASSERT_NE (b.getOverwriteQuestion(), nullptr);
    press (*b.getOverwriteQuestion(), true);
    TestSupport::pumpMessages();

    EXPECT_EQ (filesOnDisk(), juce::StringArray ("KICK.tsp"));
    EXPECT_EQ (user->getPinned().getNames(), juce::StringArray ("KICK"));
    EXPECT_EQ (user->getFavourites().getNames(), juce::StringArray ("KICK"));
    EXPECT_EQ (listedNames(), juce::StringArray ("KICK"));
    ASSERT_NE (b.getResultsList().getCurrentItem(), nullptr);
    EXPECT_EQ (b.getResultsList().getCurrentItem()->name, "KICK");
    EXPECT_TRUE (b.getResultsList().getCurrentItem()->pinned);
    EXPECT_TRUE (b.getResultsList().getCurrentItem()->favourite);
    // "99" in the file shows that the state set before the save is what was written.
    EXPECT_TRUE (juce::File (folder().getChildFile ("KICK.tsp")).loadFileAsString().contains ("99"));
}

TEST_F (SavingTest, ARefusedSaveShowsTheSaveErrorAndWritesAndSelectsNothing)
{
    saveItem ("Kick", "61");
    auto& b = makeBrowser (true);
    open();
    const auto before = filesOnDisk();

    struct Case { juce::String name; juce::String shown; };
    const auto longest = longName (300);
    const Case cases[] = {
        { ".", "." },
        { "..", ".." },
        { longest, longest.substring (0, 63) + "..." }, // 300 bytes: more than a file name holds
        { longName (64), longName (64) },
    };
    // before is taken only once; because the 64-character case comes last, its saved file never
    // disturbs the comparison made for a refused name.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.substring (0, 10));
        b.showSaveDialog ("Kick");
        answerPrompt (c.name);
        auto* alert = b.getSaveErrorAlert();
        // Here continue skips the checks for a refused save, because this name is saved.
        if (c.name.length() == 64)
        {
            // 64 characters are a legal name: saved, and shown whole where a name is shown.
            EXPECT_EQ (alert, nullptr);
            continue;
        }
        // Each refused name gives the save error with the name shortened past 63 characters, no
        // prompt and nothing selected; the folder is unchanged.
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "Save error");
        EXPECT_EQ (alert->getMessage().getText(), "'" + c.shown + "' could not be saved.");
        EXPECT_TRUE (alert->isShowing());
        EXPECT_EQ (b.getSavePrompt(), nullptr);
        EXPECT_TRUE (b.getPendingSelectName().isEmpty()) << "nothing is selected";
        EXPECT_EQ (filesOnDisk(), before);
        press (*alert, true);
        EXPECT_EQ (b.getSaveErrorAlert(), nullptr);
    }
}

TEST_F (SavingTest, AFullDiskAndAFileInPlaceOfTheFolderFailWithTheAlert)
{
    saveItem ("Kick", "61");
    auto& b = makeBrowser (true);
    open();
    {
        // A preset of this plug-in is kilobytes: the write fails part-way and leaves nothing.
        TestSupport::ScopedFileSizeLimit limit (256);
        // The limit holds only inside this block, so the prompt is answered inside it, where the
        // write meets the limit; active reports whether the limit could be set.
        ASSERT_TRUE (limit.active);
        b.showSaveDialog ("");
        answerPrompt ("Big");
    }
    ASSERT_NE (b.getSaveErrorAlert(), nullptr);
    EXPECT_EQ (b.getSaveErrorAlert()->getMessage().getText(), "'Big' could not be saved.");
    EXPECT_EQ (filesOnDisk(), juce::StringArray ("Kick.tsp"));
    press (*b.getSaveErrorAlert(), true);

    // Over an existing item too: the old bytes stay.
    const auto kickBytes = folder().getChildFile ("Kick.tsp").loadFileAsString();
    manager().setText (2, "12");
    {
        TestSupport::ScopedFileSizeLimit limit (256);
        // saveOverExisting writes over Kick without any prompt; when it fails, the earlier bytes
        // of the file must remain unchanged.
        b.saveOverExisting ("Kick");
    }
    ASSERT_NE (b.getSaveErrorAlert(), nullptr);
    EXPECT_EQ (folder().getChildFile ("Kick.tsp").loadFileAsString(), kickBytes);
    press (*b.getSaveErrorAlert(), true);

    // The folder replaced by a file (permission bits do not stop root, a file in the way does).
    ASSERT_TRUE (folder().deleteRecursively());
    ASSERT_TRUE (folder().replaceWithText ("in the way"));
    b.showSaveDialog ("");
    answerPrompt ("Nowhere");
    ASSERT_NE (b.getSaveErrorAlert(), nullptr);
    EXPECT_TRUE (folder().existsAsFile());
}

TEST_F (SavingTest, WithoutADefaultWritableSourceNoPromptOpens)
{
    auto& b = makeBrowser (true);
    // With no default writable source, no prompt opens, and saveOverExisting neither writes nor
    // shows an alert.
    b.getSourcesManager().defaultWritableSource = nullptr;
    b.showSaveDialog ("Kick");
    EXPECT_EQ (b.getSavePrompt(), nullptr);
    b.saveOverExisting ("Kick");
    EXPECT_EQ (b.getSaveErrorAlert(), nullptr);
    EXPECT_TRUE (filesOnDisk().isEmpty());
}

TEST_F (SavingTest, PastingAColonAndASlashInsertsTheNameWithoutThem)
{
    auto& b = makeBrowser (true);
    b.showSaveDialog ("");
    auto* prompt = b.getSavePrompt();
    ASSERT_NE (prompt, nullptr);
    // The text is pasted in a single insert; ":" and "/" are dropped, the rest stays in order, and
    // the rejected note names the colon.
    prompt->getTextField().insertTextAtCaret ("My: Kit/2");
    TestSupport::pumpMessages();
    EXPECT_EQ (prompt->getText(), "My Kit2");
    EXPECT_TRUE (prompt->getRejectedNote().contains (":"));
}
