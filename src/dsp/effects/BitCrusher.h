#pragma once

#include "dsp/effects/ActivityGate.h"
#include "dsp/blocks/OnePoleFilter.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/PolyphaseSincTable.h"
#include "dsp/blocks/RandomGenerator.h"
#include "dsp/blocks/Resampler.h"
#include "dsp/blocks/SampleRateConstants.h"
#include "dsp/blocks/StateVariableFilter.h"
#include "dsp/effects/StepResidualTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** The "Bit Crusher" bus effect: lowers the word length (with optional dither) and the sample
    rate (with optional jitter) without the aliasing and hard steps of a naive crusher. An
    anti-aliasing filter band-limits the signal to the reduced rate, each reduced-rate sample is
    the band-limited value at its fractional instant, and the staircase is rebuilt from
    band-limited steps. It runs at 44100 Hz inside, converting other host rates in and out.

    Setters and prepare run under the core lock; process runs on the audio thread and allocates
    nothing. */
class BitCrusher
{
public:
    explicit BitCrusher (const SampleRateConstants& hostConstants);

    BitCrusher (const BitCrusher&) = delete;
    BitCrusher& operator= (const BitCrusher&) = delete;

    /** Clears queues and histories; on a rate change builds (or drops) the rate converters. */
    void prepare (bool sampleRateChanged);

    /** Audio thread: the rate ratio, the filter settings and the mix take their targets, as
        prepare leaves them; histories, converters and the reduced rate's clock stay as they are. */
    void settleSmoothedValues() noexcept;
    /** Takes another Bit Crusher's clock of reduced-rate instants and its jitter draws: what its
        running at the rate and jitter in force leaves behind, while its gate is open (closed,
        they stand still with the rest). Two instances whose settings differed for a while can so
        be compared on what the settings do alone. */
    void takeRunningStateFrom (const BitCrusher& other) noexcept;
    /** Whether the activity gate lets the effect run: closed, it stands still and nobody hears it. */
    bool isGateOpen() const noexcept { return gate.isActive(); }

    /** Audio thread: processes both channels in place. */
    void process (double* left, double* right, int32_t numSamples) noexcept;

    /** Samples of delay at the host rate: 22 at 44.1 kHz, plus the conversions elsewhere. */
    int32_t getLatency() const noexcept;

    /** Reduced rate / 44100 for a normalised frequency (1.0 gives 44100 Hz, 0.8 22050 Hz). */
    static double frequencyToRateRatio (double v) noexcept;

    void updateInterpolationFilter() noexcept;

    // Parameter setters (normalised 0 to 1 unless an index or a switch is named).
    void setBits (int32_t index) noexcept;
    void setDithering (double v) noexcept { ditherAmount = v; }
    void setAntiAliasActive (bool on) noexcept { antiAliasOn = on; }
    void setAntiAliasDeviation (double v) noexcept;
    void setFrequency (double v) noexcept;
    void setJitter (double v) noexcept { jitterAmount = v; }
    void setInterpolationActive (bool on) noexcept;
    void setInterpolationShift (double v) noexcept;
    void setMix (double v) noexcept;

    double getTargetRateRatio() const noexcept { return targetRateRatio; }
    double getInterpolationStep() const noexcept { return interpolationStep; }

    static constexpr double internalRate = 44100.0;
    static constexpr int32_t drySamplesBack = 22;
    static constexpr int historyLength = 128;
    static constexpr int ringLength = 36;
    static constexpr int queueLength = 50;
    static constexpr int sincPhases = 16384;
    static constexpr int sincTaps = 32;
    /** Host samples a converted run takes at most. */
    static constexpr int32_t runLength = 64;

private:
    enum Smoothed { rateRatio, antiAliasDeviation, interpolationShift, numSmoothed };

    struct Channel
    {
        std::array<double, 2 * historyLength> dry {}, wet {};
        double held = 0.0, lastOutput = 0.0;
        // The sizes of the last ringLength steps; their positions are the same in both channels.
        std::array<double, ringLength> stepSizes {};
        std::array<double, queueLength> queue {};
        std::unique_ptr<Resampler::ResamplerCore> down, up;
        std::vector<double> downOutput, upOutput;
    };

    /** Host samples one by one, each through every stage. */
    void processOneByOne (double* left, double* right, int32_t numSamples) noexcept;
    /** A run of at most runLength host samples while converting, the gate sure to stay open:
        each stage through the whole run before the next. */
    void processConvertedRun (double* left, double* right, int32_t numSamples) noexcept;
    /** The converted-back samples wait in a queue for the host samples that take them. */
    void pushQueued (double l, double r) noexcept;
    void popQueued (double& l, double& r) noexcept;
    void processInternalSample (double a, double b, double& outA, double& outB) noexcept;
    double quantise (double x) const noexcept;
    /** The band-limited value at a phase of both channels' wet histories. */
    void sampleAt (int phaseIndex, double& first, double& second) const noexcept;
    /** Both channels' staircases rebuilt from their steps; moves the steps on. */
    void rebuild (double& first, double& second) noexcept;
    static SampleRateConstants makeInternalConstants();
    /** The sinc table every Bit Crusher of the process reads, built on first use. */
    static const PolyphaseSincTable& sharedSinc();

    const SampleRateConstants& host;
    SampleRateConstants internal;
    ActivityGate gate;
    const PolyphaseSincTable& sinc;             // the process's shared table
    const StepResidualTable::Values& residual;
    ParameterSmoother smoother, mixSmoother;
    std::array<StateVariableFilter, 12> antiAlias;
    OnePoleFilter dcBlocker;
    std::array<Channel, 2> channels;
    // Both channels take a step at the same instants: one ring of positions serves both.
    std::array<double, ringLength> stepPositions;
    int ringWriteIndex = 0;
    int queueWriteIndex = 0, queueReadIndex = 0;
    // A converted run's samples at the inner rate and converted back, and how many each host
    // sample and each inner sample gave; sized with the converters.
    std::array<std::array<double, runLength>, 2> hostRun {};
    std::array<std::vector<double>, 2> innerRun, outerRun;
    std::array<int, runLength> innerCounts {};
    std::vector<int> outerCounts;

    int32_t bitIndex = 16;
    double levels = 65536.0;
    double ditherAmount = 0.0;
    bool antiAliasOn = false;
    double frequencyValue = 1.0;
    double jitterAmount = 0.0;
    bool interpolationOn = false;
    double targetRateRatio = 1.0;
    double targetInterpolationShift = 1.0;

    double countdown = 0.0, fraction = 0.0;
    int32_t phaseIndex = 0;
    bool newSample = false;
    double jitterDepth = 0.0;
    int historyWriteIndex = 0;
    double interpolationStep = 128.0;
    RandomGenerator dither;
    RandomGenerator jitter { 0x2545f491u, 0x9e3779b9u };
    double antiAliasCutoffHz = -1.0;
    double ditherValue = 0.0;
};
