#pragma once

#include "browser/FilterGroupComp.h"
#include "content/FilterDesign.h"
#include "gui/AlertWindow.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/InputTextWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Shows one filter design as a stack of group rows, keeps the state of every tag button, and
    edits the design through its tag and group menus and name prompts. The filter pane uses it
    to select tags, the item pane to assign them; the flags below make the difference.

    Groups of readOnlyDesign (the factory design) and their tags are never edited. Menus and
    prompts refer to their tag or group by name, so they survive rebuilt rows. Message thread. */
class FilterComp : public juce::Component,
                   public Orvo::AlertWindow::Caller
{
public:
    FilterComp();
    ~FilterComp() override;

    std::function<void()> onTagStatesChanged;
    std::function<void (const FilterComp&, juce::StringRef enteredText)> onTagAdded;
    std::function<void (const FilterComp&, const juce::String& oldName, const juce::String& newName)> onTagRenamed;
    /** An empty group name: the tag was removed. */
    std::function<void (const FilterComp&, const juce::String& tag, const juce::String& groupName)> onTagMoved;
    std::function<void (const FilterComp&)> onGroupAdded;
    std::function<void (const FilterComp&, const juce::String& oldName, const juce::String& newName)> onGroupRenamed;
    std::function<void (const FilterComp&, const juce::String& groupName)> onGroupMoved;
    std::function<void (const FilterComp&, const juce::String& groupName)> onGroupRemoved;
    std::function<void()> onOperatorChanged;

    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    FilterDesign design;
    juce::OwnedArray<FilterGroupComp> rows;
    FilterDesign readOnlyDesign;
    bool groupsEditable = false;
    int width = 0;
    bool tagsEnabled = false;
    bool showMarks = false;
    bool menusEnabled = false;
    juce::StringArray onTags, mixedTags;
    juce::StringArray initialOnTags, initialMixedTags;
    juce::StringArray lockedTags;
    bool showOperators = false;
    std::unique_ptr<Orvo::InputTextWindow> newGroupPrompt, newTagPrompt, renameGroupPrompt, renameTagPrompt;
    FilterGroupComp* menuGroupRow = nullptr;
    juce::String menuGroupName;
    juce::String menuTag;

    /** Menu ids. */
    enum MenuId
    {
        renameId = 1,
        removeId = 2,
        moveUpId = 3,
        moveDownId = 4,
        addTagId = 5,
        moveToFirstId = 100
    };

    void setTagStates (bool enabled, bool marks, const juce::StringArray& on, const juce::StringArray& mixed,
                       const juce::StringArray& locked);
    void rebuildRows();
    void updateRows();
    void updateRow (FilterGroupComp& row);
    void layoutRows();
    juce::StringArray collectTagsWithState (TagState state) const;

    /** Opens the tag menu of the button (only with menusEnabled); its choice arrives later. */
    void showTagMenu (FilterTagComp& button);
    /** Opens the group menu of the row; its choice arrives later. */
    void showGroupMenu (FilterGroupComp& row);
    void promptNewGroup();

    /** The menus as shown, for the tag or group they are opened for. */
    juce::PopupMenu createTagMenu (const juce::String& tag) const;
    juce::PopupMenu createGroupMenu (const juce::String& groupName) const;
    /** What a choice of the last tag or group menu does (0: dismissed). */
    void tagMenuChosen (int result);
    void groupMenuChosen (int result);

    void alertClosed (Orvo::AlertWindow* alert, int result) override;
    void childBoundsChanged (juce::Component*) override;

    /** The row of the group of that exact name; null when none. */
    FilterGroupComp* findRow (const juce::String& groupName) const;

    /** The black origin icon of a group row (factory or user), read once for every row this view
        builds; rows copy it. */
    const juce::Drawable* getGroupIcon (bool factory);

private:
    bool isFactoryTag (const juce::String& tag) const { return readOnlyDesign.findGroupWithTag (tag) != nullptr; }
    bool isFixedGroup (const juce::String& groupName) const;
    std::unique_ptr<Orvo::InputTextWindow> openPrompt (const juce::String& title, const juce::String& prompt,
                                                       const juce::String& initialText, const juce::StringArray& names,
                                                       const juce::String& refusedText);
    void promptNewTag();
    void promptRenameTag();
    void promptRenameGroup();

    juce::String renameTagOldName, renameGroupOldName;
    bool layingOut = false;
    std::unique_ptr<juce::Drawable> factoryIcon, userIcon;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FilterComp)
};
