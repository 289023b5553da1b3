#pragma once

#include "gui/ScaledGUI.h"
#include "skin/TextDisplay.h"

/** The text field showing the current preset's name of a preset kind, turning clicks into preset
    commands for its listeners: previous and next arrows that appear while the mouse is over it,
    a plain click (browse) and a menu on Shift- or right-click (save, init, reload, set name). */
class PresetNameDisplay : public TextDisplay,
                          public juce::Button::Listener
{
public:
    enum Command
    {
        previous = 1,
        next = 2,
        browse = 4,
        save = 8,
        init = 16,
        reload = 32,
        setName = 64,
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetNameCommand (PresetNameDisplay*, int /*command*/) {}
    };

    /** An arrow drawn from an embedded icon in the display's text colour, over a background that
        lightens towards the arrow colour while hovered or pressed. */
    class ArrowButton : public juce::DrawableButton
    {
    public:
        ArrowButton (const juce::Drawable& arrow, juce::Colour arrowColour, juce::Colour backgroundColour);

        juce::Rectangle<float> getImageBounds() const override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    PresetNameDisplay (const juce::ValueTree& element, Skin& skin);
    ~PresetNameDisplay() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }
    /** Adds command bits (only the seven command bits; commands are never taken away). */
    void enableCommands (int bits) { enabledCommands |= bits & 127; }
    int getEnabledCommands() const noexcept { return enabledCommands; }

    ArrowButton* getPreviousButton() const noexcept { return previousButton.get(); }
    ArrowButton* getNextButton() const noexcept { return nextButton.get(); }

    /** Where the menu's choice arrives, after the mouse handler has returned: sends the item's
        command (nothing for a dismissed menu), and nothing at all once the display is gone. */
    static void menuFinished (juce::Component::SafePointer<PresetNameDisplay> display, int result);

    /** The menu of the enabled commands among save, init, reload and set name. */
    juce::PopupMenu createMenu() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;
    juce::Rectangle<float> getTextArea() const override;
    bool acceptsParameter (Parameter*) override;
    void buttonClicked (juce::Button*) override;

private:
    void sendCommand (int command);
    void showArrows (bool shouldShow);

    juce::Array<Listener*> listeners;
    std::unique_ptr<ArrowButton> previousButton, nextButton;
    int enabledCommands = browse;
    std::unique_ptr<ScaledGUI::PopupMenuTargetComponent> menuTarget;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNameDisplay)
};
