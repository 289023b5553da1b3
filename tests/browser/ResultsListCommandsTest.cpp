/*
 * Checks how the results list handles favourites that cannot be saved. With the settings folder
 * made read-only, each way of setting or clearing a favourite must raise one alert that names each
 * file that failed, and must leave the records, the hearts and the files as they were. Each case
 * then repeats its action with the folder writable and checks the result. Finally it restores the
 * user's favourites file and refreshes both sources, so the next case starts from U2 alone.
 */
#include "PaneFixture.h"

#include "support/ScopedReadOnlyFolder.h"

#include <functional>

using namespace BrowserTests;

TEST_F (PaneFixture, AFavouriteThatCannotBeWrittenIsToldAndTheHeartGoesBack)
{
    // Favourites are kept in each source's favourites file, in the settings folder; that folder is
    // write-protected. The user's file already holds an earlier favourite.
    const auto makeUser = [&] {
        // Builds a fresh user source over the same names. favouritesAfterRestart below builds a
        // second one to read what a new start would load from the favourites file.
        auto* source = new MemorySource (plugin, "User", false);
        for (const auto* name : { "U1", "U2" })
            source->add (name);
        return source;
    };
    auto* user = makeUser();
    ownedSources.add (user);
    addSource (*user);
    user->refresh (true);
    auto& factory = addMemorySource ("Factory", true, { "F1" });
    factory.refresh (true);
    // Written before the folder is locked, so the user's file exists and holds U2. Its bytes are
    // kept to prove later that a failed write left the file whole.
    ASSERT_TRUE (user->setFavourite ("U2", true));
    pump();
    const auto userFile = plugin.settings.getChildFile ("User.favorites");
    const auto factoryFile = plugin.settings.getChildFile ("Factory.favorites");
    juce::MemoryBlock before;
    ASSERT_TRUE (userFile.loadFileAsData (before));

    const auto favourites = [&] {
        juce::StringArray names;
        for (auto* source : { (ContentSource*) user, (ContentSource*) &factory })
            for (const auto* name : { "U1", "U2", "F1" })
                if (const auto* record = source->findItem (name); record != nullptr && record->favourite)
                    names.add (name);
        return names.joinIntoString (",");
    };
    // The favourites as the next start finds them.
    const auto favouritesAfterRestart = [&] {
        std::unique_ptr<MemorySource> restarted (makeUser());
        restarted->refresh (true);
        return restarted->getFavourites().getNames().joinIntoString (",");
    };
    const auto hearts = [&] {
        juce::StringArray on;
        for (auto* source : { (ContentSource*) user, (ContentSource*) &factory })
            for (const auto* name : { "U1", "U2", "F1" })
                if (auto* cell = list.findCell ({ source, name }); cell != nullptr && cell->favouriteButton.getToggleState())
                    on.add (name);
        return on.joinIntoString (",");
    };

    struct Case
    {
        const char* what;
        std::function<void()> action;
        juce::StringArray files;
        // afterwards is the favourites across both sources once the writable action has run.
        // userKept is what a restarted user source reads back, so F1, a factory record, is never
        // in it.
        const char* afterwards;
        const char* userKept;
    };
    const Case cases[] = {
        { "the heart of a cell", [&] { list.findCell ({ user, "U1" })->favouriteButton.triggerClick(); },
          { userFile.getFullPathName() }, "U1,U2", "U1,U2" },
        { "Set favorite on a user and a factory item",
          [&] {
              list.selectItems ({ shown ("U1"), shown ("F1") });
              // Id 5 is the "Set favorite" entry of the item menu and applies to the whole
              // selection, so both sources' files have to be written.
              list.itemMenuChosen ({ user, "U1" }, 5);
          },
          { userFile.getFullPathName(), factoryFile.getFullPathName() }, "U1,U2,F1", "U1,U2" },
        { "Clear favorite",
          [&] {
              list.selectItems ({ shown ("U2") });
              // Id 6 clears the favourite. U2 is the only favourite, so a success leaves none in
              // the records or in the file.
              list.itemMenuChosen ({ user, "U2" }, 6);
          },
          { userFile.getFullPathName() }, "", "" },
    };

    int told = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        search();
        const auto shownBefore = favourites();
        const auto heartsBefore = hearts();
        ASSERT_EQ (shownBefore, "U2");
        {
            const TestSupport::ScopedReadOnlyFolder readOnly (plugin.settings);
            ASSERT_TRUE (readOnly.active);
            c.action();
            pump();

            auto* alert = list.getWriteFailureAlert();
            EXPECT_NE (alert, nullptr) << "the favourite that cannot be kept was not told";
            if (alert != nullptr)
            {
                ++told;
                EXPECT_EQ (alert->getTitle(), "Favorites");
                juce::StringArray lines;
                for (const auto& file : c.files)
                    lines.add ("\"" + file + "\" could not be written.");
                // One line per file that could not be written, in the order of the case's files,
                // joined by newlines. The two-source case names both files.
                EXPECT_EQ (alert->getMessage().getText(), lines.joinIntoString ("\n"));
                alert->buttonClicked (alert->getDefaultButton());
                pump();
            }
            EXPECT_EQ (list.getWriteFailureAlert(), nullptr);

            // The hearts and the sources back as the files hold them, the files whole.
            search();
            EXPECT_EQ (favourites(), shownBefore);
            EXPECT_EQ (hearts(), heartsBefore);
            EXPECT_EQ (user->getFavourites().getNames().joinIntoString (","), "U2");
            EXPECT_TRUE (factory.getFavourites().getNames().isEmpty());
            juce::MemoryBlock after;
            ASSERT_TRUE (userFile.loadFileAsData (after));
            EXPECT_TRUE (after == before) << "the file changed";
            EXPECT_FALSE (factoryFile.exists());
            // The user's favourites file is the only one that belongs in the settings folder. Any
            // other file there is a temporary left over from a write.
            EXPECT_EQ (plugin.settings.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "a temporary was left";
            EXPECT_EQ (favouritesAfterRestart(), "U2");
        }
        // Checked again once the folder is writable, to show the failed attempt left nothing that
        // a later load would pick up.
        EXPECT_EQ (favouritesAfterRestart(), "U2");

        // Writable again: the same action is kept and told nothing.
        search();
        c.action();
        pump();
        EXPECT_EQ (list.getWriteFailureAlert(), nullptr) << "a write that succeeded was told";
        search();
        EXPECT_EQ (favourites(), c.afterwards);
        EXPECT_EQ (favouritesAfterRestart(), c.userKept);

        // The next case starts from the earlier favourite alone.
        ASSERT_TRUE (userFile.replaceWithData (before.getData(), before.getSize()));
        factoryFile.deleteFile();
        user->refresh (false);
        factory.refresh (false);
        pump();
    }
    RecordProperty ("told", told);
}
