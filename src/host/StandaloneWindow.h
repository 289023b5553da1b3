#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/** The Standalone's main window: JUCE's own, whose Audio/MIDI Settings look for devices anew.

    JUCE's device manager asks each device type for its devices once, at start-up, and a type
    chosen later opens the first device of that old list. A JACK server started after the
    Standalone was therefore never offered: choosing JACK opened nothing ("<< none >>"), however
    often it was chosen, until a restart. Here every device type looks again when the settings
    open and when a type is chosen in them, before JUCE opens its device. */
class StandaloneWindow : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    /** Opens the Audio/MIDI Settings with every device type's list made anew. */
    void showAudioSettings();

    /** Every device type of the manager looks for its devices again. */
    static void rescanDevices (juce::AudioDeviceManager& devices);

private:
    /** The Options button: JUCE's menu, whose settings item opens showAudioSettings. */
    void buttonClicked (juce::Button*) override;
    /** The device-type list of each settings dialog of this window's devices rescans before a
        chosen type is opened. */
    void rescanBeforeTypeChoices();

    JUCE_DECLARE_NON_COPYABLE (StandaloneWindow)
};
