#include "browser/ResultsList.h"

#include "content/ContentSource.h"
#include "core/BasePlugin.h"
#include "core/SaveFileChooser.h"
#include "gui/CharactersInputFilter.h"
#include "gui/GuiFonts.h"
#include "gui/ScaledGUI.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace
{
enum MenuIds
{
    pinId = 1,
    unpinId = 2,
    setFavouriteId = 5,
    clearFavouriteId = 6,
    selectAllId = 10,
    renameId = 11,
    deleteId = 12
};

/** True when the file lies inside the folder once both are resolved ("..", links). */
bool isInsideFolder (const juce::File& file, const juce::File& folder)
{
    std::error_code error;
    const auto path = std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error);
    if (error)
        return false;
    const auto root = std::filesystem::weakly_canonical (folder.getFullPathName().toStdString(), error);
    if (error || root.empty())
        return false;
    const auto relative = path.lexically_relative (root);
    return ! relative.empty() && *relative.begin() != ".." && relative != ".";
}
} // namespace

//==================================================================================================
juce::PopupMenu ResultsList::createItemMenu (const Item& cell) const
{
    bool anySelectedReadOnly = false, allKeepFavourites = ! selected.isEmpty();
    for (auto* item : selected)
    {
        anySelectedReadOnly = anySelectedReadOnly || item->source == nullptr || item->source->isReadOnly();
        allKeepFavourites = allKeepFavourites && item->source != nullptr && item->source->hasUserAttributeFiles();
    }
    const auto cellReadOnly = cell.key.source == nullptr || cell.key.source->isReadOnly();

    juce::PopupMenu menu;
    menu.addItem (selectAllId, "Select All", true);
    menu.addItem (renameId, "Rename", ! cellReadOnly && selected.size() < 2);
    menu.addItem (deleteId, selected.size() > 1 ? "Delete items" : "Delete", ! anySelectedReadOnly);
    menu.addSeparator();
    menu.addItem (pinId, "Pin", allKeepFavourites);
    menu.addItem (unpinId, "Unpin", allKeepFavourites);
    menu.addSeparator();
    menu.addItem (setFavouriteId, "Set favorite", allKeepFavourites);
    menu.addItem (clearFavouriteId, "Clear favorite", allKeepFavourites);
    return menu;
}

void ResultsList::showItemMenu (Item& cell)
{
    if (stale)
        return;
    auto menu = createItemMenu (cell);
    menu.setLookAndFeel (&getLookAndFeel());
    menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (&cell);
    juce::Component* target = menuTarget->getParentComponent() != nullptr ? menuTarget.get() : static_cast<juce::Component*> (&cell);
    juce::WeakReference<ResultsList> self (this);
    const auto key = cell.key;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(),
                        [self, key] (int result) {
                            if (auto* list = self.get())
                            {
                                list->menuTarget.reset();
                                list->itemMenuChosen (key, result);
                            }
                        });
}

void ResultsList::itemMenuChosen (const ItemKey& cellKey, int result)
{
    // The menu acts by name: the results may have changed while it was open.
    switch (result)
    {
        case pinId:          selectedItemsSetFlag (true, true); break;
        case unpinId:        selectedItemsSetFlag (true, false); break;
        case setFavouriteId: selectedItemsSetFlag (false, true); break;
        case clearFavouriteId: selectedItemsSetFlag (false, false); break;
        case selectAllId:    selectAll(); break;
        case renameId:       showRenamePrompt (cellKey); break;
        case deleteId:       showDeleteConfirmation(); break;
        default:             break;
    }
    refreshAllCells();
}

void ResultsList::selectedItemsSetFlag (bool pinnedSet, bool member)
{
    juce::Array<ItemKey> keys;
    for (auto* item : selected)
        keys.add (ItemKey::of (item));

    juce::StringArray failures;
    for (const auto& key : keys)
    {
        auto* source = key.source;
        if (source == nullptr || ! source->hasUserAttributeFiles())
            continue;
        if (pinnedSet)
            source->setPinned (key.name, member);
        else if (source->setFavourite (key.name, member) != member)
            failures.addIfNotAlreadyThere (SaveFileChooser::describeFailure (source->getFavourites().getFile()));
        source->getRefreshNotification().trigger();
    }
    tellWriteFailures (failures);
}

bool ResultsList::setFavourite (const ItemKey& key, bool member)
{
    auto* source = key.source;
    const auto kept = source->setFavourite (key.name, member);
    if (kept != member)
        tellWriteFailures ({ SaveFileChooser::describeFailure (source->getFavourites().getFile()) });
    return kept;
}

void ResultsList::tellWriteFailures (const juce::StringArray& failures)
{
    if (failures.isEmpty())
        return;
    // The star went back; without a word the user would believe the favourite kept.
    writeFailureAlert.reset();
    writeFailureAlert = Orvo::AlertWindow::showOk (*this, "Favorites", failures.joinIntoString ("\n"));
}

//==================================================================================================
void ResultsList::showRenamePrompt (const ItemKey& key)
{
    auto* source = key.source;
    if (source == nullptr)
        return;

    renamePrompt = std::make_unique<Orvo::InputTextWindow> (*this, "Rename item", "Enter new name:", key.name,
                                                            source->getItemNames(), "Item already exists.",
                                                            std::make_unique<FileNameInputFilter>());
    renameTarget = key;
    renamePrompt->show (*this);
}

void ResultsList::showDeleteConfirmation()
{
    deletePrompt = std::make_unique<Orvo::AlertWindow> (this, "Delete confirmation", "Do you want to delete selected files?");
    deletePrompt->addButton (Orvo::AlertWindow::cancel, true, false);
    deletePrompt->addButton (Orvo::AlertWindow::ok, false, true);
    deletePrompt->show (*this);
}

void ResultsList::deleteButtonClicked()
{
    if (selection != nullptr && selected.size() != selection->items.size())
        setShowSelectedOnly (true);
    showDeleteConfirmation();
}

void ResultsList::alertClosed (Orvo::AlertWindow* alert, int result)
{
    if (alert != nullptr && alert == writeFailureAlert.get())
    {
        writeFailureAlert.reset();
        grabKeyboardFocus();
        return;
    }
    if (alert != nullptr && alert == renamePrompt.get())
    {
        const auto newName = renamePrompt->getText();
        renamePrompt.reset();
        if (result == Orvo::AlertWindow::ok)
            renameFinished (newName);
        renameTarget = {};
    }
    else if (alert != nullptr && alert == deletePrompt.get())
    {
        deletePrompt.reset();
        if (result == Orvo::AlertWindow::ok)
        {
            if (onDeleteConfirmed)
                onDeleteConfirmed();
        }
        else
        {
            setShowSelectedOnly (false);
        }
    }
    grabKeyboardFocus();
}

void ResultsList::renameFinished (const juce::String& newName)
{
    const auto target = renameTarget;
    auto* source = target.source;
    if (source == nullptr || source->isReadOnly())
        return;

    // The prompt may have been open across a rescan: the record is looked up now.
    const auto record = source->getItemCopy (target.name);
    if (! record.has_value())
        return;
    const auto oldName = record->name;
    if (! source->renameItem (oldName, newName))
        return;

    // Pinned and favourite follow the name, the source's callback runs and the entry is renamed;
    // as a change of the list it reports changed items, so the records are not touched after it.
    const auto favouriteCarried = source->noteItemRenamed (oldName, newName);

    for (auto* cell : cells)
        if (cell->key.source == source && cell->key.name == oldName)
        {
            cell->key.name = newName;
            cell->text = newName;
        }
    if (currentItem.source == source && currentItem.name.equalsIgnoreCase (oldName))
        currentItem.name = newName;
    if (anchor.source == source && anchor.name.equalsIgnoreCase (oldName))
        anchor.name = newName;
    if (rangeEnd.source == source && rangeEnd.name.equalsIgnoreCase (oldName))
        rangeEnd.name = newName;

    if (! stale)
    {
        sortItems (items);
        rebuildCells();
    }
    else
    {
        std::stable_sort (cells.begin(), cells.end(), [] (const Item* a, const Item* b) {
            const auto order = a->text.compareNatural (b->text, false);
            if (order != 0)
                return order < 0;
            return ! (a->key.source != nullptr && a->key.source->isWritable()) && (b->key.source != nullptr && b->key.source->isWritable());
        });
        layoutCells();
    }
    updateHighlights();

    if (selection != nullptr && selection->hasCurrent())
    {
        bool changed = false;
        const auto renamed = [&] (ContentItem& copy) {
            if (copy.source == source && copy.name.equalsIgnoreCase (oldName))
            {
                copy.name = newName;
                changed = true;
            }
        };
        renamed (selection->current);
        for (auto& copy : selection->items)
            renamed (copy);
        if (changed && selection->onChanged)
            selection->onChanged();
    }

    if (onItemRenamed)
        onItemRenamed (source->findItem (newName), oldName);
    // The heart stayed with the old name in the file: without a word the user would believe it
    // carried, and find it gone at the next start.
    if (! favouriteCarried)
        tellWriteFailures ({ SaveFileChooser::describeFailure (source->getFavourites().getFile()) });
}

//==================================================================================================
void ResultsList::deleteSelectedItems()
{
    struct Doomed
    {
        ContentSource* source;
        juce::String name;
    };
    std::vector<Doomed> doomed;

    {
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        if (! lock.lockWasGained())
            return;
        deleteFailures.clear();
        clearCells();
        int smallest = -1;
        for (auto* item : selected)
        {
            doomed.push_back ({ item->source, item->name });
            const auto index = items.indexOf (item);
            if (index >= 0 && (smallest < 0 || index < smallest))
                smallest = index;
        }
        if (juce::isPositiveAndBelow (smallest, items.size()))
            pendingIndex = smallest;
    }

    for (const auto& entry : doomed)
    {
        if (juce::Thread::currentThreadShouldExit())
            return;
        // Each removal applies at once under the lock, so the lists are final when the job ends.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        if (! lock.lockWasGained())
            return;
        if (entry.source == nullptr)
            continue;
        const auto wasFavourite = entry.source->hasUserAttributeFiles() && entry.source->getFavourites().contains (entry.name);
        if (entry.source->removeItem (entry.name) && wasFavourite && entry.source->getFavourites().hasUnsavedChanges())
            deleteFailures.addIfNotAlreadyThere (SaveFileChooser::describeFailure (entry.source->getFavourites().getFile()));
    }

    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
    if (! lock.lockWasGained())
        return;
    if (itemInfo != nullptr)
        itemInfo->setSelection (nullptr, {});
    // The cells are left to the search that follows the job.
    showSelectedOnly = false;
    updateHighlights();
}

void ResultsList::tellDeleteFailures()
{
    // The item is gone and shows no heart, but its file keeps the entry until it can be written.
    tellWriteFailures (std::exchange (deleteFailures, {}));
}

//==================================================================================================
bool ResultsList::isInterestedInFileDrag (const juce::StringArray& files)
{
    return browser != nullptr && browser->acceptsDroppedFiles (files);
}

void ResultsList::filesDropped (const juce::StringArray& files, int, int)
{
    if (browser != nullptr)
        browser->importFiles (files);
}

bool ResultsList::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                         juce::StringArray& files, bool& canMoveFiles)
{
    canMoveFiles = false;
    if (stale || browser == nullptr || ! browser->canDragItemsOut() || ! browser->canDropItemsAsFiles() || selected.isEmpty())
        return false;

    const auto folder = browser->getPlugin().getTemporaryFolder();
    for (auto* item : selected)
    {
        if (item->source == nullptr)
            continue;
        const auto path = item->source->exportItemTo (item->name, folder);
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
            continue;
        const juce::File file (path);
        // A hostile item name ("../") must never offer a file outside the temporary folder.
        if (file.existsAsFile() && isInsideFolder (file, folder))
            files.add (file.getFullPathName());
    }
    dragLeftAsFiles = ! files.isEmpty();
    return dragLeftAsFiles;
}

void ResultsList::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    // The drag's image goes when the drag is let go, and before that only when the drag leaves
    // the plug-in's windows as files or is called off with Escape.
    if (! pressDragging)
        return;
    if (! dragLeftAsFiles)
        dragCalledOff = true;
    // The image had the keyboard, for Escape, and takes it along: it comes back to the list, where
    // Escape calls off a drag that goes on outside as files (the window system's drag would leave
    // the keys to whatever window is under the pointer).
    if (isShowing() && ! hasKeyboardFocus (false))
        grabKeyboardFocus();
}

void ResultsList::focusLost (FocusChangeType)
{
    // The window system hands its focus back to the window once the drag's image is gone, after
    // dragOperationEnded gave the keys to the list, and JUCE then gives them to the window's own
    // top component when that wants them, as the Standalone's window does: Escape went to the
    // window and the drag could not be called off. While the drag goes on outside as files the
    // list takes the keys back from any other component of its window (not from another window).
    if (! pressDragging || ! dragLeftAsFiles)
        return;
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ResultsList> (this)] {
        if (safeThis == nullptr || ! safeThis->pressDragging || ! safeThis->dragLeftAsFiles || ! safeThis->isShowing()
            || safeThis->hasKeyboardFocus (false))
            return;
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused != nullptr && focused->getPeer() == safeThis->getPeer())
            safeThis->grabKeyboardFocus();
    });
}

juce::Image ResultsList::createDragImage() const
{
    auto names = selected;
    sortItems (names);
    const auto n = names.size();
    const auto shown = juce::jmin (n, 5);
    const auto scale = ScaledGUI::getInstance().scale;
    const auto font = GuiFonts::get().regularFont.withHeight (14.0f * scale);

    const auto* first = cells.getFirst();
    const auto rowHeightPx = juce::roundToInt ((first != nullptr ? first->getHeight() : rowHeight) * scale);
    auto width = juce::roundToInt ((first != nullptr ? first->getWidth() : columnWidth) * scale);
    for (int i = 0; i < shown; ++i)
        width = juce::jmax (width, (int) std::ceil (font.getStringWidthFloat (names.getUnchecked (i)->name)) + 10);

    const auto rows = shown + (n > 5 ? 1 : 0);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, rows * rowHeightPx), true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::orange.withAlpha ((juce::uint8) 191));
    g.fillAll();
    g.setColour (juce::Colours::black);
    g.setFont (font);
    for (int i = 0; i < shown; ++i)
        g.drawText (names.getUnchecked (i)->name, 5, i * rowHeightPx, width - 10, rowHeightPx,
                    juce::Justification::centredLeft, false);
    if (n > 5)
        g.drawText ("+ " + juce::String (n - 5) + " more", 5, shown * rowHeightPx, width - 10, rowHeightPx,
                    juce::Justification::centredLeft, false);
    return image;
}

bool ResultsList::startDraggingSelection()
{
    if (stale || selected.isEmpty() || browser == nullptr || ! browser->canDragItemsOut())
        return false;

    const auto image = createDragImage();
    dragImageOffset = { -(image.getWidth() / 2), -image.getHeight() };
    dragLeftAsFiles = dragCalledOff = false;
    pressDragging = true;
    startDragging (juce::var (dragDescription), this, juce::ScaledImage (image, 1.0), true, &dragImageOffset);
    draggedOut = true;
    return true;
}

ResultsList::DragEnd ResultsList::endDragAt (juce::Point<int> screenPosition)
{
    pressDragging = false;
    const auto leftAsFiles = std::exchange (dragLeftAsFiles, false);
    if (std::exchange (dragCalledOff, false))
        return DragEnd::nothingApplied;

    // Let go where no window of the plug-in's is: the user carried the items out, to the desktop
    // or another program, which took the files or not.
    auto* under = juce::Desktop::getInstance().findComponentAt (screenPosition);
    if (under == nullptr)
        return DragEnd::nothingApplied;
    if (under == this || isParentOf (under))
        return DragEnd::click;
    if (! leftAsFiles && ! isDragAndDropActive())
        return DragEnd::click;

    // Looked for as the drag looks for the target it drops on, which it does only after the cell
    // has had the release: the nearest component up from the one under the pointer that wants it.
    const juce::DragAndDropTarget::SourceDetails details (juce::var (dragDescription), this, {});
    juce::Component* target = nullptr;
    for (auto* component = under; component != nullptr && target == nullptr; component = component->getParentComponent())
        if (auto* candidate = dynamic_cast<juce::DragAndDropTarget*> (component);
            candidate != nullptr && candidate->isInterestedInDragSource (details))
            target = component;
    if (target == nullptr)
        return DragEnd::click;

    // Carried out and back, the drag is the window system's, which brings nothing back to the
    // window it left: the drop is made here, as the drag would have made it, once the cell is done.
    // (After passing over another program's window on the way, the window system's drag may also
    // drop the exported files here: a target that takes both loads the same items twice.)
    if (leftAsFiles)
    {
        const juce::Component::SafePointer<juce::Component> safeTarget (target);
        const juce::Component::SafePointer<ResultsList> safeList (this);
        const auto position = target->getLocalPoint (nullptr, screenPosition);
        juce::MessageManager::callAsync ([safeTarget, safeList, position] {
            if (safeTarget == nullptr || safeList == nullptr)
                return;
            const juce::DragAndDropTarget::SourceDetails drop (juce::var (dragDescription), safeList.getComponent(), position);
            if (auto* dropTarget = dynamic_cast<juce::DragAndDropTarget*> (safeTarget.getComponent());
                dropTarget != nullptr && dropTarget->isInterestedInDragSource (drop))
                dropTarget->itemDropped (drop);
        });
    }
    return DragEnd::takenByTarget;
}
