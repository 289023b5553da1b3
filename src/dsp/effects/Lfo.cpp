/*
 * Produces one control value per sample by advancing a phase in radians, reading a waveform at
 * that phase plus a smoothed offset, and passing the result through a one-pole output smoother.
 * Every rate setter ends in updatePhaseIncrement, which turns the chosen rate into the per-sample
 * increment. While synced, syncToHostPosition can overwrite the phase from the host position. The
 * sample-and-hold shape draws from a small xor/add generator.
 */
#include "dsp/effects/Lfo.h"

#include "dsp/blocks/DspMath.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>

namespace
{
using DspMath::twoPi;
using DspMath::pi;

// Brings a phase into 0 .. 2 pi. One subtraction or addition covers every normal case; the
// remainder only matters for increments or offsets of more than a cycle, which would otherwise
// let the phase run away.
double wrapPhase (double p) noexcept
{
    if (p >= twoPi)
        p -= twoPi;
    else if (p < 0.0)
        p += twoPi;
    if (p >= twoPi || p < 0.0)
    {
        p = std::fmod (p, twoPi);
        if (p < 0.0)
            p += twoPi;
        // Adding 2 pi to a tiny negative remainder can round to exactly 2 pi, which would leave
        // the phase outside its range.
        if (p >= twoPi)
            p = 0.0;
    }
    return p;
}
} // namespace

Lfo::Lfo (const SampleRateConstants& sampleRateConstants) : constants (sampleRateConstants) {}

Lfo::~Lfo() = default;

double Lfo::stepsPerQuarterForDivision (int32_t divisionIndex) noexcept
{
    // Example: index 8 gives 2^0 = 1, index 10 gives 4, index 0 gives 1/256; an out-of-range index
    // yields 0, so a synced oscillator then stands still.
    if (divisionIndex < 0 || divisionIndex > 12)
        return 0.0;
    return std::ldexp (1.0, divisionIndex - 8);
}

void Lfo::reset()
{
    updatePhaseIncrement();
    // The sample-and-hold value is drawn before the phase returns to 0, after the coefficients are
    // re-derived.
    heldValue = nextRandom();
    phase = 0.0;
    currentPhaseOffset = targetPhaseOffset;
    phaseOffsetCoefficient = constants.smoothingStep;
}

void Lfo::updatePhaseIncrement()
{
    // Synced: cycles per quarter times quarters per second; syncRate 4 at 120 BPM gives 4 * 2 = 8
    // Hz.
    effectiveRate = tempoSync ? sync.syncRate.load() * sync.tempo / 60.0 : freeRate;
    phaseIncrement = effectiveRate * constants.samplePeriod * twoPi;
    outputSmoothingCoefficient = outputSmoothingAmount * constants.onePoleScale;
}

void Lfo::setFreeRate (double rateHz)
{
    if (! std::isfinite (rateHz) || rateHz < 0.0 || rateHz == freeRate)
        return;
    freeRate = rateHz;
    updatePhaseIncrement();
}

void Lfo::setSyncDuration (int32_t divisionIndex)
{
    if (divisionIndex != sync.divisionIndex)
    {
        sync.divisionIndex = divisionIndex;
        sync.cyclesPerQuarter = stepsPerQuarterForDivision (divisionIndex);
        sync.syncRate.store (sync.cyclesPerQuarter * sync.modifierFactor);
    }
    updatePhaseIncrement();
}

void Lfo::setSyncModifier (int32_t modifierIndex, bool shouldSync)
{
    if (modifierIndex != sync.modifierIndex)
    {
        sync.modifierIndex = modifierIndex;
        // Index 1 gives 2/3, index 2 gives 1.5, every other index 1.0; division 10 (4 per quarter)
        // with index 2 gives a sync rate of 6.
        sync.modifierFactor = modifierIndex == 1 ? 2.0 / 3.0 : (modifierIndex == 2 ? 1.5 : 1.0);
        sync.syncRate.store (sync.cyclesPerQuarter * sync.modifierFactor);
    }
    tempoSync = shouldSync;
    updatePhaseIncrement();
}

void Lfo::setTempo (double beatsPerMinute)
{
    if (! std::isfinite (beatsPerMinute) || beatsPerMinute <= 0.0 || beatsPerMinute == sync.tempo)
        return;
    sync.tempo = beatsPerMinute;
    updatePhaseIncrement();
}

void Lfo::setTargetPhaseOffset (double radians) noexcept
{
    if (std::isfinite (radians))
        targetPhaseOffset = radians;
}

void Lfo::settleSmoothedValues() noexcept
{
    currentPhaseOffset = targetPhaseOffset;
    // What the next sample reads: the smoothing then has nothing left to cover.
    smoothedOutput = heldWaveformAt (wrapPhase (phase + currentPhaseOffset));
}

void Lfo::takeRunningStateFrom (const Lfo& other) noexcept
{
    phase = other.phase;
    randomFirst = other.randomFirst;
    randomSecond = other.randomSecond;
    heldValue = other.heldValue;
    firstHalf = other.firstHalf;
    previousFirstHalf = other.previousFirstHalf;
}

void Lfo::setOutputSmoothing (double amount)
{
    if (! std::isfinite (amount))
        return;
    outputSmoothingAmount = amount;
    updatePhaseIncrement();
}

float Lfo::nextRandom() noexcept
{
    // The upper state word, read as a signed 32-bit integer and scaled by 2^-31, lies in -1 ..
    // just under +1; the state then advances by xor and add.
    const auto value = (float) ((double) (int32_t) randomSecond * (1.0 / 2147483648.0));
    randomFirst ^= randomSecond;
    randomSecond += randomFirst;
    return value;
}

double Lfo::waveformAt (double p) noexcept
{
    if (shape == SampleAndHold)
    {
        // A draw happens only where the reading phase enters the first half (below pi) after the
        // second; the flag starts false, so the first first-half sample draws too.
        firstHalf = p < pi;
        if (firstHalf && ! previousFirstHalf)
            heldValue = nextRandom();
        previousFirstHalf = firstHalf;
    }
    return heldWaveformAt (p);
}

void Lfo::getNextSample (double& out) noexcept
{
    // The reading phase is taken before the stored phase is wrapped, and the wrap precedes the
    // advance: between calls the phase can lie up to one increment beyond 2 pi.
    const auto readingPhase = wrapPhase (phase + currentPhaseOffset);
    phase = wrapPhase (phase);

    const auto value = waveformAt (readingPhase);

    phase += phaseIncrement;
    // With a coefficient of 1 the waveform passes unchanged; smaller ones cover that fraction of
    // the remaining distance per sample.
    smoothedOutput += (value - smoothedOutput) * outputSmoothingCoefficient;
    currentPhaseOffset += (targetPhaseOffset - currentPhaseOffset) * phaseOffsetCoefficient;
    out = (double) (float) smoothedOutput;
}

void Lfo::syncToHostPosition (double positionQuarterNotes) noexcept
{
    // A host may report garbage positions; a NaN phase would poison every later sample.
    if (! tempoSync || ! std::isfinite (positionQuarterNotes))
        return;
    // Only the fractional cycle matters: position 1.375 at sync rate 4 gives x = 5.5 and phase pi.
    const auto x = positionQuarterNotes * sync.syncRate.load();
    if (! std::isfinite (x))
        return;
    phase = wrapPhase (twoPi * (x - std::floor (x)));
}
