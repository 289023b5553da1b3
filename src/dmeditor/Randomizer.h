#pragma once

#include "parameters/Parameter.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>

class DrumMachineParameterManager;
class Pattern;

/** The pattern randomizer: fills the current pattern's tracks with random steps, driven by
    parameters (a density per track, the draw commands and the allowed step words).

    Each draw takes a 64-bit seed and derives from it, for every track and step, a threshold and a
    candidate word; a step is set to its candidate exactly when the track's density exceeds its
    threshold. So a density change only adds or removes steps, and a seed drawn again (the history
    keeps the last 64) gives the same pattern back. The numbers follow juce::Random's stream, so a
    seed means the same thing on every machine.

    Message thread. Steps are written with atomic exchanges while the audio thread plays them. */
class Randomizer : public Parameter::Listener
{
public:
    static constexpr int numTracks = 18;
    static constexpr int numSteps = 64;
    static constexpr int maxHistory = 64;
    static constexpr int globalAccentTrack = 17;

    static constexpr int globalAccentAmountIndex = 398;
    static constexpr int drawNextIndex = 399;
    static constexpr int drawPrevIndex = 400;
    static constexpr int normalOptionIndex = 401;
    static constexpr int accentOptionIndex = 402;
    static constexpr int firstArticulationOptionIndex = 403;
    static constexpr int lastArticulationOptionIndex = 407;

    explicit Randomizer (DrumMachineParameterManager& manager);
    ~Randomizer() override;

    void parameterChanged (Parameter* parameter) override;

    /** The seed after the one in use when the user stepped back, else a new one; then regenerates. */
    void drawNextSeed();
    /** Thresholds and candidates from the seed in use, then every instrument track written; a
        draw that changed a step marks the pattern modified once. */
    void regenerate();
    /** Writes track 0..17 of the pattern from its density; false when there is no pattern, no
        draw yet, or the track lies outside the track selection. With notify (a density change)
        the pattern is marked modified when a step changed, and onChanged follows. */
    bool applyToTrack (int track, bool notify);

    /** The skin's option buttons: toggle the option's parameter unless it is the last one on in
        its group (401..402 velocities, 403..407 articulations). */
    void toggleVelocityOption (int parameterIndex);
    void toggleArticulationOption (int parameterIndex);

    /** Restarts the source of new seeds from a known seed (tests; the default is random). */
    void reseedSource (juce::int64 seed) noexcept { seedSource.setSeed (seed); }

    /** Whether a seed before the one in use exists (the editor's "previous" button). */
    bool hasEarlierSeed() const noexcept { return historyPosition > 0; }

    /** juce::Random::nextInt (n), also for n = 0 (which gives 0 and still takes a number). */
    static int nextIndex (juce::Random& random, int n) noexcept;

    float getDensity (int track) const noexcept { return densities[(size_t) track]; }
    float getThreshold (int track, int step) const noexcept { return thresholds[(size_t) track][(size_t) step]; }
    int getCandidate (int track, int step) const noexcept { return candidates[(size_t) track][(size_t) step].load(); }
    const juce::Array<int>& getVelocityOptions() const noexcept { return velocityOptions; }
    const juce::Array<int>& getArticulationOptions() const noexcept { return articulationOptions; }

    std::function<void()> onChanged;
    DrumMachineParameterManager* parameterManager;
    juce::Random seedSource;
    juce::Random generator;
    juce::Array<juce::int64> seedHistory;
    /** Index of the seed in use in seedHistory; -1 before the first. */
    int historyPosition = -1;
    /** The current pattern, set by the drum-machine editor; null when none. */
    Pattern* pattern = nullptr;
    int firstAmountIndex = 0, lastAmountIndex = 0;
    /** A copy of the pattern editor's track selection; empty = every track. */
    juce::SparseSet<int> trackSelection;

private:
    /** applyToTrack's writing: true when the track was written; `changed` is set when a step
        took another word. */
    bool writeTrack (int track, bool& changed);
    static void toggleOption (juce::Array<int>& options, int word, bool on);
    /** Toggles the parameter unless it is the only one on among first..last. */
    void toggleKeepingOneOn (int parameterIndex, int first, int last);

    std::array<float, numTracks> densities {};
    std::array<std::array<float, numSteps>, numTracks> thresholds {};
    std::array<std::array<std::atomic<int>, numSteps>, numTracks> candidates {};
    juce::Array<int> velocityOptions;
    juce::Array<int> articulationOptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Randomizer)
};
