/*
 * Tests for the text helpers: parseUuid turning text into sixteen bytes, getLabelTextHeight sizing
 * a label to its wrapped text, TextEditorEx picking colours and font from DefaultLookAndFeel, and
 * FileNameInputFilter removing refused characters. Each test builds its widgets on its own, with
 * no window or message loop.
 */
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "gui/CharactersInputFilter.h"
#include "gui/DefaultLookAndFeel.h"
#include "gui/GuiDrawing.h"
#include "gui/MultiLineText.h"
#include "gui/TextEditorEx.h"
#include "gui/TextUtilities.h"

TEST (TextUtilities, ParseUuidReadsTheDigitsInTextOrderAndPadsWithZeros)
{
    // Each two hex digits become one byte in order, so byte i is i times 0x11; byte 10 reads "aa",
    // which is 0xaa.
    const auto full = parseUuid ("00112233-4455-6677-8899-aabbccddeeff");
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_EQ (full[i], (juce::uint8) (i * 0x11)) << i;

    // Only the characters at the separator positions are skipped, whatever they are, so any odd
    // separator gives the same bytes.
    const auto oddSeparators = parseUuid ("00112233x4455y6677z8899_aabbccddeeff");
    EXPECT_EQ (oddSeparators, full) << "separators are dropped by position";

    const auto shortText = parseUuid ("01020304-0506");
    // Twelve digits fill bytes 0 to 5 with 1 to 6, and the array's other ten bytes start at zero,
    // as the padding must.
    const std::array<juce::uint8, 16> expected { 1, 2, 3, 4, 5, 6 };
    EXPECT_EQ (shortText, expected);
}

TEST (TextUtilities, LabelTextHeightFollowsTheWrappedLines)
{
    DefaultLookAndFeel lookAndFeel;
    MultiLineText text;
    text.setLookAndFeel (&lookAndFeel);
    text.setBorderSize (juce::BorderSize<int> (4, 8, 3, 8));
    text.setTopLeftPosition (12, 34);
    // After this call, each setText below sets the label's height for a width of 200, as the later
    // checks show.
    getLabelTextHeight (text, 200);
    text.setText ("One", juce::dontSendNotification);
    const auto oneLine = text.getHeight();
    // The borders alone take 4 + 3 = 7 pixels, so any drawn line must add to that.
    EXPECT_GT (oneLine, 7);

    // Three lines: two more line heights of the label's font below the first line's glyphs.
    const auto fontHeight = lookAndFeel.getLabelFont (text).withHeight (text.getFont().getHeight()).getHeight();
    text.setText ("Several words that wrap into more lines within two hundred pixels", juce::dontSendNotification);
    const auto wrapped = text.getHeight();
    // The 2 pixels allow for rounding between the font's height and the label's whole-pixel
    // height.
    EXPECT_GT (wrapped, oneLine + (int) fontHeight - 2) << "long text wraps";
    text.setText ("One\nTwo\nThree", juce::dontSendNotification);
    EXPECT_EQ (text.getWidth(), 200);
    EXPECT_NEAR (text.getHeight(), oneLine + 2.0f * fontHeight, 2.0f) << "three lines";
    const auto threeLines = text.getHeight();
    text.setText ("\nTwo\nThree", juce::dontSendNotification);
    EXPECT_EQ (text.getHeight(), threeLines) << "a first line left blank takes its height too";
    EXPECT_EQ (text.getPosition(), juce::Point<int> (12, 34)) << "keeps its position";

    juce::Label empty;
    empty.setBounds (5, 5, 0, 17);
    // A width of 0 must leave the bounds as they are rather than fit text into no width.
    getLabelTextHeight (empty, 0);
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int> (5, 5, 0, 17)) << "width 0 does nothing";
    text.setLookAndFeel (nullptr);
}

TEST (TextEditorEx, ReadOnlyHasATransparentBackgroundAndDisabledTextIsHalfAlpha)
{
    DefaultLookAndFeel lookAndFeel;
    TextEditorEx editor;
    editor.setReadOnly (true);
    editor.setLookAndFeel (&lookAndFeel);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId).getAlpha(), 0);

    TextEditorEx field;
    field.setLookAndFeel (&lookAndFeel);
    EXPECT_EQ (field.findColour (juce::TextEditor::backgroundColourId), lookAndFeel.findColour (GuiColourIds::textEditorBackground));
    field.setText ("abc");
    field.setEnabled (false);
    // When disabled, the text colour's alpha is halved to 128 of 255.
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId).getAlpha(), 128);
    field.setEnabled (true);
    EXPECT_EQ (field.findColour (juce::TextEditor::textColourId).getAlpha(), 255);
    EXPECT_FALSE (field.isPopupMenuEnabled());
    field.applyDefaultFont();
    EXPECT_FLOAT_EQ (field.getFont().getHeight(), 13.6f);
    editor.setLookAndFeel (nullptr);
    field.setLookAndFeel (nullptr);
}

TEST (CharactersInputFilter, RemovesRefusedCharactersAndTellsOnce)
{
    FileNameInputFilter filter;
    EXPECT_EQ (filter.getRefusedCharacters(), "\\/:*?\"<>|");
    int calls = 0;
    filter.callback = [&] { ++calls; };
    juce::TextEditor editor;
    // The ':' and '/' are removed, so "Deep Kick: 2/24" becomes "Deep Kick 224", and the callback
    // runs once for this text.
    EXPECT_EQ (filter.filterNewText (editor, "Deep Kick: 2/24"), "Deep Kick 224");
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (filter.filterNewText (editor, "Plain name"), "Plain name");
    // Text with no refused character leaves the call count at 1.
    EXPECT_EQ (calls, 1);
    filter.callback = nullptr;
    EXPECT_EQ (filter.filterNewText (editor, "a|b"), "ab") << "removed without a callback too";
}
