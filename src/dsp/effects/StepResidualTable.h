#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

// The Bit Crusher's band-limited step residual: a band-limited unit step minus the ideal unit
// step, on a grid of 128 entries per sample. Adding T(position) x step to a held value turns a
// hard staircase edge into a band-limited one. The table is built once, on first use, from its
// values at the whole samples; readers on the audio thread only look it up.
class StepResidualTable
{
public:
    static constexpr int size = 4229;
    static constexpr int pointsPerSample = 128;
    /** The last position a reader may ask for; T is 0 there and beyond. */
    static constexpr double lastPosition = 4227.0;

    using Values = std::array<double, (std::size_t) size>;

    /** The table, computed on the first call (thread-safe static initialisation). Call it once
        outside the audio thread before processing, as the Bit Crusher's constructor does. */
    static const Values& values();

    /** Linear interpolation at a position of 0 to lastPosition (clamped to that range). Audio
        thread. */
    static double read (const Values& table, double position) noexcept
    {
        position = std::clamp (position, 0.0, lastPosition);
        const auto i = (size_t) position;
        const double a = table[i];
        return a + (table[i + 1] - a) * (position - (double) i);
    }

private:
    static Values build();
};
