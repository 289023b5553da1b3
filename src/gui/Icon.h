#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A vector icon, drawn in black in its SVG and recoloured to the colour asked for, fitted and
    centred in the component. */
class Icon : public juce::Component
{
public:
    Icon (std::unique_ptr<juce::Drawable> drawable, juce::Colour colour);

    /** Recolours the icon from the colour it has to the new one. */
    void setColour (juce::Colour newColour);
    juce::Colour getColour() const noexcept { return colour; }
    /** Shows a copy of the drawable in the current colour; null removes the icon. */
    void setDrawable (const juce::Drawable* newDrawable);
    juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

    void resized() override;

private:
    std::unique_ptr<juce::Drawable> drawable;
    juce::Colour colour { 0xff000000 };
};
