#pragma once

#include <cmath>

/** Numeric constants and small functions shared by the DSP code, in double precision. */
namespace DspMath
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

/** The hyperbolic tangent within 4 units in the last place of the C library's (whose own error is
    about 2), inline: the saturating filters take one per state and sample, and the library's goes
    through expm1 and a call each time. Below 0.625 in magnitude a rational function of x^2
    (Cephes' minimax fit), above it 1 - 2 / (e^2|x| + 1); +-1 from 354 on. Keeps the sign of
    zero and gives not-a-number for not-a-number. Audio thread. */
inline double tanh (double x) noexcept
{
    const double z = std::abs (x);
    if (z >= 0.625)
    {
        if (z > 354.0)
            return x > 0.0 ? 1.0 : -1.0;
        const double t = 1.0 - 2.0 / (std::exp (2.0 * z) + 1.0);
        return x < 0.0 ? -t : t;
    }
    if (x == 0.0)
        return x;
    const double s = x * x;
    const double p = (-9.64399179425052238628e-1 * s - 9.92877231001918586564e1) * s - 1.61468768441708447952e3;
    const double q = ((s + 1.12811678491632931402e2) * s + 2.23548839060100448583e3) * s + 4.84406305325125486048e3;
    return x + x * s * (p / q);
}
} // namespace DspMath
