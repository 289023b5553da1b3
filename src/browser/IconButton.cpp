#include "browser/IconButton.h"

IconButton::IconButton (std::unique_ptr<juce::Drawable> icon)
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    if (icon != nullptr)
    {
        auto on = icon->createCopy();
        on->replaceColour (juce::Colours::black, juce::Colours::white);
        setImages (icon.get(), nullptr, nullptr, nullptr, on.get());
    }
    setWantsKeyboardFocus (false);
    setEdgeIndent (3);
    recolour();
}

void IconButton::recolour()
{
    // The image in use is recoloured from the colour it was given last, so a scheme change
    // reaches it whatever colour it has now.
    const auto colour = theme->colours[5];
    if (auto* image = getNormalImage())
        image->replaceColour (iconColour, colour);
    iconColour = colour;
    setColour (juce::TextButton::textColourOffId, colour);
    setColour (backgroundColourId, theme->colours[7]);
    setColour (backgroundOnColourId, theme->colours[4]);
    repaint();
}

void IconButton::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();
    recolour();
}

void IconButton::resized()
{
    const int indent = (int) ((float) getHeight() * 0.2f);
    if (indent != getEdgeIndent())
        setEdgeIndent (indent);    // repaints and lays the button out again
    else
        juce::DrawableButton::resized();
}
