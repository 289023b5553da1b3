/*
 * Recomputes every derived constant from one new rate, writing each double and then its
 * single-precision copy. Any check that fails returns before a single field changes.
 */
#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>

bool SampleRateConstants::setSampleRate (const double rate)
{
    // An unordered comparison (a NaN on either side) counts as "no change".
    if (! (rate < sampleRate || rate > sampleRate))
        return false;

    // Zero, negative and infinite rates are rejected here. The sampleRate of -1 it starts with
    // means the first valid rate always counts as a change.
    if (! (rate > 0.0) || ! std::isfinite (rate))
        return false;

    const double r = rate;
    sampleRate = r;
    sampleRateF = (float) r;
    samplePeriod = 1.0 / r;
    samplePeriodF = (float) samplePeriod;
    halfSamplePeriod = 0.5 / r;
    rateRatio = r * 2.2675736961451248e-05;
    rateRatioF = (float) rateRatio;

    // At 44100 this is 2 x (1 - 0.5) = 1, and at 88200 it is 2 x (1 - 0.5^0.5), about 0.586.
    const double k = 2.0 * (1.0 - std::pow (0.5, 44100.0 / r));
    k44 = k;
    k44F = (float) k;
    // 1 at 44100 and 0.5 at 88200.
    speedRatio = (1.0 / r) * 44100.0;
    octaveRatio = std::pow (2.0, 44100.0 / r) - 1.0;
    // octaveRatio rounded through single precision and held as a double.
    octaveRatioRounded = (double) (float) octaveRatio;

    k44Cubed = k * k * k;
    k44CubedF = (float) k44Cubed;
    nyquist = r * 0.5;
    nyquistF = (float) nyquist;
    smoothingStep = k * 0.002;
    smoothingStepF = (float) smoothingStep;
    fastStepF = (float) (k * 0.005);
    meterDecay = 1.0 - k * 0.0001;
    meterDecayF = (float) meterDecay;
    slowDecay = 1.0 - k * 0.00003;
    slowDecayF = (float) slowDecay;
    halfMsStepF = (float) (k * 0.0005);
    samplesPerMsF = sampleRateF * 0.001f;
    samplesPerMs = r * 0.001;
    smoothingStep2 = k * 0.002;
    smoothingStep2F = (float) smoothingStep2;

    const double n = k * 0.00010257588085804681 / (1.0 - std::exp (-0.00010258114212350273 / rateRatio));
    onePoleNorm = n;
    onePoleNormF = (float) n;
    invOnePoleNorm = 1.0 / n;
    invOnePoleNormF = (float) invOnePoleNorm;
    onePoleScale = k / n;
    onePoleScaleF = (float) onePoleScale;
    return true;
}
