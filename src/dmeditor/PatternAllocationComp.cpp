/*
 * Draws a vertical list of rows, each pairing a slot caption with a name. Each row paints a shaded
 * slot box at its left, a rounded outline and a one-pixel divider, and centres its two labels in
 * the slot box and the rest of the row. The container stacks the rows at a fixed pitch in the
 * order given and, on resize, stretches them only in width.
 */
#include "dmeditor/PatternAllocationComp.h"

#include "gui/GuiDrawing.h"

namespace
{
// Colour roles of the shared scheme.
constexpr int textRole = 0, outlineRole = 3, slotRole = 21;
} // namespace

// Both labels get the scheme's text colour and 5-pixel left and right borders; the row's size is
// fixed at 100 by 20 until the list stretches its width.
PatternAllocationComp::Item::Item (const std::pair<juce::String, juce::String>& slotAndName)
{
    const auto text = colourScheme->colours[(size_t) textRole];
    for (auto* label : { &slotLabel, &nameLabel })
    {
        label->setColour (juce::Label::textColourId, text);
        label->setBorderSize (juce::BorderSize<int> (0, 5, 0, 5));
        addAndMakeVisible (*label);
    }
    slotLabel.setText (slotAndName.first, juce::dontSendNotification);
    slotLabel.setJustificationType (juce::Justification::centredRight);
    nameLabel.setText (slotAndName.second, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    setSize (width, height);
}

void PatternAllocationComp::Item::resized()
{
    slotLabel.setSize (slotWidth, labelHeight);
    // Centred in the 40-wide slot box: in a 20-high row the 17-high label's top lands at y = 10 -
    // 8 = 2.
    slotLabel.setCentrePosition (slotWidth / 2, getHeight() / 2);
    // On the slot label's line, so both texts share one baseline.
    nameLabel.setBounds (slotWidth + 1, slotLabel.getY(), juce::jmax (0, getWidth() - slotWidth - 1), labelHeight);
}

void PatternAllocationComp::Item::paint (juce::Graphics& g)
{
    const auto& colours = colourScheme->colours;
    // The shaded slot box fills the first 40 pixels over the row's full height, under the outline.
    fillButtonShape (g, juce::Rectangle<float> (0.0f, 0.0f, (float) slotWidth, (float) height), 1, colours[(size_t) slotRole]);
    g.setColour (colours[(size_t) outlineRole]);
    strokeRoundedRectangle (g, getLocalBounds(), 4.0f, 1.0f);
    // One-pixel divider at x = 40, which is why the name label starts at slotWidth + 1.
    g.fillRect (slotWidth, 0, 1, getHeight());
}

PatternAllocationComp::PatternAllocationComp (const std::vector<std::pair<juce::String, juce::String>>& slotsAndNames)
{
    setName ("Patterns");
    for (const auto& pair : slotsAndNames)
    {
        auto* row = rows.add (new Item (pair));
        // Each row sits 23 pixels below the previous one, so 20-high rows leave 3-pixel gaps: row
        // 0 at y 0, row 2 at y 46.
        row->setTopLeftPosition (0, rowPitch * (rows.size() - 1));
        addAndMakeVisible (row);
    }
    // The height counts a gap after the last row too: 3 rows give 69. With no rows the list is 0
    // high.
    setSize (0, rowPitch * rows.size());
}

void PatternAllocationComp::resized()
{
    // Positions and heights stay as built; only the widths follow the list.
    for (auto* row : rows)
        row->setBounds (row->getX(), row->getY(), getWidth(), row->getHeight());
}
