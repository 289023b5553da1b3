/*
 * Collects a new name in an alert with a one-line field under the prompt and an error line beneath
 * it. Each edit runs textEditorTextChanged, which trims leading spaces, shows the
 * refused-characters note when the filter has just fired, and otherwise shows or hides the
 * duplicate message while enabling OK only for a valid name. Return closes with OK only while the
 * name is valid; Escape always cancels.
 */
#include "gui/InputTextWindow.h"

namespace Orvo
{
namespace
{
constexpr int fieldHeight = 25;
constexpr int errorHeight = 16;
} // namespace

InputTextWindow::InputTextWindow (Caller& alertCaller, const juce::String& title, const juce::String& prompt,
                                  const juce::String& initial, const juce::StringArray& existingNames,
                                  const juce::String& duplicate, std::unique_ptr<CharactersInputFilter> inputFilter)
    : AlertWindow (&alertCaller, title, prompt),
      names (existingNames),
      duplicateText (duplicate),
      initialText (initial),
      filter (std::move (inputFilter))
{
    // The OK button pointer is kept so each text change can enable or disable it.
    cancelButton = addButton (cancel, true, false);
    okButton = addButton (ok, false, true);

    errorLine.setColour (juce::Label::textColourId, theme->colours[2]);
    errorLine.setJustificationType (juce::Justification::topLeft);
    addChildComponent (errorLine);

    textField.setText (initialText, juce::dontSendNotification);
    textField.setSelectAllWhenFocused (true);
    textField.setIndents (3, 3);
    if (filter != nullptr)
    {
        rejectedNote = "Characters not allowed:";
        const auto refused = filter->getRefusedCharacters();
        for (auto p = refused.getCharPointer(); ! p.isEmpty(); ++p)
            rejectedNote << " " << juce::String::charToString (*p);
        // The field reports a change after every input, also one the filter emptied.
        filter->callback = [this] { rejected = true; };
        textField.setInputFilter (filter.get(), false);
    }
    textField.addListener (this);
    addAndMakeVisible (textField);

    // Runs the change handler once so OK starts enabled only if the initial text is valid, then
    // hides the error line so a fresh window opens without a message even when its text is empty.
    fitToContent();
    textEditorTextChanged (textField);
    errorLine.setVisible (false);
}

InputTextWindow::~InputTextWindow()
{
    // Detaches this listener and the filter from the field before the members are destroyed.
    textField.removeListener (this);
    textField.setInputFilter (nullptr, false);
}

juce::String InputTextWindow::getText() const { return textField.getText().trim(); }

bool InputTextWindow::isValid() const
{
    const auto text = getText();
    // Case is ignored both ways: with names {"Lead"} and initial "Bass", typing "lead" is refused,
    // while "bass" is accepted even if "Bass" is among the names.
    return text.isNotEmpty() && (! names.contains (text, true) || text.equalsIgnoreCase (initialText));
}

void InputTextWindow::getContentSize (int& width, int& height)
{
    // Keeps the width the base alert computes; the height becomes the prompt's height plus a fixed
    // allowance.
    AlertWindow::getContentSize (width, height);
    // The alert's size is the prompt over the buttons; add the field and the error line.
    height = getMessage().getHeight() + 86;
}

void InputTextWindow::resized()
{
    AlertWindow::resized();
    const auto content = getContentArea();
    const auto& prompt = getMessage();
    textField.setBounds (content.getX(), prompt.getBottom() + topMargin, content.getWidth(), fieldHeight);
    errorLine.setBounds (content.getX(), textField.getBottom(), content.getWidth(), errorHeight);
}

void InputTextWindow::handleAsyncUpdate()
{
    // As for every alert: the editor may have closed since the prompt was shown.
    if (textField.isShowing())
        textField.grabKeyboardFocus();
}

void InputTextWindow::textEditorTextChanged (juce::TextEditor&)
{
    const auto text = textField.getText();
    // Leading whitespace is removed at once without a notification, so this handler is not
    // re-entered.
    if (text.isNotEmpty() && juce::CharacterFunctions::isWhitespace (text[0]))
        textField.setText (text.trimStart(), juce::dontSendNotification);

    if (rejected)
    {
        errorLine.setText (rejectedNote, juce::dontSendNotification);
        errorLine.setVisible (true);
        rejected = false;
    }
    else if (isValid())
    {
        errorLine.setVisible (false);
    }
    else
    {
        // An empty name leaves the line visible but blank; only a repeated name shows the
        // duplicate text.
        errorLine.setText (getText().isEmpty() ? juce::String() : duplicateText, juce::dontSendNotification);
        errorLine.setVisible (true);
    }
    if (okButton != nullptr)
        okButton->setEnabled (isValid());
}

void InputTextWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (isValid())
        closeWithResult (ok);
}

void InputTextWindow::textEditorEscapeKeyPressed (juce::TextEditor&) { closeWithResult (cancel); }
} // namespace Orvo
