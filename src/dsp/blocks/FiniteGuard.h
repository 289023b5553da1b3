#pragma once

#include <cmath>

/** A non-finite sample (a host fault, or an upstream one) is taken as silence at an effect's
    input, so that no filter state, line or feedback path is poisoned by it. */
inline double finiteOrZero (double x) noexcept
{
    return std::isfinite (x) ? x : 0.0;
}
