#include "dsp/effects/StepResidualTable.h"

#include "dsp/blocks/DspMath.h"

#include <algorithm>
#include <cmath>

namespace
{
using DspMath::pi;

// The residual at the whole samples 0 to 33. Between them the curve is the band-limited
// (sinc) interpolation of the step these samples describe.
constexpr std::array<double, 34> wholeSampleResidual {
    -1.000000, -1.000000, -0.999959, -0.999323, -0.984299, -0.867455, -0.471197, 0.077195,
    0.167772,  -0.104868, -0.011915, 0.066769,  -0.060847, 0.029583,  0.000681,  -0.018431,
    0.023677,  -0.020402, 0.013567,  -0.006445, 0.000981,  0.002389,  -0.003833, 0.003953,
    -0.003310, 0.002389,  -0.001499, 0.000788,  -0.000320, 0.000053,  0.000043,  -0.000057,
    0.000019,  0.0
};

// The overshoot peak: its grid position and its exact height.
constexpr int peakIndex = 976;
constexpr double peakValue = 0.21258325725736515;

// The last entry held at exactly -1 before the rise, and the first held at exactly 0 at the end.
constexpr int lastFlatIndex = 134;
constexpr int firstSettledIndex = 4223;

double sinc (double x)
{
    return x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
}

double digamma (double x)
{
    double result = 0.0;
    for (; x < 10.0; x += 1.0)
        result -= 1.0 / x;
    const double inv = 1.0 / x, inv2 = inv * inv;
    return result + std::log (x) - 0.5 * inv
           - inv2 * (1.0 / 12.0 - inv2 * (1.0 / 120.0 - inv2 * (1.0 / 252.0 - inv2 * (1.0 / 240.0 - inv2 / 132.0))));
}

// Sum over j >= 1 of sinc (t + j): what the ideal step's infinite run of zeros before the step
// contributes once the residual is written relative to it. For t >= 0 this is
// sin (pi t) / pi x sum (-1)^j / (t + j), and that alternating sum is a difference of digammas.
double leadingTail (double t)
{
    if (t == std::floor (t))
        return 0.0;
    const double alternating = 0.5 * (digamma ((t + 1.0) * 0.5) - digamma ((t + 2.0) * 0.5));
    return std::sin (pi * t) / pi * alternating;
}

// Band-limited interpolation of the residual samples: with the step s[m] (0 before the step,
// 1 from sample 33 on) and the identity sum_m sinc (t - m) = 1, the residual s(t) - 1 becomes a
// finite sum over the 34 residual samples minus the tail of the ideal step's leading zeros.
double bandLimitedResidual (double t)
{
    double sum = 0.0;
    for (size_t m = 0; m < wholeSampleResidual.size(); ++m)
        sum += wholeSampleResidual[m] * sinc (t - (double) m);
    return sum - leadingTail (t);
}

// The envelope E (n) = (-1)^n T (n) of the Nyquist-rate ringing, interpolated between whole
// samples by a Catmull-Rom cubic; T = cos (pi t) E (t) meets every whole sample exactly.
double nyquistEnvelope (double t)
{
    const auto envelopeAt = [] (int n) {
        if (n < 0 || n >= (int) wholeSampleResidual.size())
            return 0.0;
        return ((n & 1) != 0 ? -1.0 : 1.0) * wholeSampleResidual[(size_t) n];
    };
    const int n = (int) std::floor (t);
    const double x = t - n;
    const double p0 = envelopeAt (n - 1), p1 = envelopeAt (n), p2 = envelopeAt (n + 1), p3 = envelopeAt (n + 2);
    return p1 + 0.5 * x * (p2 - p0 + x * (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3 + x * (3.0 * (p1 - p2) + p3 - p0)));
}

// The first part of the rise, from the last flat entry to sample 5, where the step is tiny
// (4e-5 at sample 2) and grows about tenfold per sample: interpolated in the log domain, so it
// rises monotonically from exactly zero with no ringing at all.
double earlyStep (double t)
{
    constexpr double flatEnd = 134.0 / 128.0;
    const auto logStep = [] (int n) { return std::log (wholeSampleResidual[(size_t) n] + 1.0); };
    // Sample 1 still lies on the flat part (log of 0), so the slope at sample 2 looks forward.
    const auto logSlope = [&] (int n) {
        return n <= 2 ? logStep (n + 1) - logStep (n) : 0.5 * (logStep (n + 1) - logStep (n - 1));
    };
    if (t <= flatEnd)
        return 0.0;
    if (t < 2.0)
    {
        // s (2) x^q with q chosen so the log-slope meets the cubic's at sample 2.
        const double x = (t - flatEnd) / (2.0 - flatEnd);
        return (wholeSampleResidual[2] + 1.0) * std::pow (x, logSlope (2) * (2.0 - flatEnd));
    }
    const int n = std::min ((int) std::floor (t), 4);
    const double x = t - n;
    const double y0 = logStep (n), y1 = logStep (n + 1), m0 = logSlope (n), m1 = logSlope (n + 1);
    const double x2 = x * x, x3 = x2 * x;
    return std::exp ((2 * x3 - 3 * x2 + 1) * y0 + (x3 - 2 * x2 + x) * m0 + (-2 * x3 + 3 * x2) * y1 + (x3 - x2) * m1);
}

// Rises smoothly from 0 to 1 over 0..1 with zero slope and curvature at both ends.
double smoothRamp (double x)
{
    x = std::clamp (x, 0.0, 1.0);
    return x * x * x * (10.0 + x * (-15.0 + 6.0 * x));
}
} // namespace

const StepResidualTable::Values& StepResidualTable::values()
{
    static const Values table = build();
    return table;
}

StepResidualTable::Values StepResidualTable::build()
{
    Values table {};
    constexpr double riseStart = 4.0 * pointsPerSample, riseEnd = 5.0 * pointsPerSample;
    constexpr double carrierStart = 20.0 * pointsPerSample, carrierEnd = 21.0 * pointsPerSample;
    constexpr double settleStart = 32.0 * pointsPerSample;

    for (int i = 0; i < size; ++i)
    {
        if (i <= lastFlatIndex || i >= firstSettledIndex)
        {
            table[(size_t) i] = i <= lastFlatIndex ? -1.0 : 0.0;
            continue;
        }
        const double t = (double) i / pointsPerSample;
        const double position = (double) i;

        // The sinc interpolation of the rounded samples ripples by about 1e-5 around the tiny
        // start of the rise; there the log-domain rise takes over, handing back over sample 4 to 5.
        const double toSinc = smoothRamp ((position - riseStart) / (riseEnd - riseStart));
        const double early = toSinc >= 1.0 ? bandLimitedResidual (t)
                                           : -1.0 + earlyStep (t) + (bandLimitedResidual (t) + 1.0 - earlyStep (t)) * toSinc;

        // From sample 21 on the residual alternates in sign at every sample: ringing just below
        // Nyquist, where sinc interpolation of the rounded samples is ill-conditioned and puts
        // large lobes between them. There it is a Nyquist carrier under a smooth envelope.
        const double toCarrier = smoothRamp ((position - carrierStart) / (carrierEnd - carrierStart));
        double value = early;
        if (toCarrier > 0.0)
            value = early + (std::cos (pi * t) * nyquistEnvelope (t) - early) * toCarrier;

        const double settle = 1.0 - smoothRamp ((position - settleStart) / (firstSettledIndex - settleStart));
        table[(size_t) i] = value * settle;
    }

    // The rounding of the sample values leaves the interpolated peak a few 1e-5 off its exact
    // height; a correction shaped sin^2 (pi t) across sample 7 to 8 vanishes, with its slope, at
    // both whole samples and lifts the peak to the exact value without moving any whole sample.
    const double peakT = (double) peakIndex / pointsPerSample;
    const double bumpAtPeak = std::pow (std::sin (pi * peakT), 2.0);
    const double correction = (peakValue - table[(size_t) peakIndex]) / bumpAtPeak;
    for (int i = 7 * pointsPerSample; i <= 8 * pointsPerSample; ++i)
        table[(size_t) i] += correction * std::pow (std::sin (pi * (double) i / pointsPerSample), 2.0);
    table[(size_t) peakIndex] = peakValue;
    return table;
}
