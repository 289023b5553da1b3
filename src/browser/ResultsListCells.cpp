#include "browser/ResultsList.h"

#include "content/ContentSource.h"
#include "gui/GuiFonts.h"

//==================================================================================================
ResultsList::Containter::~Containter() = default;

void ResultsList::Containter::paintOverChildren (juce::Graphics& g)
{
    g.setColour (theme->colours[28]);
    for (int x = columnWidth; x < getWidth(); x += columnWidth)
        g.fillRect (x, 0, 1, getHeight());
}

void ResultsList::Containter::moved()
{
    list.attachCellsInView();
}

//==================================================================================================
ResultsList::Item::Item (ResultsList& owner, ContentItem* record)
    : item (record), key (ItemKey::of (record)), list (owner)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    keepsFavourites = keepsFavouritesOf (record);
    if (record != nullptr)
    {
        text = record->name;
        pinnedFlag = record->pinned;
        favouriteFlag = record->favourite;
    }

    if (keepsFavourites)
    {
        for (auto* button : { &pinButton, &favouriteButton })
        {
            button->setClickingTogglesState (true);
            button->setWantsKeyboardFocus (false);
            button->setMouseClickGrabsKeyboardFocus (false);
            // A button drawn on its background takes that background from TextButton's colour
            // ids (the look-and-feel's orange and grey), not from DrawableButton's: all go.
            for (int id : { (int) juce::DrawableButton::backgroundColourId, (int) juce::DrawableButton::backgroundOnColourId,
                            (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId,
                            0xf00a000, 0xf00a001 })
                button->setColour (id, juce::Colour (0x00000000));
            button->addMouseListener (this, false);
            addChildComponent (*button);
        }
        pinButton.onClick = [this] { iconClicked (true); };
        favouriteButton.onClick = [this] { iconClicked (false); };
    }
    refresh();
}

ResultsList::Item::~Item()
{
    pinButton.removeMouseListener (this);
    favouriteButton.removeMouseListener (this);
}

bool ResultsList::Item::keepsFavouritesOf (const ContentItem* record)
{
    return record != nullptr && record->source != nullptr && record->source->hasUserAttributeFiles();
}

void ResultsList::Item::setRecord (ContentItem* record)
{
    jassert (record == nullptr || keepsFavouritesOf (record) == keepsFavourites);
    item = record;
    key = ItemKey::of (record);
    selected = dragging = handledAtMouseDown = holdingSelection = false;
    text = record != nullptr ? record->name : juce::String();
    pinnedFlag = record != nullptr && record->pinned;
    favouriteFlag = record != nullptr && record->favourite;
    if (keepsFavourites)
    {
        // As refresh() does, but also while an import runs: the record is new to this cell. A
        // cell out of view (no child of the container) sets its buttons when it comes into view:
        // a new result set points thousands of cells at other records, and setting their buttons
        // (each change posts a message and swaps the button's drawable) was a third of it.
        if (getParentComponent() != nullptr)
            showIcons (record != nullptr && isEnabled() && isUnderMouse());
        else
            iconsPending = true;
    }
    repaint();
}

void ResultsList::Item::showPendingIcons()
{
    if (iconsPending && keepsFavourites)
        showIcons (item != nullptr && isEnabled() && isUnderMouse());
    iconsPending = false;
}

void ResultsList::Item::setIconImages()
{
    iconImagesSet = true;
    if (theme->pinIcon != nullptr && theme->pinIconTinted != nullptr)
        pinButton.setImages (theme->pinIconTinted.get(), nullptr, nullptr, nullptr, theme->pinIcon.get());
    if (theme->heartIcon != nullptr && theme->heartIconTinted != nullptr)
        favouriteButton.setImages (theme->heartIconTinted.get(), nullptr, nullptr, nullptr, theme->heartIcon.get());
}

bool ResultsList::Item::acceptsInput() const
{
    return ! list.stale && item != nullptr && isEnabled();
}

bool ResultsList::Item::isUnderMouse() const
{
    return isMouseOver (true);
}

void ResultsList::Item::refresh()
{
    if (list.busy.load() == 1)
        return;
    if (! list.stale && item != nullptr)
    {
        text = item->name;
        pinnedFlag = item->pinned;
        favouriteFlag = item->favourite;
    }
    if (keepsFavourites)
        showIcons (isEnabled() && isUnderMouse());
    repaint();
}

void ResultsList::Item::showIcons (bool hovered)
{
    iconsPending = false;
    pinButton.setToggleState (pinnedFlag, juce::dontSendNotification);
    favouriteButton.setToggleState (favouriteFlag, juce::dontSendNotification);
    const bool pinShown = pinnedFlag || hovered;
    const bool favouriteShown = favouriteFlag || hovered;
    // The theme's icons are copied into a cell when it first shows one: of thousands of cells
    // few are pinned, favourite or hovered, and the copies cost more than the rest of a cell.
    if ((pinShown || favouriteShown) && ! iconImagesSet)
        setIconImages();
    pinButton.setVisible (pinShown);
    favouriteButton.setVisible (favouriteShown);
}

int ResultsList::Item::getTextLimit() const
{
    if (keepsFavourites && (pinButton.isVisible() || isUnderMouse()))
        return pinButton.getX();
    if (keepsFavourites && favouriteButton.isVisible())
        return favouriteButton.getX();
    return getWidth();
}

void ResultsList::Item::iconClicked (bool pin)
{
    auto* source = key.source;
    if (! keepsFavourites || source == nullptr || list.stale)
    {
        refresh();
        return;
    }
    list.skipNextScroll = true;
    auto& set = pin ? source->getPinned() : source->getFavourites();
    const auto member = ! set.contains (key.name);
    if (pin)
        pinnedFlag = source->setPinned (key.name, member);
    else
        favouriteFlag = list.setFavourite (key, member);
    source->getRefreshNotification().trigger();
    refresh();
}

//==================================================================================================
void ResultsList::Item::mouseEnter (const juce::MouseEvent&) { refresh(); }

void ResultsList::Item::mouseExit (const juce::MouseEvent&)
{
    refresh();
    if (auto* parent = getParentComponent())
        list.repaint (list.getLocalArea (parent, getBounds().expanded (1)));
}

void ResultsList::Item::mouseDown (const juce::MouseEvent& e)
{
    dragging = holdingSelection = pressedOnName = false;
    if (! acceptsInput())
        return;
    if (e.mods.isRightButtonDown() && list.isSelected (item))
        return;

    const auto x = e.getEventRelativeTo (this).getPosition().x;
    if (x >= getTextLimit())
        return;
    pressedOnName = true;

    // A left press may become a drag of the selection onto a target of its own (a pattern slot
    // other than the selected one): the browser then must not have loaded the item already, so
    // it applies the selection when the press ends as a click.
    const auto left = e.mods.isLeftButtonDown();
    const juce::ScopedValueSetter<bool> hold (list.pressHoldsSelection, left);
    auto changed = true;
    if (e.mods.isShiftDown())
        handledAtMouseDown = changed = list.selectRange (item);
    else if (e.mods.isCommandDown())
        handledAtMouseDown = list.toggleItemSelection (item, false);
    else if (! list.isSelected (item))
        handledAtMouseDown = list.toggleItemSelection (item, true);
    else
        changed = false;
    holdingSelection = left && changed;
}

void ResultsList::Item::mouseDrag (const juce::MouseEvent& e)
{
    if (! acceptsInput() || dragging || ! e.mods.isLeftButtonDown() || e.mods.isCommandDown() || e.mods.isShiftDown())
        return;
    if (e.getLengthOfMousePress() > 125 || e.getDistanceFromDragStart() > 20)
        dragging = list.startDraggingSelection();
}

void ResultsList::Item::mouseUp (const juce::MouseEvent& e)
{
    auto held = std::exchange (holdingSelection, false);
    const auto handled = std::exchange (handledAtMouseDown, false);
    const auto onName = std::exchange (pressedOnName, false);
    const auto dragged = std::exchange (dragging, false);
    // A drag that a target takes carries the selection there, for the target to use: nothing is
    // applied here. A drag let go outside the plug-in, or called off, applies nothing either, and
    // the list goes back to what was applied. Any other press is the click it was: a drag starts
    // after a short hold with the least move, which an unhurried click or a touchpad's press makes.
    if (dragged)
    {
        const auto end = list.endDragAt (e.getScreenPosition());
        if (end == DragEnd::takenByTarget)
            return;
        if (end == DragEnd::nothingApplied)
        {
            if (held && list.onHeldSelectionAbandoned)
                list.onHeldSelectionAbandoned();
            return;
        }
    }
    if (! acceptsInput())
        return;
    const auto right = e.mods.isRightButtonDown() || e.mods.isPopupMenu();
    if (! (right && list.isSelected (item)))
    {
        // A drag may end anywhere: the click is where the press was.
        const auto onNameNow = dragged ? onName : e.getEventRelativeTo (this).getPosition().x < getTextLimit();
        if (onNameNow && ! e.mods.isShiftDown() && ! e.mods.isCommandDown() && ! handled)
        {
            list.toggleItemSelection (item, true);
            held = false;
        }
    }
    if (right)
        list.showItemMenu (*this);
    // The press was a click: what it selected is applied now, last, as what the load sets off
    // may point this cell at another record.
    if (held && list.onSelectionChanged)
        list.onSelectionChanged();
}

void ResultsList::Item::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (acceptsInput() && e.mods.isLeftButtonDown() && list.onDoubleClick)
        list.onDoubleClick();
}

void ResultsList::Item::lookAndFeelChanged()
{
    // Cells that never showed an icon copy the theme's when they first do.
    if (keepsFavourites && iconImagesSet)
        setIconImages();
}

void ResultsList::Item::paint (juce::Graphics& g)
{
    const auto hovered = isEnabled() && isUnderMouse();
    if (! list.showSelectedOnly && (selected || hovered))
        g.fillAll (theme->colours[selected ? 27 : 26]);

    const auto colour = (hovered && selected) ? theme->colours[25] : theme->colours[24];
    g.setColour (colour.withAlpha ((juce::uint8) (isEnabled() ? 255 : 128)));
    g.setFont (GuiFonts::get().regularFont.withHeight ((float) getHeight() * 0.665f));
    const auto limit = getTextLimit();
    g.drawText (text, juce::jmin (5, limit), 0, juce::jmax (0, limit - 5), getHeight(), juce::Justification::centredLeft, false);
}

void ResultsList::Item::resized()
{
    const auto s = juce::jmax (0, getHeight() - 2);
    favouriteButton.setBounds (getWidth() - s, 0, s, s);
    pinButton.setBounds (getWidth() - 2 * s, 1, s, s);
}
