#pragma once

#include "dsp/blocks/Compressor.h"
#include "dsp/blocks/HalfBandStage.h"
#include "dsp/blocks/LookupTable.h"
#include "dsp/blocks/OversampleIIR.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/StateVariableFilter.h"
#include "dsp/blocks/TanhTable.h"

#include <array>
#include <memory>

class SampleRateConstants;

/** The "Distortion" bus effect: a fixed-ratio compressor before or after an optional band split
    (the low band bypasses the clipper), a preamp, a threshold-and-knee tanh clip at the host rate
    or oversampled 4, 8 or 16 times by processing quality, separate low-band and clip output gains
    and a dry/wet mix. Adds no latency.

    process runs on the audio thread under the core lock and allocates nothing. */
class OverloadDistortion
{
public:
    /** The threshold-and-knee curve: identity within +-threshold, a tanh knee of slope 1 beyond
        it approaching +-(threshold + 1/knee). Shared by the host-rate and oversampled paths. */
    static double clipCurve (const TanhTable& table, double x, double threshold, double knee) noexcept
    {
        if (x > threshold)
            return threshold + table.lookup (knee * (x - threshold)) / knee;
        if (x < -threshold)
            return table.lookup (knee * (x + threshold)) / knee - threshold;
        return x;
    }

    /** Oversampled clippers: the base's cascade with the curve as the shaping, reading the
        current threshold and knee of their owner. */
    template <typename Cascade>
    class Overdrive : public Cascade
    {
    public:
        Overdrive (const TanhTable& t, const double& threshold, const double& knee) noexcept
            : table (t), currentThreshold (threshold), currentKnee (knee) {}

        void shapeStereo (double& left, double& right) override
        {
            left = clipCurve (table, left, currentThreshold, currentKnee);
            right = clipCurve (table, right, currentThreshold, currentKnee);
        }

        void processStereo (double& left, double& right) override { this->cascadeStereo (left, right); }

    private:
        const TanhTable& table;
        const double& currentThreshold;
        const double& currentKnee;
    };

    using Overdrive4x = Overdrive<OversampleIIR::x4Stereo<double>>;
    using Overdrive8x = Overdrive<OversampleIIR::x8Stereo<double>>;
    using Overdrive16x = Overdrive<OversampleIIR::x16Stereo<double>>;

    explicit OverloadDistortion (const SampleRateConstants& constants);
    ~OverloadDistortion();

    OverloadDistortion (const OverloadDistortion&) = delete;
    OverloadDistortion& operator= (const OverloadDistortion&) = delete;

    /** After a rate change: takes every target, resets the compressor and the split filters. */
    void prepare();

    /** Audio thread: every smoothed setting and the compressor's threshold and make-up take their
        targets, as prepare leaves them; the filters and the compressor's envelope stay as they
        are. */
    void settleSmoothedValues() noexcept;

    /** Audio thread: a chunk in place; nothing happens for a count below 1. */
    void process (double* left, double* right, int numSamples) noexcept;

    /** 0 "Split" (compress before the split), 1 "Clip" (compress the clipper's input). */
    void setDynamicsOrder (int orderIndex) noexcept { dynamicsOrder = orderIndex; }
    /** Normalised 0 .. 1: threshold 0 .. -40 dB with automatic make-up. */
    void setDynamicsAmount (double normalised);
    void setSplitActive (bool shouldSplit) noexcept;
    void setSplitFrequency (double hz) noexcept;
    /** 0.125 .. 8: spreads the low-pass and high-pass corners apart. */
    void setSplitGap (double gap) noexcept;
    /** Normalised 0 .. 1 over 0 .. 48 dB. */
    void setPreamp (double normalised) noexcept;
    /** Normalised 0 .. 1 over -48 .. 0 dB. */
    void setThreshold (double normalised) noexcept;
    /** Normalised 0 .. 1: knee factor 1 + 40 n^3. */
    void setKnee (double normalised) noexcept;
    void setLowOut (double dB) noexcept;
    void setClipOut (double dB) noexcept;
    /** Normalised 0 .. 1 wet share. */
    void setMix (double normalised) noexcept;
    /** 0 "Draft", 1 "Normal", 2 "High", 3 "Ultra". */
    void setProcessingQuality (int quality) noexcept { processingQuality = quality; }

    bool isSplitActive() const noexcept { return splitActive; }
    const StateVariableFilter& getSplitFilter (int index) const noexcept { return *splitFilters[(size_t) index]; }

private:
    static constexpr int numSplitFilters = 10; // low, high, low, high ...

    void updateSplitCoefficients (double frequency, double gap) noexcept;
    void compressFrame (double& left, double& right) noexcept;

    const SampleRateConstants& constants;
    const TanhTable& tanhTable = TanhTable::shared();
    ParameterSmoother smoother;
    const LookupTable& decibelTable;
    int dynamicsOrder = 0;
    double currentKnee = 1.125;
    double currentThreshold = 1.0;
    int processingQuality = 1;
    Overdrive4x overdrive4x;
    Overdrive8x overdrive8x;
    Overdrive16x overdrive16x;
    bool splitActive = false;
    bool splitRequested = false;
    double splitFrequency = 20.0;
    double splitGap = 1.0;
    double lastSplitFrequency = -1.0, lastSplitGap = -1.0;
    Compressor compressor;
    // [0] low band left, [1] low band right, [2] high band left, [3] high band right.
    std::array<HalfBandStage, 4> upsamplers;
    std::array<HalfBandStage, 4> downsamplers;
    std::array<std::unique_ptr<StateVariableFilter>, numSplitFilters> splitFilters;
};
