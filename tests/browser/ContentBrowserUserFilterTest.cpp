// Two instances of the plug-in (two tracks) share a kind's "User.filter": a group one adds is
// not written away by the other's next delivery, and shows in the other.

#include "BrowserFixture.h"

#include "support/ScopedReadOnlyFolder.h"

#include <functional>

using namespace BrowserTests;

namespace
{
class UserFilterTest : public BrowserFixture
{
protected:
    UserFilterTest() : BrowserFixture (false, ".tsp") {}

    juce::File userFilter() { return plugin.getContentSettingsFolder (0).getChildFile ("User.filter"); }
};
} // namespace

TEST_F (UserFilterTest, AGroupAddedByOneInstanceSurvivesTheOthersSaveAndShowsThere)
{
    saveItem ("Kick", "61", { "Punchy" });
    auto& first = makeBrowser (true);

    // The second instance, on the same folders, built while the file had no group "Mine".
    PluginTests::MainKindPlugin otherPlugin { root.folder };
    otherPlugin.presetExtension = ".tsp";
    otherPlugin.setUp();
    BasePluginEditor otherEditor { otherPlugin };
    otherEditor.setBounds (0, 0, 1000, 700);
    auto second = std::make_unique<ContentBrowser> (otherEditor, 0, ContentBrowser::Texts { "main", "preset", "presets" });
    otherEditor.addChildComponent (second.get());
    second->setSize (900, 630);
    TestSupport::pumpMessages();
    ASSERT_EQ (second->getFiltersEditor().taxonomy.findGroup ("Mine"), nullptr);

    // The first adds the group "Mine" and takes "Punchy" into it, as its filter's edits do.
    auto edited = first.getFiltersEditor().taxonomy;
    ASSERT_NE (edited.findGroup ({}), nullptr) << "Punchy starts unassigned";
    edited.addGroup ("Mine", {}, TagsOperator::Any);
    edited.moveTagToGroup ("Punchy", "Mine");
    ASSERT_NE (edited.findGroup ("Mine"), nullptr);
    first.getTaxonomyUpdate().post (edited);
    TestSupport::pumpMessages();
    ASSERT_NE (readFilterDesignText (userFilter().loadFileAsString()).findGroup ("Mine"), nullptr);

    // The second saves an item with a tag no group holds: its refresh posts a taxonomy and the
    // delivery writes the file.
    auto* otherUser = otherPlugin.getUserContentSource (0);
    otherPlugin.getParameterManager().setText (2, "5");
    ASSERT_TRUE (otherUser->saveItem ("Snare"));
    ASSERT_TRUE (otherUser->setItemTags ("Snare", { "Fresh" }));
    otherUser->refresh (true);
    TestSupport::pumpMessages();

    const auto written = readFilterDesignText (userFilter().loadFileAsString());
    const auto* mine = written.findGroup ("Mine");
    ASSERT_NE (mine, nullptr) << userFilter().loadFileAsString();
    EXPECT_EQ (mine->tags, juce::StringArray ("Punchy"));
    const auto& shown = second->getFiltersEditor().taxonomy;
    ASSERT_NE (shown.findGroup ("Mine"), nullptr);
    EXPECT_EQ (shown.findGroup ("Mine")->tags, juce::StringArray ("Punchy"));
    ASSERT_NE (shown.findGroup ({}), nullptr);
    EXPECT_TRUE (shown.findGroup ({})->tags.contains ("Fresh"));
    EXPECT_FALSE (shown.findGroup ({})->tags.contains ("Punchy"));
    EXPECT_NE (second->getFiltersEditor().filterComp.design.findGroup ("Mine"), nullptr);

    second.reset();
}

TEST_F (UserFilterTest, AGroupEditThatCannotBeWrittenIsToldAndTheFilterShowsTheFileAgain)
{
    // The user's groups are kept in "User.filter", in the settings folder; that folder is
    // write-protected. The file already holds an earlier group.
    saveItem ("Kick", "61", { "Punchy", "Dry" });
    auto& contentBrowser = makeBrowser (true);
    auto& filters = contentBrowser.getFiltersEditor();
    const auto deliver = [&] (const FilterDesign& design) {
        contentBrowser.getTaxonomyUpdate().post (design);
        TestSupport::pumpMessages();
    };
    auto earlier = filters.taxonomy;
    earlier.addGroup ("Earlier", {}, TagsOperator::Any);
    earlier.moveTagToGroup ("Dry", "Earlier");
    deliver (earlier);
    ASSERT_NE (readFilterDesignText (userFilter().loadFileAsString()).findGroup ("Earlier"), nullptr);
    juce::MemoryBlock before;
    ASSERT_TRUE (userFilter().loadFileAsData (before));
    const auto settings = userFilter().getParentDirectory();
    const auto filesBefore = settings.getNumberOfChildFiles (juce::File::findFiles, "*");

    using Edit = std::function<void (FilterDesign&)>;
    struct Case
    {
        const char* what;
        Edit edit;
        const char* group; // present in the file once written, absent before
    };
    const Case cases[] = {
        { "a group added with a tag",
          [] (FilterDesign& d) {
              d.addGroup ("Mine", {}, TagsOperator::Any);
              d.moveTagToGroup ("Punchy", "Mine");
          },
          "Mine" },
        { "a group renamed", [] (FilterDesign& d) { d.findGroup ("Earlier")->name = "Later"; }, "Later" },
        { "a tag moved out of its group", [] (FilterDesign& d) { d.moveTagToGroup ("Dry", {}); }, nullptr },
    };

    int told = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto shownBefore = filters.taxonomy;
        ASSERT_NE (shownBefore.findGroup ("Earlier"), nullptr);
        auto edited = filters.taxonomy;
        c.edit (edited);
        ASSERT_FALSE (edited.equals (shownBefore));
        {
            const TestSupport::ScopedReadOnlyFolder readOnly (settings);
            ASSERT_TRUE (readOnly.active);
            deliver (edited);

            auto* alert = contentBrowser.getWriteFailureAlert();
            EXPECT_NE (alert, nullptr) << "the groups that cannot be kept were not told";
            if (alert != nullptr)
            {
                ++told;
                EXPECT_EQ (alert->getTitle(), "Filter");
                EXPECT_EQ (alert->getMessage().getText(), "\"" + userFilter().getFullPathName() + "\" could not be written.");
                alert->buttonClicked (alert->getDefaultButton());
                TestSupport::pumpMessages();
            }
            EXPECT_EQ (contentBrowser.getWriteFailureAlert(), nullptr);

            // The filter shows what the file holds, and the file is whole.
            EXPECT_TRUE (filters.taxonomy.equals (shownBefore)) << writeFilterDesign (filters.taxonomy).toXmlString();
            juce::MemoryBlock after;
            ASSERT_TRUE (userFilter().loadFileAsData (after));
            EXPECT_TRUE (after == before) << "the file changed";
            EXPECT_EQ (settings.getNumberOfChildFiles (juce::File::findFiles, "*"), filesBefore) << "a temporary was left";

            // A refresh that finds a new tag writes nothing of the user's: nothing to tell.
            saveItem ("Snare", "62", { juce::String ("Fresh ") + c.what });
            contentBrowser.refresh();
            TestSupport::pumpMessages();
            EXPECT_EQ (contentBrowser.getWriteFailureAlert(), nullptr) << "a refresh that lost nothing was told";
            ASSERT_NE (filters.taxonomy.findGroup ({}), nullptr);
            EXPECT_TRUE (filters.taxonomy.findGroup ({})->tags.contains (juce::String ("Fresh ") + c.what));
        }

        // Writable again: the same edit is written and told nothing.
        auto again = filters.taxonomy;
        c.edit (again);
        deliver (again);
        EXPECT_EQ (contentBrowser.getWriteFailureAlert(), nullptr) << "a write that succeeded was told";
        const auto written = readFilterDesignText (userFilter().loadFileAsString());
        if (c.group != nullptr)
            EXPECT_NE (written.findGroup (c.group), nullptr);
        else
            EXPECT_EQ (written.findGroupWithTag ("Dry"), nullptr);

        // The next case starts from the earlier file.
        ASSERT_TRUE (userFilter().replaceWithData (before.getData(), before.getSize()));
        contentBrowser.refresh();
        TestSupport::pumpMessages();
    }
    RecordProperty ("told", told);
}
