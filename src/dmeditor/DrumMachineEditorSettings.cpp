// The drum machine's sections of the settings menu: the audio-outputs setup (its window and its
// files), the pattern-import windows and the order of the pattern editor's tracks.

#include "dmeditor/DrumMachineEditor.h"

#include "dmeditor/DrumMachineEditorIndices.h"

#include "engine/DrumMachine.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/PatternImportMap.h"
#include "gui/FrontWindow.h"
#include "gui/ScaledGUI.h"

using namespace DrumMachineEditorIndices;

// Adds the drum machine's part of the settings menu between two separators; the chosen ids come
// back through handleSettingsMenuResult.
void DrumMachineEditor::showSettingsMenu (juce::PopupMenu& menu)
{
    menu.addSeparator();

    juce::PopupMenu outputs;
    outputs.addItem (loadSetupMenuId, "Load Setup");
    outputs.addItem (saveSetupMenuId, "Save Setup");
    outputs.addSeparator();
    outputs.addItem (editSetupMenuId, "Edit Setup");
    menu.addSubMenu ("Audio Outputs", outputs);

    juce::PopupMenu sequencerMenu;
    if (hasPatternImportMenu())
    {
        juce::PopupMenu import;
        // The plug-in's own pattern source is left out: with three sources and own = 1, only ids
        // firstPatternImportMenuId + 0 and + 2 are offered.
        const int own = patternSourceFromProductCode (plugin->getProductCode());
        for (int kind = 0; kind < DrumMachine::numPatternSources; ++kind)
            if (kind != own)
                import.addItem (firstPatternImportMenuId + kind, "from " + patternSourceProductName (kind));
        sequencerMenu.addSubMenu ("Pattern Import Setup", import);
    }
    // The order parameter read as a bool is true for bass drum on bottom; the two items take
    // opposite ticks, so exactly one is checked.
    const bool bassDrumOnBottom = parameterManager->getBoolValue (seqTracksOrderIndex);
    juce::PopupMenu order;
    order.addItem (bassDrumOnTopMenuId, "Bass Drum On Top", true, ! bassDrumOnBottom);
    order.addItem (bassDrumOnBottomMenuId, "Bass Drum On Bottom", true, bassDrumOnBottom);
    sequencerMenu.addSubMenu ("Tracks Order", order);
    menu.addSubMenu ("Sequencer", sequencerMenu);

    menu.addSeparator();
}

void DrumMachineEditor::handleSettingsMenuResult (int id)
{
    const auto wildcard = "*" + setupFiles.getExtension();
    if (id == editSetupMenuId)
    {
        // The setup window is scaled before it is shown, and its snapshot is taken once it is up.
        ScaledGUI::applyScale (audioOutputsSetup);
        FrontWindow::showInEnclosing (*this, &audioOutputsSetup, FrontWindow::transient);
        audioOutputsSetup.takeSnapshot();
    }
    else if (id == loadSetupMenuId)
        chooseFile ("Load Audio Outputs Setup", wildcard, false, [this] (const juce::File& file) { setupFiles.load (file); });
    else if (id == saveSetupMenuId)
        chooseFileToSave ("Save Audio Outputs Setup", setupFiles.getExtension(), [this] (const juce::File& chosen) { saveSetupFile (chosen); });
    else if (id >= firstPatternImportMenuId && id < firstPatternImportMenuId + DrumMachine::numPatternSources)
    {
        // Any earlier import window is destroyed first, so only one exists; the id minus
        // firstPatternImportMenuId gives back the source kind that showSettingsMenu encoded.
        patternImportSetup.reset();
        patternImportSetup = std::make_unique<PatternImportSetup> (*plugin, id - firstPatternImportMenuId);
        // The window is sized to its content before the scale is applied and it is shown.
        patternImportSetup->fitToContent();
        ScaledGUI::applyScale (*patternImportSetup);
        FrontWindow::showInEnclosing (*this, patternImportSetup.get(), FrontWindow::transient);
    }
    else if (id == bassDrumOnTopMenuId || id == bassDrumOnBottomMenuId)
        parameterManager->setIntValue (seqTracksOrderIndex, id == bassDrumOnBottomMenuId ? 1 : 0);
}

// Writes through setupFiles.write under the same title and extension as the save chooser,
// returning saveChosenFile's result.
bool DrumMachineEditor::saveSetupFile (const juce::File& chosen)
{
    return saveChosenFile ("Save Audio Outputs Setup", setupFiles.getExtension(), chosen,
                           [this] (const juce::File& target) { return setupFiles.write (target); });
}
