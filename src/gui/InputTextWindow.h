#pragma once

#include "gui/AlertWindow.h"
#include "gui/CharactersInputFilter.h"
#include "gui/TextEditorEx.h"

#include <memory>

namespace Orvo
{
/** Asks for a name: a prompt, a one-line field, an error line and Cancel/OK. OK is enabled only
    while the trimmed name is not empty and repeats none of the names (its own initial text
    excepted, in any case); refused characters are removed as they are typed, with a note
    listing them. The caller shows it with show() and reads getText() in alertClosed. */
class InputTextWindow : public AlertWindow,
                        public juce::TextEditor::Listener
{
public:
    InputTextWindow (Caller& caller, const juce::String& title, const juce::String& prompt,
                     const juce::String& initialText, const juce::StringArray& names,
                     const juce::String& duplicateText, std::unique_ptr<CharactersInputFilter> filter);
    ~InputTextWindow() override;

    juce::String getText() const;
    bool isValid() const;

    void getContentSize (int& width, int& height) override;
    void resized() override;
    void handleAsyncUpdate() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    TextEditorEx& getTextField() noexcept { return textField; }
    juce::Label& getErrorLine() noexcept { return errorLine; }
    const juce::String& getRejectedNote() const noexcept { return rejectedNote; }

private:
    juce::StringArray names;
    juce::String duplicateText;
    juce::String initialText;
    juce::Label errorLine;
    std::unique_ptr<CharactersInputFilter> filter;
    bool rejected = false;
    juce::String rejectedNote;
    TextEditorEx textField;
    juce::TextButton* okButton = nullptr;
    juce::TextButton* cancelButton = nullptr;
};
} // namespace Orvo
