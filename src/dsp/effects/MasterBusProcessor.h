#pragma once

#include "dsp/blocks/Compressor.h"
#include "dsp/blocks/HalfBandStage.h"
#include "dsp/blocks/LevelMeter.h"
#include "dsp/blocks/Limiter.h"
#include "dsp/blocks/MeterScale.h"
#include "dsp/blocks/OnePoleFilter.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/SilenceWatch.h"
#include "dsp/blocks/SoftClip.h"
#include "dsp/blocks/StereoDelayLine.h"

#include <array>
#include <memory>

class SampleRateConstants;

/** The last stage of the engine: an optional three-band compressor (bands split at twice the rate),
    an optional look-ahead limiter, the output volume and the quality-dependent soft clip, with five
    meters and the latency it adds.

    process runs on the audio thread under the core lock and allocates nothing; prepare runs under
    the same lock at prepare time and sizes every line for the longest look-ahead at the current
    rate, so that setters, which run under the lock on any thread, allocate nothing either. */
class MasterBusProcessor
{
public:
    enum MeterIndex
    {
        outputLeftMeter = 0,
        outputRightMeter,
        band1ReductionMeter,
        band2ReductionMeter,
        band3ReductionMeter,
        numMeters
    };

    explicit MasterBusProcessor (const SampleRateConstants& constants);
    ~MasterBusProcessor();

    MasterBusProcessor (const MasterBusProcessor&) = delete;
    MasterBusProcessor& operator= (const MasterBusProcessor&) = delete;

    /** After every rate or block-size change. Re-aligns every path delay to the current rate. */
    void prepare (int blockSize);

    /** Audio thread: one block in place. Either pointer may be null (a missing channel). After a
        stretch in which it took and gave nothing but silence (the engine runs it while any
        instrument sounds, also when nothing is routed to it), the first block that brings sound
        starts on the settings as they are (settleSmoothedValues). */
    void process (double* left, double* right, int numSamples) noexcept;

    /** Samples of delay this processor adds at the current settings and rate. */
    int getLatencySamples() const noexcept;

    void setMultibandActive (bool shouldBeActive) noexcept
    {
        keepStandingStill();
        multibandActive = shouldBeActive;
    }
    /** 0: 5 ms, 1: 1 ms, anything else: no look-ahead. */
    void setLookAheadMode (int modeIndex);
    void setBandEnabled (int band, bool shouldBeEnabled) noexcept;
    void setBandAttack (int band, double ms) noexcept;
    void setBandRelease (int band, double ms) noexcept;
    void setBandThreshold (int band, double dB) noexcept;
    void setBandRatio (int band, double ratio) noexcept;
    void setBandSolo (int band, bool shouldBeSoloed) noexcept;
    void setBandMakeUp (int band, double dB) noexcept;
    /** index 0: between bands 1 and 2, index 1: between bands 2 and 3. */
    void setCrossoverFrequency (int index, double hz) noexcept;
    void setLimiterActive (bool shouldBeActive) noexcept
    {
        keepStandingStill();
        limiterActive = shouldBeActive;
    }
    void setLimiterThreshold (double dB) noexcept;
    void setLimiterAttack (double ms) noexcept;
    void setLimiterRelease (double ms) noexcept;
    void setSoftClip (bool shouldClip) noexcept { softClipOn = shouldClip; }
    /** Normalised 0 .. 1; 0.5 is unity gain. */
    void setOutputVolume (double normalised) noexcept;
    /** Audio thread: every smoothed setting (output volume, crossovers, make-ups, and the band
        compressors' and the limiter's thresholds and make-ups) jumps to its target, as prepare
        leaves them, for the first block after the engine skipped this processor: nobody heard
        them glide through the silence. The filters, envelopes and lines stay as they are. */
    void settleSmoothedValues() noexcept;
    /** 0 "Draft", 1 "Normal", 2 "High", 3 "Ultra". */
    void setProcessingQuality (int quality) noexcept;

    /** Any thread: the published meter position. */
    double getMeterValue (int meterIndex) const noexcept;

    /** Alignment delay of a band whose compressor is off, in samples. */
    int getBandDelaySamples (int band) const noexcept;

    /** Target of smoothed value index (0 output volume, 1 and 2 crossovers, 3..5 make-ups). */
    double getSmoothedTarget (int index) const noexcept { return smoother.getTarget (index); }

private:
    /** How long, in samples, what went in can still come out: the look-aheads and 10 ms. */
    int memorySamples() const noexcept;
    /** Right before a setting that lengthens the memory changes: quiet for the memory in force,
        the processor has stood still and stays so until its next sound. */
    void keepStandingStill() noexcept;

    static constexpr int numBands = 3;
    static constexpr int sectionsPerGroup = 6;
    static constexpr int bandDelayCapacity = 1000;
    static constexpr int outputVolumeValue = 0;

    void alignBandDelays();
    void updateCrossoverGroup (int group, double cornerHz) noexcept;
    void processBands (double& left, double& right) noexcept;
    static bool isValidBand (int band) noexcept { return band >= 0 && band < numBands; }

    const SampleRateConstants& constants;
    MeterScale outputScale { 6.0 };
    MeterScale reductionScale { 0.0 };
    std::array<Compressor, numBands> bandCompressors;
    std::array<std::unique_ptr<StereoDelayLine>, numBands> bandDelays;
    // Per band: [0] left and [1] right channel.
    std::array<std::array<HalfBandStage, 2>, numBands> upsamplers;
    std::array<std::array<HalfBandStage, 2>, numBands> downsamplers;
    bool multibandActive = false;
    std::array<bool, numBands> bandEnabled {};
    std::array<bool, numBands> bandSolo {};
    // Crossover groups: 0 low-pass of band 1 (2 f1), 1 low-pass of band 2 (2 f2), 2 high-pass of
    // band 2 (f1 / 2), 3 high-pass of band 3 (f2 / 2). Each group is six one-pole sections in
    // series sharing one corner and coefficient, held by the group's filter; the sections keep
    // only their left and right states.
    std::array<std::unique_ptr<OnePoleFilter>, 4> crossover;
    std::array<std::array<std::array<double, 2>, sectionsPerGroup>, 4> crossoverStates {};
    ParameterSmoother smoother;
    SilenceWatch quietWatch;
    Limiter limiter;
    SoftClip<double> softClip;
    bool softClipOn = false;
    bool limiterActive = false;
    std::array<std::unique_ptr<LevelMeter>, numMeters> meters;
};
