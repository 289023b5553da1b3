// The drum-map keyboard: 49 keys from "Drum Map First Note", lit while their note is mapped and
// labelled with the mapped instrument, two octave buttons, and the factory-restore question.

#include "dmeditor/DrumMachineEditor.h"

#include "dmeditor/DrumMachineEditorIndices.h"
#include "engine/DrumMachine.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"
#include "skin/ImgButton.h"

using namespace DrumMachineEditorIndices;

void DrumMachineEditor::updateDrumMapNotes()
{
    auto& keyboard = drumMapKeyboard;
    const auto& map = plugin->getDrumMap();
    const int first = valueOf (drumMapFirstNoteIndex, 0);
    for (int i = 0; i < plugin->getDrumMapKeyCount(); ++i)
    {
        const int note = juce::jlimit (0, 127, first + i);
        const int instrument = map.getInstrumentForNote (note);
        if (i < keyboard.noteButtons.size())
            setDisplayState (keyboard.noteButtons.getUnchecked (i), instrument != -1 ? 1 : 0);
        if (i < keyboard.noteLabels.size())
            keyboard.noteLabels.getUnchecked (i)->setText (instrument != -1 ? TAMBOREL::instrumentTypeAbbreviation (instrument)
                                                                             : juce::String(),
                                                           juce::dontSendNotification);
    }
}

void DrumMachineEditor::shiftDrumMapOctave (int direction)
{
    const int octave = juce::jlimit (0, 6, valueOf (drumMapFirstNoteIndex, 0) / 12 + direction);
    parameterManager->setIntValue (drumMapFirstNoteIndex, 12 * octave);
}

void DrumMachineEditor::showDrumMapRestoreQuestion()
{
    auto alert = std::make_unique<Orvo::AlertWindow> (this, "Restore Drum Map", "Do you want to restore factory drum map?");
    alert->addButton (Orvo::AlertWindow::cancel, true, false);
    alert->addButton (Orvo::AlertWindow::ok, false, true);
    alert->show (*this);
    // A question still open is replaced (and deleted) by the new one.
    drumMapKeyboard.restoreAlert = std::move (alert);
}

void DrumMachineEditor::alertClosed (Orvo::AlertWindow* alert, int result)
{
    if (alert != nullptr && alert == drumMapKeyboard.restoreAlert.get())
    {
        // The alert tells its result asynchronously, from outside its own handlers.
        drumMapKeyboard.restoreAlert.reset();
        if (result == Orvo::AlertWindow::ok)
            plugin->getDrumMap().restoreDefaults();
        return;
    }
    if (alert != nullptr && alert == dropFailureAlert.get())
    {
        dropFailureAlert.reset();
        return;
    }
    BasePluginEditor::alertClosed (alert, result);
}
