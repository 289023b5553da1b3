#pragma once

#include "gui/BasePluginEditor.h"

class DrumMachine;

/** The drum machine's editor: the framework's editor bound to a drum-machine plug-in. It follows
    the plug-in's content changes: a scene load (kind 0) or a pattern load (kind 3) refreshes the
    pattern state it shows; other kinds are not its concern. */
class DrumMachineEditor : public BasePluginEditor
{
public:
    static constexpr int sceneContentKind = 0;
    static constexpr int patternContentKind = 3;

    explicit DrumMachineEditor (DrumMachine& editedPlugin);
    ~DrumMachineEditor() override;

    DrumMachine& getDrumMachine() const noexcept { return drumMachine; }

    /** How often the pattern state was refreshed (the editor's own tests read it). */
    int getPatternStateRefreshCount() const noexcept { return patternStateRefreshes; }

protected:
    /** Message thread: the plug-in's content of a kind changed. */
    virtual void contentChanged (int kind);
    /** Re-reads the selected pattern and the sequencer's state. */
    virtual void refreshPatternState();

private:
    DrumMachine& drumMachine;
    int patternStateRefreshes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumMachineEditor)
};
