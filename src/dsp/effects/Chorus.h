#pragma once

#include "dsp/effects/ActivityGate.h"
#include "dsp/effects/Lfo.h"
#include "dsp/blocks/OnePoleFilter.h"
#include "dsp/blocks/ParameterSmoother.h"

#include <array>
#include <cstdint>
#include <vector>

class SampleRateConstants;

/** The "Chorus" bus effect: per channel two delay voices swept by four sine oscillators and read
    through a 32-tap windowed-sinc interpolator, the first voice fed back, the input band-limited
    by a low cut and a high cut, the result cross-faded with the dry signal.

    Setters and prepare run under the core lock; process runs on the audio thread and allocates
    nothing. */
class Chorus
{
public:
    explicit Chorus (const SampleRateConstants& constants);

    Chorus (const Chorus&) = delete;
    Chorus& operator= (const Chorus&) = delete;

    /** Re-derives everything rate-dependent, restarts the oscillators and clears the lines. */
    void prepare();

    /** Audio thread: every smoothed setting takes its target, as prepare leaves it, and the
        oscillators the stereo offsets that follow from them; the lines, the filters and the
        oscillators' phases stay as they are. */
    void settleSmoothedValues() noexcept;
    /** Takes another Chorus's oscillator phases and draws: what its running at its rates leaves behind, while
        its gate is open (closed, they stand still with the rest). Its smoothed values, the
        oscillators' offsets and smoothed outputs and everything the settings give stay this
        Chorus's own. Two instances whose settings differed for a while can so be compared on what
        the settings do alone. */
    void takeRunningStateFrom (const Chorus& other) noexcept;
    /** Whether the activity gate lets the effect run: closed, it stands still and nobody hears it. */
    bool isGateOpen() const noexcept { return gate.isActive(); }

    /** Empties the four lines (4 x 2 x lineLength samples, whatever the rate), keeping
        everything else. The audio thread calls it when the gate closes. */
    void clearLines() noexcept;

    /** Audio thread: processes both channels in place. */
    void process (double* left, double* right, int32_t numSamples) noexcept;

    // Parameter setters (normalised 0 to 1 unless a unit is named).
    void setOffset (double v) noexcept;
    void setDepth (double v) noexcept;
    void setRate (double v) noexcept;
    void setFatness (double v) noexcept;
    void setFeedback (double v) noexcept;
    void setStereoSpatial (double v) noexcept;
    void setLowCutHz (double hz) noexcept;
    void setHighCutHz (double hz) noexcept;
    void setGainDb (double db) noexcept;
    void setMix (double v) noexcept;

    /** Samples of delay of the modulation range (rate x 0.03 less the interpolator's reach). */
    int32_t getBaseDelaySamples() const noexcept { return baseDelaySamples; }
    /** The correction that keeps the shortest delay at 16/44100 s at every rate. */
    double getMinimumDelayCorrection() const noexcept { return minimumDelayCorrection; }
    /** Target of smoothed value index (0 rate of voice A, 1 rate of voice B, ...), for inspection. */
    double getSmoothedTarget (int index) const noexcept { return smoother.getTarget (index); }

    static constexpr int32_t lineLength = 6000;
    static constexpr int kernelPhases = 512;
    static constexpr int kernelTaps = 32;

    /** Rate target in hertz of voice B for a normalised rate (voice A takes 0.9 of it). */
    static double rateForValue (double v) noexcept;

private:
    enum Smoothed
    {
        rateA, rateB, stereoA, stereoB, depthA, depthB, offsetA, offsetB,
        weightA, weightB, feedback, mix, wetGain, numSmoothed
    };

    /** The samples from the first up to the first that opens the gate, which stays closed over
        them: the count taken. */
    int32_t processClosed (const double* left, const double* right, int32_t numSamples) noexcept;
    /** The samples from the first up to the one whose output closes the gate, that one
        included: the count taken. */
    int32_t processOpen (double* left, double* right, int32_t numSamples) noexcept;
    double readVoice (const double* line, double position) const noexcept;
    static const double* sharedKernel();

    const SampleRateConstants& constants;
    ActivityGate gate;
    ParameterSmoother smoother;
    std::array<Lfo, 4> oscillators;             // voice A left, voice A right, voice B left, voice B right
    int32_t baseDelaySamples = 0;
    const double* kernel;                       // kernelPhases x kernelTaps, shared by the process
    std::array<std::vector<double>, 4> lines;   // each 2 x lineLength, mirrored
    int32_t writeIndex = 0;
    std::array<double, 4> voiceOutput {};       // A left, B left, A right, B right
    OnePoleFilter lowCut, highCut;
    double minimumDelayCorrection = 0.0;
};
