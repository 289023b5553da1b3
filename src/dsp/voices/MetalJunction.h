#pragma once

#include "dsp/blocks/DspMath.h"
#include "dsp/blocks/HalfBandStage.h"

#include <cmath>

/** The exponential junction of the metallic voices: a transistor amplifier driven by an
    envelope, fed with the band-passed metallic sum at twice the host rate. One step with input
    x, envelope o and the shape's scale K, coefficient j, leak w1, weight w2 and floor q:

        u = j o (z / (e^z - 1) - 1), z = K x
        v := 0.01 o^4 + 0.05 o + (1 - w1 b) v + w2 u;  v := q v when v < 0

    with b the one-pole scale of the doubled rate. The state v lives between samples and notes.

    Audio thread: curve, step and takeCurves allocate nothing. */
struct MetalJunction
{
    struct Shape
    {
        double scale;       // K
        double coefficient; // j
        double leak;        // w1
        double weight;      // w2
        double floor;       // q
    };

    /** The hats' junction and the cymbal's two upper paths. */
    static constexpr Shape hat { 1000.0, -0.002, 0.3, 1.7, 0.01 };
    /** The cymbal's lower path. */
    static constexpr Shape cymbalLow { 300.0, -0.01, 0.1, 0.7, 0.1 };

    /** Below this |z| the curve takes its limit (z / (e^z - 1) -> 1, so 0 after the - 1). */
    static constexpr double limitThreshold = 1e-12;

    /** z / (e^z - 1) - 1. e^z - 1 is exactly 0 for |z| below about 1e-16 and z / (e^z - 1) is 0/0
        at z = 0 (denormal inputs read as 0 on the audio thread), and an inf or NaN here would
        stay in v for good: expm1 keeps the quotient exact down to the threshold, where the
        limit is within 1e-12 of it. Large z gives e^z = inf and the curve's limit -1. The inline
        expm1 is within 2 units in the last place of the library's: the voices take two to six
        curves per host sample, and the library's call was the largest part of their cost. */
    static double curve (const double z) noexcept
    {
        if (! (std::abs (z) >= limitThreshold))
            return 0.0;
        return z / DspMath::expm1 (z) - 1.0;
    }

    /** curve of each of count values, in place: two at a time where both take the inline
        expm1's main range, with the same bits as one at a time. */
    static void curvesInPlace (double* const values, const int count) noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        const __m128d low = _mm_set1_pd (DspMath::expm1FastLow), high = _mm_set1_pd (DspMath::expm1FastHigh);
        const __m128d threshold = _mm_set1_pd (limitThreshold), signBit = _mm_set1_pd (-0.0), one = _mm_set1_pd (1.0);
        for (; i + 2 <= count; i += 2)
        {
            const __m128d z = _mm_loadu_pd (values + i);
            // Every comparison is false for not-a-number, which then takes the one-at-a-time path.
            const __m128d inRange = _mm_and_pd (_mm_cmpge_pd (z, low), _mm_cmple_pd (z, high));
            const __m128d pastLimit = _mm_cmpge_pd (_mm_andnot_pd (signBit, z), threshold);
            if (_mm_movemask_pd (_mm_and_pd (inRange, pastLimit)) == 3)
            {
                _mm_storeu_pd (values + i, _mm_sub_pd (_mm_div_pd (z, DspMath::expm1ReducedLanes (z)), one));
            }
            else
            {
                values[i] = curve (values[i]);
                values[i + 1] = curve (values[i + 1]);
            }
        }
#endif
        for (; i < count; ++i)
            values[i] = curve (values[i]);
    }

    /** One step with a curve value already taken for this input (the cymbal's two upper paths
        share one); returns the new state. */
    double step (const double curveValue, const double envelope, const Shape& shape, const double b) noexcept
    {
        const double u = shape.coefficient * envelope * curveValue;
        const double o2 = envelope * envelope;
        v = 0.01 * o2 * o2 + 0.05 * envelope + (1.0 - shape.leak * b) * v + shape.weight * u;
        if (v < 0.0)
            v *= shape.floor;
        return v;
    }

    /** One step on input x. */
    double process (const double x, const double envelope, const Shape& shape, const double b) noexcept
    {
        return step (curve (shape.scale * x), envelope, shape, b);
    }

    /** The most host samples whose curve values a voice takes ahead at a time. */
    static constexpr int curveChunk = 32;

    /** The curve values of the next n host samples of `band` (n at most curveChunk), doubled in
        rate by a copy of `upsampler` (which itself stays where it is): curves[2 i + k] is the
        curve of doubled sample k of host sample i, as process would take it. A voice takes them
        ahead of its steps, which then run without a library call among them. */
    static void takeCurves (HalfBandStage upsampler, const double* band, const int n, const Shape& shape, double* curves) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const auto doubledSamples = upsampler.upsample (band[i]);
            curves[2 * i] = shape.scale * doubledSamples[0];
            curves[2 * i + 1] = shape.scale * doubledSamples[1];
        }
        curvesInPlace (curves, 2 * n);
    }

    double v = 0.0;
};
