#pragma once

#include "gui/AlertWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BasePlugin;

/** Reads and writes audio-outputs setup files: a "Preset" document holding the output and
    routing-enabled parameters (the ranges of the plug-in's output-setup kind). The actions take
    the file; choosing it, naming it and asking before replacing it are the editor's save dialog's.

    What the user is told here: a file that holds no setup (unreadable, not XML, no "Preset" root
    or no value of the ranges) changes nothing and says so. A failed write leaves the old file as
    it was; the save dialog says so. The alerts show in the front-window stack of the host
    component, which outlives this object. Message thread. */
class AudioOutputsSetupFiles : public Orvo::AlertWindow::Caller
{
public:
    /** The preset kind whose ranges a setup holds. */
    static constexpr int setupKind = 21;

    AudioOutputsSetupFiles (BasePlugin& plugin, juce::Component& host);
    ~AudioOutputsSetupFiles() override;

    /** "." + the product code + "outs", lower-cased. */
    juce::String getExtension() const;

    /** Applies the file's values to the ranges; the parameters of the ranges it does not list
        return to their defaults. False (with an alert) when it holds no setup. */
    bool load (const juce::File& file);
    /** Writes the setup into the file, through a temporary file; false when it could not be
        written, the old file then keeping its bytes. */
    bool write (const juce::File& target);

    void alertClosed (Orvo::AlertWindow* alert, int result) override;

    Orvo::AlertWindow* getFailureAlert() const noexcept { return failureAlert.get(); }

private:
    void showFailure (const juce::String& title, const juce::String& message);

    BasePlugin& plugin;
    juce::Component& host;
    std::unique_ptr<Orvo::AlertWindow> failureAlert;

    JUCE_DECLARE_NON_COPYABLE (AudioOutputsSetupFiles)
};
