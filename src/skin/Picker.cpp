/*
 * A Tile shows one frame of an image strip as an image button inside a black border. A Picker lays
 * the tiles out in rows for an EnumDisplay, outlines the tile of the parameter's current value
 * and, when hovered, shows a pointer and a label with the item's name. The picker listens to each
 * tile and its children, maps the event's component to a tile index and, on a press, hands that
 * index to the owning display, which deletes the picker. The listeners are removed again in the
 * destructor.
 */
#include "skin/Picker.h"

#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"
#include "gui/ScaledGUI.h"
#include "parameters/EnumParameter.h"
#include "skin/EnumDisplay.h"
#include "skin/SkinValues.h"

#include <cmath>

Tile::Tile (const ImageStrip& strip, int frame, int borderWidth) : border (borderWidth)
{
    // The frame shares the strip's pixels.
    const auto image = strip.getImage().getClippedImage (
        { 0, frame * strip.getFrameHeight(), strip.getFrameWidth(), strip.getFrameHeight() });
    // The button is resized to the frame, and only the hover image gets a faint white overlay.
    button.setImages (true, false, false, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                      juce::Colour (0x33ffffff), image, 1.0f, juce::Colours::transparentBlack);
    button.setTopLeftPosition (border, border);
    addAndMakeVisible (button);
    // The tile is the frame plus the border on each side: a 40 x 40 frame with a border of 2 gives
    // 44 x 44.
    setSize (button.getWidth() + 2 * border, button.getHeight() + 2 * border);
}

void Tile::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (getLocalBounds(), border);
}

//==================================================================================================
Picker::Picker (EnumDisplay& display, const ImageStrip& stripToUse, int border, int tilesInRow, bool shouldShowValues)
    : owner (display), strip (stripToUse), showValues (shouldShowValues)
{
    enumParameter = dynamic_cast<EnumParameter*> (owner.getFirstParameter());
    // Tiles are capped at maximumTiles, and a row length under 1 puts them all in one row.
    const auto frames = juce::jmin (maximumTiles, strip.getFrameCount());
    if (tilesInRow < 1)
        tilesInRow = frames;

    // Tiles start at (5, 5) with 4-pixel gaps: three 44-pixel tiles per row sit at x = 5, 53 and
    // 101, then the next row begins at x = 5, y = 53.
    int x = 5, y = 5, inRow = 0;
    for (int i = 0; i < frames; ++i)
    {
        auto* tile = tiles.add (std::make_unique<Tile> (strip, i, border));
        tile->setTopLeftPosition (x, y);
        addAndMakeVisible (tile);
        tile->addMouseListener (this, true);
        x += tile->getWidth() + 4;
        if (++inRow == tilesInRow)
        {
            inRow = 0;
            x = 5;
            y += tile->getHeight() + 4;
        }
    }

    // A tile is outlined only when the value indexes an existing tile.
    if (enumParameter != nullptr && juce::isPositiveAndBelow (enumParameter->getIntValue(), tiles.size()))
        selectedBounds = tiles[enumParameter->getIntValue()]->getBounds();

    // Every tile comes from the same strip with the same border, so the first tile gives the size
    // of all of them.
    const auto tileWidth = tiles.isEmpty() ? 0 : tiles[0]->getWidth();
    const auto tileHeight = tiles.isEmpty() ? 0 : tiles[0]->getHeight();
    // Rows round up: 7 tiles at 3 per row make 3 rows; the width is then 3 x (44 + 4) + 6 = 150.
    const auto rows = tilesInRow > 0 ? (tiles.size() + tilesInRow - 1) / tilesInRow : 0;
    const auto s = ScaledGUI::getInstance().scale;
    // Summed in 64 bits and limited like any skin size: the row length comes from a description.
    const auto width = (juce::int64) tilesInRow * (tileWidth + 4) + 6;
    // The extra 24 scaled pixels leave room for the value label below the last row.
    const auto height = (juce::int64) rows * (tileHeight + 4) + 6 + (showValues ? juce::roundToInt (24.0f * s) : 0);
    setSize ((int) juce::jmin ((juce::int64) SkinValues::maximumPixels, width),
             (int) juce::jmin ((juce::int64) SkinValues::maximumPixels, height));
}

Picker::~Picker()
{
    for (auto* tile : tiles)
        tile->removeMouseListener (this);
}

int Picker::tileIndexOf (const juce::Component* component) const
{
    // Both the tile and its button map to the same index, so events from either are treated alike.
    for (int i = 0; i < tiles.size(); ++i)
        if (component == tiles[i] || (component != nullptr && component->getParentComponent() == tiles[i]))
            return i;
    return -1;
}

void Picker::setHoverIndex (int index)
{
    if (index == hoverIndex)
        return;
    hoverIndex = index;
    // An index outside the tiles, such as -1, finds no tile and clears the hover point; otherwise
    // the point is the tile's bottom centre.
    if (auto* tile = tiles[index])
        hoverPoint = { tile->getX() + tile->getWidth() / 2, tile->getBottom() };
    else
        hoverPoint = {};
    repaint();
}

void Picker::mouseEnter (const juce::MouseEvent& e)
{
    const auto index = tileIndexOf (e.eventComponent);
    if (index >= 0)
        setHoverIndex (index);
}

void Picker::mouseExit (const juce::MouseEvent& e)
{
    if (tileIndexOf (e.eventComponent) >= 0)
        setHoverIndex (-1);
}

void Picker::mouseDown (const juce::MouseEvent& e)
{
    const auto index = tileIndexOf (e.eventComponent);
    if (index >= 0)
        owner.setValueFromUser (index, true);    // deletes this picker
}

void Picker::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3b3b3b));
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (getLocalBounds(), 1);
}

juce::Colour Picker::highlightColour() const
{
    // Found from the picker upwards, as the editor's look-and-feel sets it; outside an editor the
    // framework's orange.
    for (auto* c = static_cast<const juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (c->isColourSpecified (GuiColourIds::pickerHighlight))
            return c->findColour (GuiColourIds::pickerHighlight);
    if (getLookAndFeel().isColourSpecified (GuiColourIds::pickerHighlight))
        return getLookAndFeel().findColour (GuiColourIds::pickerHighlight);
    return juce::Colour (0xffff8000);
}

juce::String Picker::hoverText() const
{
    return enumParameter != nullptr ? enumParameter->getItems()[hoverIndex] : juce::String();
}

juce::Font Picker::labelFont() const
{
    // The label box is 18 scaled pixels high and its font is 80 % of that.
    const auto h = juce::roundToInt (18.0f * ScaledGUI::getInstance().scale);
    return GuiFonts::get().regularFont.withHeight (0.8f * (float) h);
}

juce::Rectangle<int> Picker::getValueLabelBox() const
{
    if (! showValues || enumParameter == nullptr || hoverIndex == -1)
        return {};
    const auto s = ScaledGUI::getInstance().scale;
    const auto h = juce::roundToInt (18.0f * s);
    const auto w = (int) std::ceil (labelFont().getStringWidthFloat (hoverText()));
    const auto p = juce::roundToInt (5.0f * s);
    const auto boxWidth = juce::jmax (0, w + 2 * p);
    // The box is centred under the pointer and then kept 5 pixels inside each edge: at a width of
    // 150, with w = 30 and p = 5, x = 130 gives 110, and since 150 reaches 145 it moves to 105.
    auto boxX = hoverPoint.x - w / 2 - p;
    if (boxX < 5)
        boxX = 5;
    else if (boxX + boxWidth >= getWidth() - 5)
        boxX = getWidth() - boxWidth - 5;
    // Starting 6 pixels below the tile leaves room for the pointer triangle, which spans hy + 0.5
    // to hy + 6.5.
    return { boxX, hoverPoint.y + 6, boxWidth, h };
}

void Picker::paintOverChildren (juce::Graphics& g)
{
    const auto s = ScaledGUI::getInstance().scale;
    g.setColour (highlightColour());
    // The outline is drawn over the children, 1 pixel outside the selected tile, so it sits on top
    // of the button.
    if (! selectedBounds.isEmpty())
        strokeRoundedRectangle (g, selectedBounds.expanded (1), 1.5f * s, 2.0f * s);

    const auto box = getValueLabelBox();
    // Nothing more is drawn while no tile is hovered or there is no label to show.
    if (box.isEmpty() && (! showValues || enumParameter == nullptr || hoverIndex == -1))
        return;

    const auto hx = (float) hoverPoint.x, hy = (float) hoverPoint.y;
    juce::Path pointer;
    pointer.addTriangle (hx, hy + 0.5f, hx - 3.5f, hy + 6.5f, hx + 3.5f, hy + 6.5f);
    g.setColour (juce::Colour (0xffffffff));
    g.fillPath (pointer);
    g.fillRoundedRectangle (box.toFloat(), 1.0f);

    g.setColour (juce::Colour (0xff000000));
    g.setFont (labelFont());
    // The text is inset by 5 pixels on each side of the box.
    g.drawText (hoverText(), box.withTrimmedLeft (5).withWidth (juce::jmax (0, box.getWidth() - 10)),
                juce::Justification::centred, true);
}
