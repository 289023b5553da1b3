/*
 * Builds the browser's block headers: an expand/collapse arrow at the left edge, the title in a
 * column as wide as its text, and a grid to the right that derived headers fill through extraItems
 * and extraColumns before calling PaneBlockHeader::resized. Icons are recoloured copies of black
 * drawables, made again on each look-and-feel change so they follow the theme. ActivityHeader adds
 * an on/off switch whose state decides whether the title is clickable, and reports each change
 * through onActivityChanged.
 */
#include "browser/PaneBlockHeader.h"

#include "browser/BrowserIcons.h"
#include "gui/GuiDrawing.h"

namespace
{
// Clears fill and outline for both toggle states so only the icon itself shows.
void makeBackgroundTransparent (juce::DrawableButton& button)
{
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    button.setColour (GuiColourIds::buttonOutlineOff, juce::Colours::transparentBlack);
    button.setColour (GuiColourIds::buttonOutlineOn, juce::Colours::transparentBlack);
}

// The icons are drawn in black; only the copy is recoloured, so the original can be recoloured
// again on the next theme change.
std::unique_ptr<juce::Drawable> recoloured (const juce::Drawable& icon, juce::Colour colour)
{
    auto copy = icon.createCopy();
    copy->replaceColour (juce::Colours::black, colour);
    return copy;
}
} // namespace

PaneBlockHeader::PaneBlockHeader (const juce::String& titleText)
    : title (titleText),
      downIcon (BrowserIcons::angleDown()),
      rightIcon (BrowserIcons::angleRight())
{
    makeBackgroundTransparent (arrow);
    arrow.setWantsKeyboardFocus (false);
    arrow.setClickingTogglesState (true);
    // Starts expanded without firing onExpandedChanged during construction.
    arrow.setToggleState (true, juce::dontSendNotification);
    arrow.onClick = [this]
    {
        if (onExpandedChanged != nullptr)
            onExpandedChanged (arrow.getToggleState());
    };
    updateArrowImages();

    title.setBorderSize (juce::BorderSize<int> (0));
    title.setSize (title.getWidth(), 20);
    title.onClick = [this]
    {
        if (onTitleClicked != nullptr)
            onTitleClicked();
    };

    addAndMakeVisible (arrow);
    addAndMakeVisible (title);
}

PaneBlockHeader::~PaneBlockHeader() = default;

void PaneBlockHeader::updateArrowImages()
{
    const auto normal = theme->colours[5];
    const auto highlighted = normal.contrasting (0.95f);
    const auto right = recoloured (*rightIcon, normal), rightHighlighted = recoloured (*rightIcon, highlighted);
    const auto down = recoloured (*downIcon, normal), downHighlighted = recoloured (*downIcon, highlighted);
    // Off (collapsed) shows the right arrow and on (expanded) the down arrow, with hover and press
    // in the contrasting colour; the button keeps its own copies, so the temporaries can go at the
    // end of the scope.
    arrow.setImages (right.get(), rightHighlighted.get(), rightHighlighted.get(), nullptr,
                     down.get(), downHighlighted.get(), downHighlighted.get(), nullptr);
}

void PaneBlockHeader::lookAndFeelChanged()
{
    updateArrowImages();
}

void PaneBlockHeader::resized()
{
    const int height = getHeight();
    // With a height of 40 the indent is 9, so the arrow sits at x = -9, its left margin hidden
    // past the edge, and its right edge is at 31.
    const int indent = juce::roundToInt ((float) height * 0.225f);
    arrow.setEdgeIndent (indent);
    arrow.setBounds (-indent, 0, height, height);

    const auto font = getLookAndFeel().getLabelFont (title);
    // Rounded up so the title column never clips the text.
    const int titleWidth = (int) std::ceil (font.getStringWidthFloat (title.getText()));

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    grid.templateRows = { Track (juce::Grid::Fr (1)) };
    // The Fr(1) column after the title pushes the extra items to the right edge.
    grid.templateColumns = { Track (juce::Grid::Px (titleWidth)), Track (juce::Grid::Fr (1)) };
    grid.templateColumns.addArray (extraColumns);
    grid.autoFlow = juce::Grid::AutoFlow::column;
    grid.autoColumns = Track (juce::Grid::Fr (1));
    grid.items = { juce::GridItem (title).withHeight (20.0f).withAlignSelf (juce::GridItem::AlignSelf::center),
                   juce::GridItem() };
    grid.items.addArray (extraItems);

    const int left = arrow.getRight();
    // jmax keeps the width from going negative when the header is narrower than the arrow.
    grid.performLayout ({ left, 0, juce::jmax (0, getWidth() - left), height });
}

//==================================================================================================
ActivityButton::ActivityButton()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted),
      onIcon (BrowserIcons::switchOn()),
      offIcon (BrowserIcons::switchOff())
{
    setClickingTogglesState (true);
    // The switch starts on, without firing onClick.
    setToggleState (true, juce::dontSendNotification);
    setWantsKeyboardFocus (false);
    makeBackgroundTransparent (*this);
    setEdgeIndent (0);
    updateImages();
}

ActivityButton::~ActivityButton() = default;

void ActivityButton::updateImages()
{
    const auto colour = getLookAndFeel().findColour (GuiColourIds::activityButtonText);
    const auto on = recoloured (*onIcon, colour), off = recoloured (*offIcon, colour);
    // Hover and press keep the same image, so the switch only changes look when toggled.
    setImages (off.get(), off.get(), off.get(), nullptr, on.get(), on.get(), on.get(), nullptr);
}

void ActivityButton::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();
    updateImages();
}

//==================================================================================================
ActivityHeader::ActivityHeader (const juce::String& titleText)
    : PaneBlockHeader (titleText)
{
    // Added once here; resized only replaces the column list, since this item keeps pointing at
    // the same button.
    extraItems.add (juce::GridItem (activityButton));
    addAndMakeVisible (activityButton);
    activityButton.onClick = [this] { activityClicked(); };
    // Makes the title's clickability match the initial on state; onActivityChanged is not yet set,
    // so nothing is reported.
    activityClicked();
}

void ActivityHeader::activityClicked()
{
    title.clickable = activityButton.getToggleState();
    title.repaint();
    if (onActivityChanged != nullptr)
        onActivityChanged (*this);
}

void ActivityHeader::resized()
{
    const int height = getHeight();
    activityButton.setEdgeIndent (juce::roundToInt ((float) height * 0.15f));
    activityButton.setSize (height, height);
    // A single column, as wide as the square switch.
    extraColumns = { juce::Grid::TrackInfo (juce::Grid::Px (activityButton.getWidth())) };
    PaneBlockHeader::resized();
}
