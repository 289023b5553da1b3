#include "dsp/blocks/Compressor.h"

#include "dsp/blocks/TimeConstantWeight.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double levelFloorDb = -320.0;
constexpr double tableScale = 32767.0;

/** Level in dB of a peak, and gain of a level, at tableSize points: the same for every
    compressor, so built once per process (on first use, thread-safely) and shared. */
struct CompressorTables
{
    CompressorTables()
        : level ((size_t) Compressor::tableSize), gain ((size_t) Compressor::tableSize)
    {
        for (int i = 0; i < Compressor::tableSize; ++i)
        {
            const double x = i / tableScale;
            level[(size_t) i] = x > 1.0e-16 ? 20.0 * std::log10 (x) : levelFloorDb;
            gain[(size_t) i] = std::pow (10.0, -2.0 * i / tableScale);
        }
    }

    std::vector<double> level, gain;
};

const CompressorTables& sharedTables()
{
    static const CompressorTables tables;
    return tables;
}
} // namespace

Compressor::Compressor (const SampleRateConstants& sampleRateConstants)
    : constants (sampleRateConstants),
      levelTable (sharedTables().level.data()),
      gainTable (sharedTables().gain.data())
{
    smoothingStep = 0.001 * constants.onePoleScale;
    autoMakeUpStep = 0.002 * constants.onePoleScale;

    leftLine.assign ((size_t) bufferCapacity, 0.0);
    rightLine.assign ((size_t) bufferCapacity, 0.0);
    updateAutomaticMakeUp();
    reset();
}

void Compressor::updateAutomaticMakeUp()
{
    // The fitted curve explodes for thresholds above 0 dB (exp of a large positive number); the
    // make-up of a threshold above full scale is that of 0 dB.
    const double t = std::min (thresholdTarget, 0.0);
    autoMakeUpTarget = std::pow (10.0, 4.369231033325195 * std::exp (67.96981048583984 / (t - 7.620356257120875e-08)) * autoMakeUpScale
                                           - t * reciprocalRatio * 0.05);
}

void Compressor::setThreshold (const double thresholdDb)
{
    thresholdTarget = thresholdDb;
    updateAutomaticMakeUp();
}

void Compressor::setRatio (const double ratio)
{
    if (! (ratio > 0.0))
        return;
    reciprocalRatio = 1.0 / ratio;
    updateAutomaticMakeUp();
}

void Compressor::setAutomaticMakeUpScale (const double scale)
{
    autoMakeUpScale = scale;
    updateAutomaticMakeUp();
}

void Compressor::setAttackTime (const double ms)
{
    attackTime = ms;
    attackCoefficient = timeConstantWeight (ms, constants.sampleRate);
}

void Compressor::setReleaseTime (const double ms)
{
    releaseTime = ms;
    releaseCoefficient = timeConstantWeight (ms, constants.sampleRate);
}

void Compressor::setHoldTime (const double ms)
{
    holdTime = ms;
    holdSamples = std::max (0, (int) (ms * 0.001 * constants.sampleRate));
}

void Compressor::setMakeUpDb (const double makeUpDb)
{
    makeUpTarget = std::pow (10.0, makeUpDb / 20.0);
}

int Compressor::setLookAheadTime (const double seconds)
{
    lookAheadTime = seconds;
    lookAheadSamples = std::max (0, (int) (seconds * constants.sampleRate));
    growLinesFor (lookAheadSamples);
    return lookAheadSamples;
}

void Compressor::reserveLookAheadTime (const double seconds)
{
    growLinesFor (std::max (0, (int) (seconds * constants.sampleRate)));
}

void Compressor::growLinesFor (const int delaySamples)
{
    // The read position w + N - D returns the sample written D frames earlier only while D < N:
    // at D == N it is the sample just written and the look-ahead would silently vanish while it
    // is still reported as latency. The lines therefore hold one frame more than the delay.
    if (delaySamples < lineLength)
        return;

    lineLength = delaySamples + 1;
    bufferCapacity = 2 * lineLength;
    leftLine.assign ((size_t) bufferCapacity, 0.0);
    rightLine.assign ((size_t) bufferCapacity, 0.0);
    writePosition = 0;
}

void Compressor::reset()
{
    setLookAheadTime (lookAheadTime);
    std::fill (leftLine.begin(), leftLine.end(), 0.0);
    std::fill (rightLine.begin(), rightLine.end(), 0.0);
    currentThreshold = thresholdTarget;
    envelope = 0.0;
    writePosition = 0;
    smoothingStep = 0.001 * constants.onePoleScale;
    setAttackTime (attackTime);
    setReleaseTime (releaseTime);
    setHoldTime (holdTime);
    gain = 1.0;
    currentMakeUp = makeUpTarget;
    currentAutoMakeUp = autoMakeUpTarget;
    autoMakeUpStep = (double) (0.002f * constants.onePoleScaleF);
}

void Compressor::detect (const double keyPeak) noexcept
{
    // Written so that a NaN key reads the full-scale entry instead of an undefined index.
    const double clampedPeak = keyPeak < 1.0 ? keyPeak : 1.0;
    const double level = levelTable[(size_t) (int) (clampedPeak * tableScale)];
    const double over = std::max (level - currentThreshold, 0.0);

    const double coefficient = over > envelope ? attackCoefficient : releaseCoefficient;
    envelope = (envelope - over) * coefficient + over;

    // A ratio below 1 would give a negative index; it reduces nothing.
    const int index = std::clamp ((int) ((reciprocalRatio - 1.0) * envelope * (double) -819.2f), 0, tableSize - 1);
    gain = gainTable[(size_t) index];

    if (autoMakeUpEnabled)
    {
        currentAutoMakeUp -= (currentAutoMakeUp - autoMakeUpTarget) * autoMakeUpStep;
        gain *= currentAutoMakeUp;
    }
}

void Compressor::processSample (double* left, double* right, const double* keyLeft, const double* keyRight) noexcept
{
    currentThreshold -= (currentThreshold - thresholdTarget) * smoothingStep;
    currentMakeUp -= (currentMakeUp - makeUpTarget) * smoothingStep;

    const int w = writePosition;
    leftLine[(size_t) (w + lineLength)] = leftLine[(size_t) w] = *left;
    rightLine[(size_t) (w + lineLength)] = rightLine[(size_t) w] = *right;

    detect (std::max (std::abs (*keyLeft), std::abs (*keyRight)));

    const size_t readPosition = (size_t) (w + lineLength - lookAheadSamples);
    *left = leftLine[readPosition] * gain * currentMakeUp;
    *right = rightLine[readPosition] * gain * currentMakeUp;

    if (++writePosition >= lineLength)
        writePosition = 0;
}

void Compressor::processSampleMono (double* sample, const double* key) noexcept
{
    currentThreshold -= (currentThreshold - thresholdTarget) * smoothingStep;
    currentMakeUp -= (currentMakeUp - makeUpTarget) * smoothingStep;

    const int w = writePosition;
    leftLine[(size_t) (w + lineLength)] = leftLine[(size_t) w] = *sample;

    detect (std::abs (*key));
    *sample = leftLine[(size_t) (w + lineLength - lookAheadSamples)] * gain * currentMakeUp;

    if (++writePosition >= lineLength)
        writePosition = 0;
}

void Compressor::processSampleWithoutLookAhead (double& left, double& right) noexcept
{
    currentThreshold -= (currentThreshold - thresholdTarget) * smoothingStep;
    currentMakeUp -= (currentMakeUp - makeUpTarget) * smoothingStep;

    detect (std::max (std::abs (left), std::abs (right)));
    left = left * gain * currentMakeUp;
    right = right * gain * currentMakeUp;
}
