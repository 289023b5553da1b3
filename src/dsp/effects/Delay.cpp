#include "dsp/effects/Delay.h"

#include "dsp/blocks/FiniteGuard.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>

Delay::Delay (const SampleRateConstants& sampleRateConstants)
    : constants (sampleRateConstants),
      smoother (sampleRateConstants, numSmoothed),
      filter (sampleRateConstants, 48.0, -48.0),
      lineLeft (sampleRateConstants, maximumSeconds, true),
      lineRight (sampleRateConstants, maximumSeconds, true)
{
    gate.setHoldTime (holdSeconds);
    filter.setMode (0);
    reset();
}

void Delay::reset()
{
    lineLeft.prepare();
    lineRight.prepare();
    updateDelayTimes();

    // The spread can hold one side back by half of the longest echo at the current rate. The
    // buffer follows the rate up (it never shrinks), one entry longer than the longest spread.
    const auto needed = (size_t) (constants.sampleRateF * (maximumSeconds * 0.5f)) + 1;
    if (spreadBuffer.size() < needed)
        spreadBuffer.assign (needed, 0.0);
    spreadWriteIndex = 0;
    spreadReadIndex = 0;

    clearLines();
    gate.prepare (constants);
    smoother.takeAllTargets();
    filter.reset();
}

void Delay::clearLines() noexcept
{
    // prepare() clears a line (and settles its glide at the target, which a cleared line may).
    lineLeft.prepare();
    lineRight.prepare();
    std::fill (spreadBuffer.begin(), spreadBuffer.end(), 0.0);
    spreadFresh = (int32_t) spreadBuffer.size();
    lastOutputLeft = lastOutputRight = 0.0;
}

void Delay::forgetHeld() noexcept
{
    lineLeft.forgetStored();
    lineRight.forgetStored();
    spreadFresh = 0;
    lastOutputLeft = lastOutputRight = 0.0;
    filter.reset();
}

void Delay::settleSmoothedValues() noexcept
{
    // The spread length and the filter's coefficients follow the smoothed values at every sample.
    smoother.takeAllTargets();
    lineLeft.settleSmoothedValues();
    lineRight.settleSmoothedValues();
}

int Delay::getMemorySamples() const noexcept
{
    return memorySamples ((double) std::max (lineLeft.getLongestReadDelay(), lineRight.getLongestReadDelay()),
                          0.5 * std::max (smoother.getCurrent (spreadAmount), smoother.getTarget (spreadAmount)));
}

int Delay::getMemorySamplesAtTargets() const noexcept
{
    return memorySamples ((double) std::max (lineLeft.getLongestReadDelayAtTargets(), lineRight.getLongestReadDelayAtTargets()),
                          0.5 * smoother.getTarget (spreadAmount));
}

int Delay::memorySamples (const double longestReadDelay, const double spreadShare) const noexcept
{
    const double spreadSamples = std::min (spreadShare * longestReadDelay, (double) spreadBuffer.size());
    return (int) std::ceil (longestReadDelay + spreadSamples) + 1;
}

void Delay::updateDelayTimes() noexcept
{
    const auto setLine = [] (DelayLine& line, double samples) {
        // A tempo of 0 (or none at all) asks for an endless echo; the line holds its longest.
        if (! (samples < (double) std::numeric_limits<float>::max()))
            samples = (double) std::numeric_limits<float>::max();
        line.setDelaySamples ((float) samples);
    };

    if (syncFlag != 0.0)
    {
        DelayLine* lines[2] { &lineLeft, &lineRight };
        for (int side = 0; side < 2; ++side)
        {
            const double repetitionHz = (double) noteValue[side] / (double) divisor[side] * modifierFactor[side] * tempo / 240.0;
            setLine (*lines[side], constants.sampleRate / repetitionHz);
        }
    }
    else
    {
        const auto samples = (float) (constants.sampleRate * freeDelaySeconds);
        setLine (lineLeft, samples);
        setLine (lineRight, samples);
    }
    rightDelayed = spread > 0.0;
    smoother.setTarget (spreadAmount, std::abs (spread));
}

float Delay::getTargetDelaySamples (int channel) const noexcept
{
    return (channel == 0 ? lineLeft : lineRight).getTargetDelay();
}

void Delay::setTempo (double beatsPerMinute) noexcept
{
    tempo = beatsPerMinute;
    updateDelayTimes();
}

void Delay::setFeedback (double v) noexcept { smoother.setTarget (feedback, 0.8999999761581421 * v); }
void Delay::setFilterCutoffHz (double hz) noexcept { smoother.setTarget (cutoff, hz); }
void Delay::setFilterResonance (double v) noexcept { resonance = (double) (0.8f * (float) v + 0.1f); }

void Delay::setFilterType (int32_t index) noexcept
{
    if (index == lastFilterType)
        return;
    lastFilterType = index;
    filter.setMode (index);
}

void Delay::setStereoSpread (double v) noexcept
{
    spread = (double) (2.0f * (float) v - 1.0f);
    rightDelayed = spread > 0.0;
    smoother.setTarget (spreadAmount, std::abs (spread));
}

void Delay::setTimeMs (double ms) noexcept
{
    freeDelaySeconds = ms * 0.001;
    updateDelayTimes();
}

void Delay::setRateSync (int32_t index) noexcept
{
    syncFlag = index != 3 ? 1.0 : 0.0;
    if (index >= 0 && index <= 2)
    {
        const double factor = index == 0 ? 1.5 : (index == 1 ? 2.0 / 3.0 : 1.0);
        modifierFactor[0] = modifierFactor[1] = factor;
    }
    updateDelayTimes();
}

void Delay::setRateDuration (int32_t index) noexcept
{
    static constexpr int32_t values[] { 4, 8, 16, 32 };
    noteValue[0] = noteValue[1] = values[std::clamp (index, 0, 3)];
    updateDelayTimes();
}

void Delay::setMix (double v) noexcept { smoother.setTarget (mix, v); }

void Delay::process (double* left, double* right, int32_t numSamples) noexcept
{
    // At a slow enough tempo an echo lies beyond the hold: the gate waits for it as well. It
    // closes at a sample by the memory at that sample's start, as in blocks of one sample: while
    // an echo time or the spread glides, the memory falls sample by sample (towards its value at
    // the targets, as no setting changes within a block).
    leastMemory = getMemorySamplesAtTargets();
    gate.setMemorySamples (leastMemory);
    decaysSurelyOpen = gate.getDecaysSurelyOpen();
    // Forgotten samples are asked for only until they have been written over: usually never.
    for (int32_t i = 0; i < numSamples;)
        i = holdsForgotten() ? processFrom<true> (left, right, i, numSamples) : processFrom<false> (left, right, i, numSamples);
}

template <bool Forgetting>
int32_t Delay::processFrom (double* left, double* right, const int32_t from, const int32_t numSamples) noexcept
{
    const auto bufferLength = (int32_t) spreadBuffer.size();
    for (int32_t i = from; i < numSamples; ++i)
    {
        // A decay the least memory cannot keep from closing the gate takes the sample's own.
        if (decaysSurelyOpen == 0 && gate.isActive())
            gate.setMemorySamples (getMemorySamples());
        const double dryL = finiteOrZero (left[i]), dryR = finiteOrZero (right[i]);
        gate.check (dryL, dryR);
        smoother.advanceAll();
        const auto s = [this] (int index) { return smoother.getCurrent (index); };
        // Never longer than the buffer holds, so the read index stays inside it.
        spreadLength = std::min ((int32_t) (s (spreadAmount) * 0.5 * (double) lineLeft.getTargetDelay()), bufferLength - 1);

        if (! gate.isActive())
        {
            left[i] = right[i] = 0.0;
            continue;
        }

        double inL = dryL + s (feedback) * lastOutputLeft;
        double inR = dryR + s (feedback) * lastOutputRight;
        if (lastFilterType > 0)
        {
            filter.updateCoefficients (s (cutoff), resonance);
            filter.processStereoSaturated (inL, inR);
        }

        double yL, yR;
        if constexpr (Forgetting)
        {
            yL = (double) lineLeft.processSampleForgetting ((float) inL);
            yR = (double) lineRight.processSampleForgetting ((float) inR);
        }
        else
        {
            yL = (double) lineLeft.processSample ((float) inL);
            yR = (double) lineRight.processSample ((float) inR);
        }
        lastOutputLeft = yL;
        lastOutputRight = yR;

        double& delayedSide = rightDelayed ? yR : yL;
        spreadBuffer[(size_t) spreadWriteIndex] = delayedSide;
        spreadReadIndex = spreadWriteIndex - spreadLength;
        if (spreadReadIndex < 0)
            spreadReadIndex += bufferLength;
        if (++spreadWriteIndex >= bufferLength)
            spreadWriteIndex = 0;
        if constexpr (Forgetting)
        {
            // A spread of 0 reads the entry just written, the first fresh one.
            spreadFresh = std::min (spreadFresh + 1, bufferLength);
            delayedSide = spreadLength < spreadFresh ? spreadBuffer[(size_t) spreadReadIndex] : 0.0;
        }
        else
        {
            delayedSide = spreadBuffer[(size_t) spreadReadIndex];
        }

        const double dryGain = std::min (2.0 * (1.0 - s (mix)), 1.0);
        const double wetGain = std::min (2.0 * s (mix), 1.0);
        left[i] = dryGain * dryL + wetGain * yL;
        right[i] = dryGain * dryR + wetGain * yR;

        const bool closed = gate.decay();
        gate.check (left[i], right[i]);
        if (decaysSurelyOpen > 0)
        {
            --decaysSurelyOpen;
        }
        else
        {
            gate.setMemorySamples (leastMemory);
            decaysSurelyOpen = gate.getDecaysSurelyOpen();
        }
        if (closed)
        {
            forgetHeld();
            if constexpr (! Forgetting)
                return i + 1;
        }
    }
    return numSamples;
}
