#include "dmeditor/AudioOutputsSetupFiles.h"

#include "content/Preset.h"
#include "core/BasePlugin.h"
#include "core/PresetKind.h"
#include "core/SaveFileChooser.h"
#include "parameters/ParameterManager.h"

namespace
{
PresetKind::IndexRanges setupRanges (BasePlugin& plugin)
{
    const auto* kind = plugin.getPresetKind (AudioOutputsSetupFiles::setupKind);
    return kind != nullptr ? kind->ranges : PresetKind::IndexRanges();
}

bool holdsValueIn (const Preset& preset, const PresetKind::IndexRanges& ranges)
{
    for (int i = 0; i < preset.getNumValues(); ++i)
        for (const auto& range : ranges)
            if (range.contains (preset.getValueIndexAt (i)))
                return true;
    return false;
}
} // namespace

AudioOutputsSetupFiles::AudioOutputsSetupFiles (BasePlugin& owner, juce::Component& hostComponent)
    : plugin (owner), host (hostComponent)
{
}

AudioOutputsSetupFiles::~AudioOutputsSetupFiles() = default;

juce::String AudioOutputsSetupFiles::getExtension() const
{
    return ("." + plugin.getProductCode() + "outs").toLowerCase();
}

juce::File AudioOutputsSetupFiles::getCompletedFile (const juce::File& chosen) const
{
    return SaveFileChooser::withExtension (chosen, getExtension());
}

bool AudioOutputsSetupFiles::load (const juce::File& file)
{
    auto& manager = plugin.getParameterManager();
    const auto ranges = setupRanges (plugin);
    Preset preset;
    // A file without any value of the ranges would only reset every output: taken as no setup.
    if (! preset.loadFromFile (file, &manager, false) || ! holdsValueIn (preset, ranges))
    {
        showFailure ("Load Audio Outputs Setup",
                     "\"" + file.getFileName() + "\" is no audio outputs setup. The outputs were not changed.");
        return false;
    }
    manager.applyPresetValues (preset, ranges, true);
    return true;
}

bool AudioOutputsSetupFiles::save (const juce::File& chosen)
{
    const auto target = getCompletedFile (chosen);
    // The caller answered for the file it names; another file the extension makes of it is asked about.
    if (target != chosen && target.exists())
    {
        pendingTarget = target;
        overwriteQuestion.reset();
        overwriteQuestion = std::make_unique<Orvo::AlertWindow> (
            this, "Save Audio Outputs Setup", "\"" + target.getFileName() + "\" already exists. Do you want to overwrite it?");
        overwriteQuestion->addButton (Orvo::AlertWindow::cancel, true, false);
        overwriteQuestion->addButton (Orvo::AlertWindow::overwrite, false, true);
        overwriteQuestion->show (host);
        return false;
    }
    return write (target);
}

bool AudioOutputsSetupFiles::write (const juce::File& target)
{
    auto& manager = plugin.getParameterManager();
    Preset preset;
    manager.storeValues (preset, setupRanges (plugin));
    // The preset writes through a temporary file, so a failed write leaves the old file whole.
    if (preset.saveToFile (target, &manager))
        return true;
    showFailure ("Save Audio Outputs Setup", "\"" + target.getFullPathName() + "\" could not be written.");
    return false;
}

void AudioOutputsSetupFiles::showFailure (const juce::String& title, const juce::String& message)
{
    failureAlert.reset();
    failureAlert = std::make_unique<Orvo::AlertWindow> (this, title, message);
    failureAlert->addButton (Orvo::AlertWindow::ok, true, true);
    failureAlert->show (host);
}

void AudioOutputsSetupFiles::alertClosed (Orvo::AlertWindow* alert, int result)
{
    if (alert == nullptr)
        return;
    if (alert == failureAlert.get())
        failureAlert.reset();
    else if (alert == overwriteQuestion.get())
    {
        overwriteQuestion.reset();
        const auto target = pendingTarget;
        pendingTarget = juce::File();
        if (result == Orvo::AlertWindow::overwrite)
            write (target);
    }
}
