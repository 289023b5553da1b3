/*
 * A label that draws its text wrapped over several lines and refits its own height whenever the
 * text, the look-and-feel or the line setting changes. Each of these refits goes through
 * getLabelTextHeight, and paint draws a rounded frame followed by the wrapped text.
 */
#include "gui/MultiLineText.h"

#include "gui/GuiDrawing.h"
#include "gui/TextUtilities.h"

#include <cmath>

MultiLineText::MultiLineText (const juce::String& name) : juce::Label (name, {}) {}

void MultiLineText::setLineSetting (int value)
{
    lineSetting = value;
    // Refits the height at once so the new setting takes effect without a text change.
    getLabelTextHeight (*this, 0);
}

void MultiLineText::lookAndFeelChanged()
{
    juce::Label::lookAndFeelChanged();
    getLabelTextHeight (*this, 0);
}

void MultiLineText::textWasChanged() { getLabelTextHeight (*this, 0); }

void MultiLineText::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto background = findColour (backgroundColourId);
    // Background and outline are drawn only when their colours are not fully transparent;
    // stateAlpha dims them for the component's state.
    if (background.getAlpha() != 0)
        fillRoundedRectangle (g, bounds, 4.0f, stateAlpha (*this, background));
    const auto outline = findColour (outlineColourId);
    if (outline.getAlpha() != 0)
    {
        g.setColour (stateAlpha (*this, outline));
        strokeRoundedRectangle (g, bounds, 4.0f, 1.0f);
    }
    // While editing, the label's editor shows the text, so only the frame is drawn.
    if (isBeingEdited())
        return;

    auto& laf = getLookAndFeel();
    const auto textFont = laf.getLabelFont (*this).withHeight (getFont().getHeight());
    auto colour = findColour (textColourId);
    if (! isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    const auto insets = laf.getLabelBorderSize (*this);
    g.setColour (colour);
    g.setFont (textFont);
    // drawMultiLineText places the baseline of the first line, so y is the font ascent plus the
    // top inset, rounded up.
    g.drawMultiLineText (getText(), insets.getLeft(), (int) std::ceil (textFont.getAscent() + (float) insets.getTop()),
                         getWidth() - insets.getRight() - insets.getLeft(), getJustificationType());
}
