#include "dsp/effects/Chorus.h"

#include "dsp/blocks/DspMath.h"
#include "dsp/blocks/FiniteGuard.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
using DspMath::pi;
} // namespace

const double* Chorus::sharedKernel()
{
    // A 32-zero-crossing sinc with 512 steps per sample under a Blackman window, stored by phase
    // with each phase's taps reversed so they meet a window of samples oldest first. The same for
    // every chorus, so built once per process on first use.
    static const std::vector<double> kernel = []
    {
        constexpr int rawSize = kernelPhases * kernelTaps;
        std::vector<double> raw ((size_t) rawSize);
        for (int n = 0; n < rawSize; ++n)
        {
            const double x = ((double) n - 8191.5) * pi / kernelPhases;
            const double window = 0.42 - 0.5 * std::cos (2.0 * pi * n / (rawSize - 1)) + 0.08 * std::cos (4.0 * pi * n / (rawSize - 1));
            raw[(size_t) n] = std::sin (x) / x * window;
        }
        std::vector<double> reordered ((size_t) rawSize);
        for (int i = 0; i < kernelPhases; ++i)
            for (int m = 0; m < kernelTaps; ++m)
                reordered[(size_t) (i * kernelTaps + kernelTaps - 1 - m)] = raw[(size_t) (i + kernelPhases * m)];
        return reordered;
    }();
    return kernel.data();
}

Chorus::Chorus (const SampleRateConstants& sampleRateConstants)
    : constants (sampleRateConstants),
      smoother (sampleRateConstants, numSmoothed),
      oscillators { Lfo (sampleRateConstants), Lfo (sampleRateConstants), Lfo (sampleRateConstants), Lfo (sampleRateConstants) },
      kernel (sharedKernel()),
      lowCut (sampleRateConstants),
      highCut (sampleRateConstants)
{
    for (auto& line : lines)
        line.assign (2 * (size_t) lineLength, 0.0);
    for (auto& oscillator : oscillators)
    {
        oscillator.setShape (Lfo::Sine);
        oscillator.setOutputSmoothing (0.01);
    }
    smoother.setTarget (weightA, 1.0);
    prepare();
}

void Chorus::prepare()
{
    gate.prepare (constants);
    const double rate = constants.sampleRate;
    baseDelaySamples = (int32_t) (rate * 0.03 - 32.0 * rate / 44100.0);
    minimumDelayCorrection = 16.0 * rate / 44100.0 - 16.0;
    smoother.takeAllTargets();
    for (auto& oscillator : oscillators)
        oscillator.reset();
    clearLines();
    writeIndex = 0;
    voiceOutput.fill (0.0);
    lowCut.updateCoefficients();
    highCut.updateCoefficients();
}

void Chorus::settleSmoothedValues() noexcept
{
    smoother.takeAllTargets();
    // The oscillators take their rates from the smoothed values at every sample, but glide their
    // stereo offsets behind them: an instance that had the settings all along has them in place.
    oscillators[1].setTargetPhaseOffset (smoother.getCurrent (stereoA) * pi);
    oscillators[3].setTargetPhaseOffset (smoother.getCurrent (stereoB) * pi);
    for (auto& oscillator : oscillators)
        oscillator.settleSmoothedValues();
}

void Chorus::takeRunningStateFrom (const Chorus& other) noexcept
{
    for (size_t k = 0; k < oscillators.size(); ++k)
        oscillators[k].takeRunningStateFrom (other.oscillators[k]);
}

void Chorus::clearLines() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0);
}

double Chorus::rateForValue (double v) noexcept
{
    return 0.01263019463426548 * std::exp (7.367528706904771 * v) - 0.00263019462995602;
}

void Chorus::setOffset (double v) noexcept
{
    smoother.setTarget (offsetA, v * 0.6665999889373779);
    smoother.setTarget (offsetB, v);
}

void Chorus::setDepth (double v) noexcept
{
    smoother.setTarget (depthA, v * 0.6665999889373779);
    smoother.setTarget (depthB, v);
}

void Chorus::setRate (double v) noexcept
{
    smoother.setTarget (rateB, rateForValue (v));
    smoother.setTarget (rateA, rateForValue ((double) (0.9f * (float) v)));
}

void Chorus::setFatness (double v) noexcept { smoother.setTarget (weightB, v); }
void Chorus::setFeedback (double v) noexcept { smoother.setTarget (feedback, 0.9 * v); }

void Chorus::setStereoSpatial (double v) noexcept
{
    if (v == 0.0)
    {
        oscillators[1].setPhase (oscillators[0].getPhase());
        oscillators[3].setPhase (oscillators[2].getPhase());
    }
    smoother.setTarget (stereoA, v);
    smoother.setTarget (stereoB, v);
}

void Chorus::setLowCutHz (double hz) noexcept { lowCut.setCutoff (hz); }
void Chorus::setHighCutHz (double hz) noexcept { highCut.setCutoff (hz); }
void Chorus::setGainDb (double db) noexcept { smoother.setTarget (wetGain, std::pow (10.0, db * 0.05)); }
void Chorus::setMix (double v) noexcept { smoother.setTarget (mix, v); }

double Chorus::readVoice (const double* line, double position) const noexcept
{
    // The newest sample sits at writeIndex + lineLength and the oldest still valid one at
    // writeIndex + 1. Below 44.1 kHz the correction pushes the shortest read past the newest
    // sample (into entries written a line length ago, and at the last write index past the end
    // of the buffer); at very high rates the longest read would start before the oldest. Either
    // way the read is held inside the valid window.
    const double newest = (double) (writeIndex + lineLength);
    const double oldestEnd = (double) (writeIndex + kernelTaps);
    position = std::clamp (position, oldestEnd, newest);
    const double whole = std::floor (position);
    const int phase = std::min ((int) ((position - whole) * kernelPhases), kernelPhases - 1);
    const double* window = line + (int) whole - (kernelTaps - 1);
    const double* taps = kernel + phase * kernelTaps;
    // Four partial sums: independent chains the processor can run side by side.
    double sum0 = 0.0, sum1 = 0.0, sum2 = 0.0, sum3 = 0.0;
    for (int t = 0; t < kernelTaps; t += 4)
    {
        sum0 += taps[t] * window[t];
        sum1 += taps[t + 1] * window[t + 1];
        sum2 += taps[t + 2] * window[t + 2];
        sum3 += taps[t + 3] * window[t + 3];
    }
    return (sum0 + sum1) + (sum2 + sum3);
}

void Chorus::process (double* left, double* right, int32_t numSamples) noexcept
{
    // The gate decides at every sample, as it would in blocks of one sample: the oscillators and
    // the glides move only while it is open, so where it opens and closes inside a block must not
    // depend on where the host's blocks fall (a bounce in long blocks sounds as playback does).
    for (int32_t done = 0; done < numSamples;)
        done += gate.isActive() ? processOpen (left + done, right + done, numSamples - done)
                                : processClosed (left + done, right + done, numSamples - done);
}

int32_t Chorus::processClosed (const double* left, const double* right, int32_t numSamples) noexcept
{
    const int32_t quiet = ActivityGate::countQuiet (left, right, numSamples);
    if (quiet < numSamples)
        gate.check (left[quiet], right[quiet]);
    if (quiet == 0)
        return 0;
    // The quiet input passes unchanged; the lines take zeros and the filters and the voices'
    // outputs start afresh at the next sound.
    lowCut.clear();
    highCut.clear();
    voiceOutput.fill (0.0);
    for (int32_t i = 0; i < quiet; ++i)
    {
        for (auto& line : lines)
            line[(size_t) writeIndex] = line[(size_t) (writeIndex + lineLength)] = 0.0;
        if (++writeIndex >= lineLength)
            writeIndex = 0;
    }
    return quiet;
}

int32_t Chorus::processOpen (double* left, double* right, int32_t numSamples) noexcept
{
    const double halfBase = 0.5 * baseDelaySamples;
    for (int32_t i = 0; i < numSamples; ++i)
    {
        gate.check (left[i], right[i]);
        smoother.advanceAll();
        const auto s = [this] (int index) { return smoother.getCurrent (index); };
        const double dryL = left[i], dryR = right[i];

        const double xL = highCut.processLowPass (lowCut.processHighPass (finiteOrZero (dryL), 0), 0);
        const double xR = highCut.processLowPass (lowCut.processHighPass (finiteOrZero (dryR), 1), 1);

        const size_t w = (size_t) writeIndex;
        const double inL = xL + s (feedback) * voiceOutput[0];
        const double inR = xR + s (feedback) * voiceOutput[2];
        lines[0][w] = lines[0][w + lineLength] = inL;
        lines[1][w] = lines[1][w + lineLength] = inL;
        lines[2][w] = lines[2][w + lineLength] = inR;
        lines[3][w] = lines[3][w + lineLength] = inR;

        oscillators[0].setFreeRate (s (rateA));
        oscillators[1].setFreeRate (s (rateA));
        oscillators[2].setFreeRate (s (rateB));
        oscillators[3].setFreeRate (s (rateB));
        oscillators[1].setTargetPhaseOffset (s (stereoA) * pi);
        oscillators[3].setTargetPhaseOffset (s (stereoB) * pi);

        std::array<double, 4> u {};
        for (size_t k = 0; k < 4; ++k)
        {
            double o = 0.0;
            oscillators[k].getNextSample (o);
            u[k] = std::max (0.0, (o + 1.0) * 0.5);
        }

        const double top = (double) (writeIndex + lineLength) - minimumDelayCorrection;
        // Voice A left: line 1, oscillator 1; voice B left: line 2, oscillator 3;
        // voice A right: line 3, oscillator 2; voice B right: line 4, oscillator 4.
        voiceOutput[0] = readVoice (lines[0].data(), top - halfBase * (s (depthA) * u[0] + s (offsetA)));
        voiceOutput[1] = readVoice (lines[1].data(), top - halfBase * (s (depthB) * u[2] + s (offsetB)));
        voiceOutput[2] = readVoice (lines[2].data(), top - halfBase * (s (depthA) * u[1] + s (offsetA)));
        voiceOutput[3] = readVoice (lines[3].data(), top - halfBase * (s (depthB) * u[3] + s (offsetB)));

        const double wetL = s (wetGain) * (s (weightA) * voiceOutput[0] + s (weightB) * voiceOutput[1]);
        const double wetR = s (wetGain) * (s (weightA) * voiceOutput[2] + s (weightB) * voiceOutput[3]);
        left[i] = dryL + (wetL - dryL) * s (mix);
        right[i] = dryR + (wetR - dryR) * s (mix);

        gate.check (left[i], right[i]);
        const bool closed = gate.decay();

        if (++writeIndex >= lineLength)
            writeIndex = 0;

        // Nothing held when the gate closed may come out later: a reopen within a read's reach
        // (after feedback circulated unheard at Mix 0) would read it. The lines are short enough
        // to empty at once; the closed path takes the next sample.
        if (closed)
        {
            clearLines();
            return i + 1;
        }
    }
    return numSamples;
}
