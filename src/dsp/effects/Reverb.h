#pragma once

#include "dsp/effects/ActivityGate.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/OnePoleFilterFloat.h"
#include "dsp/blocks/RandomGenerator.h"
#include "dsp/blocks/PolyphaseSincTableFloat.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class SampleRateConstants;

/** The "Reverb" bus effect, in single precision: a pre-delay per channel, six modulated all-pass
    diffusers per channel for the early reflections, eight per channel for the late field closed
    into a cross-coupled feedback loop, a colour low-pass per section, and the dry signal delayed
    by the effect's fixed latency.

    Setters and reset run under the core lock; process runs on the audio thread and allocates
    nothing. The latency is read by the engine from any thread. */
class Reverb
{
public:
    explicit Reverb (const SampleRateConstants& constants);

    Reverb (const Reverb&) = delete;
    Reverb& operator= (const Reverb&) = delete;

    /** On every prepare: clears the lines; on a rate change also re-sizes them for the rate. */
    void reset (bool sampleRateChanged);

    /** Empties every line, the late section's cross feedback, the colour filters and the dry
        path, keeping settings, glides and the wander's walk. Core lock, not while rendering. */
    void clearLines() noexcept;
    /** True while a read of a line can still reach what it held when the gate last closed (it
        then reads as silence). */
    bool holdsForgotten() const noexcept;

    /** Audio thread: the colours, the early/late mix and the wet amount take their targets, as
        reset leaves them, and every line its length and wander depth (which only a rate change
        settles otherwise); the lines keep what they hold and their wander walks on. */
    void settleSmoothedValues() noexcept;

    void updatePreDelay() noexcept;
    void updateEarlyDelays() noexcept;
    void updateLateDelays() noexcept;
    /** Hands the stored diffusion coefficients to the early and late units. */
    void updateFeedbackGains() noexcept;
    void setLateModulation (double v) noexcept;

    /** Audio thread: processes both channels in place. */
    void process (double* left, double* right, int32_t numSamples) noexcept;

    int32_t getLatencySamples() const noexcept { return latencySamples.load(); }
    /** How long, in samples, what enters now can still come out at the current settings: a
        bound, the longest way through the lines from either input, every line on it at its
        longest reach, and the dry path's latency (the late loop's recirculation is heard in its
        output, which a listener watches itself). */
    int getMemorySamples() const noexcept;

    /** True while the reverb still rings on either channel (the engine keeps the bus running). */
    bool isRinging() const noexcept { return gate.isActive(); }
    bool isRinging (int channel) const noexcept { return gate.isChannelActive (channel); }

    // Parameter setters (normalised 0 to 1 unless a unit is named).
    void setPreDelay (double v) noexcept;
    void setEarlySize (double metres) noexcept;
    void setEarlyDiffusion (double v) noexcept;
    void setEarlyColourHz (double hz) noexcept;
    void setEarlyModulation (double v) noexcept;
    void setLateSize (double metres, double v) noexcept;
    void setLateDiffusion (double v) noexcept;
    void setLateFeedback (double v) noexcept;
    void setLateColourHz (double hz) noexcept;
    void setEarlyLateMix (double v) noexcept;
    void setWet (double v) noexcept;

    /** The delay a unit is gliding towards, in samples (for inspection). */
    float getEarlyUnitDelay (int unit) const noexcept { return early[(size_t) unit]->getTargetDelay(); }
    float getLateUnitDelay (int unit) const noexcept { return late[(size_t) unit]->getTargetDelay(); }
    float getPreDelaySamples() const noexcept { return preDelay[0]->getTargetDelay(); }
    float getCrossFeedbackDelay (int line) const noexcept { return crossFeedback[(size_t) line]->getTargetDelay(); }

    static constexpr int32_t unitOffset = 5;
    static constexpr int32_t latency = 13;
    static constexpr int numEarlyUnits = 12, numLateUnits = 16;

private:
    enum Smoothed { earlyColour, lateColour, earlyLateMix, wet, numSmoothed };
    static constexpr int maxRun = 64;

    /** The samples from the first up to the first that opens the gate, which stays closed over
        them: the count taken. */
    int32_t processClosed (double* left, double* right, int32_t numSamples) noexcept;
    /** The samples from the first up to the one whose output closes the gate, that one
        included: the count taken. */
    int32_t processOpen (double* left, double* right, int32_t numSamples) noexcept;
    /** getMemorySamples with each line's reach as `reach` gives it. */
    template <typename Reach>
    int memorySamples (Reach&& reach) const noexcept;
    /** The memory once every glide has reached its target: the least it falls to within a block,
        where no setting changes and the glides only shorten the lines' reach. */
    int getMemorySamplesAtTargets() const noexcept;
    /** The memory after the next `steps` samples of a ringing reverb. */
    int getMemorySamplesAfter (int steps) const noexcept;
    /** The longest run the late section's feedback allows (see processRun). */
    int nextRunLength() const noexcept;
    /** Audio thread: n samples, n at most nextRunLength(), of a ringing reverb, in place.
        Forgetting: the lines' reads of what they held when the gate last closed take zeros, each
        line reading the forgetting way only while its reach over the run meets such a sample,
        and every line counting what it writes. True when the gate closed within the run. */
    template <bool Forgetting>
    bool processRun (double* left, double* right, int n) noexcept;
    /** When the gate closes: nothing held so far may come out again, at any setting given later
        (a longer pre-delay or room, or a raised FX over a tail that circulated unheard), and
        seconds of lines are too long to empty on the audio thread; the lines forget it instead,
        the cross feedback, the colour filters and the dry path start afresh. */
    void forgetHeld() noexcept;
    /** The cross feedback, the colour filters' states and the dry path emptied (a few hundred
        samples): what an emptied or a forgetting Reverb both start from. */
    void clearStates() noexcept;
    /** The read places of the next n steps of every unit, four units at a time. */
    template <size_t numUnits>
    static void wanderUnits (std::array<std::unique_ptr<DelayLine>, numUnits>& units,
                             std::array<std::array<DelayLine::ReadPlace, 4 * maxRun>, numUnits / 4>& places, int n) noexcept;
    void updateCrossFeedbackDelays() noexcept;
    void colour (OnePoleFilterFloat& filter, float cutoffHz, float& left, float& right) noexcept;
    void advanceSmoothed() noexcept;

    template <typename Function>
    void forEachLine (Function&& f) const
    {
        for (auto* group : { &preDelay[0], &crossFeedback[0] })
            for (size_t k = 0; k < 2; ++k)
                f (static_cast<const DelayLine&> (*group[k]));
        for (auto& line : early)
            f (static_cast<const DelayLine&> (*line));
        for (auto& line : late)
            f (static_cast<const DelayLine&> (*line));
    }
    template <typename Function>
    void forEachLine (Function&& f)
    {
        for (auto* group : { &preDelay[0], &crossFeedback[0] })
            for (size_t k = 0; k < 2; ++k)
                f (*group[k]);
        for (auto& line : early)
            f (*line);
        for (auto& line : late)
            f (*line);
    }

    const SampleRateConstants& constants;
    ActivityGate gate;
    PolyphaseSincTableFloat table;
    RandomGenerator seeds; // each unit's random walk takes its own seed from here
    OnePoleFilterFloat earlyColourFilter, lateColourFilter;
    std::array<std::unique_ptr<DelayLine>, 2> preDelay;
    std::array<std::unique_ptr<DelayLine>, numEarlyUnits> early;
    std::array<std::unique_ptr<DelayLine>, 2> crossFeedback; // A (from the left late chain), B
    std::array<std::unique_ptr<DelayLine>, numLateUnits> late;
    std::atomic<int32_t> latencySamples { latency };
    std::array<float, 256> dryLeft {}, dryRight {};
    int32_t dryWriteIndex = 0;
    float earlySize = 2.1f, lateSize = 5.1f;
    double lateSizeValue = 0.0;
    float preDelayValue = 0.0f;
    float lateFeedback = 0.0f;
    float earlyDiffusion = 0.45f, lateDiffusion = 0.5f;
    float lastOutputA = 0.0f, lastOutputB = 0.0f;
    /** Set where the lines forget and cleared once none holds a forgotten sample: the lines are
        asked at every block only while it is set. */
    bool linesMayHoldForgotten = false;
    std::array<float, numSmoothed> smoothedTarget {}, smoothedCurrent {};
    float smoothingCoefficient = 0.0f;
};
