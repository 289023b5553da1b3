/*
 * Tabulates a curve through breakpoints the owner keeps, then reads it back by straight-line
 * interpolation between table entries. The constructor sizes the table to maximumSize and the
 * slope array to the breakpoint count once, then calls build(). build() takes a slope per
 * breakpoint, fills evenly spaced entries from lowest with cubic Hermite segments, and stores the
 * end breakpoints. lookup() clamps to those ends and interpolates between entries. build() must
 * run again after the owner edits the arrays; the count cannot change.
 */
#include "dsp/blocks/SplineTable.h"

#include <algorithm>
#include <cmath>

namespace
{
// Breakpoints that share an x would divide by zero; such a step gets a flat slope.
double slopeBetween (double dy, double dx)
{
    return dx > 0.0 ? dy / dx : 0.0;
}
} // namespace

SplineTable::SplineTable (const double* xs, const double* ys, const int count)
    : numPoints (std::max (count, 0)),
      table ((size_t) maximumSize, 0.0),
      slopes ((size_t) std::max (numPoints, 1), 0.0),
      x (xs),
      y (ys)
{
    build();
}

void SplineTable::build() noexcept
{
    pointsPerUnit = defaultPointsPerUnit;
    lowest = 1e15;
    highest = -1e15;

    if (numPoints < 2)
    {
        // With firstX equal to lastX, lookup returns the constant through one of its two clamps
        // and never reads the table.
        const double constant = numPoints == 1 ? y[0] : 0.0;
        tableSize = 1;
        table[0] = constant;
        lowest = highest = numPoints == 1 ? x[0] : 0.0;
        firstX = lastX = lowest;
        firstY = lastY = constant;
        slopes[0] = 0.0;
        return;
    }

    for (int i = 0; i < numPoints; ++i)
    {
        lowest = std::min (lowest, x[i]);
        highest = std::max (highest, x[i]);
    }

    const int n = numPoints;
    // End slopes are one-sided and interior slopes span both neighbours: for x 0,1,3 and y 0,1,5,
    // slopes[1] is (5 - 0) / (3 - 0) = 5/3.
    slopes[0] = slopeBetween (y[1] - y[0], x[1] - x[0]);
    slopes[(size_t) n - 1] = slopeBetween (y[n - 1] - y[n - 2], x[n - 1] - x[n - 2]);
    for (int i = 1; i < n - 1; ++i)
        slopes[(size_t) i] = slopeBetween (y[i + 1] - y[i - 1], x[i + 1] - x[i - 1]);

    const double range = highest - lowest;
    // A range of 0.5 gives 500 entries; a range of 4 would need 4000, so it is cut to 2048 and
    // pointsPerUnit becomes 512.
    tableSize = (int32_t) std::ceil (range * pointsPerUnit);
    if (tableSize > maximumSize)
    {
        tableSize = maximumSize;
        pointsPerUnit = maximumSize / range;
    }
    tableSize = std::max (tableSize, (int32_t) 1);

    int j = 0;
    for (int k = 0; k < tableSize; ++k)
    {
        const double h = lowest + k / pointsPerUnit;
        // h only rises, so j only moves forward; stopping at n - 2 keeps x[j + 1] valid.
        while (j < n - 2 && h >= x[j + 1])
            ++j;

        const double d = x[j + 1] - x[j];
        // The negated test also catches a NaN gap.
        if (! (d > 0.0))
        {
            table[(size_t) k] = y[j];
            continue;
        }
        const double o = (h - x[j]) / d;
        const double o2 = o * o, o3 = o2 * o;
        // At o = 0 the Hermite basis gives exactly y[j], and at o = 1 it gives y[j + 1].
        table[(size_t) k] = (2.0 * o3 - 3.0 * o2 + 1.0) * y[j] + (o3 - 2.0 * o2 + o) * d * slopes[(size_t) j]
                            + (3.0 - 2.0 * o) * o2 * y[j + 1] + (o3 - o2) * d * slopes[(size_t) j + 1];
    }

    firstX = x[0];
    firstY = y[0];
    lastX = x[n - 1];
    lastY = y[n - 1];
}

double SplineTable::lookup (const double at) const noexcept
{
    if (! (at > firstX))
        return firstY;
    if (at >= lastX)
        return lastY;

    // With lowest 0 and 1000 points per unit, at = 0.0025 gives p = 2.5, halfway between entries 2
    // and 3.
    const double p = (at - lowest) * pointsPerUnit;
    const auto i = (int32_t) p;
    // The last entry lies before highest, so the rest is bridged straight to lastY.
    if (i >= tableSize - 1)
    {
        // Between the last entry and the last breakpoint.
        const double entryX = lowest + (tableSize - 1) / pointsPerUnit;
        const double span = lastX - entryX;
        const double a = table[(size_t) tableSize - 1];
        return span > 0.0 ? a + (lastY - a) * (at - entryX) / span : lastY;
    }
    const double a = table[(size_t) i];
    return a + (table[(size_t) i + 1] - a) * (p - i);
}
