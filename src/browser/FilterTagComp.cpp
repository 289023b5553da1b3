/*
 * Draws and drives the tag buttons of a group row and the row's Any/All button. A tag button's
 * left click steps its state, writes the change into its owner's onTags and mixedTags lists and
 * calls onTagStatesChanged; a right click hands the button to the owner's tag menu. Painting picks
 * fills from the owner's theme by state, enablement and hover, and the changed and locked marks
 * are small child drawables made on first use. The operator button toggles between Any and All,
 * writes that straight into its TagGroup and calls onOperatorChanged.
 */
#include "browser/FilterTagComp.h"

#include "browser/BrowserIcons.h"
#include "browser/FilterComp.h"
#include "browser/FilterGroupComp.h"
#include "gui/GuiDrawing.h"

namespace
{
// The icons are drawn in black; the marks sit on coloured fills and are shown white.
std::unique_ptr<juce::Drawable> whiteMark (std::unique_ptr<juce::Drawable> icon)
{
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, juce::Colours::white);
    return icon;
}

/** Under the mouse a fill is darkened: each colour channel divided by 1.15, truncated. */
juce::Colour darkened (juce::Colour colour)
{
    // 0.86956525 is 1 / 1.15; for instance a channel of 200 becomes 173.9, cast down to 173. Alpha
    // is kept as it is.
    const auto scale = [] (juce::uint8 channel) { return (juce::uint8) ((float) channel * 0.86956525f); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}

constexpr int tagHeight = 16;
} // namespace

FilterTagComp::FilterTagComp (FilterComp& ownerComp, const juce::String& tag)
    : juce::TextButton (juce::String()),
      owner (ownerComp)
{
    setButtonText (tag);
    setWantsKeyboardFocus (false);
}

FilterTagComp::~FilterTagComp() = default;

void FilterTagComp::mouseUp (const juce::MouseEvent& event)
{
    // A disabled button leaves the click to TextButton and changes no state.
    if (! isEnabled())
    {
        juce::TextButton::mouseUp (event);
        return;
    }

    if (event.mods.isLeftButtonDown())
    {
        // A locked tag, or one with no state yet, leaves all states alone and returns before
        // TextButton's handler runs.
        if (locked || state == TagState::Unset)
            return;

        switch (state)
        {
            case TagState::Mixed: state = TagState::On; break;
            case TagState::On: state = TagState::Off; break;
            // Only Off reaches this branch, since Unset returned above. It goes to wrapState,
            // which is Mixed only for a tag that started Mixed, so that tag's cycle comes back to
            // Mixed.
            default: state = wrapState; break;
        }
        repaint();
        updateMarks();

        // The lists follow exactly this tag: another tag differing only in letter case is
        // another tag with its own state.
        const auto tag = getTag();
        auto& on = owner.onTags;
        auto& mixed = owner.mixedTags;
        if (state == TagState::Mixed)
        {
            on.removeString (tag, false);
            mixed.addIfNotAlreadyThere (tag, false);
        }
        else if (state == TagState::On)
        {
            on.addIfNotAlreadyThere (tag, false);
            mixed.removeString (tag, false);
        }
        else
        {
            on.removeString (tag, false);
            mixed.removeString (tag, false);
        }

        // The owner is told after its lists already match the new state.
        if (owner.onTagStatesChanged != nullptr)
            owner.onTagStatesChanged();
    }
    else if (event.mods.isRightButtonDown())
    {
        owner.showTagMenu (*this);
    }
    juce::TextButton::mouseUp (event);
}

juce::Colour FilterTagComp::getFillColour (bool on, bool isMouseOver) const
{
    const auto& colours = owner.theme->colours;
    const bool enabled = isEnabled();
    // The theme palette holds separate on and off fills for enabled and disabled buttons; the
    // index is picked by both.
    const auto fill = on ? colours[enabled ? 18 : 21] : colours[enabled ? 17 : 20];
    return isMouseOver ? darkened (fill) : fill;
}

void FilterTagComp::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    const auto bounds = getLocalBounds();
    // A Mixed tag is the off fill with its lower half in the on fill; only the off part darkens
    // under the mouse.
    if (state == TagState::Mixed)
    {
        fillRoundedRectangle (g, bounds, 4.0f, getFillColour (false, isMouseOver));
        const int half = bounds.getHeight() / 2;
        fillButtonShape (g, bounds.withTrimmedTop (half).toFloat(), 16, getFillColour (true, false));
    }
    else
    {
        fillRoundedRectangle (g, bounds, 4.0f, getFillColour (state == TagState::On, isMouseOver));
    }

    // At the height of 16 the margin is 4. With marks the text starts at the mark area's right
    // edge (12) instead of the margin; right is held at or after left so the text box never gets a
    // negative width.
    const int margin = (int) ((float) getHeight() * 0.25f);
    const int left = showMarks ? (int) markArea.getRight() : margin;
    const int right = juce::jmax (left, getWidth() - margin);
    g.setColour (owner.theme->colours[isEnabled() ? 19 : 22]);
    g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
    g.drawText (getButtonText(), juce::Rectangle<int> (left, 0, right - left, getHeight()),
                juce::Justification::centred, false);
}

void FilterTagComp::resized()
{
    // A fixed 8 by 8 square at 4,4, whose right edge of 12 matches the 12 extra pixels updateSize
    // adds for marks; marks that already exist are refitted to it.
    markArea = { 4.0f, 4.0f, 8.0f, 8.0f };
    for (auto* mark : { changedMark.get(), lockedMark.get() })
        if (mark != nullptr)
            mark->setTransformToFit (markArea, juce::RectanglePlacement::centred);
}

void FilterTagComp::showMark (std::unique_ptr<juce::Drawable>& mark, bool shouldBeVisible,
                              std::unique_ptr<juce::Drawable> (*makeIcon)())
{
    // Made on first showing: a view of hundreds of tags shows few marks, and reading an icon
    // costs more than the rest of a tag button.
    if (mark == nullptr)
    {
        if (! shouldBeVisible)
            return;
        mark = whiteMark (makeIcon());
        // When the icon cannot be made, nothing is shown and the next call tries again.
        if (mark == nullptr)
            return;
        // Clicks pass through the mark to the button.
        mark->setInterceptsMouseClicks (false, false);
        mark->setTransformToFit (markArea, juce::RectanglePlacement::centred);
        addChildComponent (mark.get());
    }
    mark->setVisible (shouldBeVisible);
}

void FilterTagComp::updateMarks()
{
    // A locked tag shows the prohibition mark and never the asterisk, so the two marks never show
    // together.
    showMark (changedMark, showMarks && ! locked && state != initialState, BrowserIcons::asterisk);
    showMark (lockedMark, showMarks && locked, BrowserIcons::prohibition);
}

void FilterTagComp::updateSize()
{
    int width = getLookAndFeel().getTextButtonWidthToFitText (*this, tagHeight) + (showMarks ? 12 : 0);
    // Capped at the row's width less 10, the 5 pixels of margin layoutRow leaves on each side;
    // outside a row no cap applies.
    if (const auto* row = dynamic_cast<const FilterGroupComp*> (getParentComponent()))
        width = juce::jmin (width, row->width - 10);
    setSize (juce::jmax (0, width), tagHeight);
}

//==================================================================================================
FilterTagsOperatorComp::FilterTagsOperatorComp (FilterComp& ownerComp, TagGroup& tagGroup)
    : juce::TextButton (juce::String()),
      owner (ownerComp),
      group (tagGroup)
{
    // The toggle state stands for All; clicking flips it before clicked runs, so clicked reads the
    // new value.
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
    setToggleState (group.tagsOperator == TagsOperator::All, juce::dontSendNotification);
    applyColours();
    updateTextAndSize();
}

void FilterTagsOperatorComp::updateTextAndSize()
{
    setButtonText (getToggleState() ? "All" : "Any");
    // Resized to fit its text at height 16, so Any and All may differ in width.
    setSize (getLookAndFeel().getTextButtonWidthToFitText (*this, tagHeight), tagHeight);
}

void FilterTagsOperatorComp::applyColours()
{
    const auto& colours = owner.theme->colours;
    // On and off use the same colours, so only the text shows the operator.
    setColour (textColourOffId, colours[5]);
    setColour (textColourOnId, colours[5]);
    setColour (buttonColourId, colours[7]);
    setColour (buttonOnColourId, colours[7]);
}

void FilterTagsOperatorComp::clicked()
{
    group.tagsOperator = getToggleState() ? TagsOperator::All : TagsOperator::Any;
    updateTextAndSize();
    if (owner.onOperatorChanged != nullptr)
        owner.onOperatorChanged();
}

void FilterTagsOperatorComp::lookAndFeelChanged()
{
    // Theme colours and font may have changed, so colours and size are reapplied after the base
    // class's handling.
    juce::TextButton::lookAndFeelChanged();
    applyColours();
    updateTextAndSize();
}
