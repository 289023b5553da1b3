#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// A function sampled at a fixed number of points per unit from a lower bound, read with linear
// interpolation and clamped to its first and last entries outside its range.
class LookupTable
{
public:
    /** Fills count entries with function (lowerBound + i / pointsPerUnit); reads at or above
        upperBound return the last entry. count is at least 1. Not for the audio thread. */
    LookupTable (int count, double pointsPerUnit, double lowerBound, double upperBound,
                 const std::function<double (double)>& function);
    virtual ~LookupTable() = default;

    /** Audio thread. Not-a-number reads the first entry. */
    double lookup (double x) const noexcept
    {
        if (! (x > x0))
            return values[0];
        if (x >= x1)
            return values[(size_t) count - 1];

        const double p = (x - x0) * pointsPerUnit;
        const auto i = (int64_t) p; // p > 0, so truncation is floor
        // An upper bound past the last entry must not read beyond it.
        if (i >= (int64_t) count - 1)
            return values[(size_t) count - 1];
        const double a = values[(size_t) i];
        return a + (values[(size_t) i + 1] - a) * (p - (double) i);
    }

    int getCount() const noexcept { return count; }
    double getPointsPerUnit() const noexcept { return pointsPerUnit; }
    double getLowerBound() const noexcept { return x0; }
    double getUpperBound() const noexcept { return x1; }
    double getValue (int index) const noexcept { return values[(size_t) index]; }

private:
    int32_t count;
    std::vector<double> values;
    double pointsPerUnit, x0, x1;
};
