/*
 * A pane that lists content sources as rows of toggle buttons, one row per entry in sources.
 * addSource hooks a source's onItemsChanged so it passes the invalidated source on and triggers a
 * change notification, whose callback runs onSourcesChanged. A left click on a row switches its
 * source on or off; a right click stores the row's source in menuSource and opens a menu. When the
 * menu closes, its result goes through itemMenuChosen to a reload or to the owner's callbacks.
 * getState and setState save and restore which sources are active, along with each source's own
 * state tree.
 */
#include "browser/SourcesManager.h"

#include "browser/BrowserIcons.h"
#include "content/ContentSource.h"
#include "content/StringLists.h"
#include "core/BasePlugin.h"
#include "gui/ScaledGUI.h"

namespace
{
// A dismissed menu returns 0, which matches no id and so leaves the sources alone.
enum MenuIds
{
    reloadId = 1,
    removeId = 2,
    rewriteId = 3
};
} // namespace

//==================================================================================================
SourcesManager::Item::Item (SourcesManager& owner, ContentSource* sourceToShow)
    : TextButtonWithIcon (sourceToShow != nullptr ? sourceToShow->getName() : juce::String()),
      manager (owner),
      source (sourceToShow)
{
    setButtonText (source != nullptr ? source->getName() : juce::String());
    iconScale = 0.55f;
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setClickingTogglesState (false);
    // All four colour ids, two of them given by number, are made transparent, so only the text and
    // the icon show the row's state.
    for (int id : { (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId, 0xf00a000, 0xf00a001 })
        setColour (id, juce::Colour (0x00000000));
    // The toggle mirrors the source's active flag without notification, so building a row runs no
    // callbacks.
    setToggleState (source != nullptr && source->isActive(), juce::dontSendNotification);
    if (source != nullptr)
        if (const auto icon = source->isReadOnly() ? BrowserIcons::factory() : BrowserIcons::person())
            setIcon (*icon);
    refreshColours();
}

SourcesManager::Item::~Item() = default;

void SourcesManager::Item::refreshColours()
{
    // recolouring stays true while the colours are set, so colourChanged does not update the icons
    // once per setColour; the single call below does it.
    const juce::ScopedValueSetter<bool> guard (recolouring, true);
    const auto over = isMouseOver (true);
    // Under the mouse both states use theme colour 5; otherwise the off text uses colour 1 and the
    // on text colour 0.
    setColour (juce::TextButton::textColourOffId, theme->colours[over ? 5 : 1]);
    setColour (juce::TextButton::textColourOnId, theme->colours[over ? 5 : 0]);
    updateIconColours();
    repaint();
}

void SourcesManager::Item::mouseEnter (const juce::MouseEvent& e)
{
    TextButtonWithIcon::mouseEnter (e);
    if (isEnabled())
        refreshColours();
}

void SourcesManager::Item::mouseExit (const juce::MouseEvent& e)
{
    TextButtonWithIcon::mouseExit (e);
    if (isEnabled())
        refreshColours();
}

void SourcesManager::Item::mouseUp (const juce::MouseEvent& e)
{
    // Not the button's own click: the row never toggles by itself.
    if (! isEnabled() || source == nullptr)
        return;

    // The source's own flag is flipped, not the button's state. The toggle is then synced without
    // notification, and the callback that matches the new state runs.
    if (e.mods.isLeftButtonDown())
    {
        const auto on = ! source->isActive();
        source->setActive (on);
        setToggleState (on, juce::dontSendNotification);
        const auto& callback = on ? manager.onSourceActivated : manager.onSourceDeactivated;
        if (callback)
            callback();
    }
    else if (e.mods.isRightButtonDown())
    {
        manager.showItemMenu (*this);
    }
}

void SourcesManager::Item::lookAndFeelChanged()
{
    TextButtonWithIcon::lookAndFeelChanged();
    refreshColours();
}

void SourcesManager::Item::colourChanged()
{
    TextButtonWithIcon::colourChanged();
    if (! recolouring)
        updateIconColours();
}

//==================================================================================================
SourcesManager::SourcesManager (BrowserPaneHost* browserToUse) : browser (browserToUse)
{
    changeNotification.setCallback ([this] {
        if (onSourcesChanged)
            onSourcesChanged();
    });
}

SourcesManager::~SourcesManager()
{
    // Pending notifications are cancelled first, so onSourcesChanged cannot run while the pane is
    // being torn down.
    changeNotification.cancel();
    // The sources outlive the pane: their reports must not reach it any more.
    for (auto* source : sources)
        if (source != nullptr)
            source->onItemsChanged = nullptr;
    rows.clear();
    sources.clear();
}

void SourcesManager::addSource (ContentSource* source)
{
    if (source == nullptr)
        return;

    // A weak reference, so a report that arrives after the manager is gone does nothing.
    juce::WeakReference<SourcesManager> self (this);
    source->onItemsChanged = [self, source] {
        if (auto* manager = self.get())
        {
            if (manager->onItemsInvalidated)
                manager->onItemsInvalidated (source);
            manager->changeNotification.trigger();
        }
    };
    // Refreshed only after the hook is in place, so any report from this refresh reaches the
    // manager.
    source->refresh (false);

    // The first writable source added becomes the default; later ones never replace it.
    if (! source->isReadOnly() && defaultWritableSource == nullptr)
        defaultWritableSource = source;
}

void SourcesManager::rebuildItems()
{
    rows.clear();
    // A null entry still gets a row: it has an empty name, no icon, is toggled off and ignores
    // clicks.
    for (auto* source : sources)
        addAndMakeVisible (rows.add (new Item (*this, source)));
    layoutRows();
}

void SourcesManager::layoutRows()
{
    for (int i = 0; i < rows.size(); ++i)
    {
        auto* row = rows.getUnchecked (i);
        row->changeWidthToFitText();
        // Rows are stacked at x = 5; with a rowHeight of 24 the third row sits at y = 48, and
        // three rows make the pane 72 high.
        row->setTopLeftPosition (5, rowHeight * i);
    }
    setSize (width, rowHeight * rows.size());
}

juce::StringArray SourcesManager::getAllTags() const
{
    juce::StringArray tags;
    for (auto* source : sources)
    {
        if (source == nullptr)
            continue;
        // Each source's item tags and user tags are merged first, then added to the result without
        // duplicates, keeping first-seen order.
        auto own = source->getItemTags();
        addMissingStrings (own, source->getUserTags());
        addMissingStrings (tags, own);
    }
    return tags;
}

//==================================================================================================
juce::PopupMenu SourcesManager::createItemMenu (const Item& row) const
{
    juce::PopupMenu menu;
    menu.addItem (reloadId, "Reload");
    if (row.source != nullptr && row.source->isRemovable())
        menu.addItem (removeId, "Remove");
    // Rewrite is offered only for the default writable source, and only when the plugin
    // hasSuperpowers.
    if (row.source != nullptr && row.source == defaultWritableSource && browser != nullptr
        && browser->getPlugin().hasSuperpowers())
        menu.addItem (rewriteId, "Rewrite");
    return menu;
}

void SourcesManager::showItemMenu (Item& row)
{
    // Kept as a member because the menu's callback reads it when the menu closes; a later menu
    // overwrites it.
    menuSource = row.source;
    auto menu = createItemMenu (row);
    menu.setLookAndFeel (&getLookAndFeel());
    menuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (&row);
    // Falls back to the row itself when the scaled target component has no parent.
    juce::Component* target = menuTarget->getParentComponent() != nullptr ? menuTarget.get() : static_cast<juce::Component*> (&row);
    juce::WeakReference<SourcesManager> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target).withMousePosition(), [self] (int result) {
        if (auto* manager = self.get())
        {
            manager->menuTarget.reset();
            manager->itemMenuChosen (manager->menuSource, result);
        }
    });
}

void SourcesManager::itemMenuChosen (ContentSource* source, int result)
{
    // A source removed while its menu was open is no longer one of ours.
    if (source != nullptr && ! sources.contains (source))
        source = nullptr;

    // Remove and Rewrite still reach their callbacks when the source became null, so those
    // callbacks must accept null.
    if (result == reloadId && source != nullptr)
        source->refresh (true);
    else if (result == removeId && onRemoveRequested)
        onRemoveRequested (source);
    else if (result == rewriteId && onRewriteRequested)
        onRewriteRequested (source);
    repaint();
}

//==================================================================================================
juce::ValueTree SourcesManager::getState() const
{
    juce::ValueTree state ("SourcesManager");
    juce::StringArray active;
    juce::ValueTree list ("Sources");
    for (auto* source : sources)
    {
        if (source == nullptr)
            continue;
        if (source->isActive())
            active.add (source->getName());
        list.appendChild (source->createStateTree(), nullptr);
    }
    // With sources A (on), B (off) and C (on) this stores "A;C".
    state.setProperty ("activeSources", active.joinIntoString (";"), nullptr);
    state.appendChild (list, nullptr);
    return state;
}

void SourcesManager::setState (const juce::ValueTree& state)
{
    if (! state.hasType ("SourcesManager"))
        return;

    const auto active = juce::StringArray::fromTokens (state.getProperty ("activeSources").toString(), ";", "");
    // listed collects the name of every saved source. Example: active "A", listed A and B; A ends
    // on, B ends off, and a source C that is absent from the state ends on.
    juce::StringArray listed;
    for (const auto& child : state.getChildWithName ("Sources"))
        if (child.hasType ("ContentSource"))
            listed.add (child.getProperty ("name").toString());

    // A source the state names nowhere came after it was written, or is one the state could not
    // know (the factory state names only the sources every installation has, not a pattern bank
    // the user imported): it is on, as every new source is, rather than switched off unasked.
    for (auto* source : sources)
        if (source != nullptr)
            source->setActive (active.contains (source->getName(), false) || ! listed.contains (source->getName(), false));
    // setActive does not touch the buttons, so each row's toggle is synced here.
    for (auto* row : rows)
        row->setToggleState (row->source != nullptr && row->source->isActive(), juce::dontSendNotification);

    // Each saved tree is restored into the first source whose name matches exactly; trees that
    // match no source are ignored.
    for (const auto& child : state.getChildWithName ("Sources"))
    {
        if (! child.hasType ("ContentSource"))
            continue;
        const auto name = child.getProperty ("name").toString();
        for (auto* source : sources)
        {
            if (source != nullptr && source->getName() == name)
            {
                source->restoreStateTree (child);
                break;
            }
        }
    }
}
