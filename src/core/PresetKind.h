#pragma once

#include <juce_core/juce_core.h>

/** One preset kind of the plug-in: the parameter that shows the name of the kind's current
    preset, the parameter index ranges its presets carry, and the version written into them. */
struct PresetKind
{
    using IndexRanges = juce::Array<juce::Range<int>>;

    /** -1 when the kind has no preset-name parameter. */
    int presetNameIndex = -1;
    /** Half-open ranges, kept sorted by their start. */
    IndexRanges ranges;
    juce::String version;

    /** Sorts ranges by their start (then end), as applying presets walks them in that order. */
    static IndexRanges sortedRanges (IndexRanges ranges);

    bool containsIndex (int index) const;
};
