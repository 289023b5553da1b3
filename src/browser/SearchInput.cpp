/*
 * A one-line search box built on the text editor, which listens to its own events: every text
 * change shows or hides the clear button and runs onSearchChanged, while Return, Escape and the
 * clear button run onSearchDone. Colours come from the shared theme and are applied again whenever
 * the look and feel changes. On each resize the clear button is placed at the right end, and the
 * editor's border is widened so the text never runs under it.
 */
#include "browser/SearchInput.h"

#include "browser/BrowserIcons.h"
#include "gui/GuiDrawing.h"

SearchInput::SearchInput (const juce::String& placeholder)
    : juce::TextEditor ({}, 0),
      placeholderText (placeholder)
{
    setMultiLine (false);
    setSelectAllWhenFocused (true);

    // When the icon lookup gives nothing, the button has no image, and applyColours then skips
    // recolouring it.
    if (auto icon = BrowserIcons::cross())
        clearButton.setImages (icon.get());
    clearButton.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    clearButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    clearButton.setColour (GuiColourIds::buttonOutlineOff, juce::Colours::transparentBlack);
    clearButton.setColour (GuiColourIds::buttonOutlineOn, juce::Colours::transparentBlack);
    clearButton.setClickingTogglesState (false);
    clearButton.setWantsKeyboardFocus (false);
    // As the Escape key: the text editor delivers it later, on the message thread.
    clearButton.onClick = [this] { escapePressed(); };
    addChildComponent (clearButton);

    applyColours();
    // The editor is its own listener, which is why the destructor removes it.
    addListener (this);
}

SearchInput::~SearchInput()
{
    removeListener (this);
}

void SearchInput::applyColours()
{
    setTextToShowWhenEmpty (placeholderText, theme->colours[14]);
    setColour (textColourId, theme->colours[0]);
    applyColourToAllText (theme->colours[0]);
    // The old iconColour is swapped for the new one before the member is updated. Swapped the
    // other way round, the search would look for the new colour and change nothing. The first call
    // swaps the initial opaque black.
    if (auto* image = clearButton.getNormalImage())
        image->replaceColour (iconColour, theme->colours[5]);
    iconColour = theme->colours[5];
    clearButton.repaint();
}

void SearchInput::lookAndFeelChanged()
{
    juce::TextEditor::lookAndFeelChanged();
    applyColours();
}

void SearchInput::textWasChanged()
{
    // The button is visible only while there is text, so clearing the box hides it again.
    clearButton.setVisible (! isEmpty());
    if (onSearchChanged != nullptr)
        onSearchChanged();
}

void SearchInput::textEditorTextChanged (juce::TextEditor&)
{
    textWasChanged();
}

void SearchInput::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (onSearchDone != nullptr)
        onSearchDone();
}

void SearchInput::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Not undoable (setText drops the undo history), and without a second, later change
    // notification.
    setText ({}, false);
    textWasChanged();
    if (onSearchDone != nullptr)
        onSearchDone();
}

void SearchInput::textEditorFocusLost (juce::TextEditor&)
{
    // Collapses any highlight to its start, so text selected by focusing does not stay selected
    // after leaving the box.
    setCaretPosition (getHighlightedRegion().getStart());
    if (onSearchFocusLost != nullptr)
        onSearchFocusLost();
}

void SearchInput::resized()
{
    juce::TextEditor::resized();

    const int width = getWidth(), height = getHeight();
    // For a height of 30, side is 21 and gap is 4: the button sits at x = width - 25, y = 4, is 21
    // by 21, and the right border becomes 25.
    const int side = (int) ((float) height * 0.7f);
    const int gap = (height - side) / 2;
    clearButton.setBounds (width - gap - side, gap, side, side);

    const auto border = getBorder();
    // The border is set only when it differs, because setBorder lays the text out again on every
    // call.
    if (border.getLeft() != gap || border.getRight() != side + gap)
        setBorder ({ border.getTop(), gap, border.getBottom(), side + gap });    // lays the text out again
}
