#include "dsp/blocks/LevelMeter.h"

#include "dsp/blocks/MeterScale.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

LevelMeter::LevelMeter (const SampleRateConstants& sampleRateConstants, const MeterScale& meterScale) noexcept
    : constants (sampleRateConstants), scale (meterScale)
{
}

void LevelMeter::update (double value) noexcept
{
    last = scale.getPosition (value);
    held = nextHeld (held, last, (double) constants.meterDecayF, scale.getFloor());
}

void LevelMeter::update (const double* values, const int n) noexcept
{
    if (n <= 0)
        return;
    // The same steps as one update per value, with the state kept local over the run.
    const double decay = (double) constants.meterDecayF;
    const double floor = scale.getFloor();
    double h = held, position = last;
    for (int i = 0; i < n; ++i)
    {
        position = scale.getPosition (values[i]);
        h = nextHeld (h, position, decay, floor);
    }
    last = position;
    held = h;
}

void LevelMeter::updateRepeated (const double value, const int n) noexcept
{
    if (n <= 0)
        return;
    const double decay = (double) constants.meterDecayF;
    const double floor = scale.getFloor();
    const double position = scale.getPosition (value);
    double h = held;
    for (int i = 0; i < n; ++i)
    {
        const double next = nextHeld (h, position, decay, floor);
        if (next == h)
            break;
        h = next;
    }
    last = position;
    held = h;
}

void LevelMeter::updatePair (LevelMeter& first, const double* firstValues, LevelMeter& second, const double* secondValues,
                             const int n) noexcept
{
    if (n <= 0)
        return;
    if (firstValues == nullptr && secondValues == nullptr)
    {
        first.updateRepeated (0.0, n);
        second.updateRepeated (0.0, n);
        return;
    }
    const double firstDecay = (double) first.constants.meterDecayF, secondDecay = (double) second.constants.meterDecayF;
    const double firstFloor = first.scale.getFloor(), secondFloor = second.scale.getFloor();
    // The held step z (max (h, p) d), with z zeroing what lies below the floor, equals
    // max (z (h d), z (p d)): rounding a product and z both keep order. And h = z (u) for the
    // unfloored u := max (u d, z (p d)), since z (p d) is 0 or past the floor. So the steps that
    // wait on each other are a product and a maximum, and z is taken once at the end; the table
    // reads are clamped without a branch. The same bits as the steps one by one.
    double u1 = first.held, u2 = second.held;
    double lastIndex1 = 0.0, lastIndex2 = 0.0;
    const double lastEntry1 = (double) (first.scale.getSize() - 1), lastEntry2 = (double) (second.scale.getSize() - 1);
#if defined(__SSE2__)
    // Both meters in the two lanes of a vector, each lane the steps of its meter alone. The clamp
    // of an index is max (i, 0), which also sends not-a-number to 0, then min (i, last entry).
    const __m128d half = _mm_set_pd (second.scale.getHalf(), first.scale.getHalf());
    const __m128d scaleLanes = _mm_set_pd (second.scale.getScale(), first.scale.getScale());
    const __m128d lastEntries = _mm_set_pd (lastEntry2, lastEntry1);
    const __m128d decays = _mm_set_pd (secondDecay, firstDecay);
    const __m128d floors = _mm_set_pd (secondFloor, firstFloor);
    const __m128d zero = _mm_setzero_pd();
    __m128d u = _mm_set_pd (u2, u1), index = zero;
    for (int j = 0; j < n; ++j)
    {
        const __m128d x = _mm_set_pd (secondValues != nullptr ? secondValues[j] : 0.0, firstValues != nullptr ? firstValues[j] : 0.0);
        index = _mm_add_pd (_mm_div_pd (_mm_mul_pd (x, half), scaleLanes), half);
        const __m128i entries = _mm_cvttpd_epi32 (_mm_min_pd (_mm_max_pd (index, zero), lastEntries));
        const __m128d steps = _mm_mul_pd (_mm_set_pd (second.scale.getEntry (_mm_cvtsi128_si32 (_mm_shuffle_epi32 (entries, 1))),
                                                      first.scale.getEntry (_mm_cvtsi128_si32 (entries))),
                                          decays);
        u = _mm_max_pd (_mm_and_pd (_mm_cmpge_pd (steps, floors), steps), _mm_mul_pd (u, decays));
    }
    double lanes[2];
    _mm_storeu_pd (lanes, u);
    u1 = lanes[0];
    u2 = lanes[1];
    _mm_storeu_pd (lanes, index);
    lastIndex1 = lanes[0];
    lastIndex2 = lanes[1];
#else
    const auto entryAt = [] (double index, double lastEntry) { return index >= 0.0 ? (int) std::min (index, lastEntry) : 0; };
    // In pieces: first the table indices of the piece, which owe nothing to the held peaks (their
    // divisions then run side by side), then the positions and the held steps in order.
    constexpr int piece = 64;
    double index1[piece], index2[piece];
    const auto indicesOf = [] (const MeterScale& scale, const double* values, double* indices, int count) {
        if (values == nullptr)
            std::fill (indices, indices + count, scale.getIndex (0.0));
        else
            for (int j = 0; j < count; ++j)
                indices[j] = scale.getIndex (values[j]);
    };
    for (int done = 0; done < n; done += piece)
    {
        const int count = std::min (piece, n - done);
        indicesOf (first.scale, firstValues != nullptr ? firstValues + done : nullptr, index1, count);
        indicesOf (second.scale, secondValues != nullptr ? secondValues + done : nullptr, index2, count);
        for (int j = 0; j < count; ++j)
        {
            const double step1 = first.scale.getEntry (entryAt (index1[j], lastEntry1)) * firstDecay;
            const double step2 = second.scale.getEntry (entryAt (index2[j], lastEntry2)) * secondDecay;
            u1 = std::max (u1 * firstDecay, step1 >= firstFloor ? step1 : 0.0);
            u2 = std::max (u2 * secondDecay, step2 >= secondFloor ? step2 : 0.0);
        }
        lastIndex1 = index1[count - 1];
        lastIndex2 = index2[count - 1];
    }
#endif
    const double p1 = first.scale.getPositionAtIndex (lastIndex1), p2 = second.scale.getPositionAtIndex (lastIndex2);
    const double h1 = u1 < firstFloor ? 0.0 : u1, h2 = u2 < secondFloor ? 0.0 : u2;
    first.last = p1;
    first.held = h1;
    second.last = p2;
    second.held = h2;
}
