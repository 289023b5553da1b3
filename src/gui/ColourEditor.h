#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

/** A hexadecimal colour field (AARRGGBB) with a "#" button that opens a colour picker in a
    call-out. Colour 0 shows the placeholder. */
class ColourEditor : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     public juce::TextEditor::Listener
{
public:
    /** Told when the colour changes. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void colourEditorChanged (ColourEditor* editor) = 0;
    };

    /** Keeps at most eight hexadecimal digits, in upper case. */
    class ValueFilter : public juce::TextEditor::LengthAndCharacterRestriction
    {
    public:
        ValueFilter();
        juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
    };

    explicit ColourEditor (const juce::String& name);
    ~ColourEditor() override;

    juce::String getColourText() const;
    void setCurrentColour (juce::uint32 argb);
    juce::uint32 getCurrentColour() const noexcept { return colour; }
    void updateText();
    void applyText();

    /** Opens the picker; returns it (owned by its call-out) for those who need to reach it. */
    juce::ColourSelector* openPicker();

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    juce::TextEditor& getInput() noexcept { return input; }
    juce::TextButton& getButton() noexcept { return button; }

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { applyText(); }
    void textEditorFocusLost (juce::TextEditor&) override { applyText(); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { updateText(); }

private:
    juce::TextEditor input { {}, 0 };
    juce::TextButton button { "#" };
    juce::uint32 colour = 0;
    juce::Array<Listener*> listeners;
    juce::Component::SafePointer<juce::ColourSelector> picker;
};
