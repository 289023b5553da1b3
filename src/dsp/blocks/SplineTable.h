#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A curve through breakpoints, tabulated by cubic Hermite interpolation with slopes taken from
// the neighbouring points. The breakpoint arrays belong to the owner, who may change them and
// call build() again; the table never grows past maximumSize entries.
class SplineTable
{
public:
    static constexpr int32_t maximumSize = 2048;
    static constexpr double defaultPointsPerUnit = 1000.0;

    /** xs sorted ascending; both arrays outlive the table. With fewer than two breakpoints the
        curve is constant (the single y, or 0). Not for the audio thread. */
    SplineTable (const double* xs, const double* ys, int count);

    /** Rebuilds the table from the breakpoints as they are now. Allocates nothing. */
    void build() noexcept;

    /** The curve at x, clamped to the first and last breakpoints outside them. Audio thread. */
    double lookup (double x) const noexcept;

    int getSize() const noexcept { return tableSize; }
    double getPointsPerUnit() const noexcept { return pointsPerUnit; }
    double getLowest() const noexcept { return lowest; }
    double getHighest() const noexcept { return highest; }
    double getEntry (int index) const noexcept { return table[(size_t) index]; }
    double getSlope (int index) const noexcept { return slopes[(size_t) index]; }

private:
    int32_t numPoints;
    int32_t tableSize = 0;
    std::vector<double> table;
    std::vector<double> slopes;
    const double* x;
    const double* y;
    double firstX = 0.0, firstY = 0.0, lastX = 0.0, lastY = 0.0;
    double pointsPerUnit = defaultPointsPerUnit;
    double lowest = 1e15, highest = -1e15;
};
