#pragma once

#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>
#include <limits>

// A stereo topology-preserving one-pole filter whose one step yields both the low-pass and the
// high-pass output, in double (OnePoleFilter) or single precision (OnePoleFilterFloat).
template <typename Sample>
class OnePoleFilterBase
{
public:
    /** Stores the cut-off as setCutoff would and computes the coefficients. */
    explicit OnePoleFilterBase (const SampleRateConstants& rateConstants, Sample cutoffHz = Sample (1000),
                                Sample factor = Sample (1))
        : constants (rateConstants), oversamplingFactor (factor > Sample (0) ? factor : Sample (1))
    {
        cutoff = limitCutoff (cutoffHz);
        updateCoefficients();
    }

    /** Recomputes every coefficient from the stored cut-off, factor and the current rate, and
        clears both states. Call after the rate or the factor changed. */
    void updateCoefficients() noexcept
    {
        period = constants.samplePeriodF / oversamplingFactor;
        // Before the first rate the period is 0; keep the reciprocal finite.
        twoOverPeriod = period > Sample (0) ? Sample (2) / period : Sample (0);
        halfPeriod = period / Sample (2);
        computeGain();
        state[0] = state[1] = Sample (0);
    }

    /** A new cut-off in Hz, at least 0.001 and at most the main rate's Nyquist frequency; the
        states are kept so that a glide does not click. The same value again changes nothing. */
    void setCutoff (Sample cutoffHz) noexcept
    {
        if (! (cutoffHz < cutoff || cutoffHz > cutoff))
            return;
        cutoff = limitCutoff (cutoffHz);
        computeGain();
    }

    /** Takes effect with updateCoefficients(). */
    void setOversamplingFactor (Sample factor) noexcept
    {
        if (factor > Sample (0) && std::isfinite (factor))
            oversamplingFactor = factor;
    }

    /** One step of channel 0 (left) or 1 (right); returns the low-pass output. Audio thread. */
    Sample processLowPass (Sample x, int channel) noexcept
    {
        auto& s = state[channel];
        const Sample v = (x - s) * bigG;
        const Sample y = s + v;
        s += Sample (2) * v;
        // A non-finite input must not leave the state poisoned.
        if (! (s - s == Sample (0)))
            s = Sample (0);
        return y;
    }

    /** One step of a channel; returns the high-pass output. Audio thread. */
    Sample processHighPass (Sample x, int channel) noexcept { return x - processLowPass (x, channel); }

    void clear() noexcept { state[0] = state[1] = Sample (0); }

    Sample getCutoff() const noexcept { return cutoff; }
    Sample getOversamplingFactor() const noexcept { return oversamplingFactor; }
    Sample getG() const noexcept { return g; }
    Sample getNormalisedGain() const noexcept { return bigG; }
    Sample getState (int channel) const noexcept { return state[channel]; }

private:
    Sample limitCutoff (Sample cutoffHz) const noexcept
    {
        if (cutoffHz < Sample (0.001))
            return Sample (0.001);
        const auto nyquist = (Sample) constants.nyquist;
        return nyquist > Sample (0) && cutoffHz > nyquist ? nyquist : cutoffHz;
    }

    void computeGain() noexcept
    {
        // The stored cut-off may exceed the Nyquist frequency of a lower rate taken since.
        const auto nyquist = (Sample) constants.nyquist;
        const Sample f = nyquist > Sample (0) && cutoff > nyquist ? nyquist : cutoff;
        g = std::tan (pi * f * period);
        // At the Nyquist frequency the rounded angle can pass pi/2, where tan turns hugely negative
        // and the pole leaves the unit circle; the largest gain there is the stable limit.
        if (! (g >= Sample (0)) || ! std::isfinite (g))
            g = hugeGain;
        bigG = g / (Sample (1) + g);
    }

    static constexpr Sample pi = Sample (3.14159265358979323846);
    static constexpr Sample hugeGain = Sample (1.0e7);

    const SampleRateConstants& constants;
    Sample cutoff = Sample (1000);
    Sample oversamplingFactor = Sample (1);
    Sample period = Sample (0);
    Sample twoOverPeriod = Sample (0);
    Sample halfPeriod = Sample (0);
    Sample bigG = Sample (0);
    Sample g = Sample (0);
    Sample state[2] {};
};
