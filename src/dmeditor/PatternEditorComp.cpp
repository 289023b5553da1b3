#include "dmeditor/PatternEditorComp.h"

#include "dmeditor/DrumMachineEditor.h"
#include "engine/DrumMachine.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"

PatternEditorComp::PatternEditorComp (DrumMachineEditor& owner)
    : editor (&owner),
      plugin (&owner.getDrumMachine()),
      parameterManager (&owner.getDrumMachine().getDrumMachineManager()),
      randomizer (owner.getDrumMachine().getDrumMachineManager())
{
    randomizer.onChanged = [this] {
        updateGridLayout();
        if (onRandomized)
            onRandomized();
    };

    setEnabled (false);

    for (int i = 0; i < numTracks; ++i)
    {
        const auto caption = TAMBOREL::trackAbbreviation (i);
        auto& knob = randomizerKnobs[(size_t) i];
        knob.owner = this;
        knob.track = i;
        knob.label.setText (caption, juce::dontSendNotification);
        knob.knob.addParameter (parameterManager->getParameter (parameterManager->getRandomAmountParameterIndex (i)));

        auto& pad = tapButtons[(size_t) i];
        pad.owner = this;
        pad.track = i;
        pad.label.setText (caption, juce::dontSendNotification);
    }
}

PatternEditorComp::~PatternEditorComp() = default;

void PatternEditorComp::updateGridLayout()
{
    ++layoutCount;
}

void PatternEditorComp::setTracksOrder (bool reversed)
{
    if (tracksOrderReversed == reversed)
        return;
    tracksOrderReversed = reversed;
    repaint();
}

void PatternEditorComp::paint (juce::Graphics& g)
{
    // A fully transparent background is not filled: the skin shows through.
    const auto background = findColour (backgroundColourId);
    if (! background.isTransparent())
        g.fillAll (background);
}
