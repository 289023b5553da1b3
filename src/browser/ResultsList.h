#pragma once

#include "browser/BrowserPaneHost.h"
#include "browser/ItemInfo.h"
#include "content/ContentItem.h"
#include "gui/AlertWindow.h"
#include "gui/GlobalGuiTheme.h"
#include "gui/InputTextWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class ContentSource;

/** The centre pane of a content browser: the items of the last search as a grid of name cells in
    columns that scroll sideways, with a multi-selection, an anchor and a current item, the item
    menu, the rename prompt and delete confirmation, dragging items out as files and taking files
    dropped onto it.

    Records belong to their sources and a source frees them when it rescans or removes items. Once
    a source reports changed items (sourceItemsChanged) the list touches no record pointer until
    its next setItems: the cells keep their text and ignore the mouse, and the current item, the
    anchor, the range end and the rename target are kept as (source, name), looked up when used.
    Message thread, except deleteSelectedItems. */
class ResultsList : public juce::Component,
                    public Orvo::AlertWindow::Caller,
                    public juce::FileDragAndDropTarget,
                    public juce::DragAndDropContainer
{
public:
    /** An item across result sets: its source and its name (compared ignoring case). */
    struct ItemKey
    {
        ContentSource* source = nullptr;
        juce::String name;

        static ItemKey of (const ContentItem* item);
        bool isEmpty() const noexcept { return source == nullptr && name.isEmpty(); }
        bool matches (const ContentItem& item) const;
        bool matches (const ItemKey& other) const;
        /** The source's record of that name now (message thread); null when it has none. */
        ContentItem* resolve() const;
    };

    class Containter;
    class Item;

    ResultsList (BrowserPaneHost* browser, ItemInfo* itemInfo);
    ~ResultsList() override;

    /** After the user or the browser changed the selection (not after clearSelection, setItems or
        a deletion). A left press that changes it calls this with isSelectionHeldByPress() true,
        and once more, with it false, when the press ends, unless its drag went to a target or
        went nowhere (then onHeldSelectionAbandoned). */
    std::function<void()> onSelectionChanged;
    /** A left press changed the selection and became a drag that was let go outside the plug-in's
        windows, or called off with Escape: what it selected is not to be applied, and the list
        is to show again what was applied. */
    std::function<void()> onHeldSelectionAbandoned;
    std::function<void()> onDoubleClick;
    /** After a rename; the item already carries the new name. */
    std::function<void (ContentItem* item, const juce::String& oldName)> onItemRenamed;
    std::function<void()> onDeleteConfirmed;
    /** 1 while an import job runs: the cells then keep their name and marks. */
    std::atomic<int> busy { 0 };

    //==============================================================================================
    void setItems (const juce::Array<ContentItem*>& newItems);
    bool toggleItemSelection (ContentItem* item, bool clearFirst);
    void selectItems (const juce::Array<ContentItem*>& itemsToSelect);
    bool selectRange (ContentItem* item);
    bool moveCurrent (bool extend, int delta, bool noClamp);
    void selectAll();
    void clearSelection();
    void scrollToCurrentItem();
    void setShowSelectedOnly (bool shouldShowSelectedOnly);
    /** The body of the delete job, run on the job's thread. */
    void deleteSelectedItems();
    /** Message thread, once the delete job has ended: tells the favourites files that could not
        lose a deleted favourite's entry. */
    void tellDeleteFailures();

    /** A source reported that its items changed: its records may be gone. Called at once by
        the sources pane (message thread, or a thread holding the message-manager lock). */
    void sourceItemsChanged (ContentSource* source);
    /** A source left the browser and may be destroyed already: as sourceItemsChanged, and every
        key of that source (current item, anchor, range end, rename target, cells) is dropped,
        so nothing looks the source up again. Its address is compared, never followed. */
    void sourceRemoved (const ContentSource* source);
    /** True from a source's change report until the next setItems. */
    bool isStale() const noexcept { return stale; }
    /** True while a left press on a cell changes the selection: the press may still become a
        drag, which carries the selection elsewhere, so the selection is not to be applied yet. */
    bool isSelectionHeldByPress() const noexcept { return pressHoldsSelection; }

    /** The item pane's delete button: shows the selected items only when the pane holds another
        number of them, then asks for confirmation. */
    void deleteButtonClicked();

    //==============================================================================================
    // The prompts and the menu, reachable by the browser and the tests.
    void showRenamePrompt (const ItemKey& key);
    void showDeleteConfirmation();
    /** The item menu for a cell, as it would open. */
    juce::PopupMenu createItemMenu (const Item& cell) const;
    /** Opens the item menu for a cell (asynchronously). */
    void showItemMenu (Item& cell);
    /** The menu's result (0 when dismissed), for the cell it was opened on. */
    void itemMenuChosen (const ItemKey& cellKey, int result);
    /** Drags the selection out; whether a drag started. */
    bool startDraggingSelection();

    /** What the press that dragged the selection comes to when it is let go. */
    enum class DragEnd
    {
        /** Let go over the list, or over a part of the plug-in that takes nothing of it: the
            click it was, where it was pressed. */
        click,
        /** Let go over a component of the plug-in that takes the list's items (also after the
            drag went out of the window and came back), which uses them as it sees fit and shows
            the list what it did. */
        takenByTarget,
        /** Let go outside the plug-in's windows (another program may have taken the files, or
            nothing did), or called off with Escape: nothing is applied. */
        nothingApplied
    };
    /** Ends the press's drag of the selection, let go at that point of the screen: called by the
        cell on the release, before the drag itself sees it. */
    DragEnd endDragAt (juce::Point<int> screenPosition);
    /** The drag image of the selection (message thread, results not stale). */
    juce::Image createDragImage() const;

    Orvo::AlertWindow* getDeletePrompt() const noexcept { return deletePrompt.get(); }
    Orvo::InputTextWindow* getRenamePrompt() const noexcept { return renamePrompt.get(); }
    /** The message of the last favourite whose file could not be written (set, cleared, carried
        by a rename or dropped by a delete); null when closed. */
    Orvo::AlertWindow* getWriteFailureAlert() const noexcept { return writeFailureAlert.get(); }

    //==============================================================================================
    const juce::Array<ContentItem*>& getItems() const noexcept { return items; }
    const juce::Array<ContentItem*>& getSelected() const noexcept { return selected; }
    /** The current item's record; null when there is none, it is gone or the list is stale. */
    ContentItem* getCurrentItem() const;
    ContentItem* getRangeEnd() const;
    ContentItem* getAnchor() const;
    const ItemKey& getCurrentKey() const noexcept { return currentItem; }
    BrowserPaneHost* getBrowser() const noexcept { return browser; }
    ItemInfo* getItemInfo() const noexcept { return itemInfo; }
    int getRowsPerColumn() const noexcept { return rowsPerColumn; }
    int getPendingIndex() const noexcept { return pendingIndex; }
    bool isShowingSelectedOnly() const noexcept { return showSelectedOnly; }
    int getNumCells() const noexcept { return cells.size(); }
    Item* getCell (int index) const noexcept { return cells[index]; }
    Item* findCell (const ItemKey& key) const;
    juce::Viewport& getViewport() noexcept { return viewport; }
    Containter& getContainer() noexcept { return *container; }
    static constexpr int columnWidth = 200;
    static constexpr int rowHeight = 20;

    /** The list's order: names in natural order ignoring case; of equal names the one whose
        source is not writable first. */
    static bool comesBefore (const ContentItem& a, const ContentItem& b);
    static void sortItems (juce::Array<ContentItem*>& array);
    /** Sorts as sortItems does (equal items keep their order), by ranks kept from an earlier
        sort: a keystroke in the search box sorts thousands of records, and comparing names in
        natural order was most of its time. */
    void sortItemsByRank (juce::Array<ContentItem*>& array);

    //==============================================================================================
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void alertClosed (Orvo::AlertWindow* alert, int result) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                juce::StringArray& files, bool& canMoveFiles) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;
    void focusLost (FocusChangeType) override;

private:
    friend class Item;

    int indexOf (const ItemKey& key) const;
    int indexOfItem (const ContentItem* item) const;
    bool isSelected (const ContentItem* item) const;
    void tellItemPane (const ItemKey& current);
    void selectionChangedByUser();
    void clearCells();
    void rebuildCells();
    void rebuildCellsFromPane();
    void layoutCells();
    /** Makes the cells in view the container's children (called on layout and scrolling). */
    void attachCellsInView();
    void updateHighlights();
    void refreshAllCells();
    void renameFinished (const juce::String& newName);
    void selectedItemsSetFlag (bool pinnedSet, bool member);
    /** Sets a favourite as the user asked; a favourites file that cannot take it is told. */
    bool setFavourite (const ItemKey& key, bool member);
    /** Tells the files that could not be written, one line each; a message still open is
        replaced by this one. Nothing when none failed. */
    void tellWriteFailures (const juce::StringArray& failures);

    /** What a record's place in the order was computed from; it holds while the record at that
        address still has them. */
    struct Rank
    {
        const ContentSource* source = nullptr;
        juce::String name;
        bool writable = false;
        int rank = 0;
    };
    const Rank* findValidRank (const ContentItem* item) const;
    void rankRecordsOf (const juce::Array<ContentItem*>& array);
    /** Fills rankScratch with the array's ranks; false when one has none. */
    bool collectRanks (const juce::Array<ContentItem*>& array);

    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    /** Ranks of the records last ranked: equal items share one. Only looked up by address, never
        followed, so records freed since are harmless. */
    std::unordered_map<const ContentItem*, Rank> ranks;
    struct RankedIndex
    {
        int rank, index;
        ContentItem* item;
    };
    std::vector<RankedIndex> rankScratch;
    /** Where each rank's items start in a sorted set (counting sort). */
    std::vector<int> rankStarts;
    BrowserPaneHost* browser = nullptr;
    ItemInfo* itemInfo = nullptr;
    juce::Viewport viewport;
    std::unique_ptr<Containter> container;
    juce::OwnedArray<Item> cells;
    /** Cells of an earlier, longer result set: detached, pointing at nothing, reused first. */
    juce::OwnedArray<Item> spareCells;
    bool showSelectedOnly = false;
    juce::Array<ContentItem*> items;
    juce::Array<ContentItem*> selected;
    ItemInfo::Selection* selection = nullptr;
    ItemKey currentItem, rangeEnd, anchor;
    int pendingIndex = -1;
    std::unique_ptr<Orvo::AlertWindow> deletePrompt;
    std::unique_ptr<Orvo::InputTextWindow> renamePrompt;
    std::unique_ptr<Orvo::AlertWindow> writeFailureAlert;
    // Written by the delete job under the message-manager lock, told once it has ended.
    juce::StringArray deleteFailures;
    ItemKey renameTarget;
    int rowsPerColumn = 0;
    bool skipNextScroll = false;
    bool attachingCells = false;
    bool stale = false;
    bool pressHoldsSelection = false;
    juce::Point<int> dragImageOffset;
    bool draggedOut = false;
    /** A press's drag runs: from its start to its release. */
    bool pressDragging = false;
    /** The current drag left the plug-in's windows as files. */
    bool dragLeftAsFiles = false;
    /** The current drag was called off with Escape before its release. */
    bool dragCalledOff = false;
    /** What a drag of the selection carries, as its targets see it. */
    static constexpr int dragDescription = 123;
    std::unique_ptr<juce::Component> menuTarget;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ResultsList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResultsList)
};

/** Holds the cells and draws the column lines over them. */
class ResultsList::Containter : public juce::Component
{
public:
    explicit Containter (ResultsList& owner) : list (owner) {}
    ~Containter() override;
    void paintOverChildren (juce::Graphics&) override;
    /** The viewport scrolled it: other cells come into view. */
    void moved() override;

private:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    ResultsList& list;
};

/** One name cell, with the pin and favourite icons when its source keeps favourites. */
class ResultsList::Item : public juce::Component
{
public:
    Item (ResultsList& owner, ContentItem* record);
    ~Item() override;

    /** Name and marks from the record (not while an import runs or the list is stale). */
    void refresh();
    /** Points a reused cell at another record (null: none), as a new cell for it would be. Its
        source must keep favourites exactly when the cell's did. */
    void setRecord (ContentItem* record);
    /** Sets the buttons as the last setRecord would have, if it left them for when the cell
        comes into view. */
    void showPendingIcons();
    /** Whether a cell of the record shows the pin and favourite icons. */
    static bool keepsFavouritesOf (const ContentItem* record);
    /** Where the name ends and the icons begin. */
    int getTextLimit() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The record; valid only while the list is not stale. */
    ContentItem* item = nullptr;
    ItemKey key;
    juce::String text;
    bool selected = false;
    bool dragging = false;
    bool handledAtMouseDown = false;
    bool keepsFavourites = false;
    bool pinnedFlag = false, favouriteFlag = false;
    juce::DrawableButton pinButton { "pin", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton favouriteButton { "favourite", juce::DrawableButton::ImageOnButtonBackground };

private:
    bool acceptsInput() const;
    void setIconImages();
    /** The pin and heart of a pinned or favourite record, and both under the mouse. */
    void showIcons (bool hovered);
    void iconClicked (bool pin);
    bool isUnderMouse() const;

    ResultsList& list;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
    bool iconImagesSet = false;
    bool iconsPending = false;
    /** The current press changed the selection without applying it. */
    bool holdingSelection = false;
    /** The current press began left of the icons, where a click selects. */
    bool pressedOnName = false;
};
