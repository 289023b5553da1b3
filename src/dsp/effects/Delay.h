#pragma once

#include "dsp/effects/ActivityGate.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/StateVariableFilter.h"

#include <cstdint>
#include <vector>

class SampleRateConstants;

/** The "Delay" bus effect: a stereo echo, free (1 to 1000 ms) or locked to a note length at the
    host tempo, with feedback through a resonant filter, a stereo spread that holds one side back
    by up to half the echo time, and a dry/wet control.

    Setters, the tempo update and reset run under the core lock; process runs on the audio thread
    and allocates nothing. */
class Delay
{
public:
    explicit Delay (const SampleRateConstants& constants);

    Delay (const Delay&) = delete;
    Delay& operator= (const Delay&) = delete;

    /** On construction and every rate change: re-sizes for the rate, clears lines and spread. */
    void reset();

    /** Line lengths from the sync flag, note lengths, tempo or free time. */
    void updateDelayTimes() noexcept;

    /** Audio thread: processes both channels in place. */
    void process (double* left, double* right, int32_t numSamples) noexcept;

    /** The host tempo, handed over at the start of each block that reports one. */
    void setTempo (double beatsPerMinute) noexcept;

    /** Clears both lines and the feedback state, keeping settings and lengths. */
    void clearLines() noexcept;

    /** True while a read of the lines or of the spread can still reach what they held when the
        gate last closed (it then reads as silence). */
    bool holdsForgotten() const noexcept
    {
        return lineLeft.holdsForgotten() || lineRight.holdsForgotten() || spreadFresh < (int32_t) spreadBuffer.size();
    }

    /** Audio thread: feedback, mix, spread and filter cut-off take their targets and both lines
        their echo times, as a prepare leaves them; the lines keep what they hold. */
    void settleSmoothedValues() noexcept;

    /** How long, in samples, what enters now can still come out: the longer line, the spread
        that holds one side back and every glide still moving, at the current settings. */
    int getMemorySamples() const noexcept;

    /** True while the echoes still ring on either channel (the engine keeps the bus running). */
    bool isRinging() const noexcept { return gate.isActive(); }
    bool isRinging (int channel) const noexcept { return gate.isChannelActive (channel); }

    // Parameter setters (normalised 0 to 1 unless a unit or an index is named).
    void setFeedback (double v) noexcept;
    void setFilterCutoffHz (double hz) noexcept;
    void setFilterResonance (double v) noexcept;
    void setFilterType (int32_t index) noexcept;
    void setStereoSpread (double v) noexcept;
    void setTimeMs (double ms) noexcept;
    void setRateSync (int32_t index) noexcept;
    void setRateDuration (int32_t index) noexcept;
    void setMix (double v) noexcept;

    /** The delay the left and right lines are gliding towards, in samples. */
    float getTargetDelaySamples (int channel) const noexcept;
    int32_t getSpreadBufferLength() const noexcept { return (int32_t) spreadBuffer.size(); }
    /** Target of smoothed value index (0 feedback, 1 mix, 2 spread, 3 cut-off), for inspection. */
    double getSmoothedTarget (int index) const noexcept { return smoother.getTarget (index); }
    /** The feedback filter's mode as last set (-1 before the first setting). */
    int32_t getFilterType() const noexcept { return lastFilterType; }

    static constexpr float maximumSeconds = 24.0f;
    static constexpr double holdSeconds = 10.0;
    // The memory reaches the longest line and half of it again in the spread: the gate can count
    // only so much.
    static_assert (1.5 * (double) maximumSeconds + 0.1 < ActivityGate::longestMemorySeconds,
                   "the gate cannot count the Delay's longest memory");

private:
    enum Smoothed { feedback, mix, spreadAmount, cutoff, numSmoothed };

    /** The samples from `from` on. Forgetting: reads of what the lines and the spread held when
        the gate last closed take zeros. The plain run stops right after a sample whose gate
        check closed the gate and returns where it stopped. */
    template <bool Forgetting>
    int32_t processFrom (double* left, double* right, int32_t from, int32_t numSamples) noexcept;
    /** When the gate closes: nothing held so far may come out again, at any setting given later
        (a longer echo or a raised FX would reach it), and 2 x 24 s of lines are too long to empty
        on the audio thread; the lines and the spread forget it instead, the feedback with it. */
    void forgetHeld() noexcept;
    /** The memory from the lines' reach and the spread's share of it. */
    int memorySamples (double longestReadDelay, double spreadShare) const noexcept;
    /** The memory once the echo times and the spread have reached their targets: the least it
        falls to within a block, where no setting changes and the glides only shorten it. */
    int getMemorySamplesAtTargets() const noexcept;

    const SampleRateConstants& constants;
    ActivityGate gate;
    ParameterSmoother smoother;
    StateVariableFilter filter;
    double tempo = 120.0;
    double modifierFactor[2] { 1.0, 1.0 };
    int32_t noteValue[2] { 1, 1 };
    int32_t divisor[2] { 1, 1 };
    double syncFlag = 0.0;
    double spread = 0.0;
    bool rightDelayed = false;
    double freeDelaySeconds = 0.0;
    DelayLine lineLeft, lineRight;
    std::vector<double> spreadBuffer;
    int32_t spreadWriteIndex = 0, spreadReadIndex = 0, spreadLength = 8;
    /** The block's least memory and how many decays from the next sample on surely leave the
        gate open under it: the gate takes a sample's own memory only where it may close. */
    int leastMemory = 0;
    int decaysSurelyOpen = 0;
    /** Spread entries written since the gate last closed, up to the buffer's length (all fresh). */
    int32_t spreadFresh = 0;
    double lastOutputLeft = 0.0, lastOutputRight = 0.0;
    double resonance = 0.10000000149011612;
    int32_t lastFilterType = -1;
};
