// Search, refresh and the tag taxonomy of the browser.

#include "browser/ContentBrowser.h"

#include "content/ContentSource.h"
#include "core/SaveFileChooser.h"

#include <algorithm>

namespace
{
/** A copy of the design with every group's operator Any: the taxonomy says which tags exist, the
    selection how they combine. */
FilterDesign withAnyOperators (FilterDesign design)
{
    for (auto& group : design.groups)
        group.tagsOperator = TagsOperator::Any;
    return design;
}

/** The strings of the first list, in order and each once, that occur in the second. */
juce::StringArray intersection (const juce::StringArray& first, const juce::StringArray& second)
{
    juce::StringArray result;
    if (second.isEmpty())
        return result;
    for (const auto& s : first)
        if (second.contains (s) && ! result.contains (s))
            result.add (s);
    return result;
}

/** "A", "A and B", "A, B and C". */
juce::String listedInProse (const juce::StringArray& names)
{
    if (names.size() < 2)
        return names.joinIntoString ({});
    juce::StringArray first (names);
    first.removeRange (names.size() - 1, 1);
    return first.joinIntoString (", ") + " and " + names[names.size() - 1];
}

/** Distinct tags of a design. */
int countDistinctTags (const FilterDesign& design)
{
    return design.getAllTags().size();
}
} // namespace

void ContentBrowser::search()
{
    const bool pinnedOnly = pinnedToggle.getToggleState();
    const bool favouritesOnly = favouriteToggle.getToggleState();
    const auto text = searchInput.getText();
    const auto design = filtersEditor.active ? filtersEditor.selection : FilterDesign();

    juce::Array<ContentItem*> found;
    for (auto* source : sourcesManager.sources)
        if (source != nullptr)
            found.addArray (source->search (design, text, favouritesOnly, pinnedOnly));
    resultsList.setItems (found);
}

void ContentBrowser::refresh()
{
    // Another instance (another track) may have written the user file since: its groups show here.
    const bool userFileChanged = reloadUserDesignIfChanged();

    auto merged = factoryDesign;
    merged.merge (filtersEditor.userDesign);

    auto sourceTags = sourcesManager.getAllTags();
    sourceTags.removeDuplicates (false);

    const auto covered = intersection (merged.getAllTags(), sourceTags);
    const bool uncovered = covered.size() < sourceTags.size();
    const bool shrunk = ! uncovered && countDistinctTags (filtersEditor.taxonomy) > sourceTags.size();
    if (uncovered || shrunk || userFileChanged)
    {
        auto posted = merged;
        posted.addUncoveredTags (sourceTags, {});
        postTaxonomy (posted);
    }

    filtersEditor.setSelection (filtersEditor.selection.restrictedTo (filtersEditor.taxonomy));
    filtersEditor.updateTagStates();

    search();
    updateItemInfoFromSources();

    if (pendingSelectName.isNotEmpty())
    {
        auto* target = sourcesManager.defaultWritableSource;
        auto* item = target != nullptr ? target->findItem (pendingSelectName) : nullptr;
        pendingSelectName.clear();
        if (item != nullptr)
            resultsList.toggleItemSelection (item, true);
    }
}

void ContentBrowser::updateItemInfoFromSources()
{
    // The pane's copies are matched back to the sources' records by source and name.
    auto findRecord = [this] (const ContentItem& copy) -> ContentItem* {
        if (copy.source == nullptr || ! sourcesManager.sources.contains (copy.source))
            return nullptr;
        return copy.source->findItem (copy.name);
    };

    const auto previous = itemInfo.selection;
    juce::Array<ContentItem*> found;
    for (const auto& copy : previous.items)
        if (auto* record = findRecord (copy))
            found.addIfNotAlreadyThere (record);

    ContentItem* current = nullptr;
    if (previous.hasCurrent())
        for (auto* record : found)
            if (record->source == previous.current.source && record->name.equalsIgnoreCase (previous.current.name))
            {
                current = record;
                break;
            }
    if (current == nullptr && ! found.isEmpty())
        current = found.getFirst();
    itemInfo.setSelection (current, found);
}

void ContentBrowser::postTaxonomy (const FilterDesign& design)
{
    taxonomyUpdate->post (design);
}

void ContentBrowser::deliverTaxonomy (const FilterDesign& pending)
{
    if (! filtersEditor.taxonomy.equals (pending))
    {
        const auto previous = filtersEditor.taxonomy;
        filtersEditor.setTaxonomy (pending);
        // The save first merges groups another instance wrote meanwhile, so it is not preceded
        // by a reload here (that would mark the change seen and the save would drop them).
        if (! filtersEditor.saveDesignFile() && filtersEditor.hasUnsavedUserGroups())
        {
            // Shown, the edit would be gone at the next start without a word: the filter goes
            // back to what it showed, with whatever the save found that another instance wrote.
            auto kept = previous;
            kept.merge (filtersEditor.userDesign);
            filtersEditor.setTaxonomy (kept);
            tellWriteFailures ("Filter", { SaveFileChooser::describeFailure (filtersEditor.designFile) });
        }
        filtersEditor.setSelection (filtersEditor.selection.restrictedTo (filtersEditor.taxonomy));
        filtersEditor.updateTagStates();
        filtersEditor.updateShownDesign();
    }
    itemInfo.setTaxonomy (filtersEditor.taxonomy);
}

void ContentBrowser::tellWriteFailures (const juce::String& title, const juce::StringArray& failures)
{
    if (failures.isEmpty())
        return;
    // One edit may fail in two saves in turn (a tag rename: the items' files, then the user's
    // groups when the taxonomy is delivered), and another may fail while that message is open: the
    // message keeps every file that refused, each under the heading of the edit that failed.
    if (writeFailureAlert == nullptr)
        toldWriteFailures.clear();
    auto heading = std::find_if (toldWriteFailures.begin(), toldWriteFailures.end(),
                                 [&title] (const auto& told) { return told.first == title; });
    if (heading == toldWriteFailures.end())
        heading = toldWriteFailures.insert (heading, { title, {} });
    for (const auto& failure : failures)
        heading->second.addIfNotAlreadyThere (failure);

    // Under one heading alone the message is its files, under its title.
    juce::StringArray titles, parts;
    for (const auto& [shownTitle, lines] : toldWriteFailures)
    {
        titles.add (shownTitle);
        parts.add (toldWriteFailures.size() == 1 ? lines.joinIntoString ("\n") : shownTitle + ":\n" + lines.joinIntoString ("\n"));
    }
    writeFailureAlert.reset();
    writeFailureAlert = Orvo::AlertWindow::showOk (*this, listedInProse (titles), parts.joinIntoString ("\n\n"));
}

void ContentBrowser::adoptTaxonomy (const FilterComp& component)
{
    postTaxonomy (withAnyOperators (component.design));
}

void ContentBrowser::handleTagRenamed (const FilterComp& component, const juce::String& oldTag, const juce::String& newTag)
{
    struct Change
    {
        juce::String name;
        juce::StringArray tags;
        juce::String failure;
    };
    juce::StringArray failures;
    for (auto* source : sourcesManager.sources)
    {
        if (source == nullptr)
            continue;
        // Names first: a write may make the source report and replace its records.
        juce::Array<Change> changes;
        {
            const juce::ScopedLock lock (source->getItemsLock());
            for (auto* item : source->getItems())
            {
                if (item == nullptr || ! item->info.tags.contains (oldTag))
                    continue;
                auto tags = item->info.tags;
                if (! tags.contains (newTag))
                    tags.set (tags.indexOf (oldTag), newTag);
                changes.add ({ item->name, tags, ItemInfo::describeTagsWriteFailure (*item) });
            }
        }
        for (const auto& change : changes)
        {
            if (source->setItemTags (change.name, change.tags))
                source->editItem (change.name, [&tags = change.tags] (ContentItem& record) { record.info.tags = tags; });
            else if (source->hasUserTaggingFile())
                failures.addIfNotAlreadyThere (change.failure);
        }
    }
    adoptTaxonomy (component);
    // An item that keeps the old tag shows it again at the next refresh; without a word the user
    // would believe the rename done.
    tellWriteFailures (&component == &itemInfo.tagEditor ? "Tags" : "Filter", failures);
}

void ContentBrowser::handleTagMoved (const FilterComp& component, const juce::String&, const juce::String& targetGroup)
{
    auto copy = withAnyOperators (component.design);
    if (targetGroup.isEmpty())
    {
        auto sourceTags = sourcesManager.getAllTags();
        sourceTags.removeDuplicates (false);
        copy.addUncoveredTags (sourceTags, {});
    }
    for (int i = 0; i < copy.groups.size(); ++i)
    {
        if (copy.groups.getReference (i).name.isEmpty())
        {
            if (copy.groups.getReference (i).tags.isEmpty())
                copy.groups.remove (i);
            break;
        }
    }
    postTaxonomy (copy);
}
