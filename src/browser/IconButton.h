#pragma once

#include "gui/GlobalGuiTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A button showing one icon in the accent colour on the icon-button background, white on the
    "on" background while it is switched on. It does not toggle by itself; owners that want a
    switch turn that on. */
class IconButton : public juce::DrawableButton
{
public:
    /** Takes the icon (drawn in black) over; the button keeps copies. */
    explicit IconButton (std::unique_ptr<juce::Drawable> icon);

    void resized() override;
    void lookAndFeelChanged() override;

    /** The colour last applied to the image in use. */
    juce::Colour getIconColour() const noexcept { return iconColour; }

private:
    void recolour();

    juce::Colour iconColour { 0xff000000 };
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};
