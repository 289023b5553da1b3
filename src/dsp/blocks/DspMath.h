#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/** Numeric constants and small functions shared by the DSP code, in double precision. */
namespace DspMath
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

/** The coefficients of tanh's rational function, shared with its vector lanes (tanhLanes) so that
    both give the same bits. */
namespace TanhSteps
{
constexpr double rationalLimit = 0.625;
constexpr double p2 = -9.64399179425052238628e-1, p1 = 9.92877231001918586564e1, p0 = 1.61468768441708447952e3;
constexpr double q2 = 1.12811678491632931402e2, q1 = 2.23548839060100448583e3, q0 = 4.84406305325125486048e3;
} // namespace TanhSteps

/** The hyperbolic tangent within 4 units in the last place of the C library's (whose own error is
    about 2), inline: the saturating filters take one per state and sample, and the library's goes
    through expm1 and a call each time. Below 0.625 in magnitude a rational function of x^2
    (Cephes' minimax fit), above it 1 - 2 / (e^2|x| + 1); +-1 from 354 on. Keeps the sign of
    zero and gives not-a-number for not-a-number. Audio thread. */
inline double tanh (double x) noexcept
{
    using namespace TanhSteps;
    const double z = std::abs (x);
    if (z >= rationalLimit)
    {
        if (z > 354.0)
            return x > 0.0 ? 1.0 : -1.0;
        const double t = 1.0 - 2.0 / (std::exp (2.0 * z) + 1.0);
        return x < 0.0 ? -t : t;
    }
    if (x == 0.0)
        return x;
    const double s = x * x;
    const double p = (p2 * s - p1) * s - p0;
    const double q = ((s + q2) * s + q1) * s + q0;
    return x + x * s * (p / q);
}

#if defined(__SSE2__)
/** tanh of two lanes, each lane the bits tanh gives it: the rational function in both lanes at
    once, a lane at or past its limit (rare in the filters that call it) through tanh itself. */
inline __m128d tanhLanes (const __m128d x) noexcept
{
    using namespace TanhSteps;
    const __m128d z = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
    if (_mm_movemask_pd (_mm_cmpge_pd (z, _mm_set1_pd (rationalLimit))) != 0)
    {
        double lanes[2];
        _mm_storeu_pd (lanes, x);
        return _mm_set_pd (tanh (lanes[1]), tanh (lanes[0]));
    }
    const __m128d s = _mm_mul_pd (x, x);
    const __m128d p = _mm_sub_pd (_mm_mul_pd (_mm_sub_pd (_mm_mul_pd (_mm_set1_pd (p2), s), _mm_set1_pd (p1)), s), _mm_set1_pd (p0));
    const __m128d q = _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (s, _mm_set1_pd (q2)), s), _mm_set1_pd (q1)), s),
                                  _mm_set1_pd (q0));
    const __m128d rational = _mm_add_pd (x, _mm_mul_pd (_mm_mul_pd (x, s), _mm_div_pd (p, q)));
    // A zero keeps its sign.
    const __m128d zero = _mm_cmpeq_pd (x, _mm_setzero_pd());
    return _mm_or_pd (_mm_and_pd (zero, x), _mm_andnot_pd (zero, rational));
}
#endif

/** The steps of expm1Reduced, shared with its vector lanes (expm1ReducedLanes) so that both give
    the same bits. */
namespace Expm1Steps
{
constexpr double invLn2 = 1.44269504088896338700e+00;
// ln 2 in two parts, the first with its low bits zero, so that k times it is exact.
constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
// Adding 1.5 * 2^52 rounds to a whole number and leaves it in the low bits of the mantissa.
constexpr double shift = 6755399441055744.0;
// 1 / n! from n = 13 down to n = 2.
constexpr double series[12] { 1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                              1.0 / 362880.0,     1.0 / 40320.0,     1.0 / 5040.0,      1.0 / 720.0,
                              1.0 / 120.0,        1.0 / 24.0,        1.0 / 6.0,         0.5 };
} // namespace Expm1Steps

/** e^x - 1 within 2 units in the last place of the C library's, inline: x = k ln 2 + r with
    |r| <= ln 2 / 2, e^r - 1 by its series to the 13th power (the first term left out is below a
    tenth of a unit), then 2^k (e^r - 1) + (2^k - 1). For x within expm1FastLow .. expm1FastHigh;
    see expm1. */
inline double expm1Reduced (const double x) noexcept
{
    using namespace Expm1Steps;
    const double t = x * invLn2 + shift;
    const double k = t - shift;
    const double r = (x - k * ln2High) - k * ln2Low;
    double q = series[0];
    for (int i = 1; i < 12; ++i)
        q = q * r + series[i];
    const double p = r + (r * r) * q;
    uint64_t bits;
    std::memcpy (&bits, &t, sizeof (bits));
    bits = (bits + 1023) << 52;
    double twoToK;
    std::memcpy (&twoToK, &bits, sizeof (twoToK));
    return twoToK * p + (twoToK - 1.0);
}

#if defined(__SSE2__)
/** expm1Reduced of two values side by side: the same steps in each lane, so the same bits. */
inline __m128d expm1ReducedLanes (const __m128d x) noexcept
{
    using namespace Expm1Steps;
    const __m128d shiftLanes = _mm_set1_pd (shift);
    const __m128d t = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (invLn2)), shiftLanes);
    const __m128d k = _mm_sub_pd (t, shiftLanes);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (k, _mm_set1_pd (ln2High))), _mm_mul_pd (k, _mm_set1_pd (ln2Low)));
    __m128d q = _mm_set1_pd (series[0]);
    for (int i = 1; i < 12; ++i)
        q = _mm_add_pd (_mm_mul_pd (q, r), _mm_set1_pd (series[i]));
    const __m128d p = _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r), q));
    const __m128d twoToK = _mm_castsi128_pd (_mm_slli_epi64 (_mm_add_epi64 (_mm_castpd_si128 (t), _mm_set1_epi64x (1023)), 52));
    return _mm_add_pd (_mm_mul_pd (twoToK, p), _mm_sub_pd (twoToK, _mm_set1_pd (1.0)));
}
#endif

/** Where expm1Reduced holds: below it e^x - 1 rounds to -1, above it 2^k would overflow. */
constexpr double expm1FastLow = -40.0, expm1FastHigh = 709.0;

/** e^x - 1 within 2 units in the last place of the C library's (a zero comes out +0); -1 below
    expm1FastLow, the library's own above expm1FastHigh and for not-a-number. Audio thread. */
inline double expm1 (const double x) noexcept
{
    if (x >= expm1FastLow && x <= expm1FastHigh)
        return expm1Reduced (x);
    if (x < expm1FastLow)
        return -1.0;
    return std::expm1 (x);
}
/** The sine of x within 2 units in the last place of the C library's, for |x| up to
    sinReducedRange: x = k pi / 2 + r with |r| <= pi / 4 (pi / 2 in three parts, each product with
    k exact), then sin or cos of r by its series, whose first term left out is below a
    thousandth of a unit. */
constexpr double sinReducedRange = 64.0;

inline double sinReduced (const double x) noexcept
{
    if (x == 0.0)
        return x; // keeps the sign of zero, which the series would lose
    constexpr double twoOverPi = 6.36619772367581382433e-01;
    constexpr double halfPi1 = 1.5707963267341256, halfPi2 = 6.077100506303966e-11, halfPi3 = 2.0222662487959506e-21;
    constexpr double shift = 6755399441055744.0;
    const double k = (x * twoOverPi + shift) - shift;
    const double r = ((x - k * halfPi1) - k * halfPi2) - k * halfPi3;
    const double r2 = r * r;
    const int quadrant = (int) k & 3;
    // The series in powers of r^2 taken in pairs (Estrin's scheme): an LFO's samples wait on
    // the sine's latency, which a single chain of multiply-adds would make four times as long.
    const double r4 = r2 * r2, r8 = r4 * r4;
    double value;
    if ((quadrant & 1) == 0)
    {
        // sin r = r + r^3 (-1/3! + r^2/5! - ... + r^14/17!); the next term is below 2e-19 of it.
        const double p0 = -1.0 / 6.0 + r2 * (1.0 / 120.0), p1 = -1.0 / 5040.0 + r2 * (1.0 / 362880.0);
        const double p2 = -1.0 / 39916800.0 + r2 * (1.0 / 6227020800.0), p3 = -1.0 / 1307674368000.0 + r2 * (1.0 / 355687428096000.0);
        const double q = (p0 + r4 * p1) + r8 * (p2 + r4 * p3);
        value = r + r * r2 * q;
    }
    else
    {
        // cos r = 1 - r^2/2 + r^4 (1/4! - r^2/6! + ... + r^12/16!); the next term is below 4e-18.
        const double p0 = 1.0 / 24.0 - r2 * (1.0 / 720.0), p1 = 1.0 / 40320.0 - r2 * (1.0 / 3628800.0);
        const double p2 = 1.0 / 479001600.0 - r2 * (1.0 / 87178291200.0), p3 = 1.0 / 20922789888000.0;
        const double q = (p0 + r4 * p1) + r8 * (p2 + r4 * p3);
        value = 1.0 - 0.5 * r2 + r4 * q;
    }
    return quadrant >= 2 ? -value : value;
}

/** The sine of x rounded to single precision, with the very bits of (float) std::sin (x): an LFO
    takes one a sample and rounds it to float, and the library's call was most of its cost.
    sinReduced rounded, except where it lies so near the midpoint of two floats that the library's
    could round the other way (the two are far closer than the 2^-44 of the magnitude allowed
    here): there, and beyond sinReducedRange, the library's. That is about one call in half a
    million. Audio thread. */
inline float sinToFloat (const double x) noexcept
{
    if (! (std::abs (x) <= sinReducedRange))
        return (float) std::sin (x);
    const double value = sinReduced (x);
    const double margin = std::abs (value) * 0x1p-44;
    const float rounded = (float) value;
    if ((float) (value - margin) == rounded && (float) (value + margin) == rounded)
        return rounded;
    return (float) std::sin (x);
}
} // namespace DspMath
