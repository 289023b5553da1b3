/*
 * Draws a text button as a centred square box with a tick drawable on top that toggles on click.
 * updateTick keeps the tick's visibility and dimming in step with the toggle state and enablement,
 * and runs from the constructor and every state or enablement change. A user click writes the new
 * state to the first bound parameter. updateFromParameter sets the state without notifying, so a
 * parameter change is never written back.
 */
#include "gui/CheckBox.h"

#include "gui/GuiDrawing.h"
#include "gui/GuiIcons.h"

CheckBox::CheckBox (const juce::String& name) : juce::TextButton (name), tick (GuiIcons::checkBoxTick())
{
    // The box never takes keyboard focus, so clicking it leaves focus where it was.
    setWantsKeyboardFocus (false);
    setClickingTogglesState (true);
    // The tick ignores the mouse so that clicks on it reach the button underneath.
    tick->setInterceptsMouseClicks (false, false);
    tick->setMouseClickGrabsKeyboardFocus (false);
    addChildComponent (*tick);
    updateTick();
}

// Detaches the tick before the unique_ptr deletes it, so the button never holds a dangling child.
CheckBox::~CheckBox() { removeChildComponent (tick.get()); }

void CheckBox::updateTick()
{
    tick->setAlpha (isEnabled() ? 1.0f : 0.5f);
    tick->setVisible (getToggleState());
}

void CheckBox::resized()
{
    // The tick fills 60 % of the shorter side, centred; a 40 x 20 box gives a 12 px square at (14,
    // 4). A zero size is skipped, since a transform cannot fit an empty area.
    const auto s = juce::jmax (0.6f * (float) juce::jmin (getWidth(), getHeight()), 0.0f);
    if (s > 0.0f)
        tick->setTransformToFit ({ (float) (getWidth() / 2) - s / 2.0f, (float) (getHeight() / 2) - s / 2.0f, s, s },
                                 juce::RectanglePlacement::centred);
}

void CheckBox::paintButton (juce::Graphics& g, bool, bool)
{
    const auto side = juce::jmin (getWidth(), getHeight());
    // The box is a square on the shorter side, centred; any extra length is left empty on both
    // sides.
    const juce::Rectangle<int> box (getWidth() / 2 - side / 2, getHeight() / 2 - side / 2, side, side);
    const auto fill = findColour (GuiColourIds::checkBoxFill);
    if (fill.getAlpha() != 0)
        fillRoundedRectangle (g, box, 4.0f, stateAlpha (*this, fill));
    const auto outline = findColour (GuiColourIds::checkBoxOutline);
    if (outline.getAlpha() != 0)
    {
        g.setColour (stateAlpha (*this, outline));
        strokeRoundedRectangle (g, box, 4.0f, 1.0f);
    }
    if (getButtonText().isEmpty())
        return;
    // The look-and-feel's font for a 0 px button is JUCE's smallest: a check box's own text is
    // meant to be a label beside it, not inside.
    auto colour = findColour (juce::Label::textColourId);
    if (! isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);
    g.setFont (getLookAndFeel().getTextButtonFont (*this, 0));
    // The text starts at 1.2 times the height, clear of the box; a height of 20 puts it at x = 24.
    const auto left = (int) (1.2f * (float) getHeight());
    g.drawText (getButtonText(), left, 0, juce::jmax (getWidth() - left, 0), getHeight(), juce::Justification::centredLeft, false);
}

void CheckBox::lookAndFeelChanged()
{
    juce::TextButton::lookAndFeelChanged();
    // Swaps whichever colour the tick was last given for palette colour 0. Recording it lets the
    // next change find and replace that colour.
    tick->replaceColour (tickColour, theme->colours[0]);
    tickColour = theme->colours[0];
}

void CheckBox::enablementChanged()
{
    juce::TextButton::enablementChanged();
    updateTick();
}

void CheckBox::buttonStateChanged()
{
    // Hover and updates from the parameter pass through here too: the parameter is written
    // only from a user's click (clicked).
    updateTick();
}

void CheckBox::clicked()
{
    if (auto* parameter = getFirstParameter())
        parameter->setBoolValue (getToggleState(), true);
}

void CheckBox::updateFromParameter (Parameter* parameter)
{
    // No notification is sent, so clicked() is not called and the value is not written back to the
    // parameter.
    setToggleState (parameter->getBoolValue(), juce::dontSendNotification);
}
