// Two instances of the plug-in (two tracks) share a kind's "User.filter": a group one adds is
// not written away by the other's next delivery, and shows in the other.

#include "BrowserFixture.h"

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
