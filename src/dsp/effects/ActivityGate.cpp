#include "dsp/effects/ActivityGate.h"

#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ActivityGate::prepare (const SampleRateConstants& constants) noexcept
{
    decayCoefficient = 1.0 - 0.0004 * (double) constants.onePoleScaleF;
    samplePeriod = constants.samplePeriod;
    quietLevel = std::pow (decayCoefficient, (double) memorySamples);
}

void ActivityGate::setMemorySamples (int numSamples) noexcept
{
    numSamples = std::max (numSamples, 0);
    if (numSamples == memorySamples)
        return;
    memorySamples = numSamples;
    // Within longestMemorySeconds (the Delay's 36 s the longest) this stays a normal double.
    quietLevel = std::pow (decayCoefficient, (double) memorySamples);
}

bool ActivityGate::decay() noexcept
{
    level[0] *= decayCoefficient;
    level[1] *= decayCoefficient;
    if (level[0] < threshold && level[1] < threshold)
    {
        silenceSeconds += samplePeriod;
        if (silenceSeconds >= holdTimeSeconds && std::max (level[0], level[1]) <= quietLevel)
        {
            const bool wasActive = isActive();
            active[0] = active[1] = false;
            return wasActive;
        }
    }
    return false;
}

bool ActivityGate::staysActiveFor (int numSamples) const noexcept
{
    // Checks only raise the levels. A margin of two covers the rounding of the decays taken one
    // by one against the power taken at once.
    return isActive()
           && std::max (level[0], level[1]) * std::pow (decayCoefficient, (double) std::max (numSamples, 0)) >= 2.0 * threshold;
}

int ActivityGate::getDecaysSurelyOpen() const noexcept
{
    // A close needs the louder level below the threshold and at or below the quiet level: above
    // either it stays open. The decays taken one by one round apart from the power taken at once
    // by far less than the margin (some 1e-11 of the level over the longest memory); a small one
    // leaves the stretch before a close that must run a sample at a time a few samples long.
    if (! isActive())
        return 0;
    const double louder = std::max (level[0], level[1]);
    const auto decaysAbove = [this, louder] (double bound) {
        const double floor = (1.0 + 1.0e-9) * bound;
        return louder >= floor ? std::floor (std::log (floor / louder) / std::log (decayCoefficient)) : 0.0;
    };
    const double byLevels = decaysAbove (std::min (threshold, quietLevel));
    // The timer grows only at decays that leave both levels below the threshold, by one period
    // each: it reaches the hold no sooner than that many periods after the levels have fallen.
    // Its sums drift from the periods counted at once by far less than the sample left out.
    const double periodsToHold = (holdTimeSeconds - silenceSeconds) / samplePeriod;
    const double byHold = periodsToHold > 1.0 ? decaysAbove (threshold) + std::floor ((1.0 - 1.0e-9) * periodsToHold) - 1.0 : 0.0;
    return (int) std::min (std::max (byLevels, byHold), (double) (std::numeric_limits<int>::max() / 2));
}

void ActivityGate::clear() noexcept
{
    active[0] = active[1] = false;
    level[0] = level[1] = 0.0;
    silenceSeconds = 0.0;
}
