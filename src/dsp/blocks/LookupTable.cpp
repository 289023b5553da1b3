/*
 * Samples the function once, at construction, into the table that lookup interpolates. The upper
 * bound is stored here but plays no part in filling the table.
 */
#include "dsp/blocks/LookupTable.h"

#include <algorithm>

LookupTable::LookupTable (const int numValues, const double pointsPerUnitIn, const double lowerBound,
                          const double upperBound, const std::function<double (double)>& function)
    : count (std::max (numValues, 1)),
      values ((size_t) count),
      pointsPerUnit (pointsPerUnitIn),
      x0 (lowerBound),
      x1 (upperBound)
{
    // Entry i sits at x0 + i / pointsPerUnit. For example, 4 points per unit from 0 gives 0, 0.25,
    // 0.5, and so on.
    for (int i = 0; i < count; ++i)
        values[(size_t) i] = function (x0 + (double) i / pointsPerUnit);
}
