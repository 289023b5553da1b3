/*
 * Exercises a FilterComp's tag and group menus without showing them. A fixture fills a read-only
 * factory design (Genre, Mood) and an editable design that copies it and adds the user groups Mine
 * and Second plus a group with no name. The tests walk the built PopupMenus for enabled states,
 * call the chosen-item handlers with menu ids, and close prompts through alertClosed. describe()
 * flattens the design into "group:tag|tag,..." so each edit compares as one string, and the move,
 * add and remove callbacks are recorded to show which choices took effect. A last test covers the
 * input filter on typed or pasted names.
 */
#include "BrowserTestHelpers.h"

#include "browser/FilterComp.h"
#include "browser/TagAndGroupNamesInputFilter.h"

#include <gtest/gtest.h>

using namespace BrowserTests;

namespace
{
/** Item id -> (text, enabled) of a menu and its sub-menus; a sub-menu is listed under its text
    with id 0. */
struct MenuEntry
{
    juce::String text;
    int id;
    bool enabled;
    // Filled only for an entry with a sub-menu, with each sub-item as "text=id", for example
    // "Mine=102".
    juce::StringArray subItems;
};

// Walks only the top level and skips separators; sub-menu items are folded into subItems, so
// indexes into the result count top-level items only.
std::vector<MenuEntry> walk (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        MenuEntry entry { item.text, item.itemID, item.isEnabled, {} };
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                entry.subItems.add (sub.getItem().text + "=" + juce::String (sub.getItem().itemID));
        entries.push_back (entry);
    }
    return entries;
}

// Returns the first entry with that text; the throw makes a missing entry fail the test instead of
// reading past the list.
const MenuEntry& entry (const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (const auto& e : entries)
        if (e.text == text)
            return e;
    throw std::runtime_error ("no such entry");
}

struct MenusFixture : ::testing::Test
{
    MenusFixture()
    {
        comp.readOnlyDesign.addGroup ("Genre", { "House", "Kick" }, TagsOperator::Any);
        comp.readOnlyDesign.addGroup ("Mood", { "Dark" }, TagsOperator::Any);
        // The user design starts as a copy of the factory groups, so its groups run Genre 0, Mood
        // 1, Mine 2, Second 3, then the group with no name at 4.
        comp.design = comp.readOnlyDesign;
        // "kick" differs from the factory "Kick" only in case, which the tests use to check that
        // tag actions match exact case.
        comp.design.addGroup ("Mine", { "kick", "Warm" }, TagsOperator::Any);
        comp.design.addGroup ("Second", {}, TagsOperator::Any);
        comp.design.addGroup ("", { "Loose" }, TagsOperator::Any);
        comp.width = 300;
        comp.groupsEditable = comp.menusEnabled = true;
        comp.rebuildRows();
        comp.setTagStates (true, false, {}, {}, {});
        comp.onTagMoved = [this] (const FilterComp&, const juce::String& tag, const juce::String& group)
        { moves.add (tag + ">" + group); };
    }

    juce::String describe() const
    {
        juce::StringArray parts;
        for (const auto& g : comp.design.groups)
            parts.add (g.name + ":" + g.tags.joinIntoString ("|"));
        return parts.joinIntoString (",");
    }

    FilterComp comp;
    juce::StringArray moves;
};
} // namespace

TEST_F (MenusFixture, TagMenuEnabledStates)
{
    struct Case
    {
        const char* tag;
        bool rename, moveTo, remove;
        const char* targets;
    };
    // Targets leave out factory groups, the group with no name and the tag's own group. Their ids
    // are moveToFirstId plus the group's index: Second, index 3, is listed as 103 and chosen below
    // as moveToFirstId + 3.
    const Case cases[] = {
        { "House", false, false, false, "" },                  // factory tag
        { "Kick", false, false, false, "" },                   // factory tag with a user twin
        { "Loose", true, true, false, "Mine=102|Second=103" },  // unnamed group
        { "kick", true, true, true, "Second=103" },             // user tag
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tag);
        const auto entries = walk (comp.createTagMenu (c.tag));
        // All three entries are always present; a case only changes which are enabled.
        ASSERT_EQ (entries.size(), 3u);
        EXPECT_EQ (entries[0].text, "Rename");
        EXPECT_EQ (entries[0].id, FilterComp::renameId);
        EXPECT_EQ (entries[0].enabled, c.rename);
        EXPECT_EQ (entries[1].text, "Move to");
        EXPECT_EQ (entries[1].enabled, c.moveTo);
        EXPECT_EQ (entries[1].subItems.joinIntoString ("|"), c.targets);
        EXPECT_EQ (entries[2].text, "Remove");
        EXPECT_EQ (entries[2].id, FilterComp::removeId);
        EXPECT_EQ (entries[2].enabled, c.remove);
    }

    // A tag of the only user group has nowhere to go.
    FilterComp lone;
    // With no factory design and a single group, there is no other group to list, so "Move to" is
    // disabled.
    lone.design.addGroup ("Only", { "t" }, TagsOperator::Any);
    EXPECT_FALSE (entry (walk (lone.createTagMenu ("t")), "Move to").enabled);
}

TEST_F (MenusFixture, GroupMenuEnabledStates)
{
    struct Case
    {
        const char* group;
        bool addTag, rename, remove, up, down;
    };
    // Only user groups are editable. Remove needs an empty group, so Mine, which has tags, cannot
    // be removed. Move up stops at the first user group, and Move down stops before the group with
    // no name.
    const Case cases[] = {
        { "Genre", false, false, false, false, false },
        { "", false, false, false, false, false },
        { "Mine", true, true, false, false, true },     // first user group, with tags
        { "Second", true, true, true, true, false },    // last before the unnamed group, empty
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.group);
        const auto entries = walk (comp.createGroupMenu (c.group));
        ASSERT_EQ (entries.size(), 5u);
        EXPECT_EQ (entry (entries, "Add tag").enabled, c.addTag);
        EXPECT_EQ (entry (entries, "Rename").enabled, c.rename);
        EXPECT_EQ (entry (entries, "Remove").enabled, c.remove);
        EXPECT_EQ (entry (entries, "Move up").enabled, c.up);
        EXPECT_EQ (entry (entries, "Move down").enabled, c.down);
        EXPECT_EQ (entry (entries, "Add tag").id, FilterComp::addTagId);
        EXPECT_EQ (entry (entries, "Move up").id, FilterComp::moveUpId);
        EXPECT_EQ (entry (entries, "Move down").id, FilterComp::moveDownId);
    }
}

// Tags that differ only in case: moving or removing the user's "kick" leaves the factory "Kick".
TEST_F (MenusFixture, MovingAndRemovingATagActsOnThatTagOnly)
{
    comp.menuTag = "kick";
    // moveToFirstId + 3 is Second, the group at index 3.
    comp.tagMenuChosen (FilterComp::moveToFirstId + 3);
    EXPECT_EQ (describe(), "Genre:House|Kick,Mood:Dark,Mine:Warm,Second:kick,:Loose");
    // Removal drops "kick" from the design entirely, yet it is reported through onTagMoved with an
    // empty group name, hence "kick>" in moves.
    comp.tagMenuChosen (FilterComp::removeId);
    EXPECT_EQ (describe(), "Genre:House|Kick,Mood:Dark,Mine:Warm,Second:,:Loose");
    EXPECT_EQ (moves, juce::StringArray ({ "kick>Second", "kick>" }));

    // Factory tags and targets are refused even when asked for directly.
    comp.menuTag = "Kick";
    comp.tagMenuChosen (FilterComp::removeId);
    comp.tagMenuChosen (FilterComp::moveToFirstId + 2);
    comp.menuTag = "Warm";
    // Index 0 is the factory Genre, 4 is the group with no name and 99 is past the end; none is a
    // valid target, so moves stays at two.
    comp.tagMenuChosen (FilterComp::moveToFirstId + 0);
    comp.tagMenuChosen (FilterComp::moveToFirstId + 4);
    comp.tagMenuChosen (FilterComp::moveToFirstId + 99);
    EXPECT_EQ (describe(), "Genre:House|Kick,Mood:Dark,Mine:Warm,Second:,:Loose");
    EXPECT_EQ (moves.size(), 2);
}

TEST_F (MenusFixture, GroupMenuChoices)
{
    juce::StringArray events;
    comp.onGroupMoved = [&events] (const FilterComp&, const juce::String& name) { events.add ("moved " + name); };
    comp.onGroupRemoved = [&events] (const FilterComp&, const juce::String& name) { events.add ("removed " + name); };

    // Dismissing the menu keeps the group's name but clears the row.
    comp.showGroupMenu (*comp.findRow ("Second"));
    juce::PopupMenu::dismissAllActiveMenus();
    TestSupport::pumpMessages();
    EXPECT_EQ (comp.menuGroupName, "Second");
    EXPECT_EQ (comp.menuGroupRow, nullptr);    // dismissed: handled, nothing done

    comp.menuGroupName = "Second";
    // Second moves above Mine; a second Move up is refused because Second is now the first user
    // group.
    comp.groupMenuChosen (FilterComp::moveUpId);
    EXPECT_EQ (describe(), "Genre:House|Kick,Mood:Dark,Second:,Mine:kick|Warm,:Loose");
    // Choices the menu would not offer now do nothing: past the factory groups, a group with
    // tags, a factory group.
    comp.groupMenuChosen (FilterComp::moveUpId);
    comp.menuGroupName = "Mine";
    comp.groupMenuChosen (FilterComp::removeId);
    // Mine now sits just before the group with no name, so Move down does nothing.
    comp.groupMenuChosen (FilterComp::moveDownId);
    comp.menuGroupName = "Genre";
    comp.groupMenuChosen (FilterComp::removeId);
    // Group names are matched regardless of case: "second" finds the empty group Second and
    // removes it, and the event carries the stored name.
    comp.menuGroupName = "second";
    comp.groupMenuChosen (FilterComp::removeId);
    EXPECT_EQ (events, juce::StringArray ({ "moved Second", "removed Second" }));
    EXPECT_EQ (describe(), "Genre:House|Kick,Mood:Dark,Mine:kick|Warm,:Loose");
}

TEST_F (MenusFixture, PromptsAndWhatTheyAdd)
{
    // With "My Group" taken, the prompt's suggested name gets the suffix " (1)".
    comp.design.addGroup ("My Group", {}, TagsOperator::Any);
    comp.promptNewGroup();
    ASSERT_NE (comp.newGroupPrompt, nullptr);
    EXPECT_EQ (comp.newGroupPrompt->getTitle(), "New Group");
    EXPECT_EQ (comp.newGroupPrompt->getText(), "My Group (1)");

    int added = 0;
    comp.onGroupAdded = [&added] (const FilterComp&) { ++added; };
    comp.alertClosed (comp.newGroupPrompt.get(), Orvo::AlertWindow::ok);
    EXPECT_EQ (comp.newGroupPrompt, nullptr);
    EXPECT_EQ (added, 1);
    EXPECT_NE (comp.design.findGroup ("My Group (1)"), nullptr);
    // The new group goes in before the group with no name, which stays last.
    EXPECT_TRUE (comp.design.groups.getLast().name.isEmpty());

    // New Tag: the entered text is a tags text; texts giving no tag add nothing.
    juce::StringArray entered;
    comp.onTagAdded = [&entered] (const FilterComp&, juce::StringRef text) { entered.add (text); };
    struct Case
    {
        const char* text;
        bool adds;
        const char* mineAfter;
    };
    // Texts that give no tag leave Mine unchanged and fire no onTagAdded. In "x:House|z" only z is
    // added, because House already belongs to Genre.
    const Case cases[] = {
        { ":", false, "kick|Warm" },          { "x:", false, "kick|Warm" },
        { "x:y", true, "kick|Warm|y" },        { "Fresh", true, "kick|Warm|y|Fresh" },
        { "x:House|z", true, "kick|Warm|y|Fresh|z" },    // a factory tag stays in its group
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        comp.menuGroupName = "Mine";
        comp.groupMenuChosen (FilterComp::addTagId);
        ASSERT_NE (comp.newTagPrompt, nullptr);
        EXPECT_EQ (comp.newTagPrompt->getTitle(), "New Tag");
        comp.newTagPrompt->getTextField().setText (c.text);
        const int before = entered.size();
        comp.alertClosed (comp.newTagPrompt.get(), Orvo::AlertWindow::ok);
        EXPECT_EQ (comp.newTagPrompt, nullptr);
        EXPECT_EQ (entered.size() - before, c.adds ? 1 : 0);
        EXPECT_EQ (comp.design.findGroup ("Mine")->tags.joinIntoString ("|"), c.mineAfter);
    }
    // onTagAdded receives the entered text as typed, not the tags parsed from it.
    EXPECT_EQ (entered[0], "x:y");

    // The New Tag prompt refuses a tag any group holds, whatever its case.
    comp.menuGroupName = "Mine";
    comp.groupMenuChosen (FilterComp::addTagId);
    // "HOUSE" matches the factory "House" when case is ignored, so the prompt refuses it.
    comp.newTagPrompt->getTextField().setText ("HOUSE");
    EXPECT_FALSE (comp.newTagPrompt->isValid());
    comp.alertClosed (comp.newTagPrompt.get(), Orvo::AlertWindow::cancel);

    // Rename group accepts its own name in another case.
    comp.menuGroupName = "Mine";
    comp.groupMenuChosen (FilterComp::renameId);
    ASSERT_NE (comp.renameGroupPrompt, nullptr);
    EXPECT_EQ (comp.renameGroupPrompt->getTitle(), "Rename group");
    comp.renameGroupPrompt->getTextField().setText ("MINE");
    // A group may be renamed to its own name in another case; the duplicate-name check skips the
    // group itself.
    EXPECT_TRUE (comp.renameGroupPrompt->isValid());
    comp.alertClosed (comp.renameGroupPrompt.get(), Orvo::AlertWindow::ok);
    EXPECT_NE (comp.findRow ("MINE"), nullptr);

    // Rename Tag of a factory tag changes nothing, of a user tag renames exactly it.
    comp.menuTag = "kick";
    comp.tagMenuChosen (FilterComp::renameId);
    ASSERT_NE (comp.renameTagPrompt, nullptr);
    EXPECT_EQ (comp.renameTagPrompt->getTitle(), "Rename Tag");
    comp.renameTagPrompt->getTextField().setText ("snare");
    comp.alertClosed (comp.renameTagPrompt.get(), Orvo::AlertWindow::ok);
    // "kick" is the first tag of MINE, so its new name takes that place, while the factory "Kick"
    // in Genre stays as it was.
    EXPECT_EQ (comp.design.findGroup ("MINE")->tags[0], "snare");
    EXPECT_EQ (comp.design.findGroup ("Genre")->tags, juce::StringArray ({ "House", "Kick" }));
}

TEST (TagAndGroupNamesInputFilterTest, PastedNamesLoseTheNineCharacters)
{
    TagAndGroupNamesInputFilter filter;
    int calls = 0;
    filter.callback = [&calls] { ++calls; };
    juce::TextEditor editor;
    EXPECT_EQ (filter.filterNewText (editor, "a|b;c,d/e\\f'g\"h<i>j:k"), "abcdefghij:k");
    EXPECT_EQ (calls, 1);
    // Text that loses nothing does not call back, so the count stays at one.
    EXPECT_EQ (filter.filterNewText (editor, "plain name"), "plain name");
    EXPECT_EQ (calls, 1);

    FilterComp comp;
    comp.design.addGroup ("G", {}, TagsOperator::Any);
    comp.menuGroupName = "G";
    comp.groupMenuChosen (FilterComp::addTagId);
    ASSERT_NE (comp.newTagPrompt, nullptr);
    comp.newTagPrompt->getTextField().selectAll();
    // Text inserted into the New Tag prompt's field passes through the same filter, so the angle
    // brackets and bar vanish.
    comp.newTagPrompt->getTextField().insertTextAtCaret ("<Dark|Warm>");
    EXPECT_EQ (comp.newTagPrompt->getText(), "DarkWarm");
}
