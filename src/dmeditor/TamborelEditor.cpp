#include "dmeditor/TamborelEditor.h"

#include "engine/Tamborel.h"

TamborelEditor::TamborelEditor (Tamborel& editedPlugin)
    : DrumMachineEditor (editedPlugin)
{
}

TamborelEditor::~TamborelEditor() = default;
