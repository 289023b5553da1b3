#pragma once

#include "skin/ImageStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EnumDisplay;
class EnumParameter;

/** One frame of a film strip as a clickable picture with an outline: a tile of a Picker. */
class Tile : public juce::Component
{
public:
    Tile (const ImageStrip& strip, int frame, int borderWidth);

    void paint (juce::Graphics&) override;

    juce::ImageButton& getButton() noexcept { return button; }
    const int border;

private:
    juce::ImageButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tile)
};

/** The popup through which an enumeration display lets the user choose an item: a grid of tiles,
    one per frame of a film strip, the current item framed and, on request, the name of the item
    under the mouse below its tile. A click on a tile chooses it and closes the picker. */
class Picker : public juce::Component
{
public:
    /** Builds the tiles from the strip (which must outlive the picker) and sizes itself; a
        tilesInRow below 1 puts every tile in one row. */
    Picker (EnumDisplay& owner, const ImageStrip& strip, int border, int tilesInRow, bool showValues);

    /** A strip's frame count comes from its entry name: tiles beyond this many are not made. */
    static constexpr int maximumTiles = 1024;
    ~Picker() override;

    void setHoverIndex (int index);

    int getHoverIndex() const noexcept { return hoverIndex; }
    juce::Point<int> getHoverPoint() const noexcept { return hoverPoint; }
    juce::Rectangle<int> getSelectedBounds() const noexcept { return selectedBounds; }
    int getNumTiles() const noexcept { return tiles.size(); }
    Tile* getTile (int index) const noexcept { return tiles[index]; }
    /** The value label's box for the hovered tile (empty when no label is drawn). */
    juce::Rectangle<int> getValueLabelBox() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    /** The tile the event's component is or lies directly inside; -1 otherwise. */
    int tileIndexOf (const juce::Component* component) const;
    juce::String hoverText() const;
    juce::Colour highlightColour() const;
    juce::Font labelFont() const;

    EnumDisplay& owner;
    EnumParameter* enumParameter = nullptr;
    const ImageStrip& strip;
    juce::Rectangle<int> selectedBounds;
    int hoverIndex = -1;
    juce::Point<int> hoverPoint;
    juce::OwnedArray<Tile> tiles;
    bool showValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Picker)
};
