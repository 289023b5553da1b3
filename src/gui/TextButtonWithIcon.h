#pragma once

#include "skin/ParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** A text button with a state icon beside its text (six recoloured copies: normal, over and
    disabled, each off and on), optionally bound to a boolean parameter. */
class TextButtonWithIcon : public juce::TextButton,
                           public ParameterController
{
public:
    explicit TextButtonWithIcon (const juce::String& name);
    ~TextButtonWithIcon() override;

    /** The six icons become copies of the drawable, recoloured to the text colours. */
    void setIcon (const juce::Drawable& drawable);
    void updateIconColours();
    void updateIcon();
    void placeIcon();
    /** Width for a 20 px high button: text width + icon + gaps (+ 44 with the initial ratios). */
    void changeWidthToFitText();

    juce::Drawable* getCurrentIcon() const noexcept { return currentIcon; }
    juce::Rectangle<int> getIconBounds() const noexcept { return iconBounds; }

    void resized() override;
    void paintButton (juce::Graphics&, bool isOver, bool isDown) override;
    void buttonStateChanged() override;
    void enablementChanged() override;
    void lookAndFeelChanged() override;
    void colourChanged() override;
    using juce::Button::clicked;
    void clicked() override;

    void updateFromParameter (Parameter* parameter) override;

    int iconSide = 0; // 0 left of the text, 1 right of it
    float iconGapRatio = 0.65f;
    float iconScale = 0.75f;

private:
    enum IconIndex { normalOff, normalOn, overOff, overOn, disabledOff, disabledOn, numIcons };

    std::array<std::unique_ptr<juce::Drawable>, numIcons> icons;
    std::array<juce::Colour, numIcons> iconColours;
    juce::Drawable* currentIcon = nullptr;
    juce::Rectangle<int> iconBounds;
};
