#pragma once

#include "dsp/blocks/DspMath.h"
#include "dsp/blocks/SampleRateConstants.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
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
    /** A chunk in place through filters in series (saturated or not), to the bit what each sample
        through each filter in turn gives. Audio thread. */
    template <bool saturate, std::size_t count>
    static void processSeriesStereo (std::array<StateVariableFilter, count>& filters, double* left, double* right,
                                     int numSamples) noexcept;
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

#if defined(__SSE2__)
    // The same steps with the two channels in the two lanes of a vector, each lane's bits those
    // of its channel's scalar steps.
    struct StageLanes
    {
        __m128d h, b, l;
    };
    template <bool saturate>
    [[gnu::always_inline]] StageLanes runStageLanes (__m128d x, double* s1Pair, double* s2Pair) const noexcept;
    [[gnu::always_inline]] __m128d modeOutputLanes (__m128d x, const StageLanes& o, bool secondStage) const noexcept;
#endif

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

#if defined(__SSE2__)
template <bool saturate>
inline StateVariableFilter::StageLanes StateVariableFilter::runStageLanes (const __m128d x, double* s1Pair,
                                                                   double* s2Pair) const noexcept
{
    const __m128d state1 = _mm_loadu_pd (s1Pair), state2 = _mm_loadu_pd (s2Pair);
    const __m128d gLanes = _mm_set1_pd (g);
    const __m128d h = _mm_mul_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (_mm_set1_pd (g + twoR), state1)), state2),
                                  _mm_set1_pd (bigG));
    const __m128d gh = _mm_mul_pd (gLanes, h);
    const __m128d b = _mm_add_pd (gh, state1);
    if constexpr (saturate)
        _mm_storeu_pd (s1Pair, _mm_add_pd (DspMath::tanhLanes (b), gh));
    else
        _mm_storeu_pd (s1Pair, _mm_add_pd (gh, b));
    const __m128d gb = _mm_mul_pd (gLanes, b);
    const __m128d l = _mm_add_pd (gb, state2);
    _mm_storeu_pd (s2Pair, _mm_add_pd (gb, l));
    return { h, b, l };
}

inline __m128d StateVariableFilter::modeOutputLanes (const __m128d x, const StageLanes& o,
                                                     const bool secondStage) const noexcept
{
    // Each form groups its products as modeOutput does.
    const auto times = [] (double factor, __m128d v) { return _mm_mul_pd (_mm_set1_pd (factor), v); };
    switch (mode)
    {
        case bandPass: return o.b;
        case highPass: return o.h;
        case bandReject: return _mm_sub_pd (x, times (twoR, o.b));
        case lowMinusHigh: return secondStage ? _mm_add_pd (o.l, o.h) : _mm_sub_pd (o.l, o.h);
        case bell: return _mm_add_pd (x, times ((gainA * gainA - 1.0) * twoR, o.b));
        case lowShelf:
            return _mm_add_pd (_mm_add_pd (x, times (gainA * gainA - 1.0, o.l)), times ((gainA - 1.0) * twoR, o.b));
        case highShelf:
            return _mm_add_pd (_mm_add_pd (times (gainA * gainA, x), times ((1.0 - gainA) * gainA * twoR, o.b)),
                               times (1.0 - gainA * gainA, o.l));
        case allPass: return _mm_sub_pd (x, times (2.0 * twoR, o.b));
        default: return o.l; // low-pass, its copy 6 and every unknown mode
    }
}
#endif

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
#if defined(__SSE2__)
    const __m128d in = _mm_set_pd (inRight, inLeft);
    const auto first = runStageLanes<saturate> (in, s1, s2);
    __m128d y = modeOutputLanes (in, first, false);
    if (twoStage == 1)
    {
        const auto second = runStageLanes<saturate> (y, s1 + 2, s2 + 2);
        y = modeOutputLanes (y, second, true);
    }
    double pair[2];
    _mm_storeu_pd (pair, y);
    const double yLeft = pair[0], yRight = pair[1];
#else
    const double yLeft = runStages<saturate> (inLeft, 0);
    const double yRight = runStages<saturate> (inRight, 1);
#endif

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

template <bool saturate, std::size_t count>
inline void StateVariableFilter::processSeriesStereo (std::array<StateVariableFilter, count>& filters, double* left,
                                                      double* right, const int numSamples) noexcept
{
    // In step i filter k takes sample i - k, which filter k - 1 finished in the step before. Each
    // filter still sees its samples in order, and within a step the filters' recurrences owe
    // nothing to each other: the processor runs them side by side instead of waiting on each
    // filter's division and saturation in turn.
    constexpr int depth = (int) count;
    const auto step = [&filters, left, right] (int i, int firstFilter, int endFilter) {
        for (int k = firstFilter; k < endFilter; ++k)
            filters[(std::size_t) k].template processStereoSample<saturate> (left[i - k], right[i - k]);
    };
    const int fill = std::min (depth - 1, numSamples);
    for (int i = 0; i < fill; ++i)
        step (i, 0, i + 1);
    for (int i = fill; i < numSamples; ++i)
        step (i, 0, depth);
    for (int i = std::max (numSamples, fill); i < numSamples + depth - 1; ++i)
        step (i, i - numSamples + 1, std::min (depth, i + 1));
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
