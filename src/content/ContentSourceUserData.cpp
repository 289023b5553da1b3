// The user data a content source keeps beside its items: user tags of read-only items (".tagging"),
// favourites (".favorites") and pinned items (no file).

#include "content/ContentSource.h"

#include "content/TagsText.h"
#include "core/BasePlugin.h"

namespace
{
/** A document file as a tree; invalid when missing, unreadable or not a document. */
juce::ValueTree readTree (const juce::File& file)
{
    if (auto xml = BasePlugin::readXmlFile (file))
        return juce::ValueTree::fromXml (*xml);
    return {};
}

bool writeTree (const juce::ValueTree& tree, const juce::File& file)
{
    if (file == juce::File())
        return false;

    // The settings folder appears with its first file.
    if (! file.getParentDirectory().isDirectory() && ! file.getParentDirectory().createDirectory())
        return false;

    const auto xml = tree.createXml();
    return xml != nullptr && BasePlugin::writeXmlFile (*xml, file);
}

template <typename Map>
juce::StringArray sortedKeys (const Map& map)
{
    juce::StringArray keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.add (it.getKey());
    keys.sortNatural();
    return keys;
}

template <typename Map>
bool dropKeysNotIn (Map& map, const juce::StringArray& names)
{
    if (names.isEmpty())
        return false;

    juce::StringArray unknown;
    for (auto it = map.begin(); it != map.end(); ++it)
        if (! names.contains (it.getKey(), false))
            unknown.add (it.getKey());

    for (const auto& key : unknown)
        map.remove (key);
    return ! unknown.isEmpty();
}
} // namespace

//==================================================================================================
ContentSource::UserTagging::UserTagging (ContentSource& owner, const juce::File& fileToUse)
    : source (owner), file (fileToUse)
{
}

ContentSource::UserTagging::~UserTagging()
{
    if (changed)
        save();
    cancelPendingUpdate();
}

void ContentSource::UserTagging::load (const juce::StringArray& names)
{
    if (! source.hasUserTagging)
        return;

    const juce::ScopedLock sl (source.itemsLock);
    // A change not written yet would be lost to the reload.
    if (changed)
        save();

    tagsOfItem.clear();
    const auto tree = readTree (file);
    if (tree.hasType ("UserTagging"))
        for (const auto& child : tree)
            if (child.hasType ("item"))
                tagsOfItem.set (child.getProperty ("name").toString(), parseTagsText (child.getProperty ("tags").toString()));

    dropUnknownItems (names);
    loaded = true;
    changed = false;
}

bool ContentSource::UserTagging::save()
{
    if (! source.hasUserTagging)
        return false;

    juce::ValueTree tree ("UserTagging");
    {
        const juce::ScopedLock sl (source.itemsLock);
        for (const auto& key : sortedKeys (tagsOfItem))
        {
            juce::ValueTree item ("item");
            item.setProperty ("name", key, nullptr);
            item.setProperty ("tags", tagsOfItem[key].joinIntoString ("|"), nullptr);
            tree.appendChild (item, nullptr);
        }
    }

    const auto written = writeTree (tree, file);
    if (written)
        changed = false;
    return written;
}

void ContentSource::UserTagging::dropUnknownItems (const juce::StringArray& names)
{
    const juce::ScopedLock sl (source.itemsLock);
    dropKeysNotIn (tagsOfItem, names);
}

juce::StringArray ContentSource::UserTagging::getTags (const juce::String& itemName) const
{
    const juce::ScopedLock sl (source.itemsLock);
    return tagsOfItem.contains (itemName) ? tagsOfItem[itemName] : juce::StringArray();
}

void ContentSource::UserTagging::setTags (const juce::String& itemName, const juce::StringArray& tags)
{
    if (! isOnMessageThread())
    {
        source.changeItems ([this, itemName, tags] { setTags (itemName, tags); });
        return;
    }

    {
        const juce::ScopedLock sl (source.itemsLock);
        loadIfNeverLoaded();
        if (tags.isEmpty())
            tagsOfItem.remove (itemName);
        else
            tagsOfItem.set (itemName, tags);
        changed = true;
    }
    triggerAsyncUpdate();
}

bool ContentSource::UserTagging::writeTags (const juce::String& itemName, const juce::StringArray& tags)
{
    jassert (isOnMessageThread());
    bool had = false, wasChanged = false;
    juce::StringArray previous;
    {
        const juce::ScopedLock sl (source.itemsLock);
        loadIfNeverLoaded();
        had = tagsOfItem.contains (itemName);
        previous = had ? tagsOfItem[itemName] : juce::StringArray();
        wasChanged = changed;
        if (tags.isEmpty())
            tagsOfItem.remove (itemName);
        else
            tagsOfItem.set (itemName, tags);
        changed = true;
    }
    if (file == juce::File() || save())
        return true;

    // Shown as set, the tags would be gone at the next start without a word.
    const juce::ScopedLock sl (source.itemsLock);
    if (had)
        tagsOfItem.set (itemName, previous);
    else
        tagsOfItem.remove (itemName);
    changed = wasChanged;
    return false;
}

void ContentSource::UserTagging::loadIfNeverLoaded()
{
    // Whatever the file holds stays: a change must not write over entries it never read.
    if (! loaded)
        load ({});
}

void ContentSource::UserTagging::handleAsyncUpdate()
{
    if (changed)
        save();
}

//==================================================================================================
ContentSource::UserAttributes::UserAttributes (ContentSource& owner, const juce::String& setName,
                                               const juce::File& fileToUse, std::function<void()> onUpdate)
    : callback (std::move (onUpdate)), source (owner), name (setName), file (fileToUse)
{
}

ContentSource::UserAttributes::~UserAttributes()
{
    if (changed && file != juce::File())
        save();
    cancelPendingUpdate();
}

bool ContentSource::UserAttributes::contains (const juce::String& itemName) const
{
    const juce::ScopedLock sl (source.itemsLock);
    return members.contains (itemName);
}

bool ContentSource::UserAttributes::toggle (const juce::String& itemName)
{
    const auto member = ! contains (itemName);
    set (itemName, member);
    return member;
}

bool ContentSource::UserAttributes::set (const juce::String& itemName, bool member)
{
    if (! isOnMessageThread())
    {
        source.changeItems ([this, itemName, member] { set (itemName, member); });
        return member;
    }

    {
        const juce::ScopedLock sl (source.itemsLock);
        loadIfNeverLoaded();
        if (members.contains (itemName) != member)
        {
            if (member)
                members.set (itemName, true);
            else
                members.remove (itemName);
            changed = true;
        }
        // Given by the user, the entry is the item's own.
        if (member)
        {
            forgotten.removeString (itemName);
            away.removeString (itemName);
        }
    }
    triggerAsyncUpdate();
    return member;
}

bool ContentSource::UserAttributes::forget (const juce::String& itemName)
{
    if (! isOnMessageThread())
    {
        source.changeItems ([this, itemName] { forget (itemName); });
        return true;
    }

    {
        const juce::ScopedLock sl (source.itemsLock);
        loadIfNeverLoaded();
        if (! members.contains (itemName))
            return true;
        members.remove (itemName);
        forgotten.addIfNotAlreadyThere (itemName);
        changed = true;
    }
    return saveNowOrLater();
}

bool ContentSource::UserAttributes::move (const juce::String& oldName, const juce::String& newName)
{
    if (! isOnMessageThread())
    {
        source.changeItems ([this, oldName, newName] { move (oldName, newName); });
        return true;
    }

    bool carried = false, newNameHadEntry = false;
    {
        const juce::ScopedLock sl (source.itemsLock);
        loadIfNeverLoaded();
        if (oldName == newName)
            return true;
        if (members.contains (oldName))
        {
            members.remove (oldName);
            forgotten.addIfNotAlreadyThere (oldName);
            newNameHadEntry = away.contains (newName) || forgotten.contains (newName);
            away.removeString (newName);
            members.set (newName, true);
            forgotten.removeString (newName);
            changed = carried = true;
        }
    }
    // Not a favourite: an entry the file holds for an item away under the new name is not its.
    if (! carried)
    {
        claim (newName);
        return true;
    }
    if (saveNowOrLater())
        return true;

    // Shown on the new name, the favourite would be gone at the next start without a word; the
    // old name's entry, still in the file, stays set aside for any later item of that name, and
    // so does an entry the file held under the new name, which was another item's.
    const juce::ScopedLock sl (source.itemsLock);
    members.remove (newName);
    if (newNameHadEntry)
        forgotten.addIfNotAlreadyThere (newName);
    return false;
}

bool ContentSource::UserAttributes::claim (const juce::String& itemName)
{
    if (! isOnMessageThread())
    {
        source.changeItems ([this, itemName] { claim (itemName); });
        return true;
    }

    {
        const juce::ScopedLock sl (source.itemsLock);
        loadIfNeverLoaded();
        if (! members.contains (itemName) && ! away.contains (itemName))
            return true;
        members.remove (itemName);
        away.removeString (itemName);
        forgotten.addIfNotAlreadyThere (itemName);
        changed = true;
    }
    return saveNowOrLater();
}

bool ContentSource::UserAttributes::saveNowOrLater()
{
    // Inside a change the items lock is held: no file is written under it.
    if (file != juce::File() && source.changeDepth == 0 && isOnMessageThread())
        return save();
    triggerAsyncUpdate();
    return true;
}

bool ContentSource::UserAttributes::write (const juce::String& itemName, bool member)
{
    jassert (isOnMessageThread());
    {
        const juce::ScopedLock sl (source.itemsLock);
        loadIfNeverLoaded();
    }
    const auto wasMember = contains (itemName);
    const auto wasChanged = changed;
    const auto wasForgotten = forgotten.contains (itemName);
    const auto wasAway = away.contains (itemName);
    set (itemName, member);
    if (file == juce::File() || ! source.hasUserAttributes || wasMember == member || save())
        return member;

    const juce::ScopedLock sl (source.itemsLock);
    if (wasMember)
        members.set (itemName, true);
    else
        members.remove (itemName);
    if (wasForgotten)
        forgotten.addIfNotAlreadyThere (itemName);
    if (wasAway)
        away.addIfNotAlreadyThere (itemName);
    changed = wasChanged;
    return wasMember;
}

void ContentSource::UserAttributes::load (const juce::StringArray& names)
{
    if (! source.hasUserAttributes || file == juce::File())
        return;

    const juce::ScopedLock sl (source.itemsLock);
    if (changed)
        save();
    const auto tree = readTree (file);
    fromValueTree (tree, names);
    loaded = true;
    changed = false;

    juce::StringArray namesInFile;
    if (tree.hasType ("UserAttributes"))
        for (const auto& child : tree)
            if (child.hasType ("item"))
                namesInFile.add (child.getProperty ("name").toString());
    sortEntriesRead (namesInFile, names);
}

void ContentSource::UserAttributes::sortEntriesRead (const juce::StringArray& namesInFile,
                                                     const juce::StringArray& itemNames)
{
    // Only the application's own deletes and renames set an entry aside: a later item of that
    // name is another one.
    juce::StringArray stillInFile;
    for (const auto& entry : forgotten)
    {
        if (! namesInFile.contains (entry))
            continue;
        stillInFile.add (entry);
        if (! members.contains (entry))
            continue;
        members.remove (entry);
        // A new item took the name: its heart is not the old item's, and the file must lose the
        // entry before a restart could hand it over.
        if (itemNames.contains (entry))
            changed = true;
    }
    forgotten = stillInFile;

    // Any other entry without its item is an item missing for now (moved out and back in a file
    // manager, a synced folder not complete yet): the file keeps it, and the item has its heart
    // again when it is back.
    away.clear();
    for (const auto& entry : namesInFile)
        if (! members.contains (entry) && ! forgotten.contains (entry))
            away.addIfNotAlreadyThere (entry);

    if (changed)
        save();
}

bool ContentSource::UserAttributes::save()
{
    if (! source.hasUserAttributes || file == juce::File())
        return false;

    const auto written = writeTree (toValueTree(), file);
    if (written)
    {
        changed = false;
        // The file now holds the members and the entries of items away: none of an item gone.
        const juce::ScopedLock sl (source.itemsLock);
        forgotten.clear();
    }
    return written;
}

juce::ValueTree ContentSource::UserAttributes::toValueTree() const
{
    juce::ValueTree tree ("UserAttributes");
    tree.setProperty ("name", name, nullptr);
    auto entries = getNames();
    {
        const juce::ScopedLock sl (source.itemsLock);
        entries.addArray (away);
    }
    entries.sortNatural();
    for (const auto& member : entries)
    {
        juce::ValueTree item ("item");
        item.setProperty ("name", member, nullptr);
        tree.appendChild (item, nullptr);
    }
    return tree;
}

void ContentSource::UserAttributes::fromValueTree (const juce::ValueTree& tree, const juce::StringArray& names)
{
    if (! source.hasUserAttributes)
        return;

    const juce::ScopedLock sl (source.itemsLock);
    members.clear();
    away.clear();
    if (tree.hasType ("UserAttributes"))
        for (const auto& child : tree)
            if (child.hasType ("item"))
                members.set (child.getProperty ("name").toString(), true);

    dropUnknownItems (names);
    loaded = true;
}

void ContentSource::UserAttributes::dropUnknownItems (const juce::StringArray& names)
{
    const juce::ScopedLock sl (source.itemsLock);
    dropKeysNotIn (members, names);
}

juce::StringArray ContentSource::UserAttributes::getNames() const
{
    const juce::ScopedLock sl (source.itemsLock);
    return sortedKeys (members);
}

void ContentSource::UserAttributes::loadIfNeverLoaded()
{
    if (! loaded)
        load ({});
}

void ContentSource::UserAttributes::handleAsyncUpdate()
{
    if (changed && file != juce::File())
        save();
    if (callback)
        callback();
}
