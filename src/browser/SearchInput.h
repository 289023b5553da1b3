#pragma once

#include "gui/GlobalGuiTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The browser's search box: a one-line text editor with a placeholder and a clear button at its
    right end, shown only while there is text. Escape and the clear button empty it. */
class SearchInput : public juce::TextEditor,
                    private juce::TextEditor::Listener
{
public:
    explicit SearchInput (const juce::String& placeholder);
    ~SearchInput() override;

    /** After every change of the text, clearing included. */
    std::function<void()> onSearchChanged;
    /** After Return, Escape and the clear button. */
    std::function<void()> onSearchDone;
    /** After the box lost the keyboard focus. */
    std::function<void()> onSearchFocusLost;

    juce::DrawableButton clearButton { {}, juce::DrawableButton::ImageFitted };

    void resized() override;
    void lookAndFeelChanged() override;

    juce::Colour getIconColour() const noexcept { return iconColour; }

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void textWasChanged();
    void applyColours();

    juce::String placeholderText;
    juce::Colour iconColour { 0xff000000 };
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};
