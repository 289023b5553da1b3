/*
 * Shows a parameter's tooltip text beside its widget as a transient front window. The window sits
 * on the side opposite the widget's anchor and is re-placed on each parameter change after the
 * first. It closes when the gesture ends or the widget is deleted, detaching from both before
 * calling onClose.
 */
#include "gui/ParameterTooltip.h"

#include "gui/BasePluginEditor.h"
#include "gui/FrontWindow.h"
#include "gui/ScaledGUI.h"
#include "gui/TextUtilities.h"

#include <cmath>

ParameterTooltip::ParameterTooltip (BasePluginEditor& ownerEditor, Parameter& parameter, juce::Component& target)
    : editor (ownerEditor),
      widget (&target),
      targetJustification (editor.getTooltipJustification (parameter.getIndex())),
      windowJustification (mirrored (targetJustification))
{
    text.setColour (juce::Label::backgroundColourId, editor.getTooltipBackgroundColour());
    text.setColour (juce::Label::textColourId, editor.getTooltipTextColour());
    text.setColour (juce::Label::outlineColourId, editor.getTooltipOutlineColour());
    text.setJustificationType (juce::Justification::centred);
    text.setBorderSize (juce::BorderSize<int> (4, 8, 3, 8));
    addAndMakeVisible (text);
    ScaledGUI::applyScale (*this);
    addParameter (&parameter);
    widget->addComponentListener (this);
}

ParameterTooltip::~ParameterTooltip()
{
    if (widget != nullptr)
        widget->removeComponentListener (this);
    removeAllParameters();
}

juce::Justification ParameterTooltip::mirrored (juce::Justification justification)
{
    const auto flags = justification.getFlags();
    // Keeps the centring and justified flags and swaps left with right and top with bottom: a
    // target anchored top-left gives a window anchored bottom-right.
    auto result = flags & (juce::Justification::horizontallyCentred | juce::Justification::verticallyCentred
                           | juce::Justification::horizontallyJustified);
    if ((flags & juce::Justification::left) != 0)
        result |= juce::Justification::right;
    if ((flags & juce::Justification::right) != 0)
        result |= juce::Justification::left;
    if ((flags & juce::Justification::top) != 0)
        result |= juce::Justification::bottom;
    if ((flags & juce::Justification::bottom) != 0)
        result |= juce::Justification::top;
    return juce::Justification (result);
}

void ParameterTooltip::sizeToFit()
{
    // Empty text collapses the tooltip to zero size.
    if (text.getText().isEmpty())
    {
        text.setSize (0, 0);
        setSize (0, 0);
        return;
    }
    const auto font = getLookAndFeel().getLabelFont (text).withHeight (text.getFont().getHeight());
    juce::StringArray lines;
    lines.addLines (text.getText());
    float widest = 0.0f;
    for (const auto& line : lines)
        widest = juce::jmax (widest, font.getStringWidthFloat (line));
    // Width is the widest line plus the 8 px left and right borders and 15 px more: a widest line
    // of 100.2 px gives 101 + 31 = 132.
    const auto width = (int) std::ceil (widest) + 8 + 8 + 15;
    text.setTopLeftPosition (0, 0);
    getLabelTextHeight (text, width);
    setSize (width, text.getHeight());
}

void ParameterTooltip::updateFromParameter (Parameter* parameter)
{
    text.setText (editor.getTooltipText (*parameter), juce::dontSendNotification);
    sizeToFit();
    // The first update only sets the text and size; each later one shows or re-places the window
    // against the widget.
    if (! firstUpdate && widget != nullptr)
        FrontWindow::showTransientInEnclosing (editor, this, widget, windowJustification, targetJustification,
                                               editor.getTooltipOffset (parameter->getIndex()));
    firstUpdate = false;
}

void ParameterTooltip::parameterGestureEnded (Parameter*) { close(); }

// Another skin or size deleted the widget (perhaps while still pressed): the tooltip may not wait
// for a gesture end, nor be placed against freed memory at the next change.
void ParameterTooltip::componentBeingDeleted (juce::Component&) { close(); }

void ParameterTooltip::close()
{
    if (widget != nullptr)
        widget->removeComponentListener (this);
    // Clearing the widget stops the destructor and later updates from using it.
    widget = nullptr;
    removeAllParameters();
    if (auto* stack = FrontWindow::findFor (&editor))
        stack->removeWindow (this);
    if (onClose)
        onClose();
}
