#pragma once

#include "browser/BrowserPaneHost.h"
#include "browser/FilterComp.h"
#include "browser/IconButton.h"
#include "browser/PaneBlockHeader.h"
#include "content/ContentItem.h"
#include "content/FilterDesign.h"
#include "gui/AlertWindow.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/HorizontalLine.h"
#include "gui/MultiLineText.h"
#include "gui/TextEditorEx.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The right pane of a content browser: the current item of the results list, how many more are
    selected, and the tags, author and description of the whole selection, edited one section at
    a time and written back into the items' sources. Message thread. */
class ItemInfo : public juce::Component,
                 public Orvo::AlertWindow::Caller
{
public:
    /** What the results list last selected, as copies: it survives a new result set, and items
        are matched back to their sources by source and name (ignoring case). */
    class Selection
    {
    public:
        std::function<void()> onChanged;
        /** The current item; an empty item (no source) when there is none. */
        ContentItem current;
        juce::Array<ContentItem> items;

        bool hasCurrent() const noexcept { return current.source != nullptr; }
    };

    /** A section header: its title, the expand arrow and, for editable sections, an edit button
        that gives way to Cancel and OK while the section is edited. */
    class Header : public PaneBlockHeader
    {
    public:
        /** OK: an icon button whose tick has the scheme's button-background colour, on the colour of
            accepting buttons. */
        class ButtonOK : public IconButton
        {
        public:
            ButtonOK();
            ~ButtonOK() override;
            void lookAndFeelChanged() override;

        private:
            void tint();
            juce::SharedResourcePointer<GlobalGuiTheme> scheme;
            juce::Colour tinted { 0xff000000 };
        };

        Header (const juce::String& titleText, bool withEditButton);
        ~Header() override;

        std::function<void()> onEdit, onCancel, onOk;
        ButtonOK okButton;
        IconButton cancelButton;
        IconButton editButton;

        virtual void setEditing (bool editing);
        bool hasEditButton() const noexcept { return withEdit; }
        bool isEditing() const noexcept { return editing; }

        void lookAndFeelChanged() override;
        void resized() override;

    private:
        void finish (bool accepted);

        const bool withEdit;
        bool editing = false;
    };

    explicit ItemInfo (BrowserPaneHost* browser);
    ~ItemInfo() override;

    /** Called after every change of the edit mode. */
    std::function<void()> onEditModeChanged;

    /** Copies the current item (null: none) and the selected items, then tells the record. */
    void setSelection (const ContentItem* current, const juce::Array<ContentItem*>& items);
    /** Refreshes the pane from the selection record. */
    void update();
    void setTaxonomy (const FilterDesign& design);
    void setFactoryDesign (const FilterDesign& design);

    /** Computes which tags all, some or none of the selected items carry. */
    void computeTagStates();

    /** The edits of the author and description sections (their headers' OK buttons). An item
        whose file cannot be written keeps its text, and the user is told. */
    void applyAuthor();
    void applyDescription();
    /** Writes the tags: on tags to every item, off tags off every item, mixed and locked tags
        as they were on each item. An item whose file cannot be written keeps its tags, and the
        user is told. */
    void applyTags (const juce::StringArray& onTagsChosen, const juce::StringArray& mixedTagsChosen);
    /** The tags section's OK: the tag editor's On and Mixed tags written. */
    void applyTags();
    /** The tag editor's design for the edit mode (the whole taxonomy while tags are edited). */
    void updateTagsDesign();
    void applyEditMode();
    /** The tags header's title menu, as it opens while the tags are edited. */
    juce::PopupMenu createTagsTitleMenu() const;
    void tagsTitleMenuChosen (int result);

    Selection selection;
    juce::Array<juce::StringArray> selectedTags;
    bool anyReadOnly = false;
    bool allTaggable = true;
    FilterDesign taxonomy;
    FilterDesign factoryDesign;
    juce::StringArray onTags, mixedTags, lockedTags;
    int editMode = 0;

    MultiLineText nameLabel;
    juce::Label moreLabel;
    HorizontalLine separator;
    IconButton deleteButton;
    FilterComp tagEditor;
    TextEditorEx authorEditor;
    juce::String authorAtEditStart;
    TextEditorEx descriptionEditor;
    juce::String descriptionAtEditStart;
    Header extraHeader { "Extra", false };
    Header tagsHeader { "Tags", true };
    Header authorHeader { "Author", true };
    Header descriptionHeader { "Description", true };
    juce::Viewport viewport;
    juce::Component content;
    std::unique_ptr<juce::Component> extraComponent;

    static constexpr int maxAuthorLength = 64;
    static constexpr int maxDescriptionLength = 1024;

    /** How a failed write of an item's tags is told: the file that keeps them (a read-only
        item's own tags are kept in its source's tagging file). */
    static juce::String describeTagsWriteFailure (const ContentItem& record);

    /** The message of the last edit whose file could not be written; null when closed. */
    Orvo::AlertWindow* getWriteFailureAlert() const noexcept { return writeFailureAlert.get(); }

    void lookAndFeelChanged() override;
    void resized() override;
    void alertClosed (Orvo::AlertWindow* alert, int result) override;

private:
    /** Changes the edit mode and tells the browser. */
    void setEditMode (int mode);
    void layoutContent();
    void startEditing (Header& header, int mode);
    void cancelEditing (bool tags);
    void scrollToEditedSection();
    void updateVisibility();
    /** Writes one text field of every selected item; the copies take what was written. */
    void applyText (bool author);
    /** Tells, under the section's title, each file that could not be written (one line each);
        a message still open is replaced by this one. Nothing when none failed. */
    void tellWriteFailures (const Header& section, const juce::StringArray& failures);
    static void limitLength (juce::TextEditor& editor, int maxLength);

    BrowserPaneHost* browser = nullptr;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    std::unique_ptr<juce::Component> menuTarget;
    std::unique_ptr<Orvo::AlertWindow> writeFailureAlert;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ItemInfo)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemInfo)
};
