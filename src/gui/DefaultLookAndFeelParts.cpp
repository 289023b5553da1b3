// Scroll bars, file browser rows, popup menus, tooltips, tabs and window title bars of the
// default look-and-feel.
#include "gui/DefaultLookAndFeel.h"

#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"
#include "gui/GuiIcons.h"
#include "gui/ScaledGUI.h"
#include "gui/TextButtonWithIcon.h"

namespace
{
// A colour counts as visible unless its alpha is exactly zero; drawScrollbar uses this to skip
// painting a fully transparent background.
bool isVisible (juce::Colour colour) { return colour.getAlpha() != 0; }
} // namespace

void DefaultLookAndFeel::drawScrollbarButton (juce::Graphics& g, juce::ScrollBar& bar, int, int, int buttonDirection,
                                              bool, bool, bool isButtonDown)
{
    // Only directions 0 to 3 are drawn, so getArrow is never asked for any other value; an
    // out-of-range direction paints nothing at all.
    if (buttonDirection < 0 || buttonDirection > 3)
        return;
    auto colour = findColour (juce::ScrollBar::thumbColourId);
    if (! bar.isEnabled())
        colour = colour.withAlpha (0.5f);
    // Checked after the disabled case, so a pressed button is drawn black even on a disabled bar.
    // drawScrollbar orders these the other way: there, disabled wins over a pressed thumb.
    if (isButtonDown)
        colour = juce::Colours::black;
    g.setColour (colour);
    g.fillPath (getArrow (buttonDirection));
}

void DefaultLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool,
                                        bool isMouseDown)
{
    const auto background = findColour (juce::ScrollBar::backgroundColourId);
    if (isVisible (background))
    {
        g.setColour (background);
        g.fillRect (x, y, width, height);
    }
    // The thumb colour is searched up the bar's parents (the true argument), while the background
    // colour above comes only from this look-and-feel.
    auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId, true);
    if (! bar.isEnabled())
        thumbColour = thumbColour.withAlpha (0.5f);
    else if (isMouseDown)
        thumbColour = juce::Colours::black;
    // The thumb is inset 3 px on both sides across the bar and spans thumbSize along it. For
    // example, a vertical bar with x 0 and width 12 gives a thumb at x 3 that is 6 px wide.
    const auto thumb = isScrollbarVertical ? juce::Rectangle<int> (x + 3, thumbStartPosition, width - 6, thumbSize)
                                           : juce::Rectangle<int> (thumbStartPosition, y + 3, thumbSize, height - 6);
    fillRoundedRectangle (g, thumb, 1.5f, thumbColour);
}

//==============================================================================
void DefaultLookAndFeel::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File&,
                                             const juce::String& filename, juce::Image* icon,
                                             const juce::String& fileSizeDescription,
                                             const juce::String& fileTimeDescription, bool isDirectory,
                                             bool isItemSelected, int, juce::DirectoryContentsDisplayComponent& list)
{
    // The list is not always a Component; when the cast fails, colourOf falls back to this
    // look-and-feel's own colours.
    auto* listComponent = dynamic_cast<juce::Component*> (&list);
    const auto colourOf = [&] (int id) { return listComponent != nullptr ? listComponent->findColour (id) : findColour (id); };

    auto font = GuiFonts::get().regularFont;
    if (isItemSelected)
        g.fillAll (colourOf (juce::DirectoryContentsDisplayComponent::highlightColourId));

    g.setColour (juce::Colours::black);
    // The icon takes a 28 px column inset 2 px from the left, top and bottom, which is why the
    // text columns below start at x 32.
    const juce::Rectangle<int> iconArea (2, 2, 28, height - 4);
    // The row's own icon wins when it is valid. Otherwise the folder or document drawable is used,
    // and if that is null no icon is drawn. onlyReduceInSize shrinks large icons to fit but never
    // enlarges small ones.
    if (icon != nullptr && icon->isValid())
        g.drawImageWithin (*icon, iconArea.getX(), iconArea.getY(), iconArea.getWidth(), iconArea.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    else if (const auto* image = isDirectory ? folderImage.get() : documentImage.get())
        image->drawWithin (g, iconArea.toFloat(), juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (colourOf (juce::DirectoryContentsDisplayComponent::textColourId));
    // The name is set at 70% of the row height, so a 20 px row gives 14 px text.
    g.setFont (font.withHeight (0.7f * (float) height));
    // Rows under 451 px wide, and every directory row, show only the name across the full width.
    // Wider file rows add size and date columns.
    if (width < 451 || isDirectory)
    {
        g.drawFittedText (filename, 32, 0, width - 32, height, juce::Justification::centredLeft, 1);
        return;
    }
    // For a 600 px row, sizeX is 420 and dateX is 480. The name gets 32 to 420, the size is
    // right-aligned in 420 to 472, and the date in 480 to 592.
    const auto sizeX = juce::roundToInt (0.7f * (float) width);
    const auto dateX = juce::roundToInt (0.8f * (float) width);
    g.drawFittedText (filename, 32, 0, sizeX - 32, height, juce::Justification::centredLeft, 1);
    // Size and date use a smaller font (50% of the row height) in grey, so they read as secondary
    // to the name.
    g.setFont (font.withHeight (0.5f * (float) height));
    g.setColour (juce::Colour (0xff555555));
    g.drawFittedText (fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText (fileTimeDescription, dateX, 0, width - dateX - 8, height, juce::Justification::centredRight, 1);
}

juce::Button* DefaultLookAndFeel::createFileBrowserGoUpButton()
{
    // The button is created with new and handed to the caller, which owns it. It has no text and
    // shows only the go-up icon when GuiIcons provides one.
    auto* button = new TextButtonWithIcon ({});
    // Clicking the button leaves keyboard focus where it was.
    button->setWantsKeyboardFocus (false);
    if (auto icon = GuiIcons::goUp())
        button->setIcon (*icon);
    return button;
}

void DefaultLookAndFeel::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                     juce::DirectoryContentsDisplayComponent* fileListComponent,
                                                     juce::FilePreviewComponent* previewComp,
                                                     juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox,
                                                     juce::Button* goUpButton)
{
    // The path row and the name row share one height, and the gap separates each row from the
    // list.
    constexpr int rowHeight = 22, gap = 4;
    // The browser attaches its "file:" label to the left of the name box: this leaves it room.
    constexpr int labelWidth = 50;
    const auto w = browser.getWidth(), h = browser.getHeight();
    auto width = w;
    if (previewComp != nullptr)
    {
        // A preview takes the right third at full height, and everything else is laid out in the
        // remaining width minus a 4 px gap.
        previewComp->setBounds (w - w / 3, 0, w / 3, h);
        width -= w / 3 + 4;
    }
    if (currentPathBox != nullptr)
        currentPathBox->setBounds (0, 0, width - 56, rowHeight);
    if (goUpButton != nullptr)
        goUpButton->setBounds (width - 50, 0, 50, rowHeight);
    // The name box is the only place to type a new file's name: without it a save dialog can only
    // overwrite a file picked in the list.
    const int nameRowHeight = filenameBox != nullptr ? rowHeight + gap : 0;
    // As an example, take a 600 × 400 browser with a preview and a name box. The working width is
    // 396, the list sits at y 26 with height 348 (ending at 374), and the name box is at y 378.
    // The jmax keeps the list height from going negative in tiny browsers.
    if (auto* list = dynamic_cast<juce::Component*> (fileListComponent))
        list->setBounds (0, rowHeight + gap, width, juce::jmax (0, h - rowHeight - gap - nameRowHeight));
    if (filenameBox != nullptr)
        filenameBox->setBounds (labelWidth, h - rowHeight, juce::jmax (0, width - labelWidth), rowHeight);
}

//==============================================================================
void DefaultLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // The 2 px black frame is drawn first. The fill then starts at 1,1 and covers the frame's
    // inner pixel, leaving a 1 px outline. The jmax calls guard zero-sized menus.
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 2);
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (1, 1, juce::jmax (width - 2, 0), juce::jmax (height - 2, 0));
}

void DefaultLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators are drawn as a line in theme colour 3 with the shared insets. Every other item is
    // drawn by the version-2 drawing unchanged.
    if (isSeparator)
    {
        drawSeparatorLine (g, area, GuiConstants::separatorInsets(), theme->colours[3]);
        return;
    }
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                             shortcutKeyText, icon, textColour);
}

juce::Font DefaultLookAndFeel::getPopupMenuFont() { return GuiFonts::get().regularFont.withHeight (16.0f); }

void DefaultLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                    int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        // A positive standard height gives a separator half that height; otherwise the fixed
        // GuiConstants separator height is used.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : GuiConstants::separatorItemHeight;
        return;
    }
    auto font = getPopupMenuFont();
    // The font is shrunk so that its height is at most the standard height divided by 1.3. With a
    // standard height of 18 it becomes about 13.85 px; with 24 the limit is about 18.46, so the 16
    // px font stays.
    if (standardMenuItemHeight > 0 && (float) standardMenuItemHeight / 1.3f < font.getHeight())
        font.setHeight ((float) standardMenuItemHeight / 1.3f);
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 24;
    // The width is the text width rounded up plus 2.5 row heights of room. For example, 100 px of
    // text in a 24 px row gives 160.
    idealWidth = (int) (std::ceil (font.getStringWidthFloat (text)) + 2.5f * (float) idealHeight);
}

//==============================================================================
void DefaultLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    juce::Path triangle;
    // The triangle runs from the bottom-left to the top-right of the corner, with its right angle
    // at the bottom-right, inset 3 to 4 px from the edges.
    triangle.addTriangle (4.0f, (float) h - 3.0f, (float) w - 3.0f, 4.0f, (float) w - 3.0f, (float) h - 3.0f);
    const auto active = isMouseOver || isMouseDragging;
    // While the mouse is over the corner or dragging it, the triangle is drawn with a highlight
    // fill and a black outline; otherwise the fill and outline are both the same grey.
    g.setColour (active ? juce::Colour (0xffccff52) : juce::Colour (0xff808080));
    g.fillPath (triangle);
    g.setColour (active ? juce::Colours::black : juce::Colour (0xff808080));
    g.strokePath (triangle, juce::PathStrokeType (1.0f));
}

void DefaultLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                     int titleSpaceX, int, const juce::Image*, bool)
{
    g.fillAll (juce::Colour (0xffcbcbcb));
    g.setFont (GuiFonts::get().regularFont.withHeight (0.65f * (float) h));
    g.setColour (juce::Colours::black);
    // The title starts at titleSpaceX and is cut with an ellipsis when it is too long. The icon
    // and the active flag are not used.
    g.drawText (window.getName(), titleSpaceX, 0, w - titleSpaceX, h, juce::Justification::centredLeft, true);
}

void DefaultLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int, int, int titleBarW, int titleBarH,
                                                        juce::Button*, juce::Button*, juce::Button* closeButton, bool)
{
    // Only the close button is placed; the other buttons keep their positions. For example, a 24 ×
    // 20 button in a 600 × 30 bar goes to 575,8: centred vertically, then moved down 3 px.
    if (closeButton != nullptr)
        closeButton->setTopLeftPosition (titleBarW - closeButton->getWidth() - 1,
                                         (titleBarH - closeButton->getHeight()) / 2 + 3);
}

//==============================================================================
juce::Rectangle<int> DefaultLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // Every size is the rounded-down base size times the GUI scale. At scale 1.5 the text is 24 px
    // high, the box is 36 px high, and the box is 21 px wider than the text.
    const auto s = ScaledGUI::getInstance().scale;
    const auto font = GuiFonts::get().textFont.withHeight ((float) (int) (20.0f * s) * 0.8f);
    const auto width = (int) std::ceil (font.getStringWidthFloat (tipText)) + (int) (14.0f * s);
    const auto height = (int) (20.0f * s) + (int) (4.0f * s);
    // A pointer right of the area's middle puts the box to its left with a 10 × scale gap;
    // otherwise the box goes to its right. Below the middle, the top edge moves up by twice the 6
    // × scale step; above it, the top edge moves down by one step.
    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (int) (10.0f * s) - width
                                                        : screenPos.x + (int) (10.0f * s);
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - 2 * (int) (6.0f * s)
                                                        : screenPos.y + (int) (6.0f * s);
    // The box is clipped to the parent area rather than moved, so near an edge it shrinks, and it
    // can be empty.
    return juce::Rectangle<int> (x, y, width, height).getIntersection (parentArea);
}

void DefaultLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto s = ScaledGUI::getInstance().scale;
    // Sides shorter than 3 px fill nothing, though the outline is still stroked around the whole
    // box.
    const auto side = [] (int length) { return length < 3 ? 0 : length; };
    fillRoundedRectangle (g, { 1, 1, side (width - 2), side (height - 2) }, 4.0f * s,
                          findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    strokeRoundedRectangle (g, { 0, 0, width, height }, 4.0f * s, s);
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    // The font height works out to match getTooltipBounds. At scale 1.5 a 36 px box gives 0.8 ×
    // (36 − 6) = 24.
    g.setFont (GuiFonts::get().textFont.withHeight (0.8f * (float) (height - (int) (4.0f * s))));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);
}

//==============================================================================
int DefaultLookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth)
{
    const auto font = getTabButtonFont (button, (float) tabDepth);
    // The text is trimmed exactly as drawTabButtonText trims it. A margin of getTextMarginRatio()
    // times the tab depth is added on each side; the font itself ignores the depth and is a fixed
    // 14.5 px.
    return (int) font.getStringWidthFloat (button.getButtonText().trim())
           + (int) (2.0f * getTextMarginRatio() * (float) tabDepth);
}

void DefaultLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    juce::Path shape;
    // The tab is drawn in order: build the shape, fill it, then draw the label on top.
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);
    fillTabButtonShape (button, g, shape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

juce::Font DefaultLookAndFeel::getTabButtonFont (juce::TabBarButton&, float) { return GuiFonts::get().buttonFont.withHeight (14.5f); }

void DefaultLookAndFeel::drawTabButtonText (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    g.setFont (getTabButtonFont (button, (float) button.getHeight()));
    // Labels use theme colour 0, at half alpha when the button is disabled.
    g.setColour (theme->colours[0].withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawText (button.getButtonText().trim(), button.getTextArea(), juce::Justification::centred, false);
}

void DefaultLookAndFeel::createTabButtonShape (juce::TabBarButton& button, juce::Path& path, bool, bool)
{
    const auto area = button.getActiveArea();
    // Only the top two corners are rounded, with a 4 px radius. The shape has the active area's
    // size and is placed at the origin.
    path.addRoundedRectangle (0.0f, 0.0f, (float) area.getWidth(), (float) area.getHeight(), 4.0f, 4.0f,
                              true, true, false, false);
}

void DefaultLookAndFeel::fillTabButtonShape (juce::TabBarButton& button, juce::Graphics& g, const juce::Path& path, bool, bool)
{
    auto colour = button.getTabBackgroundColour();
    const auto inFront = button.isFrontTab();
    // Back tabs are darkened by 20% and get a 1 px line of theme colour 0 along the bottom of
    // their active area; the front tab gets neither.
    if (! inFront)
        colour = colour.darker (0.2f);
    g.setColour (colour);
    g.fillPath (path);
    if (! inFront)
    {
        const auto area = button.getActiveArea();
        g.setColour (theme->colours[0]);
        g.fillRect (area.getX(), area.getBottom() - 1, area.getWidth(), 1);
    }
}
