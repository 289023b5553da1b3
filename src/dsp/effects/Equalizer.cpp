#include "dsp/effects/Equalizer.h"

#include "dsp/blocks/DspMath.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
using DspMath::pi;
constexpr double gainIndexScale = 2047.0 / 48.0;

// Smoothed values: 0 .. 3 gains (dB), 4 .. 7 frequencies (Hz), 8 .. 11 widths.
constexpr int gainValue = 0;
constexpr int frequencyValue = 4;
constexpr int widthValue = 8;

bool isCutMode (int mode) noexcept
{
    return mode == StateVariableFilter::highPass || mode == StateVariableFilter::lowPass;
}
} // namespace

Equalizer::Equalizer (const SampleRateConstants& sampleRateConstants)
    : constants (sampleRateConstants),
      smoother (sampleRateConstants, 12),
      gainTable ((size_t) gainTableSize),
      prewarpTable ((size_t) prewarpTableSize),
      filters { { StateVariableFilter (sampleRateConstants, 24.0, -24.0),
                  StateVariableFilter (sampleRateConstants, 24.0, -24.0),
                  StateVariableFilter (sampleRateConstants, 24.0, -24.0),
                  StateVariableFilter (sampleRateConstants, 24.0, -24.0) } }
{
    for (int i = 0; i < gainTableSize; ++i)
    {
        const auto dB = -24.0 + 48.0 * i / 2047.0;
        gainTable[(size_t) i] = std::pow (10.0, dB / 40.0);
    }
    buildPrewarpTable();
    gate.prepare (sampleRateConstants);
    for (auto& f : filters)
    {
        f.setMode (StateVariableFilter::bell);
        f.setFrequencyTable (prewarpTable.data(), prewarpTableSize - 1);
    }
}

Equalizer::~Equalizer() = default;

void Equalizer::buildPrewarpTable()
{
    // Entry i is the bilinear prewarp 2/T tan(pi i T) of i Hz at the rate in force. Built for one
    // rate only, every band would sit at the wrong frequency at any other rate (a 16 kHz band at
    // 96 kHz from a 44.1 kHz table sounds near 24 kHz). Frequencies at or above Nyquist would meet
    // the tangent's pole, so they take the value one hertz below it, as the filter's own
    // frequency limit does.
    const auto rate = constants.sampleRate > 0.0 ? constants.sampleRate : 44100.0;
    const auto period = 1.0 / rate;
    const auto highest = 0.5 * rate - 1.0;
    for (int i = 0; i < prewarpTableSize; ++i)
        prewarpTable[(size_t) i] = std::tan (pi * std::min ((double) i, highest) * period) * 2.0 / period;
    prewarpRate = rate;
}

void Equalizer::prepare()
{
    if (constants.sampleRate > 0.0 && constants.sampleRate != prewarpRate)
        buildPrewarpTable();
    gate.prepare (constants);
    smoother.prepare();
    smoother.takeAllTargets();
    for (auto& f : filters)
        f.reset();
    updateBandCoefficients (true);
}

void Equalizer::reset()
{
    // The engine resets after every prepare; a rate that changed without a prepare still gets a
    // matching table (it is rebuilt in place, without allocation).
    if (constants.sampleRate > 0.0 && constants.sampleRate != prewarpRate)
        buildPrewarpTable();
    smoother.prepare();
    smoother.takeAllTargets();
    for (auto& f : filters)
        f.reset();
    updateBandCoefficients (true);
}

void Equalizer::settleSmoothedValues() noexcept
{
    // A smoother that took its targets is not settled: the next chunk runs sample by sample and
    // tunes the bands from the new values before its first sample.
    smoother.takeAllTargets();
}

void Equalizer::setLowMode (int modeIndex) noexcept
{
    filters[lowBand].setMode (modeIndex == 0 ? StateVariableFilter::lowShelf : StateVariableFilter::highPass);
}

void Equalizer::setHighMode (int modeIndex) noexcept
{
    filters[highBand].setMode (modeIndex == 0 ? StateVariableFilter::highShelf : StateVariableFilter::lowPass);
}

int Equalizer::getBandMode (int band) const noexcept
{
    return isValidBand (band) ? filters[(size_t) band].getMode() : StateVariableFilter::off;
}

void Equalizer::setBandGain (int band, double dB) noexcept
{
    if (isValidBand (band) && std::isfinite (dB))
        smoother.setTarget (gainValue + band, dB);
}

void Equalizer::setBandFrequency (int band, double hz) noexcept
{
    if (isValidBand (band) && std::isfinite (hz))
        smoother.setTarget (frequencyValue + band, hz);
}

void Equalizer::setBandWidth (int band, double octaves) noexcept
{
    // Outside 0.5 .. 4 octaves the resonance could turn negative and the filter unstable.
    if (isValidBand (band) && std::isfinite (octaves))
        smoother.setTarget (widthValue + band, (double) (9.0f - 2.0f * (float) std::clamp (octaves, 0.5, 4.0)));
}

void Equalizer::updateBandCoefficients (bool force) noexcept
{
    for (int band = 0; band < numBands; ++band)
    {
        auto& filter = filters[(size_t) band];
        // Settled smoothed values stay bit-identical, and so would the coefficients: only a
        // gliding value, a mode switch or a new table costs the powers and the table reads.
        auto& last = lastSettings[(size_t) band];
        const BandSettings now { smoother.getCurrent (gainValue + band), smoother.getCurrent (frequencyValue + band),
                                 smoother.getCurrent (widthValue + band), filter.getMode() };
        if (! force && now.gainDb == last.gainDb && now.hz == last.hz && now.width == last.width && now.mode == last.mode)
            continue;
        last = now;

        const auto dB = std::clamp (now.gainDb, -24.0, 24.0);
        const auto A = gainTable[(size_t) (int) ((dB + 24.0) * gainIndexScale)];
        filter.setGain (A);
        filter.setShelfScale (std::sqrt (A));

        auto width = now.width;
        double resonance;
        if (isCutMode (filter.getMode()))
            resonance = width;
        else
        {
            if (A < 1.0)
                width *= 0.6;
            resonance = 0.5 / std::sqrt (A + 1.0) * (std::exp2 (0.5 * width) - std::exp2 (-0.5 * width));
        }

        // The table starts at 0 Hz; the filter clamps an index beyond its last entry.
        const auto hz = now.hz;
        const auto index = hz > 0.0 ? (int) std::min (hz, (double) prewarpTableSize) : 0;
        filter.updateCoefficientsFromTable (index, resonance);
    }
}

void Equalizer::process (double* left, double* right, int numSamples) noexcept
{
    if (numSamples <= 0 || left == nullptr || right == nullptr)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        // A non-finite sample would stay in the filter states; it is taken as silence.
        if (! std::isfinite (left[i]))
            left[i] = 0.0;
        if (! std::isfinite (right[i]))
            right[i] = 0.0;
        gate.check (left[i], right[i]);
    }

    if (! gate.isActive())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            smoother.advanceAll();
            left[i] = 0.0;
            right[i] = 0.0;
        }
        return;
    }

    // Once open, the whole chunk runs through the filters even if the gate closes within it.
    if (smoother.isSettled())
    {
        // Settings at rest: the steps of the glide move nothing and the coefficients, tuned once,
        // hold for the chunk; the bands then run side by side and the gate follows their output.
        smoother.advanceAll (numSamples);
        updateBandCoefficients (false);
        StateVariableFilter::processSeriesStereo<true> (filters, left, right, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            gate.check (left[i], right[i]);
            gate.decay();
        }
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        smoother.advanceAll();
        updateBandCoefficients (false);

        double l = left[i], r = right[i];
        for (auto& f : filters)
            f.processStereoSaturated (l, r);
        left[i] = l;
        right[i] = r;

        gate.check (l, r);
        gate.decay();
    }
}
