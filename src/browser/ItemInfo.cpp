/*
 * Shows and edits the browser's current item and selection. setSelection copies the results list's
 * choice into the Selection record, whose onChanged runs update: computeTagStates derives on,
 * mixed and locked tags and the read-only and taggable flags, then visibility, texts and layout
 * follow. editMode picks the section being edited: 0 none, 1 tags, 2 author, 3 description. Only
 * that section's header stays enabled, and only its editor accepts input. Applying an edit writes
 * through each item's ContentSource, updates the local copies only for writes that succeeded,
 * leaves edit mode, refreshes, and lists any failed files in one alert.
 */
#include "browser/ItemInfo.h"

#include "browser/BrowserIcons.h"
#include "content/ContentSource.h"
#include "core/SaveFileChooser.h"
#include "gui/ScaledGUI.h"
#include "gui/TextUtilities.h"

namespace
{
// Requires a non-null source, so two empty items never count as the same one; names match ignoring
// case.
bool sameItem (const ContentItem& a, const ContentItem& b)
{
    return a.source != nullptr && a.source == b.source && a.name.equalsIgnoreCase (b.name);
}

/** Told as every other save tells it: the item's file as its source lists it (a link stays the
    link the user made), or the item's name where the source keeps no file of its own. */
juce::String describeWriteFailure (const ContentItem& record)
{
    // An absolute location is a real file and is described as one; any other location falls back
    // to a message quoting the item's name.
    if (juce::File::isAbsolutePath (record.location))
        return SaveFileChooser::describeFailure (juce::File (record.location));
    return "\"" + record.name + "\" could not be written.";
}
} // namespace

juce::String ItemInfo::describeTagsWriteFailure (const ContentItem& record)
{
    // A read-only source keeps user tags in its tagging file, so that file is named when it
    // exists; with an empty File the item's own location is described instead.
    if (record.source != nullptr && record.source->isReadOnly())
        if (const auto& tagging = record.source->getUserTagging().getFile(); tagging != juce::File())
            return SaveFileChooser::describeFailure (tagging);
    return describeWriteFailure (record);
}

ItemInfo::ItemInfo (BrowserPaneHost* browserToUse) : deleteButton (BrowserIcons::trash()), browser (browserToUse)
{
    // Every new selection refreshes the whole pane and then re-lays the scrolled content.
    selection.onChanged = [this] {
        update();
        layoutContent();
    };

    nameLabel.setFont (juce::Font (17.6f));
    nameLabel.setJustificationType (juce::Justification::topLeft);
    nameLabel.setTopLeftPosition (0, 1);
    moreLabel.setEnabled (false);

    authorEditor.setComponentID ("AuthorTextEditor");
    authorEditor.setMultiLine (false);
    // Trims on every keystroke or paste; the notifying setText re-enters this handler, which then
    // finds the text short enough and stops.
    authorEditor.onTextChange = [this] { limitLength (authorEditor, maxAuthorLength); };
    descriptionEditor.setComponentID ("DescTextEditor");
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);
    descriptionEditor.onTextChange = [this] { limitLength (descriptionEditor, maxDescriptionLength); };

    // Return is OK, Escape and a lost focus cancel.
    authorEditor.onReturnKey = [this] { authorHeader.okButton.triggerClick(); };
    authorEditor.onEscapeKey = [this] { authorHeader.cancelButton.triggerClick(); };
    authorEditor.onFocusLost = [this] {
        // Losing focus cancels only while the author section is being edited; in any other mode
        // focus changes do nothing.
        if (editMode == 2)
            authorHeader.cancelButton.triggerClick();
    };
    descriptionEditor.onEscapeKey = [this] { descriptionHeader.cancelButton.triggerClick(); };
    descriptionEditor.onFocusLost = [this] {
        if (editMode == 3)
            descriptionHeader.cancelButton.triggerClick();
    };

    // Binds each header's arrow to the visibility of its section; the section is captured by
    // reference, which holds because both are members of this pane.
    const auto sectionOf = [this] (Header& header, juce::Component& section) {
        header.onExpandedChanged = [this, &section] (bool expanded) {
            section.setVisible (expanded);
            layoutContent();
        };
    };
    sectionOf (tagsHeader, tagEditor);
    sectionOf (authorHeader, authorEditor);
    sectionOf (descriptionHeader, descriptionEditor);

    tagsHeader.onEdit = [this] { startEditing (tagsHeader, 1); };
    // Cancelling tags only recomputes tag states from the unchanged copies, which resets the tag
    // editor without touching the text editors.
    tagsHeader.onCancel = [this] { cancelEditing (true); };
    tagsHeader.onOk = [this] { applyTags(); };
    tagsHeader.onTitleClicked = [this] {
        // The title menu is offered only during a tags edit.
        if (! tagsHeader.isEditing())
            return;
        menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (&tagsHeader);
        // The scaled target component is used only if it found a parent; otherwise the menu is
        // placed against the header itself.
        juce::Component* target = menuTarget->getParentComponent() != nullptr ? menuTarget.get() : static_cast<juce::Component*> (&tagsHeader);
        // The menu closes asynchronously, so the callback checks through a weak reference that the
        // pane still exists before touching it.
        juce::WeakReference<ItemInfo> self (this);
        auto menu = createTagsTitleMenu();
        menu.setLookAndFeel (&getLookAndFeel());
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(), [self] (int result) {
            if (auto* pane = self.get())
            {
                pane->menuTarget.reset();
                pane->tagsTitleMenuChosen (result);
            }
        });
    };
    authorHeader.onEdit = [this] {
        startEditing (authorHeader, 2);
        // Recorded after entering edit mode; applyText compares the trimmed result with this value
        // and writes nothing when they are equal.
        authorAtEditStart = authorEditor.getText();
    };
    authorHeader.onCancel = [this] { cancelEditing (false); };
    authorHeader.onOk = [this] { applyAuthor(); };
    descriptionHeader.onEdit = [this] {
        startEditing (descriptionHeader, 3);
        descriptionAtEditStart = descriptionEditor.getText();
    };
    descriptionHeader.onCancel = [this] { cancelEditing (false); };
    descriptionHeader.onOk = [this] { applyDescription(); };

    viewport.setWantsKeyboardFocus (false);
    viewport.setScrollBarsShown (true, false);
    // The viewport does not own content; content is a member of this pane.
    viewport.setViewedComponent (&content, false);
    // The extra header starts hidden and is shown by updateVisibility only when the browser
    // supplies an extra component.
    content.addChildComponent (extraHeader);
    content.addAndMakeVisible (tagsHeader);
    content.addAndMakeVisible (tagEditor);
    content.addAndMakeVisible (authorHeader);
    content.addAndMakeVisible (authorEditor);
    content.addAndMakeVisible (descriptionHeader);
    content.addAndMakeVisible (descriptionEditor);

    addAndMakeVisible (nameLabel);
    addChildComponent (moreLabel);
    addAndMakeVisible (separator);
    addChildComponent (deleteButton);
    addAndMakeVisible (viewport);

    // Runs once the children exist, so the initial colours, texts and enabled states are applied
    // to all of them.
    lookAndFeelChanged();
    update();
    applyEditMode();
}

ItemInfo::~ItemInfo()
{
    // Detaches content while both it and the viewport still exist, because content is destroyed
    // first in member order.
    viewport.setViewedComponent (nullptr, false);
}

//==================================================================================================
void ItemInfo::setSelection (const ContentItem* current, const juce::Array<ContentItem*>& items)
{
    // No current item leaves a default item, for which hasCurrent is false; null entries of the
    // list are skipped.
    selection.current = current != nullptr ? *current : ContentItem();
    selection.items.clearQuick();
    for (auto* item : items)
        if (item != nullptr)
            selection.items.add (*item);
    if (selection.onChanged)
        selection.onChanged();
}

void ItemInfo::setTaxonomy (const FilterDesign& design)
{
    // An equal design returns early so the tag editor's rows are not rebuilt.
    if (taxonomy.equals (design))
        return;
    taxonomy = design;
    updateTagsDesign();
}

void ItemInfo::setFactoryDesign (const FilterDesign& design)
{
    factoryDesign = design;
    // Factory tags become read-only in the tag editor; update recomputes the locked tags from the
    // new design.
    tagEditor.readOnlyDesign = design;
    update();
}

void ItemInfo::computeTagStates()
{
    anyReadOnly = false;
    allTaggable = true;
    // onTags starts as the current item's tags and is narrowed item by item. Example: items A{x,y}
    // and B{y,z} with current A give on {y}, all {x,y,z}, mixed {x,z}. With no items, on stays the
    // current item's tags and mixed is empty.
    onTags = selection.hasCurrent() ? selection.current.info.tags : juce::StringArray();
    onTags.removeDuplicates (false);
    selectedTags.clearQuick();

    juce::StringArray all;
    for (const auto& item : selection.items)
    {
        auto* source = item.source;
        // A missing source counts as read-only; allTaggable stays true for an empty selection.
        anyReadOnly = anyReadOnly || source == nullptr || source->isReadOnly();
        allTaggable = allTaggable && source != nullptr && source->hasUserTaggingFile();
        juce::StringArray kept;
        for (const auto& tag : onTags)
            if (item.info.tags.contains (tag, false))
                kept.add (tag);
        onTags = kept;
        for (const auto& tag : item.info.tags)
            all.addIfNotAlreadyThere (tag, false);
        // selectedTags is indexed like selection.items; applyTags relies on that alignment.
        selectedTags.add (item.info.tags);
    }

    mixedTags.clearQuick();
    for (const auto& tag : all)
        if (! onTags.contains (tag, false))
            mixedTags.add (tag);

    lockedTags.clearQuick();
    // Factory tags are locked only when some selected item cannot be written.
    if (anyReadOnly)
        for (const auto& group : factoryDesign.groups)
            for (const auto& tag : group.tags)
                lockedTags.addIfNotAlreadyThere (tag, false);

    updateTagsDesign();
    // Tag states are editable only in tags mode.
    tagEditor.setTagStates (editMode == 1, editMode == 1, onTags, mixedTags, lockedTags);
}

void ItemInfo::updateTagsDesign()
{
    auto shown = taxonomy;
    // Outside a tags edit only tags carried by some selected item are shown; while editing, the
    // full taxonomy is shown so new tags can be switched on.
    if (editMode != 1)
    {
        juce::StringArray carried (onTags);
        carried.addArray (mixedTags);
        shown.keepOnlyTags (carried, true);
    }
    // Rows are rebuilt only on a real change, but the layout is always redone because the editor's
    // height may differ.
    if (! shown.equals (tagEditor.design))
    {
        tagEditor.design = shown;
        tagEditor.rebuildRows();
    }
    layoutContent();
}

void ItemInfo::update()
{
    // Must run first: updateVisibility reads anyReadOnly and allTaggable, which this computes.
    computeTagStates();

    // The extra component is created anew from the browser on each update; its visibility follows
    // the extra header's arrow.
    extraComponent.reset();
    if (browser != nullptr && selection.hasCurrent())
        extraComponent = browser->createExtraInfoComponent (selection.current);
    if (extraComponent != nullptr)
    {
        content.addChildComponent (*extraComponent);
        extraComponent->setVisible (extraHeader.arrow.getToggleState());
        extraHeader.onExpandedChanged = [this] (bool expanded) {
            if (extraComponent != nullptr)
                extraComponent->setVisible (expanded);
            layoutContent();
        };
        extraHeader.title.setText (extraComponent->getName(), juce::dontSendNotification);
    }

    updateVisibility();
    const auto hasCurrent = selection.hasCurrent();

    if (hasCurrent)
    {
        nameLabel.setText (selection.current.name, juce::dontSendNotification);
        // updateVisibility has just shown the label for two or more items. Example: three selected
        // items give "+ 2 more".
        if (moreLabel.isVisible())
            moreLabel.setText ("+ " + juce::String (selection.items.size() - 1) + " more", juce::dontSendNotification);
        authorEditor.setText (selection.current.info.author, false);
        auto description = selection.current.info.desc;
        // An empty description falls back to the source's own description text.
        if (description.isEmpty() && selection.current.source != nullptr)
            description = selection.current.source->getDescriptionText();
        // Set without a change message, so the length limit does not run; the carets then go to
        // the start of each text.
        descriptionEditor.setText (description, false);
        authorEditor.setCaretPosition (0);
        descriptionEditor.setCaretPosition (0);
    }
    resized();
}

void ItemInfo::updateVisibility()
{
    const auto hasCurrent = selection.hasCurrent();
    extraHeader.setVisible (extraComponent != nullptr);
    nameLabel.setVisible (hasCurrent);
    separator.setVisible (hasCurrent);
    viewport.setVisible (hasCurrent);
    moreLabel.setVisible (selection.items.size() > 1);
    // Editing tags needs every source to have a tagging file; author and description need no
    // read-only item. Edit buttons hide while their section is edited.
    tagsHeader.editButton.setVisible (allTaggable && ! tagsHeader.isEditing());
    authorHeader.editButton.setVisible (! anyReadOnly && ! authorHeader.isEditing());
    descriptionHeader.editButton.setVisible (! anyReadOnly && ! descriptionHeader.isEditing());
    deleteButton.setVisible (hasCurrent && ! anyReadOnly && editMode == 0);
}

//==================================================================================================
void ItemInfo::setEditMode (int mode)
{
    // Setting the same mode does nothing, so onEditModeChanged fires only on real changes.
    if (editMode == mode)
        return;
    editMode = mode;
    applyEditMode();
    if (onEditModeChanged)
        onEditModeChanged();
}

void ItemInfo::applyEditMode()
{
    tagsHeader.setEnabled (editMode == 0 || editMode == 1);
    authorHeader.setEnabled (editMode == 0 || editMode == 2);
    descriptionHeader.setEnabled (editMode == 0 || editMode == 3);
    extraHeader.setEnabled (editMode == 0);
    // Editors stay enabled in mode 0 so their text can be read and scrolled, but the loop below
    // keeps them read-only unless their own mode is active.
    authorEditor.setEnabled (editMode == 0 || editMode == 2);
    descriptionEditor.setEnabled (editMode == 0 || editMode == 3);
    // Rows are updated only when group editing actually switches.
    if (tagEditor.groupsEditable != (editMode == 1))
    {
        tagEditor.groupsEditable = editMode == 1;
        tagEditor.updateRows();
    }
    for (auto [editor, mode] : { std::pair<TextEditorEx*, int> { &authorEditor, 2 }, { &descriptionEditor, 3 } })
    {
        const auto editing = editMode == mode;
        editor->setReadOnly (! editing);
        editor->setCaretVisible (editing);
        editor->setWantsKeyboardFocus (editing);
        editor->findFrameColour();
    }
    updateTagsDesign();
    tagEditor.setTagStates (editMode == 1, editMode == 1, onTags, mixedTags, lockedTags);
    deleteButton.setVisible (selection.hasCurrent() && ! anyReadOnly && editMode == 0);
    resized();
    scrollToEditedSection();
}

void ItemInfo::scrollToEditedSection()
{
    // The editor pointer defaults to the description editor in mode 0, but the header null check
    // returns before it is used.
    Header* header = editMode == 1 ? &tagsHeader : editMode == 2 ? &authorHeader : editMode == 3 ? &descriptionHeader : nullptr;
    juce::Component* editor = editMode == 1 ? static_cast<juce::Component*> (&tagEditor)
                              : editMode == 2 ? static_cast<juce::Component*> (&authorEditor)
                                              : static_cast<juce::Component*> (&descriptionEditor);
    if (header == nullptr)
        return;
    auto section = header->getBounds();
    if (editor->isVisible() && ! editor->getBounds().isEmpty())
        section = section.getUnion (editor->getBounds());
    const auto visible = viewport.getViewArea();
    // A section taller than the view, or above it, is aligned to the top; one below is aligned to
    // the bottom. Example: view 0..200 and section 150..260 scroll to 60.
    if (section.getHeight() > visible.getHeight() || section.getY() < visible.getY())
        viewport.setViewPosition (visible.getX(), section.getY());
    else if (section.getBottom() > visible.getBottom())
        viewport.setViewPosition (visible.getX(), section.getBottom() - visible.getHeight());
}

void ItemInfo::startEditing (Header& header, int mode)
{
    // The section shows while it is edited.
    if (! header.arrow.getToggleState())
        header.arrow.setToggleState (true, juce::sendNotificationSync);
    // Called directly as well, so the section is shown and laid out even when its arrow was
    // already on.
    if (header.onExpandedChanged)
        header.onExpandedChanged (true);
    setEditMode (mode);
}

void ItemInfo::cancelEditing (bool tags)
{
    // Tags cancel only re-derive tag states; text sections need update to restore the editors'
    // text from the copies.
    if (tags)
        computeTagStates();
    else
        update();
    setEditMode (0);
}

juce::PopupMenu ItemInfo::createTagsTitleMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, "Add group");
    return menu;
}

void ItemInfo::tagsTitleMenuChosen (int result)
{
    if (result == 1)
        tagEditor.promptNewGroup();
}

void ItemInfo::applyTags()
{
    applyTags (tagEditor.collectTagsWithState (TagState::On), tagEditor.collectTagsWithState (TagState::Mixed));
}

void ItemInfo::applyAuthor() { applyText (true); }

void ItemInfo::applyDescription() { applyText (false); }

// An unchanged text writes nothing, but the pane still leaves edit mode and refreshes.
void ItemInfo::applyText (bool author)
{
    auto& editor = author ? authorEditor : descriptionEditor;
    const auto text = editor.getText().trim();
    const auto& atStart = author ? authorAtEditStart : descriptionAtEditStart;

    juce::StringArray failures;
    if (text != atStart)
    {
        for (auto& copy : selection.items)
        {
            auto* source = copy.source;
            // Items without a source, with a read-only source or no longer listed by it are
            // skipped silently.
            const auto* listed = source != nullptr && ! source->isReadOnly() ? source->findItem (copy.name) : nullptr;
            if (listed == nullptr)
                continue;
            // Described before the write, which may change the source's list.
            const auto stored = listed->name;
            const auto failure = describeWriteFailure (*listed);
            // The write uses the name the source stores, which may differ in case from the copy's
            // name.
            const auto written = author ? source->writeItemAuthor (stored, text) : source->writeItemDescription (stored, text);
            if (! written)
            {
                failures.add (failure);
                continue;
            }
            // Only successful writes reach the source's list and the copies, so update shows the
            // old text for failed items.
            source->getRefreshNotification().trigger();
            source->editItem (stored, [author, text] (ContentItem& record) {
                (author ? record.info.author : record.info.desc) = text;
            });
            // The copies take only what was written: a refused write must not look written.
            (author ? copy.info.author : copy.info.desc) = text;
            if (sameItem (copy, selection.current))
                (author ? selection.current.info.author : selection.current.info.desc) = text;
        }
    }
    setEditMode (0);
    update();
    // Reported after update, so the alert appears over a pane that already shows the reverted
    // text.
    tellWriteFailures (author ? authorHeader : descriptionHeader, failures);
}

void ItemInfo::applyTags (const juce::StringArray& onTagsChosen, const juce::StringArray& mixedTagsChosen)
{
    // Locked tags chosen On are kept per item, not added: item {b,f} with f locked, On {a,f},
    // Mixed {b} becomes {b,f,a}, while item {c} becomes {a}.
    juce::StringArray added, kept (mixedTagsChosen);
    for (const auto& tag : onTagsChosen)
        (lockedTags.contains (tag, false) ? kept : added).addIfNotAlreadyThere (tag, false);

    juce::StringArray failures;
    for (int i = 0; i < selection.items.size(); ++i)
    {
        auto& copy = selection.items.getReference (i);
        juce::StringArray newTags;
        // Only tags the item had and that stay kept survive; any other tag of the item is removed.
        for (const auto& tag : selectedTags[i])
            if (kept.contains (tag, false))
                newTags.addIfNotAlreadyThere (tag, false);
        for (const auto& tag : added)
            newTags.addIfNotAlreadyThere (tag, false);

        auto* source = copy.source;
        // Items without a name or source, or not found in their source, are left unwritten and
        // unreported.
        if (copy.name.isEmpty() || source == nullptr)
            continue;
        auto* record = source->findItem (copy.name);
        if (record == nullptr)
            continue;
        const auto stored = record->name;
        const auto failure = describeTagsWriteFailure (*record);
        if (! source->setItemTags (stored, newTags))
        {
            // A source that keeps no tags wrote nothing it could fail at; the items of one
            // tagging file are told in one line.
            if (source->hasUserTaggingFile())
                failures.addIfNotAlreadyThere (failure);
            continue;
        }
        // The source's list and both copies change only after a successful write.
        source->editItem (stored, [newTags] (ContentItem& entry) { entry.info.tags = newTags; });
        copy.info.tags = newTags;
        if (sameItem (copy, selection.current))
            selection.current.info.tags = newTags;
    }
    setEditMode (0);
    update();
    tellWriteFailures (tagsHeader, failures);
}

void ItemInfo::tellWriteFailures (const Header& section, const juce::StringArray& failures)
{
    if (failures.isEmpty())
        return;
    // The edit reverted in the pane; without a word the user would believe it written.
    writeFailureAlert.reset();
    // This pane is passed as the caller, so alertClosed learns when the message closes.
    writeFailureAlert = Orvo::AlertWindow::showOk (*this, section.title.getText(), failures.joinIntoString ("\n"));
}

void ItemInfo::limitLength (juce::TextEditor& editor, int maxLength)
{
    const auto text = editor.getText();
    // Truncates to the first maxLength characters, e.g. a 70-character author keeps 64.
    if (text.length() > maxLength)
        editor.setText (text.substring (0, maxLength), true);
}

void ItemInfo::alertClosed (Orvo::AlertWindow* alert, int)
{
    // Only the alert that is still held is released; a closing alert that was already replaced
    // changes nothing.
    if (alert != nullptr && alert == writeFailureAlert.get())
        writeFailureAlert.reset();
}

//==================================================================================================
void ItemInfo::lookAndFeelChanged()
{
    nameLabel.setColour (juce::Label::textColourId, theme->colours[0]);
}

void ItemInfo::resized()
{
    const auto w = getWidth();
    nameLabel.setTopLeftPosition (0, 1);
    // The name wraps within the width minus the 22-pixel delete button column, with at least 1
    // pixel.
    getLabelTextHeight (nameLabel, juce::jmax (1, w - 22));
    deleteButton.setBounds (w - 22, 0, 22, 22);
    moreLabel.setBounds (0, nameLabel.getBottom(), w, 15);
    // The separator sits under the more label when it is visible, otherwise under the name.
    separator.setBounds (0, (moreLabel.isVisible() ? moreLabel.getBottom() : nameLabel.getBottom()) + 5, w, 11);
    const auto top = separator.getBottom() + 5;
    viewport.setBounds (0, top, w, juce::jmax (0, getHeight() - top));
    // The tag editor's width excludes the scrollbar, and its rows are laid out again only when
    // that width changes.
    const auto editorWidth = juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness());
    if (tagEditor.width != editorWidth)
    {
        tagEditor.width = editorWidth;
        tagEditor.layoutRows();
    }
    layoutContent();
}

void ItemInfo::layoutContent()
{
    const auto width = juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness());
    juce::Grid grid;
    // One column with 5-pixel gaps; headers and the author row take 20 pixels, the description
    // 100, while the extra component and tag editor keep their own heights.
    grid.templateColumns = { juce::Grid::TrackInfo (juce::Grid::Fr (1)) };
    grid.rowGap = juce::Grid::Px (5);
    const auto addRow = [&grid] (juce::Component& component, int height) {
        grid.templateRows.add (juce::Grid::TrackInfo (juce::Grid::Px (height)));
        grid.items.add (juce::GridItem (component));
    };
    if (extraComponent != nullptr)
    {
        addRow (extraHeader, 20);
        if (extraComponent->isVisible())
            addRow (*extraComponent, extraComponent->getHeight());
    }
    addRow (tagsHeader, 20);
    if (tagEditor.isVisible())
        addRow (tagEditor, tagEditor.getHeight());
    addRow (authorHeader, 20);
    if (authorEditor.isVisible())
        addRow (authorEditor, 20);
    addRow (descriptionHeader, 20);
    if (descriptionEditor.isVisible())
        addRow (descriptionEditor, 100);

    int height = 0;
    for (const auto& row : grid.templateRows)
        height += (int) row.getSize() + 5;
    grid.performLayout ({ 0, 0, width, juce::jmax (0, height - 5) });

    juce::Rectangle<int> area;
    for (auto* child : content.getChildren())
        if (child->isVisible())
            area = area.getUnion (child->getBounds());
    // Content is sized to the union of its visible children, so the viewport scrolls over exactly
    // what is shown.
    content.setSize (area.getRight(), area.getBottom());
}
