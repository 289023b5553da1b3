#pragma once

#include "dsp/blocks/StateVariableFilter.h"
#include "support/SignalChecks.h"

#include <vector>

// Rendering helpers for the state-variable filter tests.
namespace SvfRender
{
enum class Variant
{
    stereo,
    stereoSaturated,
    mono
};

/** Runs the signal through the filter on both channels (or mono) and returns the left output. */
inline std::vector<double> run (StateVariableFilter& filter, const std::vector<double>& in,
                                Variant variant = Variant::stereo, std::vector<double>* rightOut = nullptr)
{
    std::vector<double> out (in.size());
    if (rightOut != nullptr)
        rightOut->resize (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        double left = in[i], right = in[i];
        switch (variant)
        {
            case Variant::stereo: filter.processStereo (left, right); break;
            case Variant::stereoSaturated: filter.processStereoSaturated (left, right); break;
            case Variant::mono: filter.processMono (left); break;
        }
        out[i] = left;
        if (rightOut != nullptr)
            (*rightOut)[i] = right;
    }
    return out;
}

/** A mode set before the first sample still counts as a switch from the constructor's low-pass
    and glides from the previous output; one silent sample takes the switch with no offset. */
inline void settleMode (StateVariableFilter& filter)
{
    double left = 0.0, right = 0.0;
    filter.processStereo (left, right);
}

/** Steady-state gain at a frequency: a sine of 1.5 s, measured over its last 0.5 s (whole
    periods for the frequencies the tests use). */
inline double gainAt (StateVariableFilter& filter, double frequencyHz, double rate, Variant variant = Variant::stereo)
{
    const int n = (int) (1.5 * rate);
    const auto out = run (filter, TestSupport::sineDouble (frequencyHz, rate, n), variant);
    const int tail = (int) (0.5 * rate);
    std::vector<float> last (out.end() - tail, out.end());
    return TestSupport::magnitudeAt (last, frequencyHz, rate);
}
} // namespace SvfRender
