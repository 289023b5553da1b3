// Layout of the browser window, its left pane and its drag bars.

#include "browser/BrowserIcons.h"
#include "browser/ContentBrowser.h"
#include "gui/GuiDrawing.h"

namespace
{
using Track = juce::Grid::TrackInfo;
using Px = juce::Grid::Px;
using Fr = juce::Grid::Fr;

/** The width a dialog button needs for its text at the bottom row's height. */
int fittingWidth (juce::TextButton& button, int height)
{
    return button.getLookAndFeel().getTextButtonWidthToFitText (button, height);
}
} // namespace

void ContentBrowser::resized()
{
    // Nothing is laid out until the window has both a width and a height; JUCE calls resized again
    // once it gets them.
    if (getWidth() == 0 || getHeight() == 0)
        return;

    WindowComponent::resized();
    const auto content = getContentArea();
    // The panes take all but the bottom 35 px of the content area, which the search and button row
    // uses; jmax keeps the height at zero when the content is shorter than that.
    const auto paneArea = content.withHeight (juce::jmax (0, content.getHeight() - 35));

    const bool rightShown = isRightPaneShown();
    rightResizer->setVisible (rightShown);
    itemInfo.setVisible (rightShown);

    juce::Grid panes;
    panes.templateRows = { Track (Fr (1)) };
    // The left pane has a fixed width, a 12 px drag bar follows, and the results list takes
    // whatever width is left; items are matched to columns in order.
    panes.templateColumns = { Track (Px (leftPaneWidth)), Track (Px (12)), Track (Fr (1)) };
    panes.items = { juce::GridItem (*contentPanel), juce::GridItem (*leftResizer), juce::GridItem (resultsList) };
    if (rightShown)
    {
        // When shown, the right pane adds a second drag bar and its own fixed width after the
        // list, in the same order as the two items added below.
        panes.templateColumns.add (Track (Px (12)));
        panes.templateColumns.add (Track (Px (rightPaneWidth)));
        panes.items.add (juce::GridItem (*rightResizer));
        panes.items.add (juce::GridItem (itemInfo));
    }
    panes.performLayout (paneArea);

    // The buttons are sized to fit their text first, because the row grid below reads their widths
    // for its last two columns.
    for (auto* button : { &okButton, &cancelButton })
        button->setSize (fittingWidth (*button, bottomRowHeight), bottomRowHeight);

    const auto left = resultsList.getX();
    const auto right = rightShown ? itemInfo.getRight() : resultsList.getRight();
    // The row starts 10 px under the list and spans from the list's left edge to the right pane's
    // right edge, or to the list's own edge when that pane is hidden; for example, a list starting
    // at x 212 and a right pane ending at 960 give a 748 px row.
    const juce::Rectangle<int> rowArea (left, resultsList.getBottom() + 10, juce::jmax (0, right - left), bottomRowHeight);

    juce::Grid row;
    row.templateRows = { Track (Fr (1)) };
    // The search box gets 300 px and each toggle 25 px; the empty fourth column absorbs the spare
    // width, which pushes Cancel and OK to the right edge.
    row.templateColumns = { Track (Px (300)), Track (Px (25)), Track (Px (25)), Track (Fr (1)),
                            Track (Px (cancelButton.getWidth())), Track (Px (okButton.getWidth())) };
    row.columnGap = Px (10);
    row.items = { juce::GridItem (searchInput), juce::GridItem (pinnedToggle), juce::GridItem (favouriteToggle),
                  juce::GridItem(), juce::GridItem (cancelButton), juce::GridItem (okButton) };
    row.performLayout (rowArea);
}

void ContentBrowser::setPaneWidth (int& width, int newWidth)
{
    // Out-of-range widths are clamped before the relayout, so a drag below minPaneWidth leaves the
    // pane at minPaneWidth.
    width = juce::jlimit (minPaneWidth, maxPaneWidth, newWidth);
    resized();
}

//==================================================================================================
ContentBrowser::ContentPanel::ContentPanel (SourcesManager& sources, FiltersEditor& filters)
    : sourcesManager (&sources), filtersEditor (&filters)
{
    line.insets = juce::BorderSize<int> (5, 0, 5, 0);
    // Passing false means the viewport does not delete the container; the destructor detaches it
    // explicitly.
    viewport.setViewedComponent (&container, false);
    viewport.setWantsKeyboardFocus (false);
    viewport.setScrollBarsShown (true, false);

    for (juce::Component* child : { (juce::Component*) &sourcesHeader, (juce::Component*) &sources,
                                    (juce::Component*) &line, (juce::Component*) &filterHeader,
                                    (juce::Component*) &filters })
        container.addAndMakeVisible (child);
    addAndMakeVisible (viewport);
}

ContentBrowser::ContentPanel::~ContentPanel()
{
    // The children are removed and the viewed component is detached before the members that hold
    // them are destroyed.
    container.removeAllChildren();
    viewport.setViewedComponent (nullptr, false);
}

void ContentBrowser::ContentPanel::paint (juce::Graphics& g)
{
    g.fillAll (colourScheme->colours[9]);
}

void ContentBrowser::ContentPanel::Container::childBoundsChanged (juce::Component*)
{
    // When a block such as the sources list or the filters changes size, the whole panel is laid
    // out again.
    panel.resized();
}

void ContentBrowser::ContentPanel::resized()
{
    // The blocks change their bounds below, which calls back here.
    if (layingOut)
        return;
    // The guard clears layingOut again on return, so any nested call made during the layout below
    // returns early.
    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    viewport.setBounds (getLocalBounds());
    // Room for the vertical scrollbar is always kept, so the blocks keep the same width whether or
    // not it is showing.
    const auto innerWidth = juce::jmax (0, getWidth() - viewport.getScrollBarThickness());

    // Rows are laid out again only when the width has really changed.
    if (sourcesManager->width != innerWidth)
    {
        sourcesManager->width = innerWidth;
        sourcesManager->layoutRows();
    }
    if (filtersEditor->width != innerWidth)
        filtersEditor->setWidth (innerWidth);

    juce::Grid grid;
    grid.templateColumns = { Track (Fr (1)) };
    grid.rowGap = Px (rowGap);
    grid.templateRows.add (Track (Px (headerHeight)));
    grid.items.add (juce::GridItem (sourcesHeader));
    if (sourcesManager->isVisible())
    {
        grid.templateRows.add (Track (Px (sourcesManager->getHeight())));
        grid.items.add (juce::GridItem (*sourcesManager));
    }
    // This 11 px row holds the separator line, which has 5 px insets above and below it.
    grid.templateRows.add (Track (Px (11)));
    grid.items.add (juce::GridItem (line));
    grid.templateRows.add (Track (Px (headerHeight)));
    grid.items.add (juce::GridItem (filterHeader));
    if (filtersEditor->isVisible())
    {
        grid.templateRows.add (Track (Px (filtersEditor->getHeight())));
        grid.items.add (juce::GridItem (*filtersEditor));
    }
    grid.performLayout ({ 0, 0, innerWidth, getHeight() });

    const auto bottom = filtersEditor->isVisible() ? filtersEditor->getBottom() : filterHeader.getBottom();
    // The container ends at the last visible block, so the viewport scrolls exactly as far as the
    // content reaches.
    container.setSize (innerWidth, bottom);
}

//==================================================================================================
ContentBrowser::Resizer::Resizer (ContentBrowser& owner, int& width) : browser (owner), paneWidth (&width)
{
    grip.setWantsKeyboardFocus (false);
    // The grip's backgrounds and outlines are made transparent so only the tinted icon shows; the
    // mouse listener lets a drag that starts on the grip move the bar.
    grip.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    grip.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    grip.setColour (GuiColourIds::buttonOutlineOff, juce::Colours::transparentBlack);
    grip.setColour (GuiColourIds::buttonOutlineOn, juce::Colours::transparentBlack);
    grip.addMouseListener (this, false);
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    grip.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    updateGripImages();
    addAndMakeVisible (grip);
}

ContentBrowser::Resizer::~Resizer() { grip.removeMouseListener (this); }

void ContentBrowser::Resizer::updateGripImages()
{
    gripColour = colourScheme->colours[1];
    auto icon = BrowserIcons::grip();
    if (icon == nullptr)
        return;
    auto normal = icon->createCopy();
    // The icon's black is replaced with the scheme colour, and the hover image uses a strongly
    // contrasting shade.
    normal->replaceColour (juce::Colours::black, gripColour);
    auto over = icon->createCopy();
    over->replaceColour (juce::Colours::black, gripColour.contrasting (0.95f));
    grip.setImages (normal.get(), over.get());
}

void ContentBrowser::Resizer::lookAndFeelChanged() { updateGripImages(); }

void ContentBrowser::Resizer::resized()
{
    // The grip is a square one and a half times the bar's width, centred on it; a 12 px bar gives
    // an 18 px square.
    const auto side = juce::roundToInt (getWidth() * 1.5);
    grip.setBounds (getLocalBounds().withSizeKeepingCentre (side, side));
}

void ContentBrowser::Resizer::mouseDown (const juce::MouseEvent&)
{
    // The width at the press is kept, so each drag reports its total offset from that starting
    // width.
    startWidth = *paneWidth;
}

void ContentBrowser::Resizer::mouseDrag (const juce::MouseEvent& e)
{
    // Measured in the browser, which stays put while the bar follows the new width.
    const auto inBrowser = e.getEventRelativeTo (&browser);
    // For example, a pane that was 250 px wide when pressed and has been dragged 40 px to the left
    // gives onDragged (250, -40).
    const auto delta = juce::roundToInt (inBrowser.position.x - inBrowser.mouseDownPosition.x);
    if (onDragged)
        onDragged (startWidth, delta);
}
