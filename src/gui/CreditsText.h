#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Credits that scroll upwards in an endless loop, one pixel per 50 ms tick while running: the
    text starts just below the visible area and jumps back there once it has left at the top. */
class CreditsText : public juce::Component,
                    public juce::Timer
{
public:
    /** Told of a mouse-down on the credits. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void creditsClicked (CreditsText*) = 0;
    };

    static constexpr int tickMs = 50;

    explicit CreditsText (const juce::String& text);

    /** Puts the text back below the bottom edge. */
    void restart();

    void resized() override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    int getLineCount() const noexcept { return lineCount; }
    juce::Label& getLabel() noexcept { return label; }

private:
    juce::Label label;
    int lineCount = 0;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CreditsText)
};
