/*
 * Sets up the state-variable filter and recomputes its coefficients; the per-sample steps are
 * inline in the header. updateCoefficients pre-warps a frequency with tan.
 * updateCoefficientsFromTable takes an already warped value from the owner's table.
 * setBellFrequencyAndWidth turns a width into a resonance. All three end in finishCoefficients,
 * which applies the shelf scale or bell gain and derives g, twoR and the normaliser bigG that
 * runStage uses. reset() takes up a factor set earlier and clears every state.
 */
#include "dsp/blocks/StateVariableFilter.h"

#include <algorithm>
#include <cmath>
#include <iterator>

StateVariableFilter::StateVariableFilter (const SampleRateConstants& rateConstants, const double maxGainDb,
                                          const double minGainDb)
    : constants (rateConstants),
      twiceRateTimesFactor (2.0 * rateConstants.sampleRate),
      maximumGainDb (maxGainDb),
      minimumGainDb (minGainDb),
      period (rateConstants.samplePeriod),
      offsetDecay ((double) (1.0f - 0.00005f * rateConstants.onePoleScaleF))
{
}

void StateVariableFilter::setFrequencyTable (const double* table, const int limit) noexcept
{
    frequencyTable = table;
    // A limit of -1 makes updateCoefficientsFromTable return early.
    tableLimit = table != nullptr ? limit : -1;
}

void StateVariableFilter::setOversamplingFactor (const double factor) noexcept
{
    if (factor > 0.0 && std::isfinite (factor))
    {
        oversamplingFactor = factor;
        reciprocalFactor = 1.0 / factor;
    }
}

void StateVariableFilter::setShelfScale (const double newScale) noexcept
{
    // The low shelf divides by the scale; zero or a non-number would poison every state.
    if (newScale > 0.0 && std::isfinite (newScale))
        shelfScale = newScale;
}

void StateVariableFilter::updateCoefficients (double frequencyHz, const double resonance) noexcept
{
    // The negated test also sends NaN to the floor.
    if (! (frequencyHz >= 0.0001))
        frequencyHz = 0.00001;
    frequencyHz = std::min (frequencyHz, constants.nyquist * oversamplingFactor - 1.0);
    // Only at absurdly low rates does the Nyquist limit fall below the floor.
    frequencyHz = std::max (frequencyHz, 0.00001);

    omega = twoPiF * frequencyHz;
    const double w = period * omega / 2.0;
    // Once reset() has set period to 1/(rate x factor), g in finishCoefficients comes back to
    // tan(w).
    finishCoefficients (std::tan (w) * twiceRateTimesFactor, resonance);
}

void StateVariableFilter::setBellFrequencyAndWidth (const double frequencyHz, const double widthValue) noexcept
{
    const double a = gainA;
    // A cut gets the smaller k and so a lower Q. For width 2 and a = 2: k = 1, Q = (2 - 0.5) x 0.5
    // / sqrt 3 ≈ 0.433, and finishCoefficients then multiplies it by a to give 0.866.
    const double k = a >= 1.0 ? widthValue * 0.5 : widthValue * 0.3;
    const double bellQ = (std::exp2 (k) - std::exp2 (-k)) * 0.5 / std::sqrt (a + 1.0);
    updateCoefficients (frequencyHz, bellQ);
}

void StateVariableFilter::updateCoefficientsFromTable (const int index, const double resonance) noexcept
{
    if (frequencyTable == nullptr || tableLimit < 0)
        return;
    const int clamped = std::clamp (index, 0, (int) tableLimit);
    finishCoefficients (frequencyTable[clamped], resonance);
}

void StateVariableFilter::finishCoefficients (double analogFrequency, double resonance) noexcept
{
    if (mode == highShelf)
        analogFrequency *= shelfScale;
    else if (mode == lowShelf)
        analogFrequency /= shelfScale;
    else if (mode == bell)
        resonance *= gainA;

    analogG = analogFrequency;
    g = period * analogG / 2.0;

    // With two stages, each stage takes a quarter of the resonance.
    double stageResonance = twoStage == 1 ? resonance / 4.0 : resonance;
    // The stage Q is stageResonance + q. At or below zero (or not a number) the damping would be
    // infinite or negative, a filter that grows without bound: such a resonance counts as 0.
    if (! (stageResonance + q > 0.0))
        stageResonance = 0.0;
    // Resonance 0 with q = 0.53 gives r ≈ 0.943 and twoR ≈ 1.887.
    r = 1.0 / (2.0 * stageResonance + 2.0 * q);
    twoR = 2.0 * r;
    // This is the divisor of the implicit solve for h in runStage. For g = 1 and twoR ≈ 1.887,
    // bigG ≈ 1 / 3.887 ≈ 0.257.
    bigG = 1.0 / ((twoR + g) * g + 1.0);
}

void StateVariableFilter::reset() noexcept
{
    period = constants.samplePeriod * reciprocalFactor;
    twiceRateTimesFactor = 2.0 * constants.sampleRate * oversamplingFactor;
    clearStates();
    // This is the per-sample factor by which the declick offset shrinks toward zero.
    offsetDecay = 1.0 - 0.001 * constants.onePoleScale;
}

void StateVariableFilter::clearStates() noexcept
{
    // lastMode and the coefficients stay untouched, so a pending mode change still glides.
    std::fill (std::begin (s1), std::end (s1), 0.0);
    std::fill (std::begin (s2), std::end (s2), 0.0);
    std::fill (std::begin (lastInput), std::end (lastInput), 0.0);
    std::fill (std::begin (lastOutput), std::end (lastOutput), 0.0);
    std::fill (std::begin (switchOffset), std::end (switchOffset), 0.0);
}
