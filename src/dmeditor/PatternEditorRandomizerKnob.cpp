/*
 * Draws a randomizer density knob as a ring with a pointer, lays a caption over it, and turns
 * hovering into a row highlight in the owning pattern editor.
 */
#include "dmeditor/PatternEditorRandomizerKnob.h"

#include "dmeditor/PatternEditorComp.h"

#include <cmath>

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
    const float w = (float) getWidth(), h = (float) getHeight();
    // A disabled knob draws its ring and pointer at alpha 128 of 255.
    g.setColour (findColour (PatternEditorComp::lineColourId).withAlpha ((juce::uint8) (isEnabled() ? 255 : 128)));

    const float d = 0.035f * h;
    // The ring is inset by its own stroke width d, so the stroke stays inside the bounds.
    g.drawEllipse (d, d, juce::jmax (0.0f, w - 2.0f * d), juce::jmax (0.0f, h - 2.0f * d), d);

    // From -145 degrees at 0 to +145 degrees at 1; 0 points straight up.
    const float angle = (float) getValue() * 5.0614548f - 2.5307274f;
    const float radius = 0.45f * w;
    const float cx = 0.5f * w, cy = 0.5f * h;
    // A value of 0.5 gives angle 0, so sine is 0 and cosine is 1, and the pointer runs straight up
    // from 0.6 to 1 times the radius. y is subtracted because screen y grows downward.
    const float sine = std::sin (angle), cosine = std::cos (angle);
    g.drawLine (cx + 0.6f * radius * sine, cy - 0.6f * radius * cosine, cx + radius * sine, cy - radius * cosine, 1.5f * d);
}

PatternEditorRandomizerKnob::PatternEditorRandomizerKnob()
{
    label.setBorderSize ({});
    label.setLookAndFeel (&labelLookAndFeel);
    label.setInterceptsMouseClicks (false, false);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
    addAndMakeVisible (knob);
    // Moves over the knob (which covers the component) reach the row highlight too.
    knob.addMouseListener (this, true);
}

PatternEditorRandomizerKnob::~PatternEditorRandomizerKnob()
{
    // The mouse listener and the parameter bindings go first, and then the label lets go of
    // labelLookAndFeel.
    knob.removeMouseListener (this);
    knob.removeAllParameters();
    label.setLookAndFeel (nullptr);
}

void PatternEditorRandomizerKnob::resized()
{
    const int w = getWidth(), h = getHeight();
    knob.setBounds (0, 0, w, h);
    const int labelHeight = (int) std::lround (0.4 * h);
    // The caption is full width and 0.4 of the height, and it is centred 0.02 of the width below
    // the middle.
    label.setBounds (juce::Rectangle<int> (w, labelHeight).withCentre ({ w / 2, h / 2 + (int) std::lround (0.02 * w) }));
}

void PatternEditorRandomizerKnob::mouseMove (const juce::MouseEvent&)
{
    // A disabled knob does not highlight its row, while leaving always clears the highlight.
    if (isEnabled())
        highlightOwnerRow (track);
}

void PatternEditorRandomizerKnob::mouseExit (const juce::MouseEvent&)
{
    highlightOwnerRow (-1);
}

void PatternEditorRandomizerKnob::lookAndFeelChanged()
{
    label.setColour (juce::Label::textColourId, findColour (PatternEditorComp::lineColourId));
}

void PatternEditorRandomizerKnob::highlightOwnerRow (const int row)
{
    // With no owner set, hovering does nothing.
    if (owner == nullptr)
        return;
    owner->highlightedRow = row;
    owner->repaint();
}
