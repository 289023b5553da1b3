#pragma once

#include "gui/GlobalGuiTheme.h"
#include "skin/ParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A square toggle with a tick, optionally bound to a boolean parameter. */
class CheckBox : public juce::TextButton,
                 public ParameterController
{
public:
    explicit CheckBox (const juce::String& name);
    ~CheckBox() override;

    /** The tick at half alpha when disabled, shown exactly when the box is on. */
    void updateTick();
    juce::Drawable& getTick() noexcept { return *tick; }

    void resized() override;
    void paintButton (juce::Graphics&, bool isOver, bool isDown) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void buttonStateChanged() override;
    using juce::Button::clicked;
    void clicked() override;

    void updateFromParameter (Parameter* parameter) override;

private:
    std::unique_ptr<juce::Drawable> tick;
    juce::Colour tickColour { 0xff000000 };
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};
