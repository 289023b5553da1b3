/*
 * Builds a windowed sinc of phases × taps points with a zero guard entry after it, then copies it
 * into rows of reversed taps: one row per phase, plus one extra row.
 */
#include "dsp/blocks/PolyphaseSincTable.h"

#include "dsp/blocks/DspMath.h"

#include <cmath>

PolyphaseSincTable::PolyphaseSincTable (int phaseCount, int tapCount)
    : phases (phaseCount), taps (tapCount)
{
    using DspMath::pi;
    const int n = phases * taps;
    raw.assign ((size_t) n + 1, 0.0);
    rearranged.assign ((size_t) (n + taps), 0.0);

    // The sinc peaks at (n - 2) / 2 and crosses zero every phases entries. For example, phases 4
    // and taps 2 give n = 8, with the peak at index 3.
    const double centre = (double) (n - 2) * 0.5;
    for (int i = 0; i < n - 1; ++i)
    {
        const double x = (double) i - centre;
        raw[(size_t) i] = x == 0.0 ? 1.0 : std::sin (pi * x / phases) / (pi * x / phases);
    }
    for (int i = 0; i < n; ++i)
    {
        const double w = 2.0 * pi * (double) i / (double) (n - 1);
        raw[(size_t) i] *= 0.35875 - 0.48829 * std::cos (w) + 0.14128 * std::cos (2.0 * w) - 0.01168 * std::cos (3.0 * w);
    }
    // p reaches the phase count itself, so the last row's final read, phases + (taps - 1) × phases
    // = n, is the guard entry.
    for (int p = 0; p <= phases; ++p)
        for (int t = 0; t < taps; ++t)
            rearranged[(size_t) (p * taps + (taps - 1 - t))] = raw[(size_t) (p + t * phases)];
}
