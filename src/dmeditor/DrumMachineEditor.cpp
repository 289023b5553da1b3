#include "dmeditor/DrumMachineEditor.h"

#include "engine/DrumMachine.h"

DrumMachineEditor::DrumMachineEditor (DrumMachine& editedPlugin)
    : BasePluginEditor (editedPlugin),
      drumMachine (editedPlugin)
{
    drumMachine.onContentChanged = [this] (int kind) { contentChanged (kind); };
}

DrumMachineEditor::~DrumMachineEditor()
{
    drumMachine.onContentChanged = nullptr;
}

void DrumMachineEditor::contentChanged (int kind)
{
    if (kind == sceneContentKind || kind == patternContentKind)
        refreshPatternState();
}

void DrumMachineEditor::refreshPatternState()
{
    ++patternStateRefreshes;
    repaint();
}
