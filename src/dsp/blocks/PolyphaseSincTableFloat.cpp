/*
 * Single-precision version of the same table, with phase and tap counts forced to at least 1. It
 * has no guard entry and no extra row, so both arrays hold exactly n values.
 */
#include "dsp/blocks/PolyphaseSincTableFloat.h"

#include "dsp/blocks/DspMath.h"

#include <algorithm>
#include <cmath>

PolyphaseSincTableFloat::PolyphaseSincTableFloat (const int numPhases, const int numTaps)
    : phases (std::max (1, numPhases)), taps (std::max (1, numTaps))
{
    using DspMath::pi;
    const int n = phases * taps;
    raw.assign ((size_t) n, 0.0f);
    rearranged.assign ((size_t) n, 0.0f);

    // Half-way between two entries when n is odd.
    const double centre = (n - 2) / 2.0;
    // The loop stops at n - 2; entry n - 1 is set to 0 below and stays 0 after windowing.
    for (int i = 0; i <= n - 2; ++i)
    {
        const double x = i - centre;
        const double arg = pi * x / phases;
        raw[(size_t) i] = x == 0.0 ? 1.0f : (float) (std::sin (arg) / arg);
    }
    raw[(size_t) n - 1] = 0.0f;

    // A one-entry table has no window span; its single value is the last entry, 0.
    const double span = std::max (1, n - 1);
    // Applies a four-term cosine window across entries 0 .. n - 1. With a span of n - 1, both end
    // entries reach angle 0 and 2π and so take the same window value.
    for (int i = 0; i < n; ++i)
    {
        const double t = 2.0 * pi * i / span;
        const double window = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2.0 * t) - 0.01168 * std::cos (3.0 * t);
        raw[(size_t) i] *= (float) window;
    }

    // There are only phases rows here. The highest index read, (phases - 1) + (taps - 1) × phases,
    // is n - 1, which stays within raw.
    for (int p = 0; p < phases; ++p)
        for (int t = 0; t < taps; ++t)
            rearranged[(size_t) (p * taps + (taps - 1 - t))] = raw[(size_t) (p + t * phases)];
}
