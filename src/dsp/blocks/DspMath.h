#pragma once

/** Numeric constants shared by the DSP code, in double precision. */
namespace DspMath
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
} // namespace DspMath
