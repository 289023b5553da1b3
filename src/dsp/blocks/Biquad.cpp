/*
 * Builds the cookbook low-pass, high-pass and band-pass coefficient sets. Each design turns its
 * corner into an angle through limitedAngle and divides every term by 1 + alpha, so that process
 * runs with an implied a0 of 1.
 */
#include "dsp/blocks/Biquad.h"

#include "dsp/blocks/DspMath.h"

#include <cmath>

double Biquad::limitedAngle (const double cornerHz, const double rate) noexcept
{
    // At 44.1 kHz the highest corner kept is 0.49 x 44100 = 21609 Hz, so a 30 kHz corner is
    // designed as 21609 Hz.
    const double highest = maximumCornerRatio * rate;
    return DspMath::twoPi * (cornerHz < highest ? cornerHz : highest) / rate;
}

Biquad::Coefficients Biquad::lowPass (const double cornerHz, const double rate, const double alphaScale) noexcept
{
    const double w = limitedAngle (cornerHz, rate);
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) * alphaScale;
    const double norm = 1.0 + alpha;
    Coefficients c;
    c.b0 = (1.0 - cosW) / 2.0 / norm;
    c.b1 = (1.0 - cosW) / norm;
    c.b2 = c.b0;
    c.a1 = -2.0 * cosW / norm;
    c.a2 = (1.0 - alpha) / norm;
    return c;
}

Biquad::Coefficients Biquad::highPass (const double cornerHz, const double rate, const double alphaScale) noexcept
{
    const double w = limitedAngle (cornerHz, rate);
    const double cosW = std::cos (w);
    const double alpha = std::sin (w) * alphaScale;
    const double norm = 1.0 + alpha;
    Coefficients c;
    c.b0 = (1.0 + cosW) / 2.0 / norm;
    c.b1 = -(1.0 + cosW) / norm;
    c.b2 = c.b0;
    c.a1 = -2.0 * cosW / norm;
    c.a2 = (1.0 - alpha) / norm;
    return c;
}

Biquad::Coefficients Biquad::bandPass (const double centreHz, const double rate, const double alphaScale) noexcept
{
    const double w = limitedAngle (centreHz, rate);
    const double alpha = std::sin (w) * alphaScale;
    const double norm = 1.0 + alpha;
    Coefficients c;
    // The zeros at DC and Nyquist (b2 = -b0, b1 = 0) give a peak gain of 1 at the centre.
    c.b0 = alpha / norm;
    c.b1 = 0.0;
    c.b2 = -c.b0;
    c.a1 = -2.0 * std::cos (w) / norm;
    c.a2 = (1.0 - alpha) / norm;
    return c;
}
