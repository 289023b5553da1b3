/*
 * Shows a tag design as one row per group, stacked from the top, with on, mixed and locked tag
 * states handed down to every row, and edits the design through popup menus and name prompts.
 * After each edit the rows are rebuilt from design and laid out to width, and the component sizes
 * itself to their total height. Menus are shown asynchronously, and the chosen id is checked
 * against a menu built afresh before the design is changed. A prompt is held in its member until
 * alertClosed applies the typed name and reports the edit through the matching callback.
 */
#include "browser/FilterComp.h"

#include "browser/BrowserIcons.h"
#include "browser/TagAndGroupNamesInputFilter.h"
#include "content/StringLists.h"
#include "content/TagsText.h"

namespace
{
/** Whether the menu (or one of its sub-menus) offers the id, enabled. */
bool offers (const juce::PopupMenu& menu, int id)
{
    // A sub-menu is searched only when it is enabled, so an id inside a disabled "Move to" reads
    // as not offered.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr && item.isEnabled && offers (*item.subMenu, id))
            return true;
        // The first item carrying the id decides: a disabled item ends the search with false. Id
        // 0, the result of a dismissed menu, is never offered.
        if (item.itemID == id && id != 0)
            return item.isEnabled;
    }
    return false;
}
} // namespace

// Keyboard focus is wanted so that alertClosed can give it back here after a prompt.
FilterComp::FilterComp()
{
    setWantsKeyboardFocus (true);
}

FilterComp::~FilterComp()
{
    newGroupPrompt.reset();
    newTagPrompt.reset();
    renameGroupPrompt.reset();
    renameTagPrompt.reset();
    rows.clear();
}

// The current on and mixed lists start equal to the initial ones, and updateRow hands both sets to
// every row.
void FilterComp::setTagStates (bool enabled, bool marks, const juce::StringArray& on, const juce::StringArray& mixed,
                               const juce::StringArray& locked)
{
    tagsEnabled = enabled;
    showMarks = marks;
    initialOnTags = onTags = on;
    initialMixedTags = mixedTags = mixed;
    lockedTags = locked;
    updateRows();
}

// menuGroupRow is cleared before the rows are dropped, so it never points at a removed row.
void FilterComp::rebuildRows()
{
    menuGroupRow = nullptr;
    rows.clear();
    for (auto& group : design.groups)
    {
        auto* row = rows.add (new FilterGroupComp (*this, group));
        updateRow (*row);
        addAndMakeVisible (row);
    }
    layoutRows();
}

void FilterComp::updateRows()
{
    for (auto* row : rows)
        updateRow (*row);
    layoutRows();
}

void FilterComp::updateRow (FilterGroupComp& row)
{
    const auto& group = row.getGroup();
    // Editable only when groups are editable, the group has a name, and no group of that name
    // exists in readOnlyDesign; setEditable runs only on a change.
    const bool editable = groupsEditable && group.name.isNotEmpty() && readOnlyDesign.findGroup (group.name) == nullptr;
    if (row.isEditable() != editable)
        row.setEditable (editable);
    row.updateTagStates (tagsEnabled, showMarks, onTags, mixedTags, lockedTags, initialOnTags, initialMixedTags);
    // The operator button shows only when operators are on and the group holds two or more tags.
    row.operatorButton.setVisible (showOperators && group.tags.size() > 1);
}

void FilterComp::layoutRows()
{
    // Positioning and sizing rows fires childBoundsChanged; the guard, restored on exit, keeps
    // that from starting a nested layout.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);
    int y = 0;
    for (auto* row : rows)
    {
        // A row is laid out again only when the width has changed. With rows 30 and 50 high, the
        // tops are 0 and 40, and the height is 100, the trailing 10 included.
        if (row->width != width)
        {
            row->width = width;
            row->layoutRow();
        }
        row->setTopLeftPosition (0, y);
        y += row->getHeight() + 10;
    }
    setSize (width, y);
}

// A row that resizes itself outside layoutRows makes the stack re-flow.
void FilterComp::childBoundsChanged (juce::Component*)
{
    if (! layingOut)
        layoutRows();
}

// Each tag is listed once; the comparison is case-sensitive, so "Drum" and "drum" both appear.
juce::StringArray FilterComp::collectTagsWithState (TagState state) const
{
    juce::StringArray tags;
    for (const auto* row : rows)
        for (const auto* button : row->tagButtons)
            if (button->state == state)
                tags.addIfNotAlreadyThere (button->getTag(), false);
    return tags;
}

FilterGroupComp* FilterComp::findRow (const juce::String& groupName) const
{
    for (auto* row : rows)
        if (row->getGroup().name == groupName)
            return row;
    return nullptr;
}

// Each icon is made on its first request and then kept in its member, which owns it.
const juce::Drawable* FilterComp::getGroupIcon (bool factory)
{
    auto& icon = factory ? factoryIcon : userIcon;
    if (icon == nullptr)
        icon = factory ? BrowserIcons::factory() : BrowserIcons::person();
    return icon.get();
}

// The unnamed group and any group named in readOnlyDesign are fixed.
bool FilterComp::isFixedGroup (const juce::String& groupName) const
{
    return groupName.isEmpty() || readOnlyDesign.findGroup (groupName) != nullptr;
}

//==================================================================================================
juce::PopupMenu FilterComp::createTagMenu (const juce::String& tag) const
{
    // A factory tag still gets every item, but disabled.
    const bool editable = ! isFactoryTag (tag);
    const auto* current = design.findGroupWithTag (tag);
    const auto readOnlyNames = readOnlyDesign.getGroupNames();

    juce::PopupMenu menu;
    menu.addItem (renameId, "Rename", editable);

    juce::PopupMenu moveTo;
    if (editable)
        for (int i = 0; i < design.groups.size(); ++i)
        {
            const auto& group = design.groups.getReference (i);
            if (group.name.isNotEmpty() && &group != current && ! readOnlyNames.contains (group.name))
                moveTo.addItem (moveToFirstId + i, group.name);
        }
    const bool canMove = editable && moveTo.getNumItems() > 0;
    menu.addSubMenu ("Move to", moveTo, canMove);

    // Only a tag in a named group can be removed.
    menu.addItem (removeId, "Remove", editable && current != nullptr && current->name.isNotEmpty());
    return menu;
}

void FilterComp::showTagMenu (FilterTagComp& button)
{
    if (! menusEnabled)
        return;
    // The tag is kept in menuTag because the choice arrives later, in tagMenuChosen.
    menuTag = button.getTag();
    auto menu = createTagMenu (menuTag);
    menu.setLookAndFeel (&getLookAndFeel());
    // The weak reference makes a choice arriving after this component is gone do nothing.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [safe = juce::WeakReference<FilterComp> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->tagMenuChosen (result);
                        });
}

void FilterComp::tagMenuChosen (int result)
{
    // The menu is asked again by name: a choice that the design no longer allows (the tag or
    // group went away or changed meanwhile) does nothing.
    if (! offers (createTagMenu (menuTag), result))
        return;

    if (result == renameId)
    {
        promptRenameTag();
    }
    else if (result == removeId)
    {
        // Exactly this tag: a tag differing only in letter case stays.
        if (auto* group = design.findGroupWithTag (menuTag); group != nullptr && ! isFactoryTag (menuTag))
        {
            group->tags.removeString (menuTag, false);
            rebuildRows();
            if (onTagMoved != nullptr)
                onTagMoved (*this, menuTag, {});
        }
    }
    else if (result >= moveToFirstId)
    {
        const int index = result - moveToFirstId;
        // The index and target are checked again against the current design before anything moves.
        if (index >= design.groups.size() || isFactoryTag (menuTag))
            return;
        const auto target = design.groups.getReference (index).name;
        if (target.isEmpty() || readOnlyDesign.getGroupNames().contains (target))
            return;
        if (design.moveTagToGroup (menuTag, target))
        {
            rebuildRows();
            if (onTagMoved != nullptr)
                onTagMoved (*this, menuTag, target);
        }
    }
}

juce::PopupMenu FilterComp::createGroupMenu (const juce::String& groupName) const
{
    const bool fixed = isFixedGroup (groupName);
    const auto names = design.getGroupNames();
    const int index = names.indexOf (groupName);
    const auto* group = design.findGroup (groupName);
    // The last index, minus one when the last group is unnamed. With groups [read-only, A, B,
    // unnamed] and one read-only group, A can only move down and B can only move up.
    int lastUserIndex = design.groups.size() - 1;
    if (! design.groups.isEmpty() && design.groups.getReference (lastUserIndex).name.isEmpty())
        --lastUserIndex;

    juce::PopupMenu menu;
    menu.addItem (addTagId, "Add tag", ! fixed);
    menu.addSeparator();
    menu.addItem (renameId, "Rename", ! fixed);
    // Only a group with no tags can be removed.
    menu.addItem (removeId, "Remove", ! fixed && group != nullptr && group->tags.isEmpty());
    menu.addSeparator();
    menu.addItem (moveUpId, "Move up", ! fixed && index > readOnlyDesign.groups.size());
    menu.addItem (moveDownId, "Move down", ! fixed && index >= 0 && index < lastUserIndex);
    return menu;
}

void FilterComp::showGroupMenu (FilterGroupComp& row)
{
    // The name and row are kept for the asynchronous choice; groupMenuChosen clears the row.
    menuGroupName = row.getGroup().name;
    menuGroupRow = &row;
    auto menu = createGroupMenu (menuGroupName);
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&row.nameLabel),
                        [safe = juce::WeakReference<FilterComp> (this)] (int result)
                        {
                            if (safe != nullptr)
                                safe->groupMenuChosen (result);
                        });
}

void FilterComp::groupMenuChosen (int result)
{
    // As for tags: only what the menu would offer now.
    const bool refused = ! offers (createGroupMenu (menuGroupName), result);
    if (result == renameId && ! refused)
    {
        promptRenameGroup();
    }
    else if (result == removeId && ! refused)
    {
        if (const auto* group = design.findGroup (menuGroupName); group != nullptr && group->tags.isEmpty())
        {
            // The name is copied before removal, because group points into the array that removeIf
            // changes.
            const auto name = group->name;
            // Matched by address, so only this group goes, whatever the other names.
            design.groups.removeIf ([group] (const TagGroup& g) { return &g == group; });
            rebuildRows();
            if (onGroupRemoved != nullptr)
                onGroupRemoved (*this, name);
        }
    }
    else if ((result == moveUpId || result == moveDownId) && ! refused)
    {
        // The step is -1 for up and +1 for down; nothing is rebuilt or reported when moveGroup
        // returns false.
        if (design.moveGroup (menuGroupName, result == moveUpId ? -1 : 1))
        {
            rebuildRows();
            if (onGroupMoved != nullptr)
                onGroupMoved (*this, menuGroupName);
        }
    }
    else if (result == addTagId && ! refused)
    {
        promptNewTag();
    }
    // Cleared for every result, a dismissed menu or a refused choice included.
    menuGroupRow = nullptr;
}

//==================================================================================================
std::unique_ptr<Orvo::InputTextWindow> FilterComp::openPrompt (const juce::String& title, const juce::String& prompt,
                                                               const juce::String& initialText,
                                                               const juce::StringArray& names,
                                                               const juce::String& refusedText)
{
    // Every prompt uses the same input filter and is shown at once; the caller keeps the window
    // until alertClosed.
    auto window = std::make_unique<Orvo::InputTextWindow> (*this, title, prompt, initialText, names, refusedText,
                                                           std::make_unique<TagAndGroupNamesInputFilter>());
    window->show (*this);
    return window;
}

void FilterComp::promptNewGroup()
{
    const auto names = design.getGroupNames();
    // Resetting first closes a prompt of the same kind that is still open before the new one is
    // made.
    newGroupPrompt.reset();
    newGroupPrompt = openPrompt ("New Group", "Enter name:", makeUniqueName (names, "My Group"), names,
                                 "Group already exists.");
}

void FilterComp::promptNewTag()
{
    const auto tags = design.getAllTags();
    newTagPrompt.reset();
    newTagPrompt = openPrompt ("New Tag", "Enter name:", makeUniqueName (tags, "My Tag"), tags, "Tag already exists.");
}

void FilterComp::promptRenameTag()
{
    // The old name is kept apart from menuTag, which another tag menu may change while this prompt
    // is open.
    renameTagOldName = menuTag;
    renameTagPrompt.reset();
    renameTagPrompt = openPrompt ("Rename Tag", "Enter new name:", menuTag, design.getAllTags(), "Tag already exists.");
}

void FilterComp::promptRenameGroup()
{
    renameGroupOldName = menuGroupName;
    renameGroupPrompt.reset();
    renameGroupPrompt = openPrompt ("Rename group", "Enter new name:", menuGroupName, design.getGroupNames(),
                                    "Group already exists.");
}

void FilterComp::alertClosed (Orvo::AlertWindow* alert, int result)
{
    const bool ok = result == Orvo::AlertWindow::ok;

    // The prompt is identified by its pointer, and its text is read before the reset destroys the
    // window.
    if (alert == newGroupPrompt.get())
    {
        const auto text = newGroupPrompt->getText();
        newGroupPrompt.reset();
        // The name is checked again, because the design may have changed while the prompt was
        // open.
        if (ok && text.isNotEmpty() && design.findGroup (text) == nullptr)
        {
            design.addGroup (text, {}, TagsOperator::Any);
            rebuildRows();
            if (onGroupAdded != nullptr)
                onGroupAdded (*this);
        }
    }
    else if (alert == newTagPrompt.get())
    {
        const auto text = newTagPrompt->getText();
        newTagPrompt.reset();
        if (ok)
        {
            // A text such as ":" or "x:" gives only empty pieces; a tag another group holds
            // would break the rule that a tag lives in one group.
            juce::StringArray tags;
            for (const auto& tag : parseTagsText (text))
                if (tag.isNotEmpty() && ! tags.contains (tag))
                    if (const auto* holder = design.findGroupWithTag (tag); holder == nullptr || holder->name == menuGroupName)
                        tags.add (tag);
            // The tags go to menuGroupName, the group whose menu offered "Add tag"; the callback
            // then receives the text as typed.
            if (design.addTagsToGroup (tags, menuGroupName))
            {
                rebuildRows();
                if (onTagAdded != nullptr)
                    onTagAdded (*this, text);
            }
        }
    }
    else if (alert == renameTagPrompt.get())
    {
        const auto newName = renameTagPrompt->getText();
        renameTagPrompt.reset();
        const auto& oldName = renameTagOldName;
        auto* group = design.findGroupWithTag (oldName);
        // Every condition is checked again at close: the tag still exists, is not a factory tag,
        // and no group holds the new name.
        if (ok && group != nullptr && newName.isNotEmpty() && ! isFactoryTag (oldName)
            && design.findGroupWithTag (newName) == nullptr)
        {
            group->tags.set (group->tags.indexOf (oldName), newName);
            rebuildRows();
            if (onTagRenamed != nullptr)
                onTagRenamed (*this, oldName, newName);
        }
    }
    else if (alert == renameGroupPrompt.get())
    {
        const auto newName = renameGroupPrompt->getText();
        renameGroupPrompt.reset();
        const auto oldName = renameGroupOldName;
        auto* group = design.findGroup (oldName);
        const auto* clash = design.findGroup (newName);
        // A clash with the group itself is allowed, so confirming an unchanged name still passes
        // and is reported.
        if (ok && group != nullptr && newName.isNotEmpty() && ! isFixedGroup (oldName) && (clash == nullptr || clash == group))
        {
            group->name = newName;
            rebuildRows();
            if (onGroupRenamed != nullptr)
                onGroupRenamed (*this, oldName, newName);
        }
    }
    else
    {
        // An alert that is none of the prompts leaves the focus where it is.
        return;
    }

    // Focus comes back to the component only while it is showing.
    if (isShowing())
        grabKeyboardFocus();
}
