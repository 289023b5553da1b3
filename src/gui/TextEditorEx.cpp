/*
 * Keeps the text colour, caret and background in step with enablement, the read-only state and the
 * colour scheme. A look change reapplies both the text colour and the background.
 */
#include "gui/TextEditorEx.h"

#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"

TextEditorEx::TextEditorEx() : juce::TextEditor ({}, 0)
{
    setPopupMenuEnabled (false);
    setSelectAllWhenFocused (true);
    applyFontToAllText (GuiFonts::get().regularFont);
    setBorder (juce::BorderSize<int> (3, 5, 2, 5));
    setIndents (0, 0);
}

void TextEditorEx::applyDefaultFont()
{
    // Keeps the current typeface and style and changes only the height; true makes it the font for
    // newly typed text as well.
    applyFontToAllText (getFont().withHeight (13.6f), true);
}

void TextEditorEx::enablementChanged()
{
    auto colour = findColour (GuiColourIds::textEditorText);
    // Disabled text keeps the scheme colour at half alpha.
    colour = colour.withAlpha (isEnabled() ? 1.0f : 0.5f);
    applyColourToAllText (colour, true);
    setColour (textColourId, colour);
    juce::TextEditor::enablementChanged(); // recreates the caret in the new colour and repaints
}

void TextEditorEx::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    enablementChanged();
    findFrameColour();
}

void TextEditorEx::findFrameColour()
{
    const auto id = isReadOnly() || ! isEnabled() ? GuiColourIds::textEditorBackgroundReadOnly
                                                   : GuiColourIds::textEditorBackground;
    setColour (backgroundColourId, findColour (id));
}
