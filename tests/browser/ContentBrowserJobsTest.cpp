// The browser's background jobs: importing dropped files, deleting the selection and rewriting a
// source, each behind a progress window; what they refuse or skip, how they end when the browser
// goes away under them, and the lists matching the disk once they settled. Also the favourites a
// delete or a rename leaves behind, or a preset away for a while.

#include "BrowserFixture.h"

#include "content/Preset.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/ScopedWriteRefusal.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace BrowserTests;

namespace
{
class JobsTest : public BrowserFixture
{
protected:
    JobsTest() : BrowserFixture (false, ".tsp") { drops.createDirectory(); }

    juce::File folder() { return plugin.getUserPresetsFolder (0); }

    /** A preset file of the plug-in with parameter 2 at the value text. */
    juce::File presetFile (const juce::File& file, const juce::String& value)
    {
        Preset preset;
        preset.addValue (2, value);
        EXPECT_TRUE (preset.saveToFile (file, &manager()));
        return file;
    }

    juce::StringArray filesOnDisk()
    {
        juce::StringArray names;
        for (const auto& file : folder().findChildFiles (juce::File::findFiles, false, "*.tsp"))
            names.add (file.getFileNameWithoutExtension());
        names.sort (true);
        return names;
    }

    juce::StringArray sortedListed()
    {
        auto names = listedNames();
        names.sort (true);
        return names;
    }

    /** Runs the message loop until the job window has closed (its completion has run). */
    void settle()
    {
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return browser->getRunningJob() == nullptr; }, 60000));
        TestSupport::pumpMessages();
    }

    PluginTests::TemporaryRoot dropRoot;
    juce::File drops { dropRoot.folder.getChildFile ("drops") };
};
} // namespace

TEST_F (JobsTest, DragsAreAcceptedOnlyForFilesOutsideTheTemporaryFolderWithAnAcceptedExtension)
{
    auto& b = makeBrowser (true);
    const auto temporary = plugin.getTemporaryFolder();
    const auto preset = presetFile (drops.getChildFile ("Kick.tsp"), "5");
    const auto insideTemporary = presetFile (temporary.getChildFile ("Dragged.tsp"), "5");
    const auto noExtension = drops.getChildFile ("README");
    noExtension.replaceWithText ("text");
    const auto bank = drops.getChildFile ("Old.bank");
    bank.replaceWithText ("bank");
    // "..": resolved before the check, so it counts as inside.
    const auto sneaky = temporary.getFullPathName() + "/sub/../Dragged.tsp";

    struct Case { juce::StringArray paths; bool withOtherExtension; bool accepted; };
    const Case cases[] = {
        { { preset.getFullPathName() }, false, true },
        { { preset.getFullPathName().toUpperCase().replace (".TSP", ".TSP") }, false, false }, // no such folder, still by extension
        { { insideTemporary.getFullPathName() }, false, false },
        { { sneaky }, false, false },
        { { insideTemporary.getFullPathName(), preset.getFullPathName() }, false, true },
        { { noExtension.getFullPathName() }, false, false },
        { { noExtension.getFullPathName() }, true, false },
        { { bank.getFullPathName() }, false, false },
        { { bank.getFullPathName() }, true, true },
        { { "relative/Kick.tsp" }, false, false },
        { {}, false, false },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        b.setOtherFileExtension (c.withOtherExtension ? ".bank" : "");
        // The upper-cased path names a folder that does not exist: the extension decides, as
        // JUCE compares it ignoring case.
        const bool expected = i == 1 ? true : c.accepted;
        EXPECT_EQ (b.acceptsDroppedFiles (c.paths), expected) << i;
    }

    // Without a folder source as default writable source nothing is accepted or imported.
    b.getSourcesManager().defaultWritableSource = nullptr;
    EXPECT_FALSE (b.acceptsDroppedFiles ({ preset.getFullPathName() }));
    EXPECT_FALSE (b.importFiles ({ preset.getFullPathName() }));
    EXPECT_EQ (b.getRunningJob(), nullptr);
}

TEST_F (JobsTest, ThreeDroppedFilesOfWhichOneIsRefusedImportTwoSelectBothAndApplyTheLast)
{
    saveItem ("Kick", "61");
    auto& b = makeBrowser (true);
    open();
    int contentChanges = 0;
    b.onContentChanged = [&contentChanges] (ContentBrowser*) { ++contentChanges; };

    const auto first = presetFile (drops.getChildFile ("Kick.tsp"), "11"); // a name taken: "Kick (1)"
    const auto broken = drops.getChildFile ("Broken.tsp");
    broken.replaceWithText ("<NotAPreset/>");
    const auto last = presetFile (drops.getChildFile ("Snare.tsp"), "22");

    ASSERT_TRUE (b.importFiles ({ first.getFullPathName(), broken.getFullPathName(), last.getFullPathName() }));
    ASSERT_NE (b.getRunningJob(), nullptr);
    EXPECT_EQ (b.getRunningJob()->getOperation().getThreadName(), "Progress Window Operation Thread");
    EXPECT_EQ (b.getRunningJob()->getTitle(), "Import in Progress");
    settle();

    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "Kick", "Kick (1)", "Snare" }));
    EXPECT_EQ (sortedListed(), filesOnDisk());
    juce::StringArray selected;
    for (auto* item : b.getResultsList().getSelected())
        selected.add (item->name);
    selected.sort (true);
    EXPECT_EQ (selected, juce::StringArray ({ "Kick (1)", "Snare" }));
    ASSERT_NE (b.getResultsList().getCurrentItem(), nullptr);
    EXPECT_EQ (b.getResultsList().getCurrentItem()->name, "Snare");
    EXPECT_EQ (manager().getText (2), "22");
    EXPECT_EQ (contentChanges, 1);
    EXPECT_TRUE (b.getImportedNames().isEmpty());
    EXPECT_EQ (b.getResultsList().busy.load(), 0);
}

TEST_F (JobsTest, TheImportOfFourFilesStepsItsProgressByQuarters)
{
    auto& b = makeBrowser (true);
    b.setOtherFileExtension (".bank");
    juce::StringArray paths;
    for (int i = 0; i < 4; ++i)
    {
        const auto file = drops.getChildFile ("Bank" + juce::String (i) + ".bank");
        file.replaceWithText ("bank");
        paths.add (file.getFullPathName());
    }

    // Read on the job's thread, after each file's step, from the value the window shows.
    std::vector<float> steps;
    std::vector<juce::String> handed;
    std::atomic<bool> onJobThread { true };
    b.onOtherFileImported = [&] (ContentBrowser* browserSeen, const juce::File& file)
    {
        steps.push_back (browserSeen->getRunningJob()->getOperation().progress.load());
        handed.push_back (file.getFileName());
        onJobThread = onJobThread && ! juce::MessageManager::getInstance()->isThisTheMessageThread();
    };
    ASSERT_TRUE (b.importFiles (paths));
    settle();

    EXPECT_EQ (steps, (std::vector<float> { 0.25f, 0.5f, 0.75f, 1.0f }));
    EXPECT_EQ (handed, (std::vector<juce::String> { "Bank0.bank", "Bank1.bank", "Bank2.bank", "Bank3.bank" }));
    EXPECT_TRUE (onJobThread.load());
    EXPECT_TRUE (filesOnDisk().isEmpty()) << "the base browser imports no other file itself";
}

TEST_F (JobsTest, BadDropsAreSkippedAndNothingIsHalfCopied)
{
    auto& b = makeBrowser (true);
    const auto temporary = plugin.getTemporaryFolder();
    const auto good = presetFile (drops.getChildFile ("Good.tsp"), "3");
    const auto folderDrop = drops.getChildFile ("Folder.tsp");
    folderDrop.createDirectory();
    presetFile (folderDrop.getChildFile ("Inner.tsp"), "4");
    const auto empty = drops.getChildFile ("Empty.tsp");
    empty.create();
    const auto vanished = drops.getChildFile ("Vanished.tsp");
    const auto linked = drops.getChildFile ("Linked.tsp");
    ASSERT_TRUE (good.createSymbolicLink (linked, true));
    const auto dangling = drops.getChildFile ("Dangling.tsp");
    ASSERT_TRUE (drops.getChildFile ("gone.tsp").createSymbolicLink (dangling, true));
    const auto intoTemporary = drops.getChildFile ("IntoTemp.tsp");
    ASSERT_TRUE (presetFile (temporary.getChildFile ("Temp.tsp"), "6").createSymbolicLink (intoTemporary, true));
    const auto noExtension = drops.getChildFile ("Plain");
    noExtension.replaceWithText ("<Preset/>");

    ASSERT_TRUE (b.importFiles ({ good.getFullPathName(), folderDrop.getFullPathName(), empty.getFullPathName(),
                                  vanished.getFullPathName(), linked.getFullPathName(), dangling.getFullPathName(),
                                  intoTemporary.getFullPathName(), noExtension.getFullPathName() }));
    settle();

    // The link's target is copied as a file of its own; the link into the temporary folder is one
    // of the plug-in's own drags and stays out.
    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "Good", "Linked" }));
    EXPECT_EQ (sortedListed(), filesOnDisk());
    for (const auto& name : filesOnDisk())
    {
        Preset copy;
        ASSERT_TRUE (copy.loadFromFile (folder().getChildFile (name + ".tsp"), &manager(), false)) << name;
        EXPECT_EQ (copy.findValue (2)->value, "3") << name;
    }
    EXPECT_FALSE (folder().getChildFile ("Inner.tsp").exists());
}

TEST_F (JobsTest, FiveHundredDroppedFilesAllArriveUnderUniqueNames)
{
    saveItem ("Drop 7", "1");
    auto& b = makeBrowser (true);
    // Written as plain text: the safe writer's flush per file would only slow the set-up.
    Preset preset;
    preset.addValue (2, "9");
    const auto text = preset.createFileText (&manager());
    juce::StringArray paths;
    for (int i = 0; i < 500; ++i)
    {
        const auto file = drops.getChildFile ("Drop " + juce::String (i) + ".tsp");
        ASSERT_TRUE (file.replaceWithText (text));
        paths.add (file.getFullPathName());
    }
    ASSERT_TRUE (b.importFiles (paths));
    settle();

    EXPECT_EQ (filesOnDisk().size(), 501);
    EXPECT_TRUE (filesOnDisk().contains ("Drop 7 (1)"));
    EXPECT_EQ (sortedListed(), filesOnDisk());
    EXPECT_EQ (b.getResultsList().getSelected().size(), 500);
}

TEST_F (JobsTest, AFileSizeLimitHalfWayThroughAnImportLeavesEachFileWholeOrAbsent)
{
    auto& b = makeBrowser (true);
    // One value per parameter of the kind: this file is kilobytes, the others a few hundred bytes.
    Preset large;
    plugin.storePreset (&large, 0);
    const auto big = drops.getChildFile ("Big.tsp");
    ASSERT_TRUE (large.saveToFile (big, &manager()));
    const auto small1 = presetFile (drops.getChildFile ("Small1.tsp"), "1");
    const auto small2 = presetFile (drops.getChildFile ("Small2.tsp"), "2");
    ASSERT_GT (big.getSize(), 2048);
    ASSERT_LT (small1.getSize(), 1024);

    {
        TestSupport::ScopedFileSizeLimit limit (1024);
        ASSERT_TRUE (limit.active);
        ASSERT_TRUE (b.importFiles ({ small1.getFullPathName(), big.getFullPathName(), small2.getFullPathName() }));
        settle();
    }

    EXPECT_EQ (filesOnDisk(), juce::StringArray ({ "Small1", "Small2" }));
    EXPECT_EQ (sortedListed(), filesOnDisk());
    // No temporary copy left behind either.
    EXPECT_EQ (folder().findChildFiles (juce::File::findFiles, false, "*").size(), 2);
}

TEST_F (JobsTest, TheDeleteJobRemovesTheSelectionAndARefusedDeleteLeavesTheListEqualToTheDisk)
{
    saveItem ("Clap", "1");
    saveItem ("Hat", "2");
    saveItem ("Kick", "3");
    auto& b = makeBrowser (true);
    open();
    int contentChanges = 0;
    b.onContentChanged = [&contentChanges] (ContentBrowser*) { ++contentChanges; };

    // "Hat" cannot be deleted: a folder holding a file now stands where its file was.
    ASSERT_TRUE (folder().getChildFile ("Hat.tsp").deleteFile());
    ASSERT_TRUE (folder().getChildFile ("Hat.tsp").getChildFile ("keep").create());

    b.getResultsList().selectItems ({ listed ("Clap"), listed ("Hat"), listed ("Kick") });
    b.startDeleteJob();
    ASSERT_NE (b.getRunningJob(), nullptr);
    EXPECT_EQ (b.getRunningJob()->getTitle(), "Delete in Progress");
    settle();

    EXPECT_FALSE (folder().getChildFile ("Clap.tsp").exists());
    EXPECT_FALSE (folder().getChildFile ("Kick.tsp").exists());
    EXPECT_EQ (listedNames(), juce::StringArray ("Hat"));
    EXPECT_FALSE (b.getResultsList().isStale());
    EXPECT_GE (contentChanges, 1);
}

TEST_F (JobsTest, TheRewriteSkipsAnItemThatDoesNotLoadAndPutsTheStateBack)
{
    // A text value with the modified mark, which the rewrite takes out of the item's file.
    constexpr int textIndex = 372;
    manager().setText (textIndex, "*Groove");
    saveItem ("Alpha", "11");
    manager().setText (textIndex, "Plain");
    saveItem ("Gamma", "33");
    folder().getChildFile ("Beta.tsp").replaceWithText ("<Preset broken");
    user->refresh (true);
    auto& b = makeBrowser (true);
    open();
    ASSERT_EQ (listedNames(), juce::StringArray ({ "Alpha", "Beta", "Gamma" }));
    b.getResultsList().toggleItemSelection (listed ("Gamma"), true);

    // The state before the job, with a value no item holds.
    manager().setText (2, "57");
    const auto stateBefore = user->captureStateText();
    const auto alpha = folder().getChildFile ("Alpha.tsp");
    ASSERT_TRUE (alpha.loadFileAsString().contains ("\"*Groove\""));
    const auto betaBytes = folder().getChildFile ("Beta.tsp").loadFileAsString();

    std::atomic<int> startedOffMessageThread { -1 };
    int finished = 0;
    b.onRewriteStarted = [&] (ContentBrowser*)
    { startedOffMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread() ? 0 : 1; };
    b.onRewriteFinished = [&] (ContentBrowser* seen)
    {
        ++finished;
        EXPECT_EQ (seen->getRewriteSource(), nullptr);
    };

    b.startRewriteJob (user);
    EXPECT_EQ (b.getRewriteSource(), user);
    EXPECT_EQ (b.getRunningJob()->getTitle(), "Rewrite in Progress");
    settle();

    EXPECT_EQ (startedOffMessageThread.load(), 1);
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (manager().getText (2), "57");
    EXPECT_EQ (user->captureStateText(), stateBefore);
    EXPECT_EQ (folder().getChildFile ("Beta.tsp").loadFileAsString(), betaBytes) << "the broken item keeps its bytes";
    EXPECT_FALSE (alpha.loadFileAsString().contains ("\"*")) << alpha.loadFileAsString();
    Preset rewritten;
    ASSERT_TRUE (rewritten.loadFromFile (alpha, &manager(), false));
    EXPECT_EQ (rewritten.findValue (2)->value, "11");
    EXPECT_EQ (rewritten.findValue (textIndex)->value, "Groove");
    EXPECT_EQ (manager().getText (textIndex), "Plain");

    // The overwrites replaced the records the list held: it searched again once the window closed.
    EXPECT_FALSE (b.getResultsList().isStale());
    EXPECT_EQ (sortedListed(), filesOnDisk());
    ASSERT_NE (b.getResultsList().getCurrentItem(), nullptr);
    EXPECT_EQ (b.getResultsList().getCurrentItem()->name, "Gamma");
}

TEST_F (JobsTest, ARewriteOfASourceWithoutItemsStartsAndFinishesAndChangesNothing)
{
    auto& b = makeBrowser (true);
    manager().setText (2, "57");
    const auto stateBefore = user->captureStateText();
    int started = 0, finished = 0;
    b.onRewriteStarted = [&started] (ContentBrowser*) { ++started; };
    b.onRewriteFinished = [&finished] (ContentBrowser*) { ++finished; };
    b.startRewriteJob (user);
    settle();
    EXPECT_EQ (started, 1);
    EXPECT_EQ (finished, 1);
    EXPECT_EQ (user->captureStateText(), stateBefore);
    EXPECT_TRUE (filesOnDisk().isEmpty());
}

TEST_F (JobsTest, DestroyingTheBrowserEndsAJobWaitingForItsLockOrBetweenItems)
{
    // An import that has not yet got the lock: the browser goes first, the job is refused it.
    {
        saveItem ("Kick", "1");
        auto& b = makeBrowser (true);
        juce::StringArray paths;
        for (int i = 0; i < 20; ++i)
            paths.add (presetFile (drops.getChildFile ("Imp" + juce::String (i) + ".tsp"), "2").getFullPathName());
        ASSERT_TRUE (b.importFiles (paths));
        browser.reset();
        TestSupport::pumpMessages();
        user->refresh (true);
        // Nothing or everything: the lock covered the whole run.
        const int imported = user->getNumItems() - 1;
        EXPECT_TRUE (imported == 0 || imported == 20) << imported;
    }

    // A rewrite stopped between items still ends with the state it saved.
    {
        for (int i = 0; i < 40; ++i)
            saveItem ("Item " + juce::String (i), juce::String (i));
        auto& b = makeBrowser (true);
        manager().setText (2, "77");
        const auto stateBefore = user->captureStateText();
        b.startRewriteJob (user);
        ASSERT_TRUE (TestSupport::pumpMessagesUntil (
            [&b] { return b.getRunningJob() == nullptr || b.getRunningJob()->getOperation().progress.load() > 0.0f; }, 60000));
        browser.reset();
        TestSupport::pumpMessages();
        EXPECT_EQ (manager().getText (2), "77");
        EXPECT_EQ (user->captureStateText(), stateBefore);
        // Every file is still a whole preset.
        for (const auto& file : folder().findChildFiles (juce::File::findFiles, false, "*.tsp"))
        {
            Preset check;
            EXPECT_TRUE (check.loadFromFile (file, &manager(), false)) << file.getFileName();
        }
    }

    // A delete between items: the files left and the source's list agree.
    {
        auto& b = makeBrowser (true);
        b.getResultsList().selectAll();
        b.startDeleteJob();
        browser.reset();
        TestSupport::pumpMessages();
        juce::StringArray listedBySource = user->getItemNames();
        listedBySource.sort (true);
        EXPECT_EQ (listedBySource, filesOnDisk());
    }
}

TEST_F (JobsTest, AFavouriteARenameOrTheDeleteJobCannotTakeOutOfItsFileIsToldAndTheHeartsMatchTheFile)
{
    // "Kick" and "Snare" are favourites, kept in the favourites file of the settings folder. "Kick"
    // is renamed to "Kick Old", saved over as "kick" (which renames it) or deleted while that file
    // can be written, while its folder is write-protected, or while no file can grow (a full disk:
    // renaming and deleting an item need no space). The items' own folder stays writable.
    using Blocked = TestSupport::ScopedWriteRefusal::Kind;
    enum class Action { rename, saveInOtherLetters, remove };
    struct Case
    {
        const char* what;
        Action action;
        Blocked blocked;
    };
    const Case cases[] = {
        { "renamed, file writable", Action::rename, Blocked::none },
        { "renamed, folder write-protected", Action::rename, Blocked::readOnlyFolder },
        { "renamed, disk full", Action::rename, Blocked::fullDisk },
        { "saved as kick, file writable", Action::saveInOtherLetters, Blocked::none },
        { "saved as kick, folder write-protected", Action::saveInOtherLetters, Blocked::readOnlyFolder },
        { "deleted, file writable", Action::remove, Blocked::none },
        { "deleted, folder write-protected", Action::remove, Blocked::readOnlyFolder },
        { "deleted, disk full", Action::remove, Blocked::fullDisk },
    };

    int told = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        browser.reset();
        for (const auto& file : folder().findChildFiles (juce::File::findFiles, false, "*"))
            ASSERT_TRUE (file.deleteFile());
        user->refresh (true);
        saveItem ("Kick", "1");
        saveItem ("Snare", "2");
        ASSERT_TRUE (user->setFavourite ("Kick", true));
        ASSERT_TRUE (user->setFavourite ("Snare", true));
        const auto favourites = user->getFavourites().getFile();
        ASSERT_TRUE (favourites.existsAsFile());
        auto& b = makeBrowser (true);
        open();
        auto& list = b.getResultsList();
        const auto blocked = c.blocked != Blocked::none;
        // The browser of the moment: a restart builds another.
        const auto hearts = [&] {
            juce::StringArray names;
            for (auto* item : browser->getResultsList().getItems())
                if (item->favourite)
                    names.add (item->name);
            names.sort (true);
            return names.joinIntoString (",");
        };
        const juce::String newName = c.action == Action::rename ? "Kick Old" : "kick";
        const auto carried = c.action != Action::remove && ! blocked;
        const auto expected = carried ? newName + ",Snare" : juce::String ("Snare");

        {
            const TestSupport::ScopedWriteRefusal refusal (c.blocked, favourites.getParentDirectory());
            ASSERT_TRUE (refusal.active);

            if (c.action == Action::rename)
            {
                list.toggleItemSelection (listed ("Kick"), true);
                list.showRenamePrompt (list.getCurrentKey());
                ASSERT_NE (list.getRenamePrompt(), nullptr);
                list.getRenamePrompt()->getTextField().setText (newName, true);
                list.alertClosed (list.getRenamePrompt(), Orvo::AlertWindow::ok);
                TestSupport::pumpMessages();
                auto* cell = list.findCell ({ user, newName });
                ASSERT_NE (cell, nullptr);
                EXPECT_EQ (cell->favouriteButton.getToggleState(), ! blocked) << "the renamed item's heart";
            }
            else if (c.action == Action::saveInOtherLetters)
            {
                b.saveOverExisting (newName);
                TestSupport::pumpMessages();
                ASSERT_NE (listed (newName), nullptr);
            }
            else
            {
                list.selectItems ({ listed ("Kick") });
                b.startDeleteJob();
                settle();
                EXPECT_EQ (listed ("Kick"), nullptr);
            }

            // The browser tells what its own save could not write, the list what its commands could not.
            auto* alert = c.action == Action::saveInOtherLetters ? b.getWriteFailureAlert() : list.getWriteFailureAlert();
            if (blocked)
            {
                EXPECT_NE (alert, nullptr) << "the favourite its file could not follow was not told";
            }
            else
            {
                EXPECT_EQ (alert, nullptr) << "a favourite its file followed was told";
            }
            if (alert != nullptr)
            {
                told += blocked ? 1 : 0;
                EXPECT_EQ (alert->getTitle(), "Favorites");
                EXPECT_EQ (alert->getMessage().getText(), "\"" + favourites.getFullPathName() + "\" could not be written.");
                alert->buttonClicked (alert->getDefaultButton());
                TestSupport::pumpMessages();
            }
            EXPECT_EQ (hearts(), expected) << "shown at once";
            b.refresh();
            TestSupport::pumpMessages();
            EXPECT_EQ (hearts(), expected) << "after a refresh";
        }
        // Writable again, the next start shows the same.
        browser.reset();
        user->refresh (true);
        makeBrowser (true);
        EXPECT_EQ (hearts(), expected) << "after a restart";
    }
    RecordProperty ("told", told);
}

TEST_F (JobsTest, AFavouriteWhosePresetIsAwayAtAReloadHasItsHeartWhenItIsBack)
{
    // "Kick" and "Snare" are favourites. Kick's file is moved out of the user folder, the user
    // chooses "Reload" on the user source and takes Snare's heart off; the file is moved back and
    // the source reloaded again.
    saveItem ("Kick", "1");
    saveItem ("Snare", "2");
    ASSERT_TRUE (user->setFavourite ("Kick", true));
    ASSERT_TRUE (user->setFavourite ("Snare", true));
    auto& b = makeBrowser (true);
    open();
    const auto hearts = [&] {
        juce::StringArray on;
        for (auto* item : browser->getResultsList().getItems())
            if (auto* cell = browser->getResultsList().findCell ({ user, item->name }); cell != nullptr && cell->favouriteButton.getToggleState())
                on.add (item->name);
        on.sort (true);
        return on.joinIntoString (",");
    };
    const auto reload = [&] {
        b.getSourcesManager().itemMenuChosen (user, 1); // "Reload"
        TestSupport::pumpMessages();
    };
    const auto kick = folder().getChildFile ("Kick.tsp"), away = drops.getChildFile ("Kick.tsp");
    ASSERT_EQ (hearts(), juce::String ("Kick,Snare"));

    ASSERT_TRUE (kick.moveFileTo (away));
    reload();
    EXPECT_EQ (listed ("Kick"), nullptr);
    EXPECT_EQ (hearts(), juce::String ("Snare"));
    auto* snare = b.getResultsList().findCell ({ user, "Snare" });
    ASSERT_NE (snare, nullptr);
    snare->favouriteButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (b.getResultsList().getWriteFailureAlert(), nullptr);

    ASSERT_TRUE (away.moveFileTo (kick));
    reload();
    const auto shown = hearts();
    EXPECT_EQ (shown, juce::String ("Kick")) << "the heart of the preset that was away";
    RecordProperty ("heartBack", shown == "Kick" ? 1 : 0);
    browser.reset();
    user->refresh (true);
    makeBrowser (true);
    EXPECT_EQ (hearts(), juce::String ("Kick")) << "after a restart";
}
