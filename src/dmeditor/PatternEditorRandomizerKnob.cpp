#include "dmeditor/PatternEditorRandomizerKnob.h"

PatternEditorRandomizerKnob::Knob::Knob()
    : ImgKnob ("Knob")
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0);
    setValue (0.0, juce::dontSendNotification);
}

void PatternEditorRandomizerKnob::Knob::paint (juce::Graphics& g)
{
    // A plain dial until the pattern area's drawing exists: a ring and a pointer at the value.
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const float side = juce::jmin (area.getWidth(), area.getHeight());
    const auto circle = area.withSizeKeepingCentre (side, side);
    const auto colour = findColour (0xff00a001);
    g.setColour (colour);
    g.drawEllipse (circle, 1.5f);
    const float angle = juce::MathConstants<float>::pi * (1.25f + 1.5f * (float) getValue());
    const auto centre = circle.getCentre();
    g.drawLine (centre.x, centre.y, centre.x + 0.45f * side * std::cos (angle), centre.y + 0.45f * side * std::sin (angle), 2.0f);
}

PatternEditorRandomizerKnob::PatternEditorRandomizerKnob()
{
    label.setLookAndFeel (&labelLookAndFeel);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (knob);
    addAndMakeVisible (label);
}

PatternEditorRandomizerKnob::~PatternEditorRandomizerKnob()
{
    knob.removeAllParameters();
    label.setLookAndFeel (nullptr);
}

void PatternEditorRandomizerKnob::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromBottom (juce::jmax (1, area.getHeight() / 5)));
    knob.setBounds (area);
}
