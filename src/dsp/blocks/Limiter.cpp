#include "dsp/blocks/Limiter.h"

#include "dsp/blocks/TimeConstantWeight.h"

#include <algorithm>
#include <cmath>

namespace
{
// The averaging windows read ring entries p - w + 64 ... p + w + 63 with p up to 128; beyond 64
// the window would leave the 257-entry ring (rates below about 6.8 kHz), below 1 the width
// divides by zero (rates above 441 kHz).
constexpr int minimumHalfWidth = 1;
constexpr int maximumHalfWidth = 64;
} // namespace

Limiter::Limiter (const SampleRateConstants& sampleRateConstants, const int capacity)
    : constants (sampleRateConstants)
{
    resizeLines (std::max (capacity, 2));
    reset (capacity);
}

void Limiter::resizeLines (const int capacity)
{
    bufferCapacity = capacity;
    lineLength = capacity / 2;
    leftLine.assign ((size_t) capacity, 0.0);
    rightLine.assign ((size_t) capacity, 0.0);
}

void Limiter::setAttackTime (const double ms)
{
    attackTime = ms;
    attackCoefficient = 1.0 - timeConstantWeight (ms, constants.sampleRate);
}

void Limiter::setReleaseTime (const double ms)
{
    releaseTime = ms;
    releaseCoefficient = 1.0 - timeConstantWeight (ms, constants.sampleRate);
}

void Limiter::reset (const int minimumCapacity)
{
    lookAheadSamples = std::max (0, (int) (constants.sampleRate * lookAheadSeconds));

    // The lines must hold one frame more than the look-ahead: with N == D the read position
    // w + N - D is the sample just written and the reported look-ahead would not happen.
    const int required = std::max (minimumCapacity, 2 * (lookAheadSamples + 1));
    if (bufferCapacity < required)
        resizeLines (required);

    std::fill (leftLine.begin(), leftLine.end(), 0.0);
    std::fill (rightLine.begin(), rightLine.end(), 0.0);
    ring1.fill (0.0);
    ring2.fill (0.0);
    currentOutputGain = outputGainTarget;
    currentThreshold = thresholdTarget;
    currentMakeUp = makeUpTarget;
    ringPosition = 0;
    writePosition = 0;
    gainReduction = 0.0;
    setAttackTime (attackTime);
    setReleaseTime (releaseTime);

    halfWidth = std::clamp ((int) (10.0 * constants.speedRatio), minimumHalfWidth, maximumHalfWidth);
    fullWidth = 2 * halfWidth;
    reciprocalWidth = 1.0 / fullWidth;
}

void Limiter::process (double* left, double* right) noexcept
{
    const double c = (double) constants.smoothingStepF;
    currentOutputGain -= (currentOutputGain - outputGainTarget) * c;
    currentThreshold -= (currentThreshold - thresholdTarget) * c;
    currentMakeUp -= (currentMakeUp - makeUpTarget) * c;

    const int w = writePosition;
    leftLine[(size_t) (w + lineLength)] = leftLine[(size_t) w] = *left;
    rightLine[(size_t) (w + lineLength)] = rightLine[(size_t) w] = *right;

    // NaN fails the comparison and reads as silence, infinity is held at a finite level, so the
    // gain-reduction state never takes a value it cannot leave.
    const double x = std::min ((std::abs (*left) + std::abs (*right)) * 0.5, 1.0e30);
    double over = (x > 1.0e-16 ? 20.0 * std::log10 (x) : -320.0) - currentThreshold;
    if (over < kneeWidth)
    {
        const double z = (over - kneeWidth) * kneeSharpness;
        over = kneeWidth * (1.0 + (1.0 - 2.0 / (std::exp (2.0 * z) + 1.0)));
    }

    if (over > gainReduction)
        gainReduction -= (gainReduction - over) * attackCoefficient;
    else
        gainReduction -= (gainReduction - over) * releaseCoefficient;

    const int p = ringPosition;
    const int first = p - halfWidth + 64;
    ring1[(size_t) (p + ringMirror)] = ring1[(size_t) p] = gainReduction;
    double sum1 = 0.0;
    for (int j = 0; j < fullWidth; ++j)
        sum1 += ring1[(size_t) (first + j)];
    const double average1 = sum1 * reciprocalWidth;

    ring2[(size_t) (p + ringMirror)] = ring2[(size_t) p] = average1;
    double sum2 = 0.0;
    for (int j = 0; j < fullWidth; ++j)
        sum2 += ring2[(size_t) (first + j)];
    const double average2 = sum2 * reciprocalWidth;
    ringPosition = p < ringMirror ? p + 1 : 0;

    const double reduction = std::pow (10.0, (reciprocalRatio - 1.0) * average2 * 0.05);
    double amount = currentOutputGain * reduction;
    if (automaticMakeUp)
        amount *= std::pow (10.0, currentMakeUp * 0.05);

    const size_t readPosition = (size_t) (w + lineLength - lookAheadSamples);
    *left = amount * leftLine[readPosition];
    *right = amount * rightLine[readPosition];

    if (++writePosition >= lineLength)
        writePosition = 0;
}
