#pragma once

#include "content/AsyncNotification.h"
#include "content/ContentItem.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <optional>

class BasePlugin;
struct FilterDesign;

/** One browsable collection of items of one content kind (presets of a kind, scenes, patterns).
    The base owns the item list and what every source shares: user tags of read-only items,
    favourites, pinned items, the search and the refresh; subclasses store the items.

    Threads. The list, its entries, the two sets and the user-tagging map change only on the
    message thread (or a thread holding the message-manager lock), under the items lock. An
    operation called on another thread (the browser's jobs) does its file work there and posts the
    change to the message thread without waiting for it; a posted change finds a destroyed source
    gone and does nothing. Entries keep their addresses until removed, and every removal or
    replacement ends with onItemsChanged, so the pointers search() hands out (message thread only)
    never outlive their entries. Other threads read entries as copies (getItemCopy()). */
class ContentSource
{
public:
    /** The user's tags of a read-only source's items, kept in the file "<source name>.tagging". */
    class UserTagging : public juce::AsyncUpdater
    {
    public:
        UserTagging (ContentSource& owner, const juce::File& file);
        ~UserTagging() override;

        /** Reads the file; with names given, forgets items not among them (without saving). */
        void load (const juce::StringArray& names);
        bool save();
        void dropUnknownItems (const juce::StringArray& names);

        /** The item's user tags; empty when it has none. */
        juce::StringArray getTags (const juce::String& itemName) const;
        /** Sets (or, for no tags, forgets) an item's user tags and schedules the save. */
        void setTags (const juce::String& itemName, const juce::StringArray& tags);
        /** Message thread: sets (or forgets) an item's user tags and saves the file at once. When
            the file cannot be written the map is as it was and false comes back; without a file
            (no settings folder) the tags are kept for the session. */
        bool writeTags (const juce::String& itemName, const juce::StringArray& tags);
        const juce::File& getFile() const noexcept { return file; }
        /** True when the map holds what the file does not: a change since the last load or save. */
        bool hasUnsavedChanges() const noexcept { return changed; }

        void handleAsyncUpdate() override;

    private:
        void loadIfNeverLoaded();

        ContentSource& source;
        juce::File file;
        juce::HashMap<juce::String, juce::StringArray> tagsOfItem;
        bool loaded = false, changed = false;
    };

    /** A named set of item names: the favourites (saved in "<source name>.favorites") or the
        pinned items (no file; kept in the browser's state). */
    class UserAttributes : public juce::AsyncUpdater
    {
    public:
        UserAttributes (ContentSource& owner, const juce::String& setName, const juce::File& file,
                        std::function<void()> onUpdate = {});
        ~UserAttributes() override;

        bool contains (const juce::String& itemName) const;
        /** Adds an absent name or removes a present one; returns the new membership. */
        bool toggle (const juce::String& itemName);
        /** Adds or removes; returns the flag given. */
        bool set (const juce::String& itemName, bool member);
        /** The item of that name is gone (deleted, or renamed away): its entry is dropped, and
            an entry of that name the file still holds gives nothing to a later item of the name.
            On the message thread, outside a change, the file is written at once; false when
            the name was a member and the file could not be written (it is tried again at every
            later save). Elsewhere the save is posted. */
        bool forget (const juce::String& itemName);
        /** A rename: the old name's membership goes to the new name, written as forget() writes.
            When the file cannot take it the new name is no member either (the file does not
            hold it) and false comes back. The rename of an item that is no member claims the
            new name. */
        bool move (const juce::String& oldName, const juce::String& newName);
        /** The application gave the name to an item of its own (saved as new, imported, renamed
            to): an entry of that name kept for an item missing now is another item's. It is
            dropped and written as forget() writes; false when the file could not lose it. */
        bool claim (const juce::String& itemName);
        /** Message thread: adds or removes and saves the file at once; returns the membership the
            file holds, which is the old one when the file cannot be written. A set without a file
            (the pinned items, or no settings folder) takes the change for the session. */
        bool write (const juce::String& itemName, bool member);
        /** Reads the file; with names given, the members are the entries of those items, and the
            other entries are kept in the file for items missing for now. */
        void load (const juce::StringArray& names);
        bool save();
        /** The members and the entries kept for items away, in natural order ignoring case. */
        juce::ValueTree toValueTree() const;
        void fromValueTree (const juce::ValueTree& tree, const juce::StringArray& names);
        void dropUnknownItems (const juce::StringArray& names);
        juce::StringArray getNames() const;
        const juce::String& getName() const noexcept { return name; }
        const juce::File& getFile() const noexcept { return file; }
        bool hasUnsavedChanges() const noexcept { return changed; }

        void handleAsyncUpdate() override;

    private:
        void loadIfNeverLoaded();
        /** Saves at once where the answer can be waited for, else posts the save. */
        bool saveNowOrLater();
        /** After a read of the file: the entries of items gone are taken by no item of the name,
            and those of items missing for now are kept aside. */
        void sortEntriesRead (const juce::StringArray& namesInFile, const juce::StringArray& itemNames);

        std::function<void()> callback;
        ContentSource& source;
        juce::String name;
        juce::File file;
        juce::HashMap<juce::String, bool> members;
        // Names of items gone whose entries the file may still hold: an item the application
        // deleted or renamed away (or whose name it gave to another item) while the file could
        // not be written.
        juce::StringArray forgotten;
        // Entries the file held without an item at the last read: items missing for now, whose
        // entries every save writes back and whose hearts come back with them.
        juce::StringArray away;
        bool loaded = false, changed = false;
    };

    ContentSource (BasePlugin& owner, const juce::String& name, int kind, bool readOnly,
                   bool hasUserTagging, bool hasUserAttributes);
    virtual ~ContentSource();

    ContentSource (const ContentSource&) = delete;
    ContentSource& operator= (const ContentSource&) = delete;

    /** Called at the end of every refresh and after every removal or replacement of an entry. */
    std::function<void()> onItemsChanged;
    /** Called by whoever renames an item, after a successful rename. */
    std::function<void (const juce::String& oldName, const juce::String& newName)> onItemRenamed;

    //==============================================================================================
    // Storage operations; the base answers "nothing" and "false".
    virtual bool isRemovable() { return false; }
    virtual bool isFolderSource() { return false; }
    /** The extensions importFile() accepts, joined by ";". */
    virtual juce::String getFileExtensionsText() { return {}; }
    virtual juce::String getDescriptionText() { return {}; }
    virtual bool isWritable() { return ! readOnly; }
    /** The tags the items carry by themselves. */
    virtual juce::StringArray getBuiltInTags() { return {}; }
    /** Fills the list (message thread). */
    virtual void scanItems (bool force) = 0;
    /** Applies the item to the plug-in. */
    virtual bool loadItem (const ContentItem& item);
    /** Applies a text taken by captureStateText(). */
    virtual bool applyStateText (const juce::String& text);
    virtual bool writeItemTags (const juce::String& name, const juce::StringArray& tags);
    virtual bool writeItemAuthor (const juce::String& name, const juce::String& author);
    virtual bool writeItemDescription (const juce::String& name, const juce::String& desc);
    virtual bool renameItem (const juce::String& oldName, const juce::String& newName);
    /** Deletes the stored item; the list is not touched. */
    virtual bool deleteItem (const ContentItem& item);
    /** Stores the plug-in's current state of the kind as a new item and appends it. */
    virtual bool createItem (const juce::String& name);
    /** Stores the current state over an existing item and refreshes its entry. */
    virtual bool overwriteItem (const juce::String& name);
    virtual bool importItemFile (const juce::File& file, const juce::String& name);
    virtual juce::String getItemText (const juce::String& name);
    /** Writes the item as a file below the folder; its full path, or empty on failure. */
    virtual juce::String exportItemTo (const juce::String& name, const juce::File& folder);
    virtual juce::String captureStateText();
    virtual bool rewriteItem (const juce::String& name);

    //==============================================================================================
    /** Message thread: rescans when forced, then rebuilds tags, user tags and flags. */
    void refresh (bool force);
    /** Message thread: pointers into the list, in list order; valid until onItemsChanged. */
    juce::Array<ContentItem*> search (const FilterDesign& filter, const juce::String& text,
                                      bool favouritesOnly, bool pinnedOnly);
    bool loadItemByName (const juce::String& name);
    /** Under a name of other letter case than the item's, the item takes that name, with its pin
        and its favourite (written as noteItemRenamed() writes it: a favourites file that cannot
        take it leaves getFavourites().hasUnsavedChanges() set). A new item claims its name in
        the favourites (UserAttributes::claim()). */
    bool saveItem (const juce::String& name);
    /** Imports under a unique name, which the new item claims in the favourites; that name, or
        empty on failure. */
    juce::String importFile (const juce::File& file);
    /** Deletes the item and forgets it. A favourite's entry goes from the favourites file before
        the answer on the message thread; getFavourites().hasUnsavedChanges() then tells that the
        file could not lose it (the entry gives nothing to a later item of the name). */
    bool removeItem (const juce::String& name);
    /** A read-only source's own tags go to its tagging file, saved before the answer on the
        message thread (posted and saved later from other threads); false when it cannot be
        written, and the source then keeps the old tags. */
    bool setItemTags (const juce::String& name, const juce::StringArray& tags);
    /** Message thread: the item of exactly that name, else the first equal ignoring case. */
    ContentItem* findItem (const juce::String& name);
    /** Any thread: a copy of the entry findItem() would give (exactOnly: only an exact match). */
    std::optional<ContentItem> getItemCopy (const juce::String& name, bool exactOnly = false) const;
    /** Any thread. */
    juce::StringArray getItemNames() const;
    int getNumItems() const;
    juce::ValueTree createStateTree() const;
    void restoreStateTree (const juce::ValueTree& tree);
    void refreshPinnedFlags();
    /** Edits the entry of exactly that name under the items lock, as every change of the list
        runs (posted from other threads); nothing when there is none. Not a removal: pointers into
        the list stay valid and onItemsChanged is not called. */
    void editItem (const juce::String& itemName, std::function<void (ContentItem&)> edit);
    /** Message thread: puts the name into the pinned (or favourites) set or takes it out, and
        gives the entry the matching flag. Returns the membership: a favourite is saved at once,
        and one its file cannot take keeps the old membership. */
    bool setPinned (const juce::String& itemName, bool member);
    bool setFavourite (const juce::String& itemName, bool member);
    /** The bookkeeping of a successful renameItem(): pinned and favourite follow the name,
        onItemRenamed is called and the entry takes the new name. False when the favourites file
        could not take the favourite's new name: the entry then shows none, as the file holds. */
    bool noteItemRenamed (const juce::String& oldName, const juce::String& newName);

    /** True for a name that is one legal file name: not empty, ".", or "..", no "/" or "\". */
    static bool isLegalItemName (const juce::String& name);

    //==============================================================================================
    const juce::String& getName() const noexcept { return name; }
    int getKind() const noexcept { return kind; }
    bool isReadOnly() const noexcept { return readOnly; }
    bool hasUserTaggingFile() const noexcept { return hasUserTagging; }
    bool hasUserAttributeFiles() const noexcept { return hasUserAttributes; }
    bool isActive() const noexcept { return active; }
    void setActive (bool shouldBeActive) noexcept { active = shouldBeActive; }
    /** Message thread. */
    const juce::StringArray& getItemTags() const noexcept { return itemTags; }
    const juce::StringArray& getUserTags() const noexcept { return userTags; }
    /** Message thread: the list itself. */
    const juce::OwnedArray<ContentItem>& getItems() const noexcept { return items; }
    juce::CriticalSection& getItemsLock() const noexcept { return itemsLock; }
    UserTagging& getUserTagging() noexcept { return userTagging; }
    UserAttributes& getFavourites() noexcept { return favourites; }
    UserAttributes& getPinned() noexcept { return pinned; }
    AsyncNotification& getRefreshNotification() noexcept { return refreshNotification; }
    BasePlugin& getOwner() const noexcept { return owner; }

protected:
    /** Runs a change of the list, an entry, the sets or the tagging map under the items lock:
        at once on the message thread (or under the message-manager lock), else posted there. */
    void changeItems (std::function<void()> change);
    /** Replaces the whole list (a scan). */
    void setItems (juce::OwnedArray<ContentItem>& newItems);
    /** Appends an entry; an entry of exactly the same name is replaced instead. */
    void appendItem (ContentItem item);
    /** Moves the item onto the entry of exactly that name, if any. */
    void replaceItem (const juce::String& name, ContentItem item);

    /** True on the message thread and on a thread holding the message-manager lock. */
    static bool isOnMessageThread();

    /** Any thread: the names an imported item may not take (compared ignoring letter case): the
        listed items' names here; a storage may hold names it does not list. */
    virtual juce::StringArray getNamesInUse() const { return getItemNames(); }

    BasePlugin& owner;

private:
    int findIndexOf (const juce::String& name, bool exactOnly) const;
    void runChange (const std::function<void()>& change);
    /** Inside a change: an entry was removed or replaced; onItemsChanged follows the change. */
    void notifyItemsChanged();

    juce::OwnedArray<ContentItem> items;
    mutable juce::CriticalSection itemsLock;
    // Touched only where changes run (the message thread or the message-manager lock's holder).
    bool entriesChanged = false;
    int changeDepth = 0;
    juce::StringArray itemTags, userTags;
    juce::String name;
    int kind;
    bool active = true;
    const bool readOnly, hasUserTagging, hasUserAttributes;
    UserTagging userTagging;
    UserAttributes favourites, pinned;
    AsyncNotification refreshNotification;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ContentSource)
};
