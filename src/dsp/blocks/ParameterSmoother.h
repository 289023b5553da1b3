#pragma once

#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A bank of one-pole smoothed values: each continuous setting of an effect or strip glides from
// its current value toward the target its setter wrote, advanced once per sample by the owner.
class ParameterSmoother
{
public:
    ParameterSmoother (const SampleRateConstants& constants, int count);

    /** Takes the step and coefficient from the constants; call after the rate changed. Values
        and targets are kept. */
    void prepare() noexcept;

    /** A non-finite target is ignored: once taken it would hold the value at NaN for good. */
    void setTarget (int index, double value) noexcept
    {
        if (value - value == 0.0)
        {
            targets[(size_t) index] = value;
            settled = false;
        }
    }
    double getTarget (int index) const noexcept { return targets[(size_t) index]; }
    double getCurrent (int index) const noexcept { return current[(size_t) index]; }

    /** One sample's glide of value index. Audio thread. */
    double advance (int index) noexcept
    {
        auto& c = current[(size_t) index];
        c -= (c - targets[(size_t) index]) * smoothingCoefficient;
        return c;
    }

    /** One sample's glide of every value. Audio thread. */
    void advanceAll() noexcept
    {
        // A step that moved no value leaves every value where the next step finds it: each glide is
        // a function of its value, its target and the coefficient alone. Until one of those
        // changes, further steps are skipped without changing any result.
        if (settled)
            return;
        bool moved = false;
        for (size_t i = 0; i < current.size(); ++i)
        {
            const double before = current[i];
            const double after = before - (before - targets[i]) * smoothingCoefficient;
            moved |= after != before;
            current[i] = after;
        }
        settled = ! moved;
    }

    /** numSteps samples' glide of every value (at once when they have settled). Audio thread. */
    void advanceAll (int numSteps) noexcept
    {
        for (int i = 0; i < numSteps && ! settled; ++i)
            advanceAll();
    }

    /** True once a step has left every value unchanged: further steps change nothing until a
        target is set. */
    bool isSettled() const noexcept { return settled; }

    /** Jumps value index to its target (current := target). */
    void takeTarget (int index) noexcept
    {
        current[(size_t) index] = targets[(size_t) index];
        settled = false;
    }
    void takeAllTargets() noexcept
    {
        std::copy (targets.begin(), targets.end(), current.begin());
        // Every value at its target: a step moves none of them, so the owners need not glide
        // (a stage that settles at each note after a silence then runs its steady path).
        settled = true;
    }

    int getCount() const noexcept { return count; }
    double getStep() const noexcept { return step; }
    double getSmoothingCoefficient() const noexcept { return smoothingCoefficient; }

private:
    const SampleRateConstants& constants;
    int32_t count;
    std::vector<double> current;
    std::vector<double> targets;
    double step = 0.0;
    double smoothingCoefficient = 0.0;
    bool settled = false;
};
