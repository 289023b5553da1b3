#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class BasePlugin;
class Preset;

/** The state of one preset kind taken when a content browser opens, put back when the browser is
    cancelled. A preset holds every value as its plain text, which keeps a float to six significant
    digits: restored from the text alone, values a host or a drag set would come back changed and
    the host would see changes nobody made. So beside the preset the snapshot keeps the normalised
    value of every parameter of the kind's ranges and, inside the load bracket, sets each unlocked
    parameter whose position or value differs back to that position. Text parameters come back
    exact from their texts and are left to them. Message thread. */
class BrowserSnapshot
{
public:
    /** Fills a plain Preset; a kind with more state (a scene) passes its own preset type. */
    explicit BrowserSnapshot (std::unique_ptr<Preset> presetToFill = nullptr);
    ~BrowserSnapshot();

    BrowserSnapshot (const BrowserSnapshot&) = delete;
    BrowserSnapshot& operator= (const BrowserSnapshot&) = delete;

    /** Empties the preset's values, stores the kind into it (BasePlugin::storePreset) and records
        the normalised values of the kind's ranges. */
    void take (BasePlugin& plugin, int kind);

    /** Begins a preset load of the kind, applies the preset, sets every unlocked parameter of the
        recorded ones whose position or value differs back to its position, ends the load (updating the
        kind's current preset) and empties the snapshot. Nothing when none was taken. */
    void restore (BasePlugin& plugin, int kind);

    /** Forgets what was taken; the preset's metadata stay, as Preset::clearValues leaves them. */
    void clear();

    bool isTaken() const noexcept { return taken; }
    Preset& getPreset() noexcept { return *preset; }
    const Preset& getPreset() const noexcept { return *preset; }
    int getNumRecordedValues() const noexcept { return indices.size(); }

private:
    void putBackPositions (BasePlugin& plugin) const;

    std::unique_ptr<Preset> preset;
    juce::Array<int> indices;
    juce::Array<float> normalisedValues, plainValues;
    bool taken = false;

    JUCE_LEAK_DETECTOR (BrowserSnapshot)
};
