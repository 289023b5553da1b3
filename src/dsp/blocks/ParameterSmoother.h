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
            targets[(size_t) index] = value;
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
        for (size_t i = 0; i < current.size(); ++i)
            current[i] -= (current[i] - targets[i]) * smoothingCoefficient;
    }

    /** Jumps value index to its target (current := target). */
    void takeTarget (int index) noexcept { current[(size_t) index] = targets[(size_t) index]; }
    void takeAllTargets() noexcept { std::copy (targets.begin(), targets.end(), current.begin()); }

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
};
