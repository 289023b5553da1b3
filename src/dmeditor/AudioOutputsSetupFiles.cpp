/*
 * Moves the output-setup parameter ranges between the plug-in's parameters and a preset file.
 * write stores the current values of the setup kind's ranges into a Preset and saves it. load
 * reads a Preset and refuses it unless at least one of its values lies in those ranges; otherwise
 * it applies the file to the ranges. A refused load opens one alert in the host component, which
 * is held until alertClosed drops it or the next failure replaces it.
 */
#include "dmeditor/AudioOutputsSetupFiles.h"

#include "content/Preset.h"
#include "core/BasePlugin.h"
#include "core/PresetKind.h"
#include "parameters/ParameterManager.h"

namespace
{
PresetKind::IndexRanges setupRanges (BasePlugin& plugin)
{
    // When the plug-in has no setup kind, the ranges are empty: write stores nothing, and load
    // refuses every file because holdsValueIn finds no value.
    const auto* kind = plugin.getPresetKind (AudioOutputsSetupFiles::setupKind);
    return kind != nullptr ? kind->ranges : PresetKind::IndexRanges();
}

bool holdsValueIn (const Preset& preset, const PresetKind::IndexRanges& ranges)
{
    // Stops at the first value whose index lies in any range. A preset with no values, or empty
    // ranges, gives false.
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
    // The product code is lower-cased along with the rest, so a code "AB" gives ".abouts".
    return ("." + plugin.getProductCode() + "outs").toLowerCase();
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
    // This is the only place the manager changes. A refused file returns above with every
    // parameter as it was.
    manager.applyPresetValues (preset, ranges, true);
    return true;
}

bool AudioOutputsSetupFiles::write (const juce::File& target)
{
    auto& manager = plugin.getParameterManager();
    Preset preset;
    manager.storeValues (preset, setupRanges (plugin));
    return preset.saveToFile (target, &manager);
}

void AudioOutputsSetupFiles::showFailure (const juce::String& title, const juce::String& message)
{
    // The previous alert is destroyed before the new one is built, so at most one failure alert
    // exists at a time.
    failureAlert.reset();
    failureAlert = std::make_unique<Orvo::AlertWindow> (this, title, message);
    failureAlert->addButton (Orvo::AlertWindow::ok, true, true);
    failureAlert->show (host);
}

void AudioOutputsSetupFiles::alertClosed (Orvo::AlertWindow* alert, int)
{
    // Only the current alert clears the member. A stale or foreign alert closing leaves
    // failureAlert alone.
    if (alert != nullptr && alert == failureAlert.get())
        failureAlert.reset();
}
