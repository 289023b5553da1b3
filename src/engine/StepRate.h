#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The sequencer's step-rate vocabulary: the thirteen divisions "64/1" .. "1/64", the three rate
    modifiers, and StepRate, which combines one of each into steps per beat. The division table is
    shared with the tempo-synced effects. */

/** "64/1" .. "1/64" for 0..12; the empty text for any other index. */
juce::String divisionName (int index);

/** 2 to the power of (index - 8) for 0..12 ("1/4" is one step per quarter note); 0 otherwise. */
double stepsPerQuarterForDivision (int index);

/** "Full" 1, "Dotted" 2/3, "Triplet" 1.5; 0 for any other modifier. */
double rateModifierFactor (int modifier);

/** A division and a rate modifier and the steps per beat they give. The steps per beat are atomic
    because the editor reads them to show the playing step while the audio thread may change the
    rate. */
class StepRate
{
public:
    /** Starts from values no table holds (division 14, modifier 4, everything 0), so the first
        set changes both. */
    StepRate() = default;

    StepRate (const StepRate&) = delete;
    StepRate& operator= (const StepRate&) = delete;

    /** Stores a division and a modifier; returns whether either changed. Audio-thread safe. */
    bool set (int newDivision, int newModifier) noexcept;

    int getDivision() const noexcept { return division; }
    int getModifier() const noexcept { return modifier; }
    double getBaseStepsPerQuarter() const noexcept { return baseStepsPerQuarter; }
    double getModifierFactor() const noexcept { return modifierFactor; }
    double getStepsPerBeat() const noexcept { return stepsPerBeat.load (std::memory_order_relaxed); }

private:
    int division = 14;
    int modifier = 4;
    double baseStepsPerQuarter = 0.0;
    double modifierFactor = 0.0;
    std::atomic<double> stepsPerBeat { 0.0 };
};
