#pragma once

#include "gui/AlertWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BasePlugin;

/** Reads and writes audio-outputs setup files: a "Preset" document holding the output and
    routing-enabled parameters (the ranges of the plug-in's output-setup kind). The actions take
    the file; choosing it is the editor's.

    What the user is told: a file that holds no setup (unreadable, not XML, no "Preset" root or
    no value of the ranges) changes nothing and says so; a failed write says so and leaves the
    old file as it was; a name completed with the extension that hits another existing file asks
    before overwriting it. The alerts show in the front-window stack of the host component, which
    outlives this object. Message thread. */
class AudioOutputsSetupFiles : public Orvo::AlertWindow::Caller
{
public:
    /** The preset kind whose ranges a setup holds. */
    static constexpr int setupKind = 21;

    AudioOutputsSetupFiles (BasePlugin& plugin, juce::Component& host);
    ~AudioOutputsSetupFiles() override;

    /** "." + the product code + "outs", lower-cased. */
    juce::String getExtension() const;
    /** The chosen name, kept whole, with the setup extension (SaveFileChooser::withExtension). */
    juce::File getCompletedFile (const juce::File& chosen) const;

    /** Applies the file's values to the ranges; the parameters of the ranges it does not list
        return to their defaults. False (with an alert) when it holds no setup. */
    bool load (const juce::File& file);
    /** Saves to the completed name, asking first when that differs from the chosen one and
        exists (the chosen file itself counts as agreed to). False when nothing was written now (a
        question is open, or the write failed). The editor's save dialog asks through its own
        question and calls write. */
    bool save (const juce::File& chosen);
    /** Writes the setup into the file; false (with an alert) when it could not be written. */
    bool write (const juce::File& target);

    void alertClosed (Orvo::AlertWindow* alert, int result) override;

    Orvo::AlertWindow* getFailureAlert() const noexcept { return failureAlert.get(); }
    Orvo::AlertWindow* getOverwriteQuestion() const noexcept { return overwriteQuestion.get(); }

private:
    void showFailure (const juce::String& title, const juce::String& message);

    BasePlugin& plugin;
    juce::Component& host;
    std::unique_ptr<Orvo::AlertWindow> failureAlert, overwriteQuestion;
    juce::File pendingTarget;

    JUCE_DECLARE_NON_COPYABLE (AudioOutputsSetupFiles)
};
