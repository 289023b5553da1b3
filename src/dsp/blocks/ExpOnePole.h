#pragma once

#include "dsp/blocks/DspMath.h"

#include <cmath>

/** The exponential-coefficient one-poles of the analogue-style voices and shared sources:
    coefficient c = exp (-2 pi fc / rate), stable at any corner. They differ from OnePoleFilter
    (a topology-preserving form) in their response, so voices that were tuned on these keep them.

    Audio thread: process per sample; coefficients in setters and prepare. */
namespace ExpOnePole
{
inline double coefficient (const double cornerHz, const double rate) noexcept
{
    return std::exp (-DspMath::twoPi * cornerHz / rate);
}

/** y := (1 - c) x + c y. */
struct LowPass
{
    double process (const double x) noexcept
    {
        y = (1.0 - c) * x + c * y;
        return y;
    }
    void setCorner (const double cornerHz, const double rate) noexcept { c = coefficient (cornerHz, rate); }
    void clear() noexcept { y = 0.0; }

    double c = 0.0;
    double y = 0.0;
};

/** y := (x - x_prev) g + c y with gain g = (1 + c) / 2 (unity at the Nyquist frequency). */
struct HighPass
{
    double process (const double x) noexcept
    {
        y = (x - previousInput) * gain + c * y;
        previousInput = x;
        return y;
    }
    void setCorner (const double cornerHz, const double rate) noexcept
    {
        c = coefficient (cornerHz, rate);
        gain = (1.0 + c) / 2.0;
    }
    void clear() noexcept { y = previousInput = 0.0; }

    double c = 0.0;
    double gain = 0.5;
    double y = 0.0;
    double previousInput = 0.0;
};
} // namespace ExpOnePole
