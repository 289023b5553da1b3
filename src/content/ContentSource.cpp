/*
 * Keeps a source's item list and the bookkeeping around it: user tags for read-only sources,
 * favourites, pinned flags, search and refresh. Every change to the list goes through changeItems.
 * On the message thread it runs at once under the items lock. From other threads it is posted
 * through a weak reference. runChange counts nested changes, and only the outermost one reports
 * onItemsChanged, and only when an entry was removed or replaced. refresh() rescans through the
 * subclass and then rebuilds the tag lists and flags. The user operations do their storage work
 * through the virtual hooks, move favourites and pins along, and trigger refreshNotification,
 * which coalesces them into a single refresh(false).
 */
#include "content/ContentSource.h"

#include "content/CaseInsensitiveMatcher.h"
#include "content/FilterDesign.h"
#include "content/StringLists.h"
#include "core/BasePlugin.h"

#include <utility>

namespace
{
// Returns an empty File when the file is not wanted or the owner gives no settings folder (a
// default File). Otherwise it returns "<source name><suffix>" inside that folder, for example
// "Bass.favorites".
juce::File settingsFileOf (BasePlugin& owner, int kind, const juce::String& sourceName, const char* suffix, bool wanted)
{
    if (! wanted)
        return {};
    const auto folder = owner.getContentSettingsFolder (kind);
    return folder == juce::File() ? juce::File() : folder.getChildFile (sourceName + suffix);
}

// Every group that has tags must pass, and groups without tags are skipped, so a filter with no
// tags passes every item. With All, each group tag must be on the item, compared with case. Any
// other operator needs at least one tag, as containsAnyOf decides.
bool passesTagGroups (const ContentItem& item, const FilterDesign& filter)
{
    for (const auto& group : filter.groups)
    {
        if (group.tags.isEmpty())
            continue;

        if (group.tagsOperator == TagsOperator::All)
        {
            for (const auto& tag : group.tags)
                if (! item.info.tags.contains (tag, false))
                    return false;
        }
        else if (! containsAnyOf (item.info.tags, group.tags))
        {
            return false;
        }
    }
    return true;
}
} // namespace

//==================================================================================================
ContentSource::ContentSource (BasePlugin& ownerToUse, const juce::String& sourceName, int contentKind, bool isReadOnly,
                              bool withUserTagging, bool withUserAttributes)
    : owner (ownerToUse),
      name (sourceName),
      kind (contentKind),
      readOnly (isReadOnly),
      hasUserTagging (withUserTagging),
      hasUserAttributes (withUserAttributes),
      userTagging (*this, settingsFileOf (ownerToUse, contentKind, sourceName, ".tagging", withUserTagging)),
      favourites (*this, "favorites", settingsFileOf (ownerToUse, contentKind, sourceName, ".favorites", withUserAttributes)),
      pinned (*this, "pinned", {}, [this] { refreshPinnedFlags(); })
{
    // Made here, on the constructing thread, so that workers only ever copy the shared pointer.
    masterReference.getSharedPointer (this);
    // Save, import, removal and tag edits all trigger this, and any number of triggers before the
    // call lead to one non-forced refresh on the message thread.
    refreshNotification.setCallback ([this] { refresh (false); });
}

ContentSource::~ContentSource()
{
    // Only what changed since it was read or written: a source that was never refreshed, or an
    // idle second instance, must not overwrite what the files hold.
    if (readOnly && userTagging.hasUnsavedChanges())
        userTagging.save();
    // Pending saves are dropped after the writes above, so no posted save runs while the members
    // are being destroyed.
    userTagging.cancelPendingUpdate();

    if (favourites.hasUnsavedChanges())
        favourites.save();
    favourites.cancelPendingUpdate();
    pinned.cancelPendingUpdate();
    refreshNotification.cancelPendingUpdate();
    // After this, every posted change or refresh that captured a weak reference finds the source
    // gone and does nothing.
    masterReference.clear();
}

//==================================================================================================
bool ContentSource::loadItem (const ContentItem&) { return false; }
// Each storage hook answers nothing or false here, so a subclass overrides only what its storage
// supports.
bool ContentSource::applyStateText (const juce::String&) { return false; }
bool ContentSource::writeItemTags (const juce::String&, const juce::StringArray&) { return false; }
bool ContentSource::writeItemAuthor (const juce::String&, const juce::String&) { return false; }
bool ContentSource::writeItemDescription (const juce::String&, const juce::String&) { return false; }
bool ContentSource::renameItem (const juce::String&, const juce::String&) { return false; }
bool ContentSource::deleteItem (const ContentItem&) { return false; }
bool ContentSource::createItem (const juce::String&) { return false; }
bool ContentSource::overwriteItem (const juce::String&) { return false; }
bool ContentSource::importItemFile (const juce::File&, const juce::String&) { return false; }
juce::String ContentSource::getItemText (const juce::String&) { return {}; }
juce::String ContentSource::exportItemTo (const juce::String&, const juce::File&) { return {}; }
juce::String ContentSource::captureStateText() { return {}; }
bool ContentSource::rewriteItem (const juce::String&) { return false; }

//==================================================================================================
bool ContentSource::isOnMessageThread()
{
    // A worker holding the MessageManagerLock counts too, so its changes run at once, as on the
    // message thread.
    return juce::MessageManager::existsAndIsLockedByCurrentThread();
}

void ContentSource::changeItems (std::function<void()> change)
{
    if (isOnMessageThread())
    {
        runChange (change);
        return;
    }

    // The change is posted without waiting, so the caller returns before the list is touched. A
    // source destroyed in between drops the change.
    juce::WeakReference<ContentSource> weak (this);
    juce::MessageManager::callAsync ([weak, change = std::move (change)] {
        if (auto* source = weak.get())
            source->runChange (change);
    });
}

void ContentSource::runChange (const std::function<void()>& change)
{
    // The depth lets a change call changeItems again (refreshPinnedFlags inside restoreStateTree,
    // for example). The inner call runs directly under the recursive lock, and only the outermost
    // one reports.
    ++changeDepth;
    {
        const juce::ScopedLock sl (itemsLock);
        change();
    }
    --changeDepth;

    // Told outside the lock, and only by the outermost change, so a listener may search at once.
    if (changeDepth == 0 && std::exchange (entriesChanged, false) && onItemsChanged)
        onItemsChanged();
}

void ContentSource::notifyItemsChanged()
{
    entriesChanged = true;
}

void ContentSource::setItems (juce::OwnedArray<ContentItem>& newItems)
{
    // The new entries move into a heap list shared with the change, so the caller's array is empty
    // on return even when the change runs later. Inside the change the old entries are swapped
    // into that list and deleted by clear(). Nothing is marked changed here.
    auto* list = new juce::OwnedArray<ContentItem>();
    list->swapWith (newItems);
    std::shared_ptr<juce::OwnedArray<ContentItem>> shared (list);
    changeItems ([this, shared] {
        items.swapWith (*shared);
        shared->clear();
    });
}

void ContentSource::appendItem (ContentItem item)
{
    // The entry's source is set before the item is captured, so callers need not fill it in.
    item.source = this;
    changeItems ([this, item]() mutable {
        // A scan that ran before this posted change may have listed the item already.
        const auto index = findIndexOf (item.name, true);
        // Replacing an entry marks the list changed, because pointers to the old contents are now
        // stale. A plain append does not, because existing pointers stay valid.
        if (index >= 0)
        {
            *items.getUnchecked (index) = std::move (item);
            notifyItemsChanged();
        }
        else
        {
            items.add (new ContentItem (std::move (item)));
        }
    });
}

void ContentSource::replaceItem (const juce::String& itemName, ContentItem item)
{
    item.source = this;
    changeItems ([this, itemName, item]() mutable {
        // A name that is no longer listed when the change runs is dropped silently.
        const auto index = findIndexOf (itemName, true);
        if (index < 0)
            return;
        *items.getUnchecked (index) = std::move (item);
        notifyItemsChanged();
    });
}

// An exact match wins over one that ignores case: with "Pad" and "PAD" both listed, "PAD" finds
// the second entry. An empty name finds nothing. The list is read without the lock, so callers run
// inside a change or hold the lock themselves.
int ContentSource::findIndexOf (const juce::String& itemName, bool exactOnly) const
{
    if (itemName.isEmpty())
        return -1;

    for (int i = 0; i < items.size(); ++i)
        if (items.getUnchecked (i)->name == itemName)
            return i;

    if (! exactOnly)
        for (int i = 0; i < items.size(); ++i)
            if (items.getUnchecked (i)->name.equalsIgnoreCase (itemName))
                return i;

    return -1;
}

//==================================================================================================
void ContentSource::refresh (bool force)
{
    if (! isOnMessageThread())
    {
        juce::WeakReference<ContentSource> weak (this);
        // Posted from other threads through a weak reference, as changes are, because both the
        // scan and the rebuild touch the list.
        juce::MessageManager::callAsync ([weak, force] {
            if (auto* source = weak.get())
                source->refresh (force);
        });
        return;
    }

    // The scan runs before the depth is raised, so a change it makes at once may report on its
    // own. The rebuild below reports once, at its end.
    scanItems (force);

    ++changeDepth;
    {
        const juce::ScopedLock sl (itemsLock);
        const auto names = getItemNames();

        // itemTags collects the tags the entries carry themselves, before any user tags are merged
        // into them.
        itemTags.clear();
        for (auto* item : items)
            addMissingStrings (itemTags, item->info.tags);

        // Only read-only sources keep user tags apart. Each user tag an entry lacks (compared with
        // case) is added to the entry and collected in userTags. For example, file tag "Lead" plus
        // user tags "Lead" and "Warm" gives the entry Lead and Warm.
        if (readOnly && hasUserTagging)
        {
            userTagging.load (names);
            userTags.clear();
            for (auto* item : items)
            {
                const auto extra = userTagging.getTags (item->name);
                for (const auto& tag : extra)
                    if (! item->info.tags.contains (tag, false))
                        item->info.tags.add (tag);
                addMissingStrings (userTags, extra);
            }
        }

        // Loading with the current names sorts the file's entries into members and entries kept
        // for missing items. Each entry's favourite flag then mirrors membership by exact name.
        favourites.load (names);
        for (auto* item : items)
            item->favourite = favourites.contains (item->name);

        // refreshPinnedFlags nests a change inside this one. entriesChanged is cleared because the
        // call below reports everything regardless.
        refreshPinnedFlags();
        entriesChanged = false;
    }
    --changeDepth;

    if (onItemsChanged)
        onItemsChanged();
}

juce::Array<ContentItem*> ContentSource::search (const FilterDesign& filter, const juce::String& text,
                                                 bool favouritesOnly, bool pinnedOnly)
{
    juce::Array<ContentItem*> found;
    // An inactive source finds nothing. The returned pointers outlive the lock and stay valid only
    // until the next onItemsChanged.
    if (! active)
        return found;

    CaseInsensitiveMatcher matcher (text);
    const juce::ScopedLock sl (itemsLock);
    for (auto* item : items)
    {
        if (pinnedOnly && ! item->pinned)
            continue;
        if (favouritesOnly && ! item->favourite)
            continue;
        // The matcher is built once per search and not used at all for empty text.
        if (text.isNotEmpty() && ! matcher.isIn (item->name))
            continue;
        if (passesTagGroups (*item, filter))
            found.add (item);
    }
    return found;
}

bool ContentSource::loadItemByName (const juce::String& itemName)
{
    // A copy is applied, so the plug-in loads the item without the list lock held.
    const auto item = getItemCopy (itemName);
    return item.has_value() && loadItem (*item);
}

bool ContentSource::saveItem (const juce::String& itemName)
{
    if (! isLegalItemName (itemName))
        return false;

    // The lookup ignores case, so saving "pad" over an existing "Pad" overwrites that item rather
    // than creating a second one.
    const auto existing = getItemCopy (itemName);
    if (! (existing.has_value() ? overwriteItem (itemName) : createItem (itemName)))
        return false;

    // A new item: the heart of an item missing under that name is not its own.
    if (! existing.has_value())
        favourites.claim (itemName);

    if (existing.has_value() && existing->name != itemName && hasUserAttributes)
    {
        // Only a letter-case change can reach here: the lookup ignores case.
        const auto oldName = existing->name;
        // Pins move inside a change because the set is touched only where changes run. Only a
        // pinned old name is moved.
        changeItems ([this, oldName, itemName] {
            if (pinned.contains (oldName))
            {
                pinned.set (oldName, false);
                pinned.set (itemName, true);
            }
        });
        // A rename, written as a rename's favourite is: the refresh below shows what the file holds.
        favourites.move (oldName, itemName);
    }

    // Posted and coalesced: the stored item shows up in the list on a later message-thread pass.
    refreshNotification.triggerAsyncUpdate();
    return true;
}

juce::String ContentSource::importFile (const juce::File& file)
{
    // Items are found ignoring letter case, so a name listed in other letters is taken too.
    const auto uniqueName = makeUniqueNameIgnoringCase (getNamesInUse(), file.getFileNameWithoutExtension());
    // Read-only sources refuse before any file work. A unique name that is not legal, such as one
    // over 255 UTF-8 bytes, also fails.
    if (readOnly || ! isLegalItemName (uniqueName) || ! importItemFile (file, uniqueName))
        return {};
    favourites.claim (uniqueName);

    refreshNotification.triggerAsyncUpdate();
    return uniqueName;
}

bool ContentSource::removeItem (const juce::String& itemName)
{
    if (readOnly)
        return false;

    // The lookup ignores case, so storedName may differ in letter case from itemName. Both
    // spellings are unpinned and forgotten below.
    const auto item = getItemCopy (itemName);
    if (! item.has_value() || ! deleteItem (*item))
        return false;

    const auto storedName = item->name;
    changeItems ([this, storedName, itemName] {
        const auto index = findIndexOf (storedName, true);
        if (index >= 0)
            items.remove (index);

        pinned.set (storedName, false);
        pinned.set (itemName, false);
        notifyItemsChanged();
    });
    // Outside the change, so that the file is written before the answer on the message thread.
    favourites.forget (storedName);
    favourites.forget (itemName);

    refreshNotification.triggerAsyncUpdate();
    return true;
}

bool ContentSource::setItemTags (const juce::String& itemName, const juce::StringArray& tags)
{
    // Without user tagging this fails. A read-only source stores only the tags that are not built
    // in, compared with case: built-in "Lead" with "Lead" and "Warm" given stores "Warm" alone.
    if (! hasUserTagging)
        return false;

    if (readOnly)
    {
        const auto builtIn = getBuiltInTags();
        juce::StringArray own;
        for (const auto& tag : tags)
            if (! builtIn.contains (tag, false))
                own.add (tag);

        // Off the message thread the map is set in a posted change and saved later, so true
        // returns before any write. On it, writeTags saves at once and its failure becomes the
        // answer.
        if (! isOnMessageThread())
            changeItems ([this, itemName, own] { userTagging.setTags (itemName, own); });
        else if (! userTagging.writeTags (itemName, own))
            return false;
    }
    else if (! writeItemTags (itemName, tags))
    {
        return false;
    }

    refreshNotification.triggerAsyncUpdate();
    return true;
}

ContentItem* ContentSource::findItem (const juce::String& itemName)
{
    // The list is read unlocked, which is why this is for the message thread only.
    const auto index = findIndexOf (itemName, false);
    return index >= 0 ? items.getUnchecked (index) : nullptr;
}

std::optional<ContentItem> ContentSource::getItemCopy (const juce::String& itemName, bool exactOnly) const
{
    // The copy is taken under the lock, so another thread gets an entry that no later change can
    // alter.
    const juce::ScopedLock sl (itemsLock);
    const auto index = findIndexOf (itemName, exactOnly);
    if (index < 0)
        return std::nullopt;
    return *items.getUnchecked (index);
}

juce::StringArray ContentSource::getItemNames() const
{
    const juce::ScopedLock sl (itemsLock);
    juce::StringArray names;
    for (auto* item : items)
        names.add (item->name);
    return names;
}

int ContentSource::getNumItems() const
{
    const juce::ScopedLock sl (itemsLock);
    return items.size();
}

juce::ValueTree ContentSource::createStateTree() const
{
    // Only the name and the pinned set go into the state, because favourites are kept in their own
    // file.
    juce::ValueTree tree ("ContentSource");
    tree.setProperty ("name", name, nullptr);
    tree.appendChild (pinned.toValueTree(), nullptr);
    return tree;
}

void ContentSource::restoreStateTree (const juce::ValueTree& tree)
{
    // A tree of another type, or one naming another source, is ignored, so a state tree can be
    // offered to each source.
    if (! tree.hasType ("ContentSource") || tree.getProperty ("name").toString() != name)
        return;

    changeItems ([this, tree] {
        // The pinned set reads its child by the type "UserAttributes" against the current names.
        // The flags are then rebuilt in a nested change.
        pinned.fromValueTree (tree.getChildWithName ("UserAttributes"), getItemNames());
        refreshPinnedFlags();
    });
}

void ContentSource::refreshPinnedFlags()
{
    // Runs as a change, so a call from another thread is posted. The flags mirror the set by exact
    // name.
    changeItems ([this] {
        for (auto* item : items)
            item->pinned = pinned.contains (item->name);
    });
}

void ContentSource::editItem (const juce::String& itemName, std::function<void (ContentItem&)> edit)
{
    // Not a removal, so entriesChanged is left alone and no onItemsChanged follows.
    changeItems ([this, itemName, edit = std::move (edit)] {
        const auto index = findIndexOf (itemName, true);
        if (index >= 0)
            edit (*items.getUnchecked (index));
    });
}

bool ContentSource::setPinned (const juce::String& itemName, bool member)
{
    // The pinned set has no file, so it takes the change and the flag given is returned.
    if (! hasUserAttributes)
        return false;
    pinned.set (itemName, member);
    editItem (itemName, [member] (ContentItem& item) { item.pinned = member; });
    return member;
}

bool ContentSource::setFavourite (const juce::String& itemName, bool member)
{
    if (! hasUserAttributes)
        return false;
    // On the message thread the file is written now and the membership it holds is returned.
    // Elsewhere set() records the change and returns the flag given. The entry's favourite flag
    // takes whichever result comes back.
    const auto kept = isOnMessageThread() ? favourites.write (itemName, member) : favourites.set (itemName, member);
    editItem (itemName, [kept] (ContentItem& item) { item.favourite = kept; });
    return kept;
}

bool ContentSource::noteItemRenamed (const juce::String& oldName, const juce::String& newName)
{
    // Moving the pin, renaming the entry and calling onItemRenamed all happen in one change, so
    // listeners see the new name by the time onItemsChanged fires.
    changeItems ([this, oldName, newName] {
        if (hasUserAttributes && pinned.contains (oldName))
        {
            pinned.set (oldName, false);
            pinned.set (newName, true);
        }

        const auto index = findIndexOf (oldName, true);
        if (index >= 0)
            items.getUnchecked (index)->name = newName;

        if (onItemRenamed)
            onItemRenamed (oldName, newName);
        notifyItemsChanged();
    });
    // Without user attributes there is no favourites file, and the rename always reports success.
    if (! hasUserAttributes)
        return true;

    // Outside the change, so that the file is written before the answer on the message thread.
    const auto carried = favourites.move (oldName, newName);
    // The flag follows what the set holds after the move, so a failed write leaves the renamed
    // entry without a favourite.
    editItem (newName, [this, newName] (ContentItem& item) { item.favourite = favourites.contains (newName); });
    return carried;
}

bool ContentSource::isLegalItemName (const juce::String& itemName)
{
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each (300 bytes)
    // are refused.
    return itemName.isNotEmpty() && itemName != "." && itemName != ".."
           && ! itemName.containsAnyOf ("/\\") && itemName.getNumBytesAsUTF8() <= 255;
}
