#include "gui/TextUtilities.h"

std::array<juce::uint8, 16> parseUuid (const juce::String& text)
{
    const auto digits = text.substring (0, 8) + text.substring (9, 13) + text.substring (14, 18)
                        + text.substring (19, 23) + text.substring (24, 36);
    juce::MemoryBlock block;
    block.loadFromHexString (digits);
    std::array<juce::uint8, 16> bytes {};
    for (size_t i = 0; i < bytes.size() && i < block.getSize(); ++i)
        bytes[i] = (juce::uint8) block[i];
    return bytes;
}

void getLabelTextHeight (juce::Label& label, int width)
{
    const auto w = width != 0 ? width : label.getWidth();
    if (w == 0)
        return;
    auto& lookAndFeel = label.getLookAndFeel();
    const auto font = lookAndFeel.getLabelFont (label).withHeight (label.getFont().getHeight());
    const auto border = lookAndFeel.getLabelBorderSize (label);

    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText (font, label.getText(), 0.0f, 0.0f, (float) (w - border.getLeft() - border.getRight()),
                             label.getJustificationType());
    // White space counts: a first line left blank is drawn as a line, and leaving it out would
    // cut the last line off below the label.
    const auto textHeight = glyphs.getBoundingBox (0, -1, true).getSmallestIntegerContainer().getHeight();
    label.setSize (w, textHeight + border.getTop() + border.getBottom());
}
