#pragma once

#include "dsp/blocks/DspMath.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>
#include <cstdint>

// A stereo topology-preserving state-variable filter: eleven response modes from the same
// high-, band- and low-pass taps, an optional identical second stage, a declick that glides
// from the previous output after a mode change, and variants that saturate the band state.
//
// Owners set mode, stage count, gain, shelf scale and oversampling factor, then call
// updateCoefficients (or updateCoefficientsFromTable); reset() after a change of rate or factor.
class StateVariableFilter
{
public:
    enum Mode : int32_t
    {
        off = 0,
        lowPass = 1,
        bandPass = 2,
        highPass = 3,
        bandReject = 4,
        lowMinusHigh = 5,
        lowPass2 = 6,
        bell = 7,
        lowShelf = 8,
        highShelf = 9,
        allPass = 10
    };

    StateVariableFilter (const SampleRateConstants& constants, double maximumGainDb, double minimumGainDb);

    /** Computes the per-sample factors for a cut-off or centre frequency and a resonance (0 gives
        the minimum Q of 0.53). Not per sample. */
    void updateCoefficients (double frequencyHz, double resonance) noexcept;

    /** As updateCoefficients, with the pre-warped analog frequency read from the owner's table
        (clamped to entries 0 .. table limit). Does nothing while no table is set. */
    void updateCoefficientsFromTable (int index, double resonance) noexcept;

    /** Clears the states and the declick, takes the rate and factor afresh. Keeps the
        coefficients, which the owner recomputes. */
    void reset() noexcept;

    /** One stereo sample in place. Audio thread. */
    void processStereo (double& left, double& right) noexcept { processStereoSample<false> (left, right); }
    /** The same with the band states saturated. Audio thread. */
    void processStereoSaturated (double& left, double& right) noexcept { processStereoSample<true> (left, right); }
    /** One mono sample in place on the left states, band states saturated. Audio thread. */
    void processMono (double& sample) noexcept;
    /** One mono sample in place on the left states, without saturation; a mode change glides
        from the previous output like the stereo form. Audio thread. */
    void processMonoLinear (double& sample) noexcept;

    /** Bell tuning from a width value w (9 - 2 x octaves): the bell's Q narrows as w rises, and
        a cut (gain below 1) is made wider than a boost of the same width. Set the gain first.
        Per sample where the owner glides its settings: no allocation. */
    void setBellFrequencyAndWidth (double frequencyHz, double widthValue) noexcept;

    void setMode (int newMode) noexcept { mode = newMode; }
    int getMode() const noexcept { return mode; }
    void setTwoStages (bool twoStages) noexcept { twoStage = twoStages ? 1 : 0; }
    bool hasTwoStages() const noexcept { return twoStage == 1; }
    /** The table outlives the filter; limit is its last valid index. */
    void setFrequencyTable (const double* table, int limit) noexcept;
    /** The filter runs at factor times the constants' rate. Takes effect with reset(). */
    void setOversamplingFactor (double factor) noexcept;
    double getOversamplingFactor() const noexcept { return oversamplingFactor; }
    /** Linear gain A of the bell and shelf modes. */
    void setGain (double linearGain) noexcept { gainA = linearGain; }
    double getGain() const noexcept { return gainA; }
    /** Moves a shelf's corner: multiplies (high shelf) or divides (low shelf) its frequency.
        Only positive finite scales are taken. */
    void setShelfScale (double newScale) noexcept;
    double getMaximumGainDb() const noexcept { return maximumGainDb; }
    double getMinimumGainDb() const noexcept { return minimumGainDb; }

    double getG() const noexcept { return g; }
    double getNormaliser() const noexcept { return bigG; }
    double getTwoR() const noexcept { return twoR; }
    double getStageQ() const noexcept { return 1.0 / twoR; }
    double getFrequencyHz() const noexcept { return omega / twoPiF; }
    double getOffsetDecay() const noexcept { return offsetDecay; }

private:
    static constexpr double twoPiF = 6.2831854820251465; // 2 pi in single precision

    struct StageOutput
    {
        double h, b, l;
    };

    template <bool saturate>
    StageOutput runStage (double x, double& s1, double& s2) const noexcept;
    double modeOutput (double x, const StageOutput& o, bool secondStage) const noexcept;
    template <bool saturate>
    double runStages (double x, int channel) noexcept;
    template <bool saturate>
    void processStereoSample (double& left, double& right) noexcept;
    void finishCoefficients (double analogFrequency, double resonance) noexcept;
    void clearStates() noexcept;

    const SampleRateConstants& constants;
    int32_t mode = lowPass;
    int32_t lastMode = lowPass;
    int32_t twoStage = 0;
    int32_t tableLimit = -1;
    const double* frequencyTable = nullptr;
    double oversamplingFactor = 1.0, reciprocalFactor = 1.0;
    double twiceRateTimesFactor;
    double gainA = 1.0;
    double shelfScale = 1.0;
    double maximumGainDb, minimumGainDb;
    // [channel] for the first stage, [2 + channel] for the second.
    double s1[4] {};
    double s2[4] {};
    double lastInput[2] {};
    double lastOutput[2] {};
    double period;
    double g = 0.0;
    double bigG = 1.0;
    double switchOffset[2] {};
    double offsetDecay;
    double q = (double) 0.53f;
    double omega = 0.0;
    double analogG = 0.0;
    double r = 0.0, twoR = 0.0;
};

// Per-sample code, inline so that owners' loops keep it in registers.

template <bool saturate>
inline StateVariableFilter::StageOutput StateVariableFilter::runStage (const double x, double& state1,
                                                                double& state2) const noexcept
{
    const double h = (x - (g + twoR) * state1 - state2) * bigG;
    const double gh = g * h;
    const double b = gh + state1;
    if constexpr (saturate)
        state1 = DspMath::tanh (b) + gh;
    else
        state1 = gh + b;
    const double gb = g * b;
    const double l = gb + state2;
    state2 = gb + l;
    return { h, b, l };
}

inline double StateVariableFilter::modeOutput (const double x, const StageOutput& o, const bool secondStage) const noexcept
{
    switch (mode)
    {
        case bandPass: return o.b;
        case highPass: return o.h;
        case bandReject: return x - twoR * o.b;
        case lowMinusHigh: return secondStage ? o.l + o.h : o.l - o.h;
        case bell: return x + (gainA * gainA - 1.0) * twoR * o.b;
        case lowShelf: return x + (gainA * gainA - 1.0) * o.l + (gainA - 1.0) * twoR * o.b;
        case highShelf: return gainA * gainA * x + (1.0 - gainA) * gainA * twoR * o.b + (1.0 - gainA * gainA) * o.l;
        case allPass: return x - 2.0 * twoR * o.b;
        default: return o.l; // low-pass, its copy 6 and every unknown mode
    }
}

template <bool saturate>
inline double StateVariableFilter::runStages (const double x, const int channel) noexcept
{
    const auto first = runStage<saturate> (x, s1[channel], s2[channel]);
    const double y = modeOutput (x, first, false);
    if (twoStage != 1)
        return y;
    const auto second = runStage<saturate> (y, s1[2 + channel], s2[2 + channel]);
    return modeOutput (y, second, true);
}

template <bool saturate>
inline void StateVariableFilter::processStereoSample (double& left, double& right) noexcept
{
    if (mode == off)
        return;

    // Outputs are written last: they may alias nothing here, but the compiler cannot know that.
    const double inLeft = left, inRight = right;
    lastInput[0] = inLeft;
    lastInput[1] = inRight;
    const double yLeft = runStages<saturate> (inLeft, 0);
    const double yRight = runStages<saturate> (inRight, 1);

    // One decision for both channels, so that neither jumps when the mode changes.
    if (mode != lastMode)
    {
        lastMode = mode;
        switchOffset[0] = yLeft - lastOutput[0];
        switchOffset[1] = yRight - lastOutput[1];
    }
    lastOutput[0] = yLeft;
    lastOutput[1] = yRight;
    const double outLeft = yLeft - switchOffset[0];
    const double outRight = yRight - switchOffset[1];
    switchOffset[0] *= offsetDecay;
    switchOffset[1] *= offsetDecay;

    // A non-finite input leaves non-finite states that would silence the filter for good; every
    // mode's output passes through the states' update, so a non-finite state shows in it.
    const double check = yLeft + yRight;
    if (! (check - check == 0.0))
        clearStates();

    left = outLeft;
    right = outRight;
}

inline void StateVariableFilter::processMono (double& sample) noexcept
{
    if (mode == off)
        return;

    const double in = sample;
    lastInput[0] = in;
    const double y = runStages<true> (in, 0);
    lastOutput[0] = y;
    switchOffset[0] *= offsetDecay;
    const double out = y - switchOffset[0];
    if (! (y - y == 0.0))
        clearStates();
    sample = out;
}

inline void StateVariableFilter::processMonoLinear (double& sample) noexcept
{
    if (mode == off)
        return;

    const double in = sample;
    lastInput[0] = in;
    const double y = runStages<false> (in, 0);
    if (mode != lastMode)
    {
        lastMode = mode;
        switchOffset[0] = y - lastOutput[0];
    }
    lastOutput[0] = y;
    const double out = y - switchOffset[0];
    switchOffset[0] *= offsetDecay;
    if (! (y - y == 0.0))
        clearStates();
    sample = out;
}
