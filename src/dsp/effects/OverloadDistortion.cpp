/*
 * Distorts a stereo signal in place, one sample at a time, with every setting taken from one
 * smoother. Each sample first refreshes the threshold and knee members, which the oversampled
 * clippers read by reference. It then zeroes non-finite input and compresses either the full
 * signal or, after the optional band split, the high band only. The split runs each band at twice
 * the rate through alternate filters of one chain. The low band skips the preamp and the clipper
 * and is added back at its own gain. The setters only move smoother targets or the compressor
 * threshold, and prepare and settleSmoothedValues snap the glides to those targets.
 */
#include "dsp/effects/OverloadDistortion.h"

#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Smoothed values.
constexpr int preampValue = 0;
// Indices into the smoother, which the constructor builds with 8 values; a further setting needs
// that count raised too.
constexpr int thresholdValue = 1;
constexpr int kneeValue = 2;
constexpr int splitFrequencyValue = 3;
constexpr int splitGapValue = 4;
constexpr int lowOutValue = 5;
constexpr int clipOutValue = 6;
constexpr int mixValue = 7;

constexpr double splitResonance = 0.191348;
constexpr double lowPassFactor = 1.366876;
constexpr double highPassFactor = 0.7315952580921752; // 1 / 1.366876

// The gap and knee parameters start at 0.125 and 1; before their first value arrives the smoothed
// values glide up from 0, where the corner and the curve would divide by zero.
constexpr double smallestGap = 0.125;
constexpr double smallestKnee = 1.0;

/** Decibels to gain from -320 to 100 dB, built once per process and shared by every instance. */
const LookupTable& sharedDecibelTable()
{
    // 420000 entries across the 420 dB span.
    static const LookupTable table (420000, 1000.0, -320.0, 100.0, [] (double dB) { return std::pow (10.0, dB / 20.0); });
    return table;
}
} // namespace

OverloadDistortion::OverloadDistortion (const SampleRateConstants& sampleRateConstants)
    : constants (sampleRateConstants),
      smoother (sampleRateConstants, 8),
      decibelTable (sharedDecibelTable()),
      overdrive4x (tanhTable, currentThreshold, currentKnee),
      overdrive8x (tanhTable, currentThreshold, currentKnee),
      overdrive16x (tanhTable, currentThreshold, currentKnee),
      compressor (sampleRateConstants)
{
    // Fixed ratio and timing; the starting threshold of -40 dB is what setDynamicsAmount gives for
    // 1.
    compressor.setRatio (10.0);
    compressor.setAttackTime (1.0);
    compressor.setReleaseTime (100.0);
    compressor.setAutomaticMakeUpEnabled (true);
    compressor.setThreshold (-40.0);

    for (int i = 0; i < numSplitFilters; ++i)
    {
        auto f = std::make_unique<StateVariableFilter> (sampleRateConstants, 48.0, -48.0);
        f->setOversamplingFactor (2.0);
        // Even filters are low-pass and odd ones high-pass, so each band takes every second
        // filter: five per band with 10 filters.
        f->setMode (i % 2 == 0 ? StateVariableFilter::lowPass : StateVariableFilter::highPass);
        f->reset();
        splitFilters[(size_t) i] = std::move (f);
    }
}

OverloadDistortion::~OverloadDistortion() = default;

void OverloadDistortion::prepare()
{
    smoother.prepare();
    smoother.takeAllTargets();
    compressor.reset();
    for (auto& f : splitFilters)
        f->reset();
    // NaN compares equal to nothing, so the next updateSplitCoefficients cannot take its early
    // return.
    lastSplitFrequency = std::numeric_limits<double>::quiet_NaN(); // recompute for the new rate
}

void OverloadDistortion::settleSmoothedValues() noexcept
{
    // The clip curve and the split filters' coefficients follow the smoothed values at every
    // sample, before they shape it.
    smoother.takeAllTargets();
    compressor.settleSmoothedValues();
}

void OverloadDistortion::setDynamicsAmount (double normalised)
{
    if (std::isfinite (normalised))
        compressor.setThreshold (-40.0 * normalised);
}

void OverloadDistortion::setSplitActive (bool shouldSplit) noexcept
{
    splitRequested = shouldSplit;
    // This and setSplitFrequency both recompute the flag, so the two setters may come in either
    // order; below 2 Hz the split stays off whatever was requested.
    splitActive = splitRequested && splitFrequency >= 2.0;
}

void OverloadDistortion::setSplitFrequency (double hz) noexcept
{
    if (! std::isfinite (hz))
        return;
    splitFrequency = hz;
    smoother.setTarget (splitFrequencyValue, hz);
    splitActive = splitRequested && splitFrequency >= 2.0;
}

void OverloadDistortion::setSplitGap (double gap) noexcept
{
    if (! std::isfinite (gap))
        return;
    splitGap = gap;
    smoother.setTarget (splitGapValue, gap);
}

void OverloadDistortion::setPreamp (double normalised) noexcept
{
    if (std::isfinite (normalised))
        smoother.setTarget (preampValue, std::pow (10.0, 2.4 * normalised));
}

void OverloadDistortion::setThreshold (double normalised) noexcept
{
    if (std::isfinite (normalised))
        smoother.setTarget (thresholdValue, std::pow (10.0, -2.4 * (double) (1.0f - (float) normalised)));
}

void OverloadDistortion::setKnee (double normalised) noexcept
{
    if (std::isfinite (normalised))
        smoother.setTarget (kneeValue, 1.0 + 40.0 * normalised * normalised * normalised);
}

void OverloadDistortion::setLowOut (double dB) noexcept
{
    if (! std::isnan (dB))
        smoother.setTarget (lowOutValue, decibelTable.lookup (dB));
}

void OverloadDistortion::setClipOut (double dB) noexcept
{
    if (! std::isnan (dB))
        smoother.setTarget (clipOutValue, decibelTable.lookup (dB));
}

void OverloadDistortion::setMix (double normalised) noexcept
{
    if (std::isfinite (normalised))
        smoother.setTarget (mixValue, normalised);
}

void OverloadDistortion::updateSplitCoefficients (double frequency, double gap) noexcept
{
    // The smoothed values settle on fixed numbers, so the tangents are only paid while they glide.
    if (frequency == lastSplitFrequency && gap == lastSplitGap)
        return;
    lastSplitFrequency = frequency;
    lastSplitGap = gap;
    // The floor keeps the division below finite while the smoothed gap still glides up from 0.
    gap = std::max (gap, smallestGap);
    // With 1000 Hz and gap 1 the low-pass corner is 1366.9 Hz and the high-pass 731.6 Hz; gap 2
    // moves them to 683.4 and 1463.2 Hz, apart the other way. The corners cross at a gap of
    // 1.366876.
    const auto lowCorner = lowPassFactor / gap * frequency;
    const auto highCorner = frequency * highPassFactor * gap;
    for (int i = 0; i < numSplitFilters; ++i)
        splitFilters[(size_t) i]->updateCoefficients (i % 2 == 0 ? lowCorner : highCorner, splitResonance);
}

void OverloadDistortion::compressFrame (double& left, double& right) noexcept
{
    compressor.processSampleWithoutLookAhead (left, right);
}

void OverloadDistortion::process (double* left, double* right, int numSamples) noexcept
{
    // A null channel or an empty count returns before the smoother advances, so no glide moves.
    if (numSamples < 1 || left == nullptr || right == nullptr)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        smoother.advanceAll();
        // The oversampled clippers hold references to these two members, so they must be written
        // before the clipping below. The knee floor keeps the curve's division by the knee away
        // from zero.
        currentThreshold = smoother.getCurrent (thresholdValue);
        currentKnee = std::max (smoother.getCurrent (kneeValue), smallestKnee);

        // A non-finite sample would stay in the filters and the compressor for good.
        double l = std::isfinite (left[i]) ? left[i] : 0.0;
        double r = std::isfinite (right[i]) ? right[i] : 0.0;
        const double dryLeft = l, dryRight = r;

        // Order 0 compresses the full signal; order 1 compresses after the split, where l and r
        // carry only the high band; any other value skips the compressor.
        if (dynamicsOrder == 0)
            compressFrame (l, r);

        double lowLeft = 0.0, lowRight = 0.0;
        if (splitActive)
        {
            updateSplitCoefficients (smoother.getCurrent (splitFrequencyValue), smoother.getCurrent (splitGapValue));

            const auto runPath = [this] (int firstFilter, size_t stageLeft, size_t stageRight, double& x, double& y)
            {
                const auto upLeft = upsamplers[stageLeft].upsample (x);
                const auto upRight = upsamplers[stageRight].upsample (y);
                // Both oversampled samples pass through the whole chain in time order: the filters
                // keep state, so the first sample must leave it before the second enters.
                double x0 = upLeft[0], x1 = upLeft[1], y0 = upRight[0], y1 = upRight[1];
                for (int f = firstFilter; f < numSplitFilters; f += 2)
                {
                    splitFilters[(size_t) f]->processStereo (x0, y0);
                }
                for (int f = firstFilter; f < numSplitFilters; f += 2)
                {
                    splitFilters[(size_t) f]->processStereo (x1, y1);
                }
                x = downsamplers[stageLeft].downsample (x0, x1);
                y = downsamplers[stageRight].downsample (y0, y1);
            };

            // The low band starts from a copy of the pre-split signal, taken before the high path
            // overwrites l and r; each band has its own upsampler and downsampler pair, 0 and 1
            // low, 2 and 3 high.
            lowLeft = l;
            lowRight = r;
            runPath (0, 0, 1, lowLeft, lowRight);
            runPath (1, 2, 3, l, r);
        }

        if (dynamicsOrder == 1)
            compressFrame (l, r);

        const auto preamp = smoother.getCurrent (preampValue);
        l *= preamp;
        r *= preamp;

        switch (processingQuality)
        {
            case 0:
                l = clipCurve (tanhTable, l, currentThreshold, currentKnee);
                r = clipCurve (tanhTable, r, currentThreshold, currentKnee);
                break;
            case 1: overdrive4x.processStereo (l, r); break;
            case 2: overdrive8x.processStereo (l, r); break;
            case 3: overdrive16x.processStereo (l, r); break;
            // Any other quality value leaves the preamplified signal unclipped.
            default: break;
        }

        const auto clipOut = smoother.getCurrent (clipOutValue);
        l *= clipOut;
        r *= clipOut;
        if (splitActive)
        {
            // The low band gets its own gain and misses both the preamp and the clip-out gain.
            const auto lowOut = smoother.getCurrent (lowOutValue);
            l += lowOut * lowLeft;
            r += lowOut * lowRight;
        }

        const auto mix = smoother.getCurrent (mixValue);
        // Mix 0 returns the sanitised dry input, 1 the full wet signal, and 0.5 the point halfway
        // between.
        left[i] = dryLeft + (l - dryLeft) * mix;
        right[i] = dryRight + (r - dryRight) * mix;
    }
}
