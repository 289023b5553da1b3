/*
 * Samples a subclass's exact curve and its inverse at 1000 points, takes slopes from neighbouring
 * points, and resamples each into a uniformly spaced table by cubic Hermite interpolation. Later
 * lookups then need one table read and a linear blend. buildTables() builds the value table over
 * positions 0..1 and the normalised table over the plain values from computeValue(0) to
 * computeValue(1), then frees the work arrays.
 */
#include "parameters/InterpolatedFloatParameterWrapper.h"

#include <cmath>

namespace
{
constexpr int points = InterpolatedFloatParameterWrapper::LookupTable::pointCount;

// Spacing of the sample points: i x 0.001001001 makes point 999 land on 1.0.
constexpr float pointSpacing = 0.001001001f;
} // namespace

//==============================================================================
InterpolatedFloatParameterWrapper::LookupTable::LookupTable()
    : slopes ((size_t) pointCount, 0.0f)
{
}

void InterpolatedFloatParameterWrapper::LookupTable::build (const float* x, const float* y)
{
    const int n = pointCount;

    // Start from opposite extremes so that the first point sets both bounds.
    minimumX = 1e15f;
    maximumX = -1e15f;
    bool ascending = true;
    for (int i = 0; i < n; ++i)
    {
        maximumX = std::max (maximumX, x[i]);
        minimumX = std::min (minimumX, x[i]);
        if (i > 0 && x[i] < x[i - 1])
            ascending = false;
    }

    // The end slopes are one-sided differences; each inner slope is the central difference across
    // both neighbours.
    slopes[0] = (y[1] - y[0]) / (x[1] - x[0]);
    slopes[(size_t) n - 1] = (y[n - 1] - y[n - 2]) / (x[n - 1] - x[n - 2]);
    for (int i = 1; i < n - 1; ++i)
        slopes[(size_t) i] = (y[i + 1] - y[i - 1]) / (x[i + 1] - x[i - 1]);

    const float range = maximumX - minimumX;
    // Example: x over 0..1 gives ceil(999.99994) = 1000 entries. A plain range of 19980 would need
    // far more, so the size stays 2048 and step becomes 2048 / 19980, about 0.1025 entries per
    // unit.
    const float cells = std::ceil (range * step);
    if (cells > float (maximumSize))
    {
        size = maximumSize;
        step = float (maximumSize) / range;
    }
    else
    {
        size = cells >= 0.0f ? int (cells) : 0; // a NaN range gives an empty table
    }

    table.assign ((size_t) size, 0.0f);

    int hint = 0;
    for (int e = 0; e < size; ++e)
    {
        // Entry e sits at x = minimumX + e / step.
        const float h = float (e) / step + minimumX;

        // For ascending points the interval only moves forward, so the search resumes where the
        // previous entry found its own; otherwise it starts over and takes the first match.
        int j = ascending ? hint : 0;
        // Intervals are half-open, [x[j], x[j+1]), so an h equal to the last point matches none.
        while (j < n - 1 && ! (x[j] <= h && h < x[j + 1]))
            ++j;
        if (j >= n - 1)
            continue; // no interval holds h: the entry stays 0

        hint = j;
        const float d = x[j + 1] - x[j];
        // o is the fraction across the interval. The four terms weight the two end values and the
        // two end slopes, the slopes scaled by the width d.
        const float o = (h - x[j]) / d;
        const float o2 = o * o;
        const float o3 = o2 * o;
        table[(size_t) e] = (2.0f * o3 - 3.0f * o2 + 1.0f) * y[j]
                            + (o3 - 2.0f * o2 + o) * d * slopes[(size_t) j]
                            + (3.0f - 2.0f * o) * o2 * y[j + 1]
                            + (o3 - o2) * d * slopes[(size_t) j + 1];
    }

    firstX = x[0];
    firstY = y[0];
    lastX = x[n - 1];
    lastY = y[n - 1];
}

float InterpolatedFloatParameterWrapper::LookupTable::lookup (float x) const noexcept
{
    // Written as a negation so that a NaN x also returns firstY.
    if (! (x > firstX))
        return firstY;
    // The ends come from the first and last points, which match minimumX and maximumX for
    // ascending points.
    if (x >= lastX || size == 0)
        return lastY;

    const float u = (x - minimumX) * step;
    // Rounding can carry u onto the entry one past the table: read the last entry instead.
    const int i = juce::jlimit (0, size - 1, int (std::floor (u)));
    if (i >= size - 1)
        return table[(size_t) size - 1];

    const float a = table[(size_t) i];
    // Example: u = 10.25 blends a quarter of the way from entry 10 toward entry 11.
    return a + (table[(size_t) i + 1] - a) * (u - float (i));
}

//==============================================================================
InterpolatedFloatParameterWrapper::InterpolatedFloatParameterWrapper()
    : valueX ((size_t) points, 0.0f),
      valueY ((size_t) points, 0.0f),
      normalisedX ((size_t) points, 0.0f),
      normalisedY ((size_t) points, 0.0f)
{
}

void InterpolatedFloatParameterWrapper::buildTables()
{
    // A second call does nothing; the work arrays were freed after the first.
    if (ready)
        return;

    for (int i = 0; i < points; ++i)
    {
        valueX[(size_t) i] = float (i) * pointSpacing;
        valueY[(size_t) i] = computeValue (valueX[(size_t) i]);
    }
    valueTable.build (valueX.data(), valueY.data());

    // The inverse is sampled across the plain range the value curve reaches. For a curve from 20
    // to 20000, the points step by 19980 × 0.001001001, about 20 units.
    const float a = computeValue (0.0f);
    const float b = computeValue (1.0f);
    for (int i = 0; i < points; ++i)
    {
        normalisedX[(size_t) i] = float (i) * pointSpacing * (b - a) + a;
        normalisedY[(size_t) i] = computeNormalised (normalisedX[(size_t) i]);
    }
    normalisedTable.build (normalisedX.data(), normalisedY.data());

    for (auto* work : { &valueX, &valueY, &normalisedX, &normalisedY })
    {
        work->clear();
        // shrink_to_fit asks for the memory back; clear alone keeps the capacity.
        work->shrink_to_fit();
    }
    ready = true;
}
