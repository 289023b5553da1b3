#include "dmeditor/PatternDragLayers.h"

DrumMachineEditor::PatternSelectorDrag::PatternSelectorDrag (DrumMachineEditor& owner)
    : editor (&owner)
{
}

DrumMachineEditor::PatternSelectorDrag::~PatternSelectorDrag() = default;

void DrumMachineEditor::PatternSelectorDrag::resized()
{
    cellHeight = (float) getHeight() / 3.0f;
    cellWidth = (float) getWidth() / 4.0f;
    markOffset = -0.025f * cellHeight;
}

DrumMachineEditor::PatternEditorDrag::PatternEditorDrag (DrumMachineEditor& owner)
    : editor (&owner)
{
    addChildComponent (background);
    dropLabel.setText ("Drop here to load", juce::dontSendNotification);
    background.addChildComponent (dropLabel);
}

// The skin's panels moved into the layer stay the skin's: a component leaves its children
// undeleted.
DrumMachineEditor::PatternEditorDrag::~PatternEditorDrag() = default;

void DrumMachineEditor::PatternEditorDrag::setDropZone (juce::Rectangle<int> zone)
{
    dropZone = zone;
}

void DrumMachineEditor::PatternEditorDrag::setDragSources (juce::Component* midi, juce::Component* pattern)
{
    midiDragSource = midi;
    patternDragSource = pattern;
}

void DrumMachineEditor::PatternEditorDrag::showExportPanel()
{
    exportMode = true;
    background.setVisible (true);
    background.toFront (false);
    if (dragPanel != nullptr)
    {
        dragPanel->setVisible (true);
        dragPanel->toFront (false);
    }
    repaint();
}

void DrumMachineEditor::PatternEditorDrag::hideExportPanel()
{
    exportMode = false;
    background.setVisible (filesOver);
    if (dragPanel != nullptr)
        dragPanel->setVisible (false);
    repaint();
}

void DrumMachineEditor::PatternEditorDrag::resized()
{
    background.setBounds (getLocalBounds());
}
