// HorizontalLine and Icon.
#include "gui/GuiDrawing.h"
#include "gui/GuiFonts.h"
#include "gui/HorizontalLine.h"
#include "gui/Icon.h"

HorizontalLine::HorizontalLine() : insets (GuiConstants::separatorInsets()) {}

void HorizontalLine::paint (juce::Graphics& g)
{
    drawSeparatorLine (g, getLocalBounds(), insets, theme->colours[3]);
}

Icon::Icon (std::unique_ptr<juce::Drawable> newDrawable, juce::Colour newColour) : drawable (std::move (newDrawable))
{
    // The drawable's opaque black is what gets recoloured, so for black itself nothing needs
    // replacing.
    if (drawable != nullptr && newColour != juce::Colour (0xff000000))
    {
        drawable->replaceColour (juce::Colour (0xff000000), newColour);
        colour = newColour;
        repaint();
    }
    else
    {
        colour = newColour;
    }
    if (drawable != nullptr)
        addAndMakeVisible (*drawable);
}

void Icon::setColour (juce::Colour newColour)
{
    if (newColour == colour)
        return;
    // Replaces the colour last applied, which is what the drawable now shows in place of its
    // original black.
    if (drawable != nullptr)
        drawable->replaceColour (colour, newColour);
    colour = newColour;
    repaint();
}

void Icon::setDrawable (const juce::Drawable* newDrawable)
{
    if (newDrawable == nullptr)
    {
        drawable.reset();
        return;
    }
    // The copy keeps the caller's drawable unchanged; its black takes the current colour, and
    // resized() fits it to the bounds.
    drawable = newDrawable->createCopy();
    drawable->replaceColour (juce::Colour (0xff000000), colour);
    addAndMakeVisible (*drawable);
    resized();
}

void Icon::resized()
{
    // Scales the drawable to fit the bounds, keeping its proportions and centring it.
    if (drawable != nullptr)
        drawable->setTransformToFit (getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}
