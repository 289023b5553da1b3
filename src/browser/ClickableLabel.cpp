/*
 * Recolours the text under the mouse and runs onClick on a press, but only while clickable and
 * enabled; theme colour 0 is the resting text colour, set at construction, on exit and on
 * look-and-feel changes.
 */
#include "browser/ClickableLabel.h"

ClickableLabel::ClickableLabel (const juce::String& text)
    : juce::Label ({}, text)
{
    // Top and bottom insets become zero; left and right stay as the label had them.
    const auto edges = getBorderSize();
    setBorderSize ({ 0, edges.getLeft(), 0, edges.getRight() });
    setColour (textColourId, theme->colours[0]);
}

void ClickableLabel::mouseEnter (const juce::MouseEvent&)
{
    if (reacts())
        setColour (textColourId, theme->colours[5]);
}

void ClickableLabel::mouseExit (const juce::MouseEvent&)
{
    if (reacts())
        setColour (textColourId, theme->colours[0]);
}

void ClickableLabel::mouseDown (const juce::MouseEvent&)
{
    // isEnabled() is false also when a parent is disabled.
    if (reacts() && onClick != nullptr)
        onClick();
}

void ClickableLabel::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();
    // Set after the base call, so the resting colour is what remains.
    setColour (textColourId, theme->colours[0]);
}
