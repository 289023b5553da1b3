#pragma once

#include "parameters/Parameter.h"

#include <juce_core/juce_core.h>

#include <functional>

class DrumMachineParameterManager;
class Pattern;

/** The pattern randomizer: draws seeds, keeps their history and writes random steps into the
    current pattern's tracks by each track's density and the enabled velocity and articulation
    options. The drum-machine editor points it at the selected pattern and reads whether an earlier
    seed exists; the pattern editor owns it.

    Message thread. Its step generation belongs to the pattern-editing work; this class holds the
    state the editor reads and writes. */
class Randomizer : public Parameter::Listener
{
public:
    explicit Randomizer (DrumMachineParameterManager& manager);
    ~Randomizer() override;

    void parameterChanged (Parameter*) override {}

    /** Whether a seed before the one in use exists (the editor's "previous" button). */
    bool hasEarlierSeed() const noexcept { return historyPosition > 0; }

    std::function<void()> onChanged;
    DrumMachineParameterManager* parameterManager;
    juce::Array<juce::int64> seedHistory;
    /** Index of the seed in use in seedHistory; -1 before the first. */
    int historyPosition = -1;
    /** The current pattern, set by the drum-machine editor; null when none. */
    Pattern* pattern = nullptr;
    juce::SparseSet<int> trackSelection;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Randomizer)
};
