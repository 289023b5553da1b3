// The browser window: construction, the children's callbacks, opening and closing, the selection
// commands and the dialog buttons.

#include "browser/ContentBrowser.h"

#include "browser/FilterComp.h"
#include "content/ContentSource.h"
#include "core/BasePlugin.h"
#include "gui/BasePluginEditor.h"
#include "gui/GuiDrawing.h"
#include "gui/GuiIcons.h"
#include "gui/ScaledGUI.h"

ContentBrowser::ContentBrowser (BasePluginEditor& owner, int contentKind, const Texts& browserTexts)
    : editor (owner),
      plugin (owner.getPlugin()),
      kind (contentKind),
      browserName (plugin.getPresetKindName (contentKind)),
      userPresetsFolder (plugin.getUserPresetsFolder (contentKind)),
      contentSettingsFolder (plugin.getContentSettingsFolder (contentKind)),
      texts (browserTexts),
      filtersEditor (contentSettingsFolder.getChildFile ("User.filter")),
      pinnedToggle (GuiIcons::pin()),
      favouriteToggle (GuiIcons::heart())
{
    contentPanel = std::make_unique<ContentPanel> (sourcesManager, filtersEditor);
    leftResizer = std::make_unique<Resizer> (*this, leftPaneWidth);
    rightResizer = std::make_unique<Resizer> (*this, rightPaneWidth);
    taxonomyUpdate = std::make_unique<AsyncUpdateFilterDesign> ([this] (const FilterDesign& pending) {
        deliverTaxonomy (pending);
    });
    okButton.setTooltip ({});
    cancelButton.setTooltip ({});
    pinnedToggle.setClickingTogglesState (true);
    favouriteToggle.setClickingTogglesState (true);

    // A folder that cannot be made leaves the browser without a user folder; it still lists the
    // factory items.
    if (userPresetsFolder != juce::File())
        userPresetsFolder.createDirectory();
    if (contentSettingsFolder != juce::File())
        contentSettingsFolder.createDirectory();

    setTitle (browserName);
    // Tab stays inside the window.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    if (! plugin.hasSuperpowers())
    {
        factoryDesign = loadFactoryFilterDesign (plugin.getFactoryContentSource (kind));
        filtersEditor.setFactoryDesign (factoryDesign);
        if (! itemInfo.factoryDesign.equals (factoryDesign))
            itemInfo.setFactoryDesign (factoryDesign);
    }

    installCallbacks();

    addAndMakeVisible (*leftResizer);
    addAndMakeVisible (*rightResizer);
    addAndMakeVisible (*contentPanel);
    addAndMakeVisible (resultsList);
    addAndMakeVisible (itemInfo);
    addAndMakeVisible (searchInput);
    addAndMakeVisible (pinnedToggle);
    addAndMakeVisible (favouriteToggle);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    for (auto* button : { &okButton, &cancelButton })
    {
        button->setLookAndFeel (&dialogButtonLookAndFeel);
        button->setWantsKeyboardFocus (false);
        button->addListener (this);
    }

    addSources();
    itemInfo.setTaxonomy (filtersEditor.taxonomy);
    setDialogButtonColours (okButton, *colourScheme);
}

ContentBrowser::~ContentBrowser()
{
    // The job window waits for its job, which still uses the panes and the sources.
    runningJob.reset();
    taxonomyUpdate->cancelPendingUpdate();
    savePrompt.reset();
    overwriteQuestion.reset();
    saveErrorAlert.reset();
    loadErrorAlert.reset();
    for (auto* button : { &okButton, &cancelButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
}

void ContentBrowser::installCallbacks()
{
    pinnedToggle.onClick = [this] { search(); };
    favouriteToggle.onClick = [this] { search(); };

    searchInput.onSearchChanged = [this] { search(); };
    searchInput.onSearchDone = [this] {
        if (resultsList.isShowing())
            resultsList.grabKeyboardFocus();
    };
    searchInput.onSearchFocusLost = [this] {
        if (onContentChanged)
            onContentChanged (this);
    };

    resultsList.onSelectionChanged = [this] { applySelection(); };
    resultsList.onHeldSelectionAbandoned = [this] { restoreAppliedSelection(); };
    resultsList.onDoubleClick = [this] { close (true); };
    resultsList.onItemRenamed = [this] (ContentItem* item, const juce::String& oldName) {
        if (item == nullptr)
            return;
        // The item at opening follows its renames, so Cancel still finds it.
        if (itemAtOpening.source == item->source && itemAtOpening.name.equalsIgnoreCase (oldName))
            itemAtOpening.name = item->name;
        plugin.setPresetName (item->name, kind);
    };
    resultsList.onDeleteConfirmed = [this] { startDeleteJob(); };

    itemInfo.onEditModeChanged = [this] { editModeChanged(); };

    sourcesManager.onItemsInvalidated = [this] (ContentSource* source) { resultsList.sourceItemsChanged (source); };
    sourcesManager.onSourcesChanged = [this] { sourcesChanged(); };
    sourcesManager.onSourceActivated = [this] { sourcesChanged(); };
    sourcesManager.onSourceDeactivated = [this] { sourcesChanged(); };
    sourcesManager.onSourceAdded = [this] { sourcesChanged(); };
    sourcesManager.onSourceRemoved = [this] { sourcesChanged(); };
    sourcesManager.onRemoveRequested = [this] (ContentSource* source) {
        if (! removeSource (source))
            return;
        // The source and its records may be gone already: nothing may name it any more.
        resultsList.sourceRemoved (source);
        if (itemAtOpening.source == source)
            itemAtOpening = {};
        sourcesManager.sources.removeFirstMatchingValue (source);
        if (sourcesManager.defaultWritableSource == source)
            sourcesManager.defaultWritableSource = nullptr;
        sourcesManager.rebuildItems();
        sourcesChanged();
    };
    sourcesManager.onRewriteRequested = [this] (ContentSource* source) { startRewriteJob (source); };

    filtersEditor.onSelectionChanged = [this] {
        search();
        if (onContentChanged)
            onContentChanged (this);
    };
    filtersEditor.onDesignLoaded = [this] {
        adoptTaxonomy (filtersEditor.filterComp);
        if (onContentChanged)
            onContentChanged (this);
    };

    for (auto* component : { &filtersEditor.filterComp, &itemInfo.tagEditor })
    {
        component->onTagRenamed = [this] (const FilterComp& from, const juce::String& oldTag, const juce::String& newTag) {
            handleTagRenamed (from, oldTag, newTag);
        };
        component->onTagMoved = [this] (const FilterComp& from, const juce::String& tag, const juce::String& group) {
            handleTagMoved (from, tag, group);
        };
        component->onGroupAdded = [this] (const FilterComp& from) { adoptTaxonomy (from); };
        component->onGroupRenamed = [this] (const FilterComp& from, const juce::String&, const juce::String&) {
            adoptTaxonomy (from);
        };
        component->onGroupMoved = [this] (const FilterComp& from, const juce::String&) { adoptTaxonomy (from); };
        component->onGroupRemoved = [this] (const FilterComp& from, const juce::String&) { adoptTaxonomy (from); };
    }
    filtersEditor.filterComp.onTagAdded = [this] (const FilterComp& from, juce::StringRef) { adoptTaxonomy (from); };
    itemInfo.tagEditor.onTagAdded = [this] (const FilterComp& from, juce::StringRef enteredText) {
        adoptTaxonomy (from);
        auto& tagEditor = itemInfo.tagEditor;
        const juce::String text (enteredText);
        if (tagEditor.onTags.contains (text))
            return;
        tagEditor.onTags.add (text);
        if (const auto* group = tagEditor.design.findGroupWithTag (text))
            if (auto* row = tagEditor.findRow (group->name))
                tagEditor.updateRow (*row);
    };

    auto& panel = *contentPanel;
    panel.filterHeader.onActivityChanged = [this] (ActivityHeader& header) {
        filtersEditor.setActive (header.activityButton.getToggleState());
    };
    panel.sourcesHeader.onExpandedChanged = [this] (bool expanded) {
        sourcesManager.setVisible (expanded);
        contentPanel->resized();
    };
    panel.filterHeader.onExpandedChanged = [this] (bool expanded) {
        filtersEditor.setVisible (expanded);
        contentPanel->resized();
    };
    panel.filterHeader.onTitleClicked = [this] { showFilterTitleMenu(); };

    leftResizer->onDragged = [this] (int startWidth, int delta) { setPaneWidth (leftPaneWidth, startWidth + delta); };
    rightResizer->onDragged = [this] (int startWidth, int delta) { setPaneWidth (rightPaneWidth, startWidth - delta); };
}

void ContentBrowser::addSources()
{
    const auto before = sourcesManager.sources.size();
    for (auto* source : { plugin.getFactoryContentSource (kind), plugin.getUserContentSource (kind) })
    {
        if (source == nullptr || sourcesManager.sources.contains (source))
            continue;
        sourcesManager.sources.add (source);
        sourcesManager.addSource (source);
    }
    if (sourcesManager.sources.size() != before)
    {
        sourcesManager.rebuildItems();
        sourcesChanged();
    }
}

//==================================================================================================
// Hooks

std::unique_ptr<juce::Component> ContentBrowser::createExtraInfoComponent (const ContentItem&) { return nullptr; }

bool ContentBrowser::removeSource (ContentSource*) { return false; }

void ContentBrowser::importOtherFile (const juce::File&) {}

//==================================================================================================
// Opening and closing

void ContentBrowser::rememberItemAtOpening()
{
    itemAtOpening = ResultsList::ItemKey::of (resultsList.getCurrentItem());
}

void ContentBrowser::focusResultsAtCurrentItem()
{
    resultsList.scrollToCurrentItem();
    if (resultsList.isShowing())
        resultsList.grabKeyboardFocus();
}

void ContentBrowser::close (bool accepted)
{
    if (! isShowing())
        return;

    if (! accepted)
    {
        // Looked up by name now: the record seen at opening may have been freed by a reload or a
        // delete since, and a renamed item is found under its new name.
        if (resultsList.isStale())
            search();
        // A source taken out of the pane since (and perhaps freed) is not asked.
        auto* item = sourcesManager.sources.contains (itemAtOpening.source) ? itemAtOpening.resolve() : nullptr;
        // An item the search, a toggle or the filter hides by now is still selected and applied:
        // the list holds it as its current item, and shows it selected once a search shows it.
        if (item != nullptr)
            resultsList.toggleItemSelection (item, true);
        else
            clearSelection();
    }

    setVisible (false);
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
        focused->giveAwayKeyboardFocus();

    // An edit left open is abandoned (synchronously: the host may restore right after).
    ItemInfo::Header* edited = itemInfo.editMode == 1   ? &itemInfo.tagsHeader
                               : itemInfo.editMode == 2 ? &itemInfo.authorHeader
                               : itemInfo.editMode == 3 ? &itemInfo.descriptionHeader
                                                        : nullptr;
    if (edited != nullptr && edited->cancelButton.onClick)
        edited->cancelButton.onClick();

    if (onClosed)
        onClosed (this, accepted);
}

void ContentBrowser::buttonClicked (juce::Button* button)
{
    // The close button keeps the result, as OK does; hiding alone would skip onClosed.
    if (button == &okButton || button == &getCloseButton())
        close (true);
    else if (button == &cancelButton)
        close (false);
}

void ContentBrowser::alertClosed (Orvo::AlertWindow* alert, int result)
{
    if (alert != nullptr && alert == runningJob.get())
    {
        jobWindowClosed();
        return;
    }
    if (alert != nullptr && alert == loadErrorAlert.get())
    {
        loadErrorAlert.reset();
        return;
    }
    if (alert != nullptr && alert == writeFailureAlert.get())
    {
        writeFailureAlert.reset();
        toldWriteFailures.clear();
        return;
    }
    savingAlertClosed (alert, result);
}

void ContentBrowser::jobWindowClosed()
{
    runningJob.reset();
    if (std::exchange (refreshAfterJob, false))
        sourcesChanged();
}

//==================================================================================================
// Selection

void ContentBrowser::applySelection()
{
    // Putting back the selection after a failed load applies nothing: the sound is the one the
    // user heard before. A press still held may become a drag that takes the item elsewhere: its
    // end loads it, unless a target took the drag, or the drag was let go outside the plug-in or
    // called off (the list then puts back what was applied).
    if (! restoringSelection && ! resultsList.isSelectionHeldByPress())
    {
        auto* item = resultsList.getCurrentItem();
        // The load may refresh the source and free the record: only its name is used after it.
        const auto name = item != nullptr ? item->name : juce::String();
        if (item != nullptr && item->source != nullptr && ! item->source->loadItemByName (name))
        {
            restoreAppliedSelection();
            showLoadError (name);
        }
        else
        {
            rememberAppliedSelection();
        }
    }
    resized();
    resultsList.scrollToCurrentItem();
}

void ContentBrowser::rememberAppliedSelection()
{
    appliedSelection.selected.clear();
    for (const auto* item : resultsList.getSelected())
        appliedSelection.selected.push_back (ResultsList::ItemKey::of (item));
    appliedSelection.current = resultsList.getCurrentKey();
    appliedSelectionRemembered();
}

bool ContentBrowser::findItemHeldSinceMoved (ContentItem*&) { return false; }

void ContentBrowser::restoreAppliedSelection()
{
    const juce::ScopedValueSetter<bool> restoring (restoringSelection, true);
    // What was applied elsewhere is not what the place the items load into holds now.
    if (ContentItem* held = nullptr; findItemHeldSinceMoved (held))
    {
        if (held != nullptr)
            resultsList.toggleItemSelection (held, true);
        else
            clearSelection();
        rememberAppliedSelection();
        return;
    }
    // A source taken out of the pane since (and perhaps freed) is not asked.
    const auto resolve = [this] (const ResultsList::ItemKey& key) -> ContentItem* {
        return sourcesManager.sources.contains (key.source) ? key.resolve() : nullptr;
    };

    auto* current = resolve (appliedSelection.current);
    if (current == nullptr)
    {
        clearSelection();
        return;
    }
    // The current item first, alone: the list takes it even when the search hides it now, and
    // forgets the end of a shift selection that reached the failed item.
    resultsList.toggleItemSelection (current, true);
    if (! resultsList.getItems().contains (current))
        return;

    juce::Array<ContentItem*> others;
    for (const auto& key : appliedSelection.selected)
        if (auto* item = resolve (key); item != nullptr && item != current && resultsList.getItems().contains (item))
            others.addIfNotAlreadyThere (item);
    if (others.isEmpty())
        return;
    // The list makes the last one current.
    others.add (current);
    resultsList.selectItems (others);
}

void ContentBrowser::showLoadError (const juce::String& name)
{
    loadErrorAlert.reset();
    loadErrorAlert = Orvo::AlertWindow::showOk (*this, "Load error", "'" + shownName (name) + "' can't be loaded.");
}

ContentItem* ContentBrowser::startingItem() const
{
    if (auto* end = resultsList.getRangeEnd())
        return end;
    return resultsList.getCurrentItem();
}

bool ContentBrowser::selectPreviousResult()
{
    const auto& results = resultsList.getItems();
    if (results.isEmpty())
        return false;
    const auto index = results.indexOf (startingItem());
    auto* target = index > 0 ? results.getUnchecked (index - 1) : results.getFirst();
    if (target == resultsList.getCurrentItem())
        return false;
    return resultsList.toggleItemSelection (target, true);
}

bool ContentBrowser::selectNextResult()
{
    const auto& results = resultsList.getItems();
    if (results.isEmpty())
        return false;
    const auto index = results.indexOf (startingItem());
    auto* target = index < 0 ? results.getFirst() : results.getUnchecked (juce::jmin (index + 1, results.size() - 1));
    if (target == resultsList.getCurrentItem())
        return false;
    return resultsList.toggleItemSelection (target, true);
}

void ContentBrowser::clearSelection()
{
    resultsList.clearSelection();
    itemInfo.setSelection (nullptr, {});
    if (resultsList.onSelectionChanged)
        resultsList.onSelectionChanged();
}

void ContentBrowser::showAppliedAfterDrop (ContentItem* heldByHost)
{
    // The press that began the drag selected what it carried without applying it: left so, the
    // list would name an item the host does not hold.
    if (heldByHost == nullptr)
    {
        restoreAppliedSelection();
        return;
    }
    {
        const juce::ScopedValueSetter<bool> restoring (restoringSelection, true);
        resultsList.toggleItemSelection (heldByHost, true);
    }
    rememberAppliedSelection();
}

//==================================================================================================
// Reactions

void ContentBrowser::sourcesChanged()
{
    // A job's completion refreshes; a change reported meanwhile waits for the window to close.
    if (runningJob != nullptr)
    {
        refreshAfterJob = true;
        return;
    }
    refresh();
    if (onContentChanged)
        onContentChanged (this);
}

void ContentBrowser::setControlsEnabled (bool enabled)
{
    for (juce::Component* c : { (juce::Component*) &sourcesManager, (juce::Component*) &filtersEditor,
                                (juce::Component*) &resultsList, (juce::Component*) &searchInput,
                                (juce::Component*) &pinnedToggle, (juce::Component*) &favouriteToggle,
                                (juce::Component*) &okButton, (juce::Component*) &cancelButton })
        c->setEnabled (enabled);
}

void ContentBrowser::editModeChanged()
{
    const bool editing = itemInfo.editMode != 0;
    // The host may have closed the editor since the click that began or ended the edit, and a
    // component off the screen cannot take the keys: neither the one the edit goes to nor this
    // window, to which JUCE would hand the focus of a control as it is disabled.
    if (! isShowing())
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
            focused->giveAwayKeyboardFocus();
    // For the length of the edit the list shows the items OK will write to.
    resultsList.setShowSelectedOnly (editing);
    setControlsEnabled (! editing);
    auto& target = editing ? static_cast<juce::Component&> (itemInfo) : resultsList;
    if (target.isShowing())
        target.grabKeyboardFocus();
    repaint();
}

void ContentBrowser::showFilterTitleMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&contentPanel->getLookAndFeel());
    menu.addItem (1, "Add group");
    menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (&contentPanel->filterHeader);
    juce::Component::SafePointer<ContentBrowser> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (menuTarget.get()),
                        [self] (int result) {
                            if (self != nullptr)
                                self->filterTitleMenuChosen (result);
                        });
}

void ContentBrowser::filterTitleMenuChosen (int result)
{
    menuTarget.reset();
    if (result == 1)
        filtersEditor.filterComp.promptNewGroup();
}

bool ContentBrowser::isRightPaneShown() const { return itemInfo.selection.hasCurrent(); }

void ContentBrowser::lookAndFeelChanged()
{
    WindowComponent::lookAndFeelChanged();
    setDialogButtonColours (okButton, *colourScheme);
}
