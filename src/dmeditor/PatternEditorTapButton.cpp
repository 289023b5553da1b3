#include "dmeditor/PatternEditorTapButton.h"

PatternEditorTapButton::PatternEditorTapButton()
{
    label.setLookAndFeel (&labelLookAndFeel);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

PatternEditorTapButton::~PatternEditorTapButton()
{
    label.setLookAndFeel (nullptr);
}

void PatternEditorTapButton::resized()
{
    auto area = getLocalBounds();
    label.setBounds (area.removeFromBottom (juce::jmax (1, area.getHeight() / 7)));
}
