/*
 * Runs a stereo resonant filter at twice the sample rate, with each channel using its own filter
 * and half-band up- and downsampler. For each sample, process clears non-finite input, feeds the
 * activity gate and advances the smoothed cut-off, resonance and modulation amount. While the gate
 * is open it takes a modulation value, either one envelope value shared by both channels or one
 * per oscillator, and tunes each filter before filtering. Setters only store targets or forward to
 * the oscillators and envelope. prepare must follow a rate change so the stored times and the hold
 * are re-derived for the new rate.
 */
#include "dsp/effects/FilterEffect.h"

#include "dsp/blocks/DspMath.h"
#include "dsp/blocks/FiniteGuard.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>
#include <iterator>

namespace
{
using DspMath::pi;
} // namespace

FilterEffect::FilterEffect (const SampleRateConstants& sampleRateConstants)
    : constants (sampleRateConstants),
      smoother (sampleRateConstants, numSmoothed),
      filters { StateVariableFilter (sampleRateConstants, 48.0, -48.0), StateVariableFilter (sampleRateConstants, 48.0, -48.0) },
      oscillators { Lfo (sampleRateConstants), Lfo (sampleRateConstants) },
      envelope (sampleRateConstants)
{
    for (auto& filter : filters)
    {
        // Each input sample reaches the filter as two samples in filterChannel, so its
        // coefficients must assume twice the rate.
        filter.setOversamplingFactor (2.0);
        filter.reset();
    }
    for (auto& oscillator : oscillators)
        oscillator.setOutputSmoothing (0.02);
    envelope.setAttackTime (attackMs);
    envelope.setDecayTime (0.0);
    envelope.setReleaseTime (releaseMs);
    gate.prepare (constants);
}

void FilterEffect::prepare()
{
    gate.prepare (constants);
    smoother.takeAllTargets();
    for (auto& filter : filters)
        filter.reset();
    for (auto& oscillator : oscillators)
        oscillator.reset();
    // The times last set, 0 included: the envelope itself keeps its previous time when given 0,
    // which would bring an old attack back after a rate change.
    envelope.setAttackTime (attackMs);
    envelope.setDecayTime (0.0);
    envelope.setReleaseTime (releaseMs);
    // The hold is kept in samples, so it is recomputed from the new rate, for example 10 ms at
    // 48000 Hz gives 480 samples.
    setEnvelopeHoldMs (envelope.holdTimeMs);
}

void FilterEffect::settleSmoothedValues() noexcept
{
    // The filters' coefficients follow the smoothed values at every sample, before they filter.
    smoother.takeAllTargets();
    for (auto& oscillator : oscillators)
        oscillator.settleSmoothedValues();
}

void FilterEffect::takeRunningStateFrom (const FilterEffect& other) noexcept
{
    for (size_t k = 0; k < oscillators.size(); ++k)
        oscillators[k].takeRunningStateFrom (other.oscillators[k]);
    envelope.takeRunningStateFrom (other.envelope);
}

void FilterEffect::noteOn (int32_t instrument) noexcept
{
    // Empty slots hold -1, so the non-negative check stops a negative instrument from matching an
    // empty slot.
    for (const auto trigger : triggerInstruments)
        if (trigger >= 0 && trigger == instrument)
        {
            envelope.start();
            return;
        }
}

void FilterEffect::syncToHostPosition (double positionQuarterNotes) noexcept
{
    for (auto& oscillator : oscillators)
        oscillator.syncToHostPosition (positionQuarterNotes);
}

void FilterEffect::setTempo (double beatsPerMinute) noexcept
{
    for (auto& oscillator : oscillators)
        oscillator.setTempo (beatsPerMinute);
}

void FilterEffect::setLfoRateSync (int32_t mode) noexcept
{
    // The oscillator numbers its modifiers 0 plain, 1 dotted, 2 triplet.
    const bool synced = mode >= 0 && mode <= 2;
    // Parameter 0 (Triplet) maps to 2, 1 (Dotted) to 1 and 2 (Full) to 0. Off, or any other value,
    // keeps the last modifier and only clears the sync flag.
    if (synced)
        lfoModifierIndex = mode == 0 ? 2 : (mode == 1 ? 1 : 0);
    for (auto& oscillator : oscillators)
        oscillator.setSyncModifier (lfoModifierIndex, synced);
}

void FilterEffect::setFilterType (int32_t index) noexcept
{
    if (index == lastFilterType)
        return;
    lastFilterType = index;
    for (auto& filter : filters)
        filter.setMode (index);
}

void FilterEffect::setCutoffHz (double hz) noexcept { smoother.setTarget (cutoff, hz); }
// The square gives finer control at low settings, for example v = 0.5 gives 5 and v = 1 gives 20.
void FilterEffect::setResonance (double v) noexcept { smoother.setTarget (resonance, 20.0 * v * v); }
// Maps 0..1 to -8..8 octaves of sweep, for example v = 0.75 gives 4, so full modulation multiplies
// the cut-off by 16.
void FilterEffect::setModulationAmount (double v) noexcept { smoother.setTarget (modulationAmount, 16.0 * v - 8.0); }

void FilterEffect::setEnvelopeTrigger (int slot, int32_t index) noexcept
{
    if (slot >= 0 && slot < (int) triggerInstruments.size())
        triggerInstruments[(size_t) slot] = index - 1;
}

void FilterEffect::setEnvelopeAttackMs (double ms) noexcept
{
    attackMs = ms;
    envelope.setAttackTime (ms);
}

void FilterEffect::setEnvelopeReleaseMs (double ms) noexcept
{
    releaseMs = ms;
    envelope.setReleaseTime (ms);
}

void FilterEffect::setEnvelopeHoldMs (double ms) noexcept
{
    envelope.holdTimeMs = ms;
    envelope.holdSamples = ms * constants.sampleRate / 1000.0;
}

void FilterEffect::setLfoRateHz (double hz) noexcept
{
    for (auto& oscillator : oscillators)
        oscillator.setFreeRate (hz);
}

void FilterEffect::setLfoRateDuration (int32_t index) noexcept
{
    for (auto& oscillator : oscillators)
        oscillator.setSyncDuration (index + 2);
}

void FilterEffect::setLfoWaveform (int32_t index) noexcept
{
    // The parameter's list order; the oscillator numbers its shapes otherwise.
    static constexpr int32_t shapes[] { Lfo::Sine, Lfo::Triangle, Lfo::HyperTriangle, Lfo::RampDown, Lfo::Square, Lfo::SampleAndHold };
    // An index outside the list leaves the current shape in place.
    if (index < 0 || index >= (int32_t) std::size (shapes))
        return;
    for (auto& oscillator : oscillators)
        oscillator.setShape (shapes[index]);
}

// Only oscillator 1 is offset, so v = 1 puts the right channel half a cycle (pi) away from the
// left.
void FilterEffect::setLfoStereoSpread (double v) noexcept { oscillators[1].setTargetPhaseOffset (v * pi); }

double FilterEffect::filterChannel (int channel, double sample) noexcept
{
    auto& filter = filters[(size_t) channel];
    auto twice = upsamplers[(size_t) channel].upsample (sample);
    filter.processMono (twice[0]);
    filter.processMono (twice[1]);
    // Both upsampled samples pass through the filter in order, and the downsampler folds them back
    // to one output sample.
    return downsamplers[(size_t) channel].downsample (twice[0], twice[1]);
}

void FilterEffect::process (double* left, double* right, int32_t numSamples) noexcept
{
    for (int32_t i = 0; i < numSamples; ++i)
    {
        left[i] = finiteOrZero (left[i]);
        right[i] = finiteOrZero (right[i]);
        gate.check (left[i], right[i]);
        smoother.advanceAll();
        // While the gate is closed the sample passes unchanged, and the envelope and oscillators
        // do not advance.
        if (gate.isActive())
        {
            const auto s = [this] (int index) { return smoother.getCurrent (index); };
            double m1 = 0.0, m2 = 0.0;
            if (modulationType == envelopeModulation)
            {
                envelope.getNextSample (m1);
                m2 = m1;
            }
            else
            {
                oscillators[0].getNextSample (m1);
                oscillators[1].getNextSample (m2);
                // The oscillators' -1..1 output is moved to 0..1 so that, like the envelope, zero
                // modulation leaves the cut-off unchanged.
                m1 = (m1 + 1.0) * 0.5;
                m2 = (m2 + 1.0) * 0.5;
            }
            filters[0].updateCoefficients (s (cutoff) * std::exp2 (m1 * s (modulationAmount)), s (resonance));
            filters[1].updateCoefficients (s (cutoff) * std::exp2 (m2 * s (modulationAmount)), s (resonance));
            left[i] = filterChannel (0, left[i]);
            right[i] = filterChannel (1, right[i]);
        }
        // The gate decays first and then checks the filtered output, so a ringing filter tail
        // keeps it open after the input stops.
        gate.decay();
        gate.check (left[i], right[i]);
    }
}
