#include "browser/ResultsList.h"

#include "content/ContentSource.h"

#include <algorithm>

//==================================================================================================
ResultsList::ItemKey ResultsList::ItemKey::of (const ContentItem* item)
{
    return item != nullptr ? ItemKey { item->source, item->name } : ItemKey {};
}

bool ResultsList::ItemKey::matches (const ContentItem& item) const
{
    return source != nullptr && item.source == source && item.name.equalsIgnoreCase (name);
}

bool ResultsList::ItemKey::matches (const ItemKey& other) const
{
    return source != nullptr && other.source == source && other.name.equalsIgnoreCase (name);
}

ContentItem* ResultsList::ItemKey::resolve() const
{
    return source != nullptr ? source->findItem (name) : nullptr;
}

//==================================================================================================
ResultsList::ResultsList (BrowserPaneHost* browserToUse, ItemInfo* itemInfoToUse)
    : browser (browserToUse), itemInfo (itemInfoToUse), container (std::make_unique<Containter> (*this))
{
    viewport.setScrollBarsShown (false, true);
    viewport.setWantsKeyboardFocus (false);
    viewport.setViewedComponent (container.get(), false);
    addAndMakeVisible (viewport);
    setWantsKeyboardFocus (true);

    if (itemInfo != nullptr)
    {
        selection = &itemInfo->selection;
        itemInfo->deleteButton.onClick = [this] { deleteButtonClicked(); };
    }
}

ResultsList::~ResultsList()
{
    // A drop fades the drag image out in a desktop window of the animator's. When the plug-in goes
    // before that ends and its GUI shuts down with it, JUCE destroys that window only after closing
    // the display connection, and the process crashes: the window goes with the list instead.
    if (draggedOut)
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    if (itemInfo != nullptr)
        itemInfo->deleteButton.onClick = nullptr;
    deletePrompt.reset();
    renamePrompt.reset();
    menuTarget.reset();
    viewport.setViewedComponent (nullptr, false);
    clearCells();
}

//==================================================================================================
bool ResultsList::comesBefore (const ContentItem& a, const ContentItem& b)
{
    const auto order = a.name.compareNatural (b.name, false);
    if (order != 0)
        return order < 0;
    const auto aWritable = a.source != nullptr && a.source->isWritable();
    const auto bWritable = b.source != nullptr && b.source->isWritable();
    return ! aWritable && bWritable;
}

void ResultsList::sortItems (juce::Array<ContentItem*>& array)
{
    std::stable_sort (array.begin(), array.end(), [] (const ContentItem* a, const ContentItem* b) { return comesBefore (*a, *b); });
}

const ResultsList::Rank* ResultsList::findValidRank (const ContentItem* item) const
{
    const auto found = ranks.find (item);
    if (found == ranks.end())
        return nullptr;
    const auto& rank = found->second;
    // Another record may live at a freed record's address, and a record may be renamed.
    if (rank.source != item->source)
        return nullptr;
    if (rank.name.getCharPointer() != item->name.getCharPointer() && rank.name != item->name)
        return nullptr;
    if (rank.writable != (item->source != nullptr && item->source->isWritable()))
        return nullptr;
    return &rank;
}

void ResultsList::rankRecordsOf (const juce::Array<ContentItem*>& array)
{
    // Every record of the sources involved is ranked at once, so the next result sets of a search
    // (a longer or a cleared text) find theirs ranked.
    juce::Array<ContentItem*> pool;
    juce::Array<ContentSource*> sources;
    for (auto* item : array)
        if (item->source != nullptr)
            sources.addIfNotAlreadyThere (item->source);
    for (auto* source : sources)
    {
        const juce::ScopedLock lock (source->getItemsLock());
        pool.addArray (source->getItems());
    }
    pool.addArray (array);
    pool.removeAllInstancesOf (nullptr);
    sortItems (pool);

    ranks.clear();
    ranks.reserve ((size_t) pool.size());
    int rank = 0;
    for (int i = 0; i < pool.size(); ++i)
    {
        const auto* item = pool.getUnchecked (i);
        if (i > 0 && comesBefore (*pool.getUnchecked (i - 1), *item))
            ++rank;
        ranks.emplace (item, Rank { item->source, item->name, item->source != nullptr && item->source->isWritable(), rank });
    }
}

bool ResultsList::collectRanks (const juce::Array<ContentItem*>& array)
{
    rankScratch.clear();
    rankScratch.reserve ((size_t) array.size());
    for (int i = 0; i < array.size(); ++i)
    {
        auto* item = array.getUnchecked (i);
        const auto* rank = findValidRank (item);
        if (rank == nullptr)
            return false;
        rankScratch.push_back ({ rank->rank, i, item });
    }
    return true;
}

void ResultsList::sortItemsByRank (juce::Array<ContentItem*>& array)
{
    if (! collectRanks (array))
    {
        rankRecordsOf (array);
        if (! collectRanks (array))
        {
            // Not expected (every record was just ranked), but the order must not depend on it.
            sortItems (array);
            return;
        }
    }
    // Equal items share a rank and keep their order, as in the stable sort by name.
    int highest = 0;
    for (const auto& ranked : rankScratch)
        highest = std::max (highest, ranked.rank);
    if ((size_t) highest < 4 * rankScratch.size() + 64)
    {
        // Ranks are small numbers, at most one per record of the sources: counted into place in
        // one pass, taken in the array's order, for a result set that holds a good part of them.
        rankStarts.assign ((size_t) highest + 2, 0);
        for (const auto& ranked : rankScratch)
            ++rankStarts[(size_t) ranked.rank + 1];
        for (size_t r = 1; r < rankStarts.size(); ++r)
            rankStarts[r] += rankStarts[r - 1];
        for (const auto& ranked : rankScratch)
            array.setUnchecked (rankStarts[(size_t) ranked.rank]++, ranked.item);
        return;
    }
    std::sort (rankScratch.begin(), rankScratch.end(), [] (const RankedIndex& x, const RankedIndex& y) {
        return x.rank != y.rank ? x.rank < y.rank : x.index < y.index;
    });
    for (size_t i = 0; i < rankScratch.size(); ++i)
        array.setUnchecked ((int) i, rankScratch[i].item);
}

int ResultsList::indexOf (const ItemKey& key) const
{
    if (stale || key.source == nullptr)
        return -1;
    // The exact name first: a source may hold names that differ only in letter case.
    for (int i = 0; i < items.size(); ++i)
        if (items.getUnchecked (i)->source == key.source && items.getUnchecked (i)->name == key.name)
            return i;
    for (int i = 0; i < items.size(); ++i)
        if (key.matches (*items.getUnchecked (i)))
            return i;
    return -1;
}

int ResultsList::indexOfItem (const ContentItem* item) const
{
    return item != nullptr ? items.indexOf (const_cast<ContentItem*> (item)) : -1;
}

bool ResultsList::isSelected (const ContentItem* item) const
{
    return item != nullptr && selected.contains (const_cast<ContentItem*> (item));
}

ContentItem* ResultsList::getCurrentItem() const
{
    if (stale)
        return nullptr;
    const auto index = indexOf (currentItem);
    return index >= 0 ? items.getUnchecked (index) : currentItem.resolve();
}

ContentItem* ResultsList::getRangeEnd() const
{
    if (stale)
        return nullptr;
    const auto index = indexOf (rangeEnd);
    return index >= 0 ? items.getUnchecked (index) : rangeEnd.resolve();
}

ContentItem* ResultsList::getAnchor() const
{
    if (stale)
        return nullptr;
    const auto index = indexOf (anchor);
    return index >= 0 ? items.getUnchecked (index) : anchor.resolve();
}

ResultsList::Item* ResultsList::findCell (const ItemKey& key) const
{
    if (key.source == nullptr)
        return nullptr;
    for (auto* cell : cells)
        if (cell->key.source == key.source && cell->key.name == key.name)
            return cell;
    for (auto* cell : cells)
        if (key.matches (cell->key))
            return cell;
    return nullptr;
}

//==================================================================================================
void ResultsList::sourceItemsChanged (ContentSource*)
{
    // Any source may have freed any record the list holds; from now on only keys are used.
    stale = true;
    items.clearQuick();
    selected.clearQuick();
    for (auto* cell : cells)
        cell->item = nullptr;
}

void ResultsList::sourceRemoved (const ContentSource* source)
{
    sourceItemsChanged (nullptr);
    if (source == nullptr)
        return;
    // setItems keeps a current item that the item pane still holds, and the pane's copies name
    // the source until the browser's refresh: the keys go here, before either runs.
    for (auto* key : { &currentItem, &anchor, &rangeEnd, &renameTarget })
        if (key->source == source)
            *key = {};
    for (auto* cell : cells)
        if (cell->key.source == source)
            cell->key = {};
}

void ResultsList::setItems (const juce::Array<ContentItem*>& newItems)
{
    stale = false;
    items = newItems;
    items.removeAllInstancesOf (nullptr);
    sortItemsByRank (items);

    selected.clearQuick();
    if (selection != nullptr)
        for (const auto& copy : selection->items)
            for (auto* item : items)
                if (ItemKey::of (&copy).matches (*item) && ! selected.contains (item))
                {
                    selected.add (item);
                    break;
                }

    if (! currentItem.isEmpty())
    {
        bool kept = false;
        if (selection != nullptr)
            for (const auto& copy : selection->items)
                if (currentItem.matches (ItemKey::of (&copy)))
                    kept = true;
        if (kept)
        {
            const auto index = indexOf (currentItem);
            if (index >= 0)
                currentItem = ItemKey::of (items.getUnchecked (index));
        }
        else
        {
            currentItem = {};
        }
        anchor = currentItem;
        rangeEnd = {};
    }

    if (pendingIndex != -1)
    {
        if (currentItem.isEmpty())
        {
            currentItem = juce::isPositiveAndBelow (pendingIndex, items.size()) ? ItemKey::of (items.getUnchecked (pendingIndex)) : ItemKey {};
            anchor = currentItem;
        }
        pendingIndex = -1;
    }

    // A refresh during an edit or a delete confirmation keeps showing what they act on.
    if (showSelectedOnly)
        rebuildCellsFromPane();
    else
        rebuildCells();
    updateHighlights();
}

void ResultsList::tellItemPane (const ItemKey& current)
{
    if (itemInfo == nullptr)
        return;
    const auto index = indexOf (current);
    const ContentItem* record = index >= 0 ? items.getUnchecked (index) : nullptr;
    if (record == nullptr && ! stale)
        record = current.resolve();
    itemInfo->setSelection (record, selected);
}

void ResultsList::selectionChangedByUser()
{
    tellItemPane (currentItem);
    updateHighlights();
    if (onSelectionChanged)
        onSelectionChanged();
}

bool ResultsList::toggleItemSelection (ContentItem* item, bool clearFirst)
{
    if (stale)
        return false;
    if (clearFirst)
        clearSelection();
    if (item == nullptr)
        return false;

    bool found = false;
    if (items.contains (item))
    {
        if (selected.contains (item))
        {
            if (selected.size() > 1)
                selected.removeFirstMatchingValue (item);
        }
        else
        {
            selected.add (item);
        }
        currentItem = ItemKey::of (selected.getLast());
        found = true;
    }
    else
    {
        currentItem = ItemKey::of (item);
        selected.add (item);
    }
    anchor = currentItem;
    rangeEnd = {};
    selectionChangedByUser();
    return found;
}

bool ResultsList::selectRange (ContentItem* item)
{
    if (stale || item == nullptr || ! items.contains (item))
        return false;

    rangeEnd = ItemKey::of (item);
    const auto a = indexOf (anchor);
    const auto b = items.indexOf (item);
    selected.clearQuick();
    // Display order is the cells' order, which is the order of the results.
    const auto from = juce::jmax (0, juce::jmin (a, b));
    const auto to = juce::jmax (a, b);
    for (int i = from; i <= to; ++i)
        if (auto* cell = cells[i]; cell != nullptr && cell->item != nullptr)
            selected.add (cell->item);
    currentItem = rangeEnd;
    selectionChangedByUser();
    return true;
}

void ResultsList::selectItems (const juce::Array<ContentItem*>& itemsToSelect)
{
    if (stale)
        return;
    clearSelection();
    for (auto* item : itemsToSelect)
        if (items.contains (item) && ! selected.contains (item))
            selected.add (item);
    currentItem = ItemKey::of (selected.getLast());
    anchor = currentItem;
    selectionChangedByUser();
}

void ResultsList::selectAll()
{
    if (stale)
        return;
    selected = items;
    if (currentItem.isEmpty())
    {
        currentItem = ItemKey::of (selected.getFirst());
        anchor = currentItem;
    }
    selectionChangedByUser();
}

bool ResultsList::moveCurrent (bool extend, int delta, bool noClamp)
{
    if (stale || delta == 0 || items.isEmpty())
        return false;

    const auto p = indexOf (rangeEnd.isEmpty() ? currentItem : rangeEnd);
    auto n = p + delta;
    if (! noClamp)
        n = juce::jlimit (0, items.size() - 1, n);
    if (! juce::isPositiveAndBelow (n, items.size()))
        return false;

    auto* target = items.getUnchecked (n);
    if (extend)
        return selectRange (target);
    if (indexOf (currentItem) != n)
        toggleItemSelection (target, true);
    return true;
}

void ResultsList::clearSelection()
{
    selected.clearQuick();
    currentItem = {};
    anchor = {};
    for (auto* cell : cells)
    {
        if (cell->selected && ! showSelectedOnly)
        {
            cell->selected = false;
            cell->repaint();
        }
    }
}

//==================================================================================================
void ResultsList::clearCells()
{
    // Taken off the container from its end first: a cell deleted while still a child would be
    // looked up and shifted out of the child list one by one, quadratic in the number of cells.
    container->removeAllChildren();
    cells.clear();
    spareCells.clear();
}

void ResultsList::rebuildCells()
{
    // A cell is costly to make and to delete (a component with two icon buttons and their
    // drawables), and every keystroke in the search box brings a new result set: the cells are
    // pointed at the new records, and those left over wait hidden for a longer set.
    for (int i = 0; i < items.size(); ++i)
    {
        auto* record = items.getUnchecked (i);
        const bool keepsFavourites = Item::keepsFavouritesOf (record);
        if (i < cells.size() && cells.getUnchecked (i)->keepsFavourites == keepsFavourites)
        {
            cells.getUnchecked (i)->setRecord (record);
            continue;
        }

        Item* cell = nullptr;
        for (int s = spareCells.size(); --s >= 0;)
            if (spareCells.getUnchecked (s)->keepsFavourites == keepsFavourites)
            {
                cell = spareCells.removeAndReturn (s);
                cell->setRecord (record);
                break;
            }
        if (cell == nullptr)
            cell = new Item (*this, record);

        if (i < cells.size())
        {
            // A cell of the other kind (its source keeps no favourites) makes way.
            // Detached by the layout below; hiding it would only release its cached images.
            auto* displaced = cells.removeAndReturn (i);
            displaced->setRecord (nullptr);
            spareCells.add (displaced);
            cells.insert (i, cell);
        }
        else
        {
            cells.add (cell);
        }
    }

    while (cells.size() > items.size())
    {
        auto* surplus = cells.removeAndReturn (cells.size() - 1);
        surplus->setRecord (nullptr);
        spareCells.add (surplus);
    }
    layoutCells();
}

void ResultsList::rebuildCellsFromPane()
{
    clearCells();
    if (selection == nullptr)
        return;
    // The pane's copies are shown by key; their records are looked up in the sources now.
    juce::Array<ContentItem*> records;
    for (const auto& copy : selection->items)
        if (auto* record = ItemKey::of (&copy).resolve())
            records.addIfNotAlreadyThere (record);
    sortItems (records);
    for (auto* record : records)
        cells.add (new Item (*this, record));
    layoutCells();
}

void ResultsList::resized()
{
    viewport.setBounds (4, 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - 4));
    container->setBounds (container->getX(), container->getY(), container->getWidth(),
                          juce::jmax (0, viewport.getHeight() - viewport.getScrollBarThickness()));
    layoutCells();
}

void ResultsList::layoutCells()
{
    const auto height = container->getHeight();
    if (height <= 0)
        return;

    // A container lower than one row still shows one row per column.
    rowsPerColumn = juce::jmax (1, height / rowHeight);
    for (int i = 0; i < cells.size(); ++i)
    {
        auto* cell = cells.getUnchecked (i);
        cell->setBounds ((i / rowsPerColumn) * columnWidth, (i % rowsPerColumn) * rowHeight, columnWidth, rowHeight);
        cell->setVisible (true);
    }
    const auto columns = (cells.size() + rowsPerColumn - 1) / rowsPerColumn;
    container->setSize (columns * columnWidth, height);
    attachCellsInView();
}

void ResultsList::attachCellsInView()
{
    // Only the cells in view, and a column either side, are children of the container: JUCE's
    // painting visits every later sibling of each child it paints, which over thousands of cells
    // costs more than the search that made them. The others keep their bounds and wait.
    if (attachingCells || rowsPerColumn <= 0)
        return;
    const juce::ScopedValueSetter<bool> guard (attachingCells, true);
    // Taken from where the container is, not from the viewport's view area: a scroll moves the
    // container first and tells the viewport after (which is when it updates its view area), so
    // from the container's move the viewport would still name the view before the scroll.
    const juce::Rectangle<int> view (-container->getX(), -container->getY(),
                                     viewport.getMaximumVisibleWidth(), viewport.getMaximumVisibleHeight());
    const int firstColumn = juce::jmax (0, view.getX() / columnWidth - 1);
    const int endColumn = (view.getRight() + columnWidth - 1) / columnWidth + 1;
    const int first = juce::jmin (cells.size(), firstColumn * rowsPerColumn);
    const int end = juce::jmin (cells.size(), endColumn * rowsPerColumn);

    // A child stays when it is one of the cells in that range (looked up there only: the whole
    // list for every child cost a keystroke over thousands of cells a millisecond).
    const auto inView = [&] (const juce::Component* child) {
        return std::find (cells.begin() + first, cells.begin() + end, child) != cells.begin() + end;
    };
    for (int i = container->getNumChildComponents(); --i >= 0;)
        if (! inView (container->getChildComponent (i)))
            container->removeChildComponent (i);
    for (int i = first; i < end; ++i)
    {
        if (auto* cell = cells.getUnchecked (i); cell->getParentComponent() != container.get())
        {
            container->addChildComponent (cell);
            cell->showPendingIcons();
        }
    }
}

void ResultsList::updateHighlights()
{
    for (auto* cell : cells)
    {
        const auto shouldBeSelected = showSelectedOnly || (cell->item != nullptr && selected.contains (cell->item));
        if (cell->selected != shouldBeSelected)
        {
            cell->selected = shouldBeSelected;
            cell->repaint();
        }
    }
    scrollToCurrentItem();
    repaint();
}

void ResultsList::refreshAllCells()
{
    for (auto* cell : cells)
        cell->refresh();
}

void ResultsList::scrollToCurrentItem()
{
    if (std::exchange (skipNextScroll, false))
        return;

    auto* cell = findCell (currentItem);
    if (cell == nullptr)
    {
        viewport.setViewPosition (0, 0);
        return;
    }
    const auto visible = viewport.getViewArea();
    if (cell->getX() < visible.getX())
        viewport.setViewPosition (cell->getX(), visible.getY());
    else if (cell->getRight() > visible.getRight())
        viewport.setViewPosition (cell->getRight() - visible.getWidth(), visible.getY());
}

void ResultsList::setShowSelectedOnly (bool shouldShowSelectedOnly)
{
    if (showSelectedOnly == shouldShowSelectedOnly)
        return;

    if (! shouldShowSelectedOnly)
    {
        showSelectedOnly = false;
        if (! stale)
            rebuildCells();
        updateHighlights();
    }
    else if ((selection != nullptr && selection->items.size() > 1) || selected.isEmpty())
    {
        showSelectedOnly = true;
        rebuildCellsFromPane();
        updateHighlights();
    }
    repaint();
}

//==================================================================================================
void ResultsList::lookAndFeelChanged() { resized(); }

void ResultsList::paint (juce::Graphics& g)
{
    const auto alpha = isEnabled() ? 1.0f : 128.0f / 255.0f;
    g.setColour (theme->colours[23].withAlpha (alpha));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    if (showSelectedOnly)
    {
        g.setColour (juce::Colours::orange.withAlpha (alpha));
        g.fillRect (0, 0, getWidth(), (getHeight() / rowHeight) * rowHeight);
    }
}

bool ResultsList::keyPressed (const juce::KeyPress& key)
{
    const auto shift = key.getModifiers().isShiftDown();
    const auto code = key.getKeyCode();

    // The drag of a press went on outside as files, where nothing else calls it off.
    if (code == juce::KeyPress::escapeKey && pressDragging && dragLeftAsFiles)
    {
        dragCalledOff = true;
        return true;
    }

    if (code == juce::KeyPress::downKey)
        return moveCurrent (shift, 1, false), true;
    if (code == juce::KeyPress::upKey)
        return moveCurrent (shift, -1, false), true;
    if (code == juce::KeyPress::rightKey)
        return moveCurrent (shift, rowsPerColumn, shift), true;
    if (code == juce::KeyPress::leftKey)
        return moveCurrent (shift, -rowsPerColumn, true), true;

    if (code == juce::KeyPress::returnKey && key.getModifiers().isCommandDown())
    {
        if (! currentItem.isEmpty() && ! currentItem.source->isReadOnly())
            showRenamePrompt (currentItem);
        return true;
    }
    if (key == juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0))
    {
        selectAll();
        return true;
    }
    if (code == juce::KeyPress::deleteKey)
    {
        bool anyReadOnly = false;
        for (auto* item : selected)
            anyReadOnly = anyReadOnly || item->source == nullptr || item->source->isReadOnly();
        if (! selected.isEmpty() && ! anyReadOnly)
            showDeleteConfirmation();
        return true;
    }
    return false;
}
