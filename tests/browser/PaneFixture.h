/*
 * Sets up a test host with the item pane, results list and sources pane wired together, over
 * sources that the tests fill. A temporary root holds the plug-in's data and settings.
 * MemorySource keeps item information in maps keyed by lower-cased name and builds fresh
 * ContentItem records on every scan that runs; addFolderSource instead writes real text items into
 * the root's User folder. Tests add sources, call search to fill the list with every source's
 * items, then find records by name with shown, because a rescan replaces the record pointers.
 */
#pragma once

#include "browser/ItemInfo.h"
#include "browser/ResultsList.h"
#include "browser/SourcesManager.h"
#include "content/ContentSource.h"
#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"
#include "support/TextContentSources.h"
#include "PaneTestHost.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace BrowserTests
{
/** A plug-in whose data folders lie in the test's root. */
class PanePlugin : public PluginTests::TestPlugin
{
public:
    explicit PanePlugin (const juce::File& root) : TestPlugin (root), settings (root.getChildFile ("settings")) {}
    // Every settings index maps to the same settings folder inside the test root.
    juce::File getContentSettingsFolder (int) override { return settings; }
    juce::File settings;
};

/** A source kept in memory: names with their information, a rescan that builds fresh records
    (so the old ones are freed, as a real rescan does), and writes that can be refused. */
class MemorySource : public ContentSource
{
public:
    MemorySource (BasePlugin& plugin, const juce::String& sourceName, bool isReadOnly, bool withUserTagging = true,
                  bool withUserAttributes = true)
        : ContentSource (plugin, sourceName, 0, isReadOnly, withUserTagging, withUserAttributes)
    {
    }

    void scanItems (bool force) override
    {
        // An earlier scan is kept unless forced, so items added afterwards appear only after a
        // forced refresh.
        if (scanned && ! force)
            return;
        juce::OwnedArray<ContentItem> list;
        // Each scan builds new records from the stored copies, so earlier ContentItem pointers
        // stop being the current items; names restores each key's display casing.
        for (const auto& [key, info] : stored)
            list.add (new ContentItem (this, names.at (key), info));
        setItems (list);
        scanned = true;
    }

    void add (const juce::String& itemName, const ContentItemInfo& info = {})
    {
        // Both maps key on the lower-cased name, so names that differ only in case replace each
        // other, and the latest casing is kept for display.
        stored[itemName.toLowerCase()] = info;
        names[itemName.toLowerCase()] = itemName;
    }

    bool writeItemTags (const juce::String& itemName, const juce::StringArray& tags) override
    {
        return write (itemName, [&] (ContentItemInfo& info) { info.tags = tags; });
    }
    bool writeItemAuthor (const juce::String& itemName, const juce::String& author) override
    {
        return write (itemName, [&] (ContentItemInfo& info) { info.author = author; });
    }
    bool writeItemDescription (const juce::String& itemName, const juce::String& desc) override
    {
        return write (itemName, [&] (ContentItemInfo& info) { info.desc = desc; });
    }

    bool renameItem (const juce::String& oldName, const juce::String& newName) override
    {
        // Fails for an illegal new name or an old name that is not stored.
        if (! isLegalItemName (newName) || ! stored.count (oldName.toLowerCase()))
            return false;
        // A clash with another item fails, but a case-only rename of the same item passes:
        // renaming kick to Kick erases the key and re-adds it with the new casing.
        if (stored.count (newName.toLowerCase()) && ! oldName.equalsIgnoreCase (newName))
            return false;
        // The information is copied before the erase, which would otherwise destroy the entry it
        // refers to.
        const auto info = stored[oldName.toLowerCase()];
        stored.erase (oldName.toLowerCase());
        names.erase (oldName.toLowerCase());
        add (newName, info);
        return true;
    }

    bool deleteItem (const ContentItem& item) override
    {
        // Counts every call, even for names that are not stored, so tests can check how many
        // deletions were asked for.
        ++deletions;
        stored.erase (item.name.toLowerCase());
        names.erase (item.name.toLowerCase());
        return true;
    }

    juce::String getDescriptionText() override { return descriptionText; }

    juce::String exportItemTo (const juce::String& itemName, const juce::File& folder) override
    {
        // As a careless source would: the name goes into the path as it is.
        const auto file = folder.getChildFile (itemName + ".txi");
        file.getParentDirectory().createDirectory();
        // Returns the written file's full path, or an empty string when writing fails.
        return file.replaceWithText ("exported") ? file.getFullPathName() : juce::String();
    }

    // Names whose writes fail, matched case-insensitively.
    juce::StringArray refused;
    juce::String descriptionText;
    int deletions = 0;

private:
    template <typename Edit>
    bool write (const juce::String& itemName, Edit&& edit)
    {
        // Refused and unknown names both fail before any change, so a failed write leaves the
        // stored information exactly as it was.
        if (refused.contains (itemName, true) || ! stored.count (itemName.toLowerCase()))
            return false;
        edit (stored[itemName.toLowerCase()]);
        return true;
    }

    // Item information per lower-cased name; names maps the same keys to their display names.
    std::map<juce::String, ContentItemInfo> stored;
    std::map<juce::String, juce::String> names;
    bool scanned = false;
};

/** The three panes as a browser wires them, over sources the test fills. */
class PaneFixture : public ::testing::Test
{
protected:
    PluginTests::TemporaryRoot root;
    // Members initialise in declaration order, so the root exists before the plug-in uses its
    // folder, and the host exists before the panes.
    PanePlugin plugin { root.folder };
    PaneTestHost host { plugin };
    // Before the panes: the sources outlive them, as a browser's do.
    juce::OwnedArray<ContentSource> ownedSources;
    ItemInfo info { &host };
    ResultsList list { &host, &info };
    SourcesManager sources { &host };

    PaneFixture()
    {
        plugin.setUp();
        plugin.settings.createDirectory();
        // Forwards each invalidation of a source's items to the list.
        sources.onItemsInvalidated = [this] (ContentSource* source) { list.sourceItemsChanged (source); };
        list.setBounds (0, 0, 608, 104); // 100 px of container: five rows per column
        // The item pane is 250 px wide, a width the header layout test checks against.
        info.setBounds (0, 0, 250, 400);
    }

    MemorySource& addMemorySource (const juce::String& name, bool readOnly, const juce::StringArray& itemNames = {})
    {
        auto* source = new MemorySource (plugin, name, readOnly);
        ownedSources.add (source);
        for (const auto& item : itemNames)
            source->add (item);
        addSource (*source);
        return *source;
    }

    void addSource (ContentSource& source)
    {
        // The source is added to the pane's array, which searchAll walks, then registered, and the
        // items are rebuilt.
        sources.sources.add (&source);
        sources.addSource (&source);
        sources.rebuildItems();
    }

    /** What the browser's search gives: every active source's items. */
    juce::Array<ContentItem*> searchAll()
    {
        juce::Array<ContentItem*> found;
        for (auto* source : sources.sources)
            found.addArray (source->search ({}, {}, false, false));
        return found;
    }

    void search() { list.setItems (searchAll()); }

    // Looks up an exact, case-sensitive name among the list's current records and returns null
    // when it is absent; call it after search to get fresh pointers.
    ContentItem* shown (const juce::String& name) const
    {
        for (auto* item : list.getItems())
            if (item->name == name)
                return item;
        return nullptr;
    }

    juce::StringArray shownNames() const
    {
        juce::StringArray names;
        for (auto* item : list.getItems())
            names.add (item->name);
        return names;
    }

    juce::StringArray selectedNames() const
    {
        juce::StringArray names;
        for (auto* item : list.getSelected())
            names.add (item->name);
        return names;
    }

    juce::StringArray paneNames() const
    {
        juce::StringArray names;
        for (const auto& copy : info.selection.items)
            names.add (copy.name);
        return names;
    }

    juce::String currentName() const
    {
        auto* item = list.getCurrentItem();
        return item != nullptr ? item->name : juce::String ("<none>");
    }

    static juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods,
                                        int pressMilliseconds = 0, juce::Point<int> downAt = { -1, -1 })
    {
        // A negative downAt.x means there is no separate press point, so the press happens where
        // the event is.
        const auto down = downAt.x < 0 ? position : downAt;
        // A fixed press time keeps timings repeatable; pressMilliseconds offsets the event from
        // it, and the event counts as moved whenever it lies away from the press point.
        const juce::Time pressed (1000000);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &component, &component,
                                 pressed + juce::RelativeTime::milliseconds (pressMilliseconds), down.toFloat(), pressed, 1,
                                 position != down);
    }

    /** A real folder source of text items in the root's folder "User". */
    ContentTests::TextDirectoryContent& addFolderSource (const juce::StringArray& itemNames)
    {
        const auto folder = root.folder.getChildFile ("User");
        folder.createDirectory();
        for (const auto& name : itemNames)
            BasePlugin::writeXmlFile (*ContentTests::TextItemFormat::makeDocument (name), folder.getChildFile (name + ".txi"));
        auto* source = new ContentTests::TextDirectoryContent (plugin, folder);
        ownedSources.add (source);
        addSource (*source);
        return *source;
    }

    static void pump() { TestSupport::pumpMessages(); }

    /** Paints the component and its children into an image of its size. */
    static juce::Image render (juce::Component& component)
    {
        // Sizes are at least 1 px so that an empty component still yields a valid image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
        return image;
    }
};
} // namespace BrowserTests
