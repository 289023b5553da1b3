// Search and refresh of the browser over a factory package and a user folder: the filter, the
// text and the toggles, the taxonomy built from the sources' tags, and tag edits.

#include "BrowserFixture.h"

#include "browser/FilterComp.h"
#include "support/ScopedReadOnlyFolder.h"

using namespace BrowserTests;

namespace
{
class ContentBrowserSearchTest : public FactoryBrowserFixture
{
protected:
    juce::File userFilter() const { return browser->getContentSettingsFolder().getChildFile ("User.filter"); }

    FilterDesign taxonomy() const { return browser->getFiltersEditor().taxonomy; }

    const TagGroup* unnamedGroup() const
    {
        for (const auto& group : browser->getFiltersEditor().taxonomy.groups)
            if (group.name.isEmpty())
                return &group;
        return nullptr;
    }

    /** Gives the first factory item the user's own tag (kept in the factory's tagging file) and
        returns that item's name. */
    juce::String giveAFactoryItemTheOwnTag (const juce::String& tag)
    {
        const auto name = factory()->getItemNames()[0];
        auto tags = factory()->findItem (name)->info.tags;
        tags.add (tag);
        EXPECT_TRUE (factory()->setItemTags (name, tags));
        TestSupport::pumpMessages();
        factory()->refresh (false);
        return name;
    }

    /** Moves the tag into a new group of the user's, as the filter posts it, and delivers it. */
    void putTagInANewGroup (ContentBrowser& b, const juce::String& tag, const juce::String& groupName)
    {
        auto withGroup = taxonomy();
        withGroup.addGroup (groupName, {}, TagsOperator::Any);
        withGroup.moveTagToGroup (tag, groupName);
        b.getTaxonomyUpdate().post (withGroup);
        TestSupport::pumpMessages();
    }

    /** Switches tags on in the tag filter's selection, in one group of that name. */
    void select (const juce::String& groupName, const juce::StringArray& tags, TagsOperator op = TagsOperator::Any)
    {
        auto selection = browser->getFiltersEditor().selection;
        if (auto* group = selection.findGroup (groupName))
        {
            group->tags = tags;
            group->tagsOperator = op;
        }
        else
        {
            selection.groups.add ({ groupName, tags, op });
        }
        browser->getFiltersEditor().setSelection (selection);
        TestSupport::pumpMessages();
    }
};
} // namespace

TEST_F (ContentBrowserSearchTest, TheFactoryDesignComesFromThePackageUnlessInDeveloperMode)
{
    ASSERT_NE (factory(), nullptr);
    auto& b = makeBrowser();
    EXPECT_EQ (b.getFactoryDesign().getGroupNames(), juce::StringArray ({ "Character", "Part" }));
    EXPECT_TRUE (b.getFiltersEditor().factoryDesign.equals (b.getFactoryDesign()));
    EXPECT_TRUE (b.getItemInfo().factoryDesign.equals (b.getFactoryDesign()));
    EXPECT_EQ (listedNames(), juce::StringArray ({ "- Init -", "Bright Snare", "Deep Kick", "Plain" }));
    EXPECT_EQ (b.getSourcesManager().sources.getFirst(), factory()) << "the factory is listed first";
    EXPECT_EQ (b.getSourcesManager().defaultWritableSource, user);
}

TEST_F (ContentBrowserSearchTest, AnUncoveredSourceTagGoesToTheUnnamedGroupAndTheUserFileOnce)
{
    saveItem ("Mine", "3", { "Homemade", "Dark" });
    auto& b = makeBrowser();
    ASSERT_NE (unnamedGroup(), nullptr);
    EXPECT_EQ (unnamedGroup()->tags, juce::StringArray ({ "Homemade" }));
    EXPECT_TRUE (b.getItemInfo().taxonomy.equals (taxonomy())) << "the item pane gets the same taxonomy";
    ASSERT_TRUE (userFilter().existsAsFile());

    // A burst of refreshes with nothing new delivers nothing and writes nothing.
    ASSERT_TRUE (userFilter().deleteFile());
    for (int i = 0; i < 3; ++i)
        b.refresh();
    TestSupport::pumpMessages();
    EXPECT_FALSE (userFilter().existsAsFile());

    // A burst of edits delivers only the last design, once.
    auto first = taxonomy();
    first.addGroup ("One", {}, TagsOperator::Any);
    auto second = first;
    second.addGroup ("Two", {}, TagsOperator::Any);
    // The filters editor always rebuilds its rows with a new design: they point into its tag groups.
    auto& filterComp = b.getFiltersEditor().filterComp;
    filterComp.design = first;
    filterComp.rebuildRows();
    b.adoptTaxonomy (filterComp);
    filterComp.design = second;
    filterComp.rebuildRows();
    b.adoptTaxonomy (filterComp);
    EXPECT_TRUE (b.getTaxonomyUpdate().isUpdatePending());
    TestSupport::pumpMessages();
    EXPECT_TRUE (taxonomy().equals (second));
    const auto saved = readFilterDesignText (userFilter().loadFileAsString());
    EXPECT_EQ (saved.getGroupNames(), juce::StringArray ({ "One", "Two" }));

    // The user's groups survive the next refresh.
    b.refresh();
    TestSupport::pumpMessages();
    EXPECT_NE (taxonomy().findGroup ("Two"), nullptr);
}

TEST_F (ContentBrowserSearchTest, DeletingTheLastItemOfATagDropsItFromTaxonomyAndSelection)
{
    saveItem ("Mine", "3", { "Homemade" });
    auto& b = makeBrowser();
    ASSERT_NE (unnamedGroup(), nullptr);
    select ({}, { "Homemade" });
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Mine" }));

    ASSERT_TRUE (user->removeItem ("Mine"));
    TestSupport::pumpMessages();
    EXPECT_EQ (unnamedGroup(), nullptr);
    EXPECT_TRUE (b.getFiltersEditor().selection.getAllTags().isEmpty());
    EXPECT_EQ (listedNames().size(), 4) << "the filter no longer restricts";
}

TEST_F (ContentBrowserSearchTest, TextTogglesAndFilterEachNarrowTheResults)
{
    saveItem ("kickback", "3", { "Dark" });
    auto& b = makeBrowser();
    auto& filters = b.getFiltersEditor();

    struct Case
    {
        const char* what;
        std::function<void()> set;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "text in capitals", [&] { b.getSearchInput().setText ("KICK", true); }, { "Deep Kick", "kickback" } },
        { "group without tags", [&] { select ("Character", {}); }, { "- Init -", "Bright Snare", "Deep Kick", "kickback", "Plain" } },
        { "any of two", [&] { select ("Character", { "Dark", "Bright" }); }, { "Bright Snare", "Deep Kick", "kickback" } },
        { "all of two", [&] { select ("Character", { "Dark", "Bright" }, TagsOperator::All); }, {} },
        { "two groups", [&] { select ("Character", { "Dark" }); select ("Part", { "Bass" }); }, { "Deep Kick" } },
        { "filter off", [&] { select ("Character", { "Dark" }); b.getContentPanel().filterHeader.activityButton.triggerClick(); },
          { "- Init -", "Bright Snare", "Deep Kick", "kickback", "Plain" } },
        { "pinned only", [&] { user->setPinned ("kickback", true); b.getPinnedToggle().triggerClick(); }, { "kickback" } },
        { "favourites only", [&] { factory()->setFavourite ("Plain", true); b.getFavouriteToggle().triggerClick(); }, { "Plain" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.set();
        TestSupport::pumpMessages();
        EXPECT_EQ (listedNames(), c.expected);
        // Back to nothing restricting.
        b.getSearchInput().setText ({}, true);
        filters.setSelection ({});
        if (! filters.active)
            b.getContentPanel().filterHeader.activityButton.triggerClick();
        for (auto* toggle : { &b.getPinnedToggle(), &b.getFavouriteToggle() })
            toggle->setToggleState (false, juce::dontSendNotification);
        TestSupport::pumpMessages();
        b.search();
    }
}

TEST_F (ContentBrowserSearchTest, RenamingATagRewritesItemsInPlaceUnlessTheyHoldTheNewOne)
{
    saveItem ("One", "1", { "x", "a", "y" });
    saveItem ("Both", "2", { "a", "b" });
    auto& b = makeBrowser();
    b.handleTagRenamed (b.getFiltersEditor().filterComp, "a", "b");
    TestSupport::pumpMessages();
    user->refresh (true);
    EXPECT_EQ (user->findItem ("One")->info.tags, juce::StringArray ({ "x", "b", "y" }));
    EXPECT_EQ (user->findItem ("Both")->info.tags, juce::StringArray ({ "a", "b" }));
}

TEST_F (ContentBrowserSearchTest, ATagRenameAFileCannotTakeIsToldAndThatItemKeepsTheOldTag)
{
    // "mine" is on a user item (in its own file) and, as the user's own tag, on a factory item
    // (in the factory source's tagging file). One of the two folders is write-protected.
    saveItem ("One", "1", { "x", "mine" });
    const auto factoryName = giveAFactoryItemTheOwnTag ("mine");
    auto& b = makeBrowser();
    const juce::File userFile (user->findItem ("One")->location);
    const auto tagging = factory()->getUserTagging().getFile();
    ASSERT_TRUE (userFile.existsAsFile() && tagging.existsAsFile());

    const auto tagsOf = [&] (ContentSource& source, const juce::String& name) {
        source.refresh (true);
        TestSupport::pumpMessages();
        const auto* record = source.findItem (name);
        return record != nullptr ? record->info.tags : juce::StringArray();
    };
    const auto rename = [&] (const juce::String& from, const juce::String& to) {
        b.handleTagRenamed (b.getFiltersEditor().filterComp, from, to);
        TestSupport::pumpMessages();
    };

    struct Case
    {
        const char* what;
        juce::File file;
        ContentSource* refusing;
        juce::String refusingItem;
        ContentSource* taking;
        juce::String takingItem;
    };
    const Case cases[] = {
        { "an own tag of a factory item", tagging, factory(), factoryName, user, "One" },
        { "a tag of a user item", userFile, user, "One", factory(), factoryName },
    };
    int told = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock before;
        ASSERT_TRUE (c.file.loadFileAsData (before));
        {
            const TestSupport::ScopedReadOnlyFolder readOnly (c.file.getParentDirectory());
            ASSERT_TRUE (readOnly.active);
            rename ("mine", "ours");

            auto* alert = b.getWriteFailureAlert();
            EXPECT_NE (alert, nullptr) << "the rename a file did not take was not told";
            if (alert != nullptr)
            {
                ++told;
                EXPECT_EQ (alert->getTitle(), "Filter");
                EXPECT_EQ (alert->getMessage().getText(), "\"" + c.file.getFullPathName() + "\" could not be written.");
                alert->buttonClicked (alert->getDefaultButton());
                TestSupport::pumpMessages();
            }
            EXPECT_EQ (b.getWriteFailureAlert(), nullptr);
            juce::MemoryBlock after;
            ASSERT_TRUE (c.file.loadFileAsData (after));
            EXPECT_TRUE (after == before) << "the file changed";
            EXPECT_TRUE (tagsOf (*c.refusing, c.refusingItem).contains ("mine"));
            EXPECT_FALSE (tagsOf (*c.refusing, c.refusingItem).contains ("ours"));
            EXPECT_TRUE (tagsOf (*c.taking, c.takingItem).contains ("ours"));
        }

        // Writable again: the rest follows, told nothing; then back for the next case.
        rename ("mine", "ours");
        EXPECT_EQ (b.getWriteFailureAlert(), nullptr) << "a rename that was written was told";
        EXPECT_TRUE (tagsOf (*c.refusing, c.refusingItem).contains ("ours"));
        rename ("ours", "mine");
        EXPECT_EQ (b.getWriteFailureAlert(), nullptr);
        EXPECT_TRUE (tagsOf (*c.refusing, c.refusingItem).contains ("mine"));
        EXPECT_TRUE (tagsOf (*c.taking, c.takingItem).contains ("mine"));
    }
    RecordProperty ("told", told);
}

TEST_F (ContentBrowserSearchTest, TakingTheLastTagOutOfTheUnnamedGroupRemovesTheGroup)
{
    saveItem ("Mine", "3", { "Homemade" });
    auto& b = makeBrowser();
    ASSERT_NE (unnamedGroup(), nullptr);
    auto& comp = b.getFiltersEditor().filterComp;
    comp.design = taxonomy();
    for (auto& group : comp.design.groups)
        if (group.name.isEmpty())
            group.tags.removeString ("Homemade");
    comp.design.addGroup ("Mine", { "Homemade" }, TagsOperator::Any);
    b.handleTagMoved (comp, "Homemade", "Mine");
    TestSupport::pumpMessages();
    EXPECT_EQ (unnamedGroup(), nullptr);
    ASSERT_NE (taxonomy().findGroup ("Mine"), nullptr);
    EXPECT_EQ (taxonomy().findGroup ("Mine")->tags, juce::StringArray ({ "Homemade" }));
}

TEST_F (ContentBrowserSearchTest, ATagRenameThatNeitherTheTaggingFileNorTheUserGroupsTakeNamesBothFiles)
{
    // "mine" is the user's own tag of a factory item (in the factory source's tagging file) and
    // sits in a group of the user's ("User.filter"); both files are in the settings folder, which
    // is write-protected. The rename is made in the filter or in the item pane's tag editor.
    const auto factoryName = giveAFactoryItemTheOwnTag ("mine");
    auto& b = makeBrowser();
    putTagInANewGroup (b, "mine", "Mood");
    ASSERT_NE (taxonomy().findGroup ("Mood"), nullptr);
    ASSERT_TRUE (taxonomy().findGroup ("Mood")->tags.contains ("mine"));
    const auto tagging = factory()->getUserTagging().getFile();
    ASSERT_TRUE (tagging.existsAsFile() && userFilter().existsAsFile());
    ASSERT_EQ (tagging.getParentDirectory(), userFilter().getParentDirectory());

    struct Case
    {
        const char* what;
        FilterComp& component;
        const char* title;
    };
    const Case cases[] = {
        { "in the filter", b.getFiltersEditor().filterComp, "Filter" },
        { "in the item pane", b.getItemInfo().tagEditor, "Tags and Filter" },
    };
    int toldBoth = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto shownBefore = taxonomy();
        juce::MemoryBlock taggingBefore, filterBefore;
        ASSERT_TRUE (tagging.loadFileAsData (taggingBefore) && userFilter().loadFileAsData (filterBefore));
        {
            const TestSupport::ScopedReadOnlyFolder readOnly (tagging.getParentDirectory());
            ASSERT_TRUE (readOnly.active);
            // As the tag's rename prompt does: the component's design first, then the browser.
            c.component.design = shownBefore;
            auto* group = c.component.design.findGroupWithTag ("mine");
            ASSERT_NE (group, nullptr);
            group->tags.set (group->tags.indexOf ("mine"), "ours");
            c.component.rebuildRows();
            b.handleTagRenamed (c.component, "mine", "ours");
            TestSupport::pumpMessages();

            auto* alert = b.getWriteFailureAlert();
            ASSERT_NE (alert, nullptr) << "the rename the files did not take was not told";
            const auto lines = juce::StringArray::fromLines (alert->getMessage().getText());
            const auto taggingLine = "\"" + tagging.getFullPathName() + "\" could not be written.";
            const auto filterLine = "\"" + userFilter().getFullPathName() + "\" could not be written.";
            EXPECT_TRUE (lines.contains (taggingLine)) << lines.joinIntoString ("\n");
            EXPECT_TRUE (lines.contains (filterLine)) << lines.joinIntoString ("\n");
            int fileLines = 0;
            for (const auto& shown : lines)
                fileLines += shown.endsWith ("could not be written.") ? 1 : 0;
            EXPECT_EQ (fileLines, 2) << lines.joinIntoString ("\n");
            // The item pane's edit fails in its tags, then in the user's groups: each has its heading.
            EXPECT_EQ (alert->getTitle(), juce::String (c.title));
            toldBoth += lines.contains (taggingLine) && lines.contains (filterLine) ? 1 : 0;
            alert->buttonClicked (alert->getDefaultButton());
            TestSupport::pumpMessages();
            EXPECT_EQ (b.getWriteFailureAlert(), nullptr);

            // What the files hold is shown: the old tag on the item and in the user's group.
            EXPECT_TRUE (taxonomy().equals (shownBefore)) << writeFilterDesign (taxonomy()).toXmlString();
            factory()->refresh (false);
            TestSupport::pumpMessages();
            EXPECT_TRUE (factory()->findItem (factoryName)->info.tags.contains ("mine"));
            EXPECT_FALSE (factory()->findItem (factoryName)->info.tags.contains ("ours"));
            juce::MemoryBlock taggingAfter, filterAfter;
            ASSERT_TRUE (tagging.loadFileAsData (taggingAfter) && userFilter().loadFileAsData (filterAfter));
            EXPECT_TRUE (taggingAfter == taggingBefore && filterAfter == filterBefore) << "a file changed";
        }
    }
    RecordProperty ("toldBoth", toldBoth);
}

TEST_F (ContentBrowserSearchTest, AFailureToldWhileAnotherIsOpenSitsUnderItsOwnHeading)
{
    // The settings folder holds the factory's tagging file (the user's own tag "mine" of a factory
    // item), the user's groups ("User.filter", where "mine" sits in "Mood") and the user's
    // favourites ("Kick"); it is write-protected. A tag rename fails in two files in turn, a save
    // over the favourite in other letters (which renames it) in one: each failure told while
    // another's message is open joins that message.
    giveAFactoryItemTheOwnTag ("mine");
    saveItem ("Kick", "1");
    auto& b = makeBrowser();
    putTagInANewGroup (b, "mine", "Mood");
    const auto tagging = factory()->getUserTagging().getFile();
    const auto favourites = user->getFavourites().getFile();
    ASSERT_EQ (tagging.getParentDirectory(), userFilter().getParentDirectory());
    ASSERT_EQ (favourites.getParentDirectory(), userFilter().getParentDirectory());
    const auto line = [] (const juce::File& file) { return "\"" + file.getFullPathName() + "\" could not be written."; };

    enum Edit { tagInItemPane, tagInFilter, favouriteSavedOver };
    struct Heading
    {
        juce::String title;
        juce::StringArray lines;
    };
    struct Case
    {
        const char* what;
        std::vector<Edit> edits;
        juce::String title;
        std::vector<Heading> headings;
    };
    const Case cases[] = {
        { "a favourite saved over", { favouriteSavedOver }, "Favorites", { { "Favorites", { line (favourites) } } } },
        { "a tag renamed in the filter", { tagInFilter }, "Filter", { { "Filter", { line (tagging), line (userFilter()) } } } },
        { "a tag renamed in the item pane", { tagInItemPane }, "Tags and Filter",
          { { "Tags", { line (tagging) } }, { "Filter", { line (userFilter()) } } } },
        { "a tag renamed in the item pane, then a favourite saved over", { tagInItemPane, favouriteSavedOver },
          "Tags, Filter and Favorites",
          { { "Tags", { line (tagging) } }, { "Filter", { line (userFilter()) } }, { "Favorites", { line (favourites) } } } },
        { "a favourite saved over, then a tag renamed in the filter", { favouriteSavedOver, tagInFilter }, "Favorites and Filter",
          { { "Favorites", { line (favourites) } }, { "Filter", { line (tagging), line (userFilter()) } } } },
    };

    int misplaced = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto kick = user->findItem ("Kick")->name;
        ASSERT_TRUE (user->setFavourite (kick, true));
        const auto shownBefore = taxonomy();
        {
            const TestSupport::ScopedReadOnlyFolder readOnly (userFilter().getParentDirectory());
            ASSERT_TRUE (readOnly.active);
            for (const auto edit : c.edits)
            {
                if (edit == favouriteSavedOver)
                {
                    b.saveOverExisting (kick == "Kick" ? "kick" : "Kick");
                }
                else
                {
                    // As the tag's rename prompt does: the component's design first, then the browser.
                    auto& component = edit == tagInItemPane ? b.getItemInfo().tagEditor : b.getFiltersEditor().filterComp;
                    component.design = shownBefore;
                    auto* group = component.design.findGroupWithTag ("mine");
                    ASSERT_NE (group, nullptr);
                    group->tags.set (group->tags.indexOf ("mine"), "ours");
                    component.rebuildRows();
                    b.handleTagRenamed (component, "mine", "ours");
                }
                TestSupport::pumpMessages();
            }

            auto* alert = b.getWriteFailureAlert();
            ASSERT_NE (alert, nullptr);
            // One heading alone is the message users know: its lines under its title.
            juce::StringArray parts;
            for (const auto& heading : c.headings)
                parts.add (c.headings.size() == 1 ? heading.lines.joinIntoString ("\n")
                                                  : heading.title + ":\n" + heading.lines.joinIntoString ("\n"));
            const auto expected = parts.joinIntoString ("\n\n");
            EXPECT_EQ (alert->getTitle(), c.title);
            EXPECT_EQ (alert->getMessage().getText(), expected);
            misplaced += alert->getTitle() == c.title && alert->getMessage().getText() == expected ? 0 : 1;
            alert->buttonClicked (alert->getDefaultButton());
            TestSupport::pumpMessages();
            EXPECT_EQ (b.getWriteFailureAlert(), nullptr);
            EXPECT_TRUE (taxonomy().equals (shownBefore));
        }
        // Writable again: the favourites file lets the old name go.
        user->refresh (true);
        TestSupport::pumpMessages();
    }
    RecordProperty ("misplaced", misplaced);
}
