#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Removes refused characters from typed or pasted text and tells its user (once per input)
    that it did, so a prompt can list them. Nothing else is limited. */
class CharactersInputFilter : public juce::TextEditor::InputFilter
{
public:
    explicit CharactersInputFilter (juce::String refusedCharacters) : refused (std::move (refusedCharacters)) {}

    juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

    const juce::String& getRefusedCharacters() const noexcept { return refused; }

    /** Called when an input held refused characters; may be empty. */
    std::function<void()> callback;

private:
    juce::String refused;
};

/** The characters a file name must not hold: \ / : * ? " < > | */
class FileNameInputFilter : public CharactersInputFilter
{
public:
    FileNameInputFilter() : CharactersInputFilter ("\\/:*?\"<>|") {}
};
