#pragma once

#include <cmath>

/** The weight an envelope follower gives its old value for a time constant of ms milliseconds
    (the new value gets one minus it). Before the first sample rate is known the product is not
    positive; the weight is then 0 and the follower takes the new value at once, instead of
    computing exp of a positive number. Safe on the audio thread. */
inline double timeConstantWeight (const double ms, const double sampleRate) noexcept
{
    const double samples = ms * sampleRate;
    return samples > 0.0 ? std::exp (-1000.0 / samples) : 0.0;
}
