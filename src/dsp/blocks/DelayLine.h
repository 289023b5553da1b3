#pragma once

#include "dsp/blocks/PolyphaseSincTableFloat.h"
#include "dsp/blocks/RandomGenerator.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Single-precision delay line of the time-based effects: reads through a short windowed-sinc
// interpolator, glides its delay toward a target instead of jumping, and in its diffuser form
// (the Reverb's all-pass units) wanders its own delay by a smoothed random walk.
//
// Construction and prepare allocate (core lock, not while rendering); processSample and
// processDiffuser run on the audio thread and allocate nothing.
class DelayLine
{
public:
    /** maxLengthSeconds sizes the buffer for the current rate. With compensation, requested
        delays are meant from input to output: the interpolator's own half length is subtracted.
        The random walk is seeded from seedSource when given (each line then wanders its own way),
        otherwise from a generator in its default state. */
    DelayLine (const SampleRateConstants& constants, float maxLengthSeconds, bool compensation,
               RandomGenerator* seedSource = nullptr);

    // A copy would read through the original's kernel table; a move takes the table's storage
    // along, so the kernel stays valid.
    DelayLine (const DelayLine&) = delete;
    DelayLine& operator= (const DelayLine&) = delete;
    DelayLine (DelayLine&&) = default;

    /** After a rate change: grows (never shrinks) the buffer, re-derives the coefficients, settles
        the delay and the depth of its wander to their targets and clears the buffer. */
    void prepare();
    /** After a rate change, before the line takes its delay for the new rate: the buffer grown
        (never shrunk) and the line's length set for the rate, nothing else changed. A delay given
        before it is held to the old rate's length; prepare then re-derives the rest from the delay
        given after it. */
    void growForRate();
    /** Zeroes the stored signal only: the write index, the delay (and a glide in progress) and
        the random walk stay as they are. Core lock, not while rendering. */
    void clear() noexcept;

    /** The delay and the depth of its wander jump to their targets without gliding (an owner's
        settle after a preset load or a silence); the stored signal and the wander's own walk stay
        as they are. Audio thread or core lock. */
    void settleSmoothedValues() noexcept
    {
        currentDelay = targetDelay;
        currentDepth = targetDepth;
    }

    /** The new target delay in samples, held to the line's length at the current rate; the line
        glides to it, and its wander takes its pace from it. */
    void setDelaySamples (float delaySamples) noexcept;
    /** Target depth of the diffuser's random delay wander: the delay moves between d and d (1 +
        depth). */
    void setModulationDepth (float depth) noexcept { targetDepth = depth; }
    /** The all-pass coefficient g of processDiffuser. */
    void setDiffusion (float g) noexcept { diffusion = g; }
    /** Reads through another (shared, longer-lived) kernel table instead of the line's own. */
    void setKernel (const PolyphaseSincTableFloat& table) noexcept;

    /** Audio thread: the plain echo read, then the write of the input. */
    float processSample (float input) noexcept;

    /** Audio thread: what the line stores now reads as silence, sample by sample, until it has
        been written over: an owner letting go of a memory it must never play again, where
        emptying seconds of line at once would take the audio thread far too long. Only the
        calls whose names end in Forgetting honour it (and count what they write); clear and
        prepare end it (the line then holds nothing). */
    void forgetStored() noexcept { freshSamples = 0; }
    /** True while a read can still reach a sample stored before the last forgetStored: no read
        reaches back further than the line's length at the current rate. */
    bool holdsForgotten() const noexcept { return freshSamples < lengthAtRate; }
    /** True while a read of the next steps, at the line's settings of the moment (its delay
        gliding to its target, its wander at either depth, the kernel's window), can reach a
        sample stored before the last forgetStored. While it is false the plain forms give the
        forgetting forms' bits, and countFresh counts what they write. */
    bool readsReachForgotten() const noexcept
    {
        // A window reaches back its taps and its delay rounded up to a whole sample, which a whole
        // number of fresh samples at least the longest read delay covers; one sample more covers
        // the rounding of the wander's arithmetic against getLongestReadDelay's.
        return holdsForgotten() && (double) freshSamples < (double) getLongestReadDelay() + 1.0;
    }
    /** Audio thread: n samples a plain form wrote counted fresh, as a forgetting form counts its
        own. */
    void countFresh (int n) noexcept { freshSamples = std::min (freshSamples + n, capacity); }
    /** Audio thread: processSample, each tap of the read that reaches a forgotten sample taking
        zero instead: the bits of a line emptied at the forgetStored. */
    float processSampleForgetting (float input) noexcept;
    /** Audio thread: processBlock for a line that holdsForgotten, sample by sample through
        processSampleForgetting. */
    void processBlockForgetting (const float* input, float* output, int n) noexcept;
    /** Audio thread: readDiffuserAhead with forgotten taps read as zeros (each step's read as it
        stands once the steps before it have written); writeDiffuserAheadForgetting completes it. */
    void readDiffuserAheadForgetting (float* reads, int n) noexcept;
    void writeDiffuserAheadForgetting (const float* input, const float* reads, float* output, int n, bool polarity) noexcept;
    /** Audio thread: one step of the modulated all-pass unit; polarity selects
        (g - z^-d) / (1 - g z^-d) (set) or -(g + z^-d) / (1 + g z^-d) (clear). */
    void processDiffuser (float input, float& output, bool polarity) noexcept;
    /** Audio thread: processDiffuser for each of n samples in turn, in place; the same samples,
        with the unit's state held locally over the run. */
    void processDiffuserBlock (float* samples, int n, bool polarity) noexcept;
    /** Audio thread: the read delays of the next n diffuser steps of four lines at once, each
        line's glide and wander moved on exactly as its own n steps would move them (their
        dependency chains run side by side instead of one after the other); delays[4 i + k] is
        line k's delay at step i. placeReadsFour then places the steps' reads, and the
        place-taking processDiffuserBlock makes them and the writes. */
    static void wanderFour (DelayLine* const (&lines)[4], float* delays, int n) noexcept;
    /** wanderFour for Sets sets of four lines at once, the sets' dependency chains side by side:
        lines[4 s + k] is line k of set s, whose delay at step i goes to delays[s][4 i + k].
        Built for 1, 3 and 4 sets. */
    template <int Sets>
    static void wanderFours (DelayLine* const (&lines)[4 * Sets], float* const (&delays)[Sets], int n) noexcept;
    /** Where one read takes its samples and its kernel phase: the first sample's index in the
        buffer and the phase. */
    struct ReadPlace
    {
        int32_t start, phase;
    };
    /** Audio thread: the read places of the next n steps of four lines at the delays wanderFour
        gave them (places[4 i + k] for delays[4 i + k]), from each line's write position on:
        the places the reads at those delays take, their arithmetic four lines at a time. */
    static void placeReadsFour (const DelayLine* const (&lines)[4], const float* delays, ReadPlace* places, int n) noexcept;
    /** Audio thread: processDiffuserBlock of n steps whose reads placeReadsFour has placed
        (places[stride i]); the line's wander has already moved on. */
    void processDiffuserBlock (float* samples, const ReadPlace* places, int stride, int n, bool polarity) noexcept;
    /** Audio thread: the place-taking processDiffuserBlock with forgotten taps read as zeros, and
        what it writes counted fresh. */
    void processDiffuserBlockForgetting (float* samples, const ReadPlace* places, int stride, int n, bool polarity) noexcept;
    /** Audio thread: the reads of the next n diffuser steps, made ahead of their inputs: the
        delay and its wander move on, nothing is written. Exact only while no read of the run
        reaches a sample the run writes: n at most getShortestReadDelay() + 1. Follow with
        writeDiffuserAhead for the same n. */
    void readDiffuserAhead (float* reads, int n) noexcept;
    /** Audio thread: completes the n steps readDiffuserAhead began, from their inputs. */
    void writeDiffuserAhead (const float* input, const float* reads, float* output, int n, bool polarity) noexcept;
    /** The shortest delay any read can take while the delay glides to its target (the wander
        only lengthens it). */
    float getShortestReadDelay() const noexcept
    {
        const float shortest = std::min (currentDelay, targetDelay);
        return shortest >= 0.0f ? std::min (shortest, getMaximumDelay()) : 0.0f;
    }
    /** The longest delay a read can reach, in samples, while the delay glides to its target and
        wanders with either depth, the interpolator's window included: how long a sample written
        now can still come out. */
    float getLongestReadDelay() const noexcept { return longestReadDelay (currentDelay, currentDepth); }
    /** getLongestReadDelay once the delay and the wander's depth have reached their targets: the
        least it falls to while the settings stay, as both glides only move towards their targets. */
    float getLongestReadDelayAtTargets() const noexcept { return longestReadDelay (targetDelay, targetDepth); }
    /** getLongestReadDelay after the next `steps` steps of the diffuser's delay and depth glides,
        each step taken as the diffuser takes it (a plain read glides the delay alike and leaves the
        depth, which then stands at its target in every owner). */
    float getLongestReadDelayAfter (int steps) const noexcept;
    float getDiffusion() const noexcept { return diffusion; }
    /** Audio thread: stores one sample and moves on without reading; the delay glide and the
        modulation stand still (an owner's silent path). */
    void writeSample (float input) noexcept;

    /** True when a plain read of this line gives what the same read of `other` gives, provided
        both hold the same stored signal (an owner that feeds two lines alike knows they do): the
        same delay gliding to the same target, at the same place in a ring of the same size, through
        the same kernel (every line's own table is built alike). */
    bool readsLike (const DelayLine& other) const noexcept
    {
        return currentDelay == other.currentDelay && targetDelay == other.targetDelay
               && smoothingCoefficient == other.smoothingCoefficient && writeIndex == other.writeIndex
               && capacity == other.capacity && taps == other.taps && phases == other.phases
               && (kernel == other.kernel || (kernel == ownTable.getRearranged() && other.kernel == other.ownTable.getRearranged()));
    }
    /** Audio thread: processSample for a line that readsLike a twin just read for the same input:
        the glide and the write, the twin's output standing for the read. */
    void advanceLikeTwin (float input) noexcept
    {
        currentDelay += (targetDelay - currentDelay) * smoothingCoefficient;
        writeSample (input);
    }
    void advanceLikeTwin (const float* input, int n) noexcept
    {
        // A still glide stays still: only the writes remain.
        if (isGlideStill())
        {
            writeBlock (input, n);
            return;
        }
        for (int i = 0; i < n; ++i)
            advanceLikeTwin (input[i]);
    }

    /** Audio thread: processSample for each of n inputs in turn, each read into output; the
        same samples, read several at a time while the delay stands still. */
    void processBlock (const float* input, float* output, int n) noexcept;

    int getCapacity() const noexcept { return capacity; }
    int getTaps() const noexcept { return taps; }
    float getTargetDelay() const noexcept { return targetDelay; }
    float getCurrentDelay() const noexcept { return currentDelay; }
    float getSmoothingCoefficient() const noexcept { return smoothingCoefficient; }
    /** The longest delay a read takes: the line's length at the current rate less the window, so
        that the window stays inside the buffer at every write position, and a line prepared at a
        lower rate than before reads as one built there. */
    float getMaximumDelay() const noexcept { return (float) (lengthAtRate - taps); }

private:
    int requiredCapacity() const noexcept;
    float longestReadDelay (float delay, float depth) const noexcept
    {
        const float longest = std::max (delay, targetDelay) * (1.0f + std::max (std::max (depth, targetDepth), 0.0f));
        return std::min (std::max (longest, 0.0f), getMaximumDelay()) + (float) taps;
    }
    /** The wander's smoothing for a delay of the given length: it walks about once per length. */
    float randomWalkCoefficientFor (float delaySamples) const noexcept;
    /** A glide step that leaves its value where it is leaves it there for good (the step depends
        on the value, the target and the coefficient alone): the glide can be skipped. */
    static bool glideStandsStill (float value, float target, float coefficient) noexcept
    {
        return value + (target - value) * coefficient == value;
    }
    bool isGlideStill() const noexcept { return glideStandsStill (currentDelay, targetDelay, smoothingCoefficient); }
    /** writeSample for each of n inputs in turn. */
    void writeBlock (const float* input, int n) noexcept;
    float interpolatedRead (double delaySamples) const noexcept { return readAt (writeIndex, delaySamples); }
    float readAt (int32_t at, double delaySamples) const noexcept;
    /** interpolatedRead with the forgotten samples read as zeros. */
    float readFresh (double delaySamples) const noexcept;
    /** The read whose window starts at start with kernel phase phase, made with the write index
        at `at` and `fresh` samples written since the last forgetStored: older taps read zero. */
    float readPlacedFresh (int32_t at, int start, int phase, int32_t fresh) const noexcept;
    /** Where readAt's window starts in the buffer and its kernel phase; false for a line that
        cannot read (it then reads zero). */
    bool placeRead (int32_t at, double delaySamples, int& start, int& phase) const noexcept;
    /** The kernel phase at k over the window at x: every read's dot product. */
    float readWindow (const float* k, const float* x) const noexcept;
    /** One step of the diffuser's delay glide and random wander: the read delay of this step. */
    struct Wander;
    /** The diffuser's n steps from input to output (the same array for in place), step i
        reading what read (i, write index) gives. */
    template <typename Read>
    void diffuse (const float* input, float* output, int n, bool polarity, Read&& read) noexcept;
    /** The place-taking processDiffuserBlock for a kernel of Groups four-tap groups. */
    template <int Groups>
    void diffusePlaced (float* samples, const ReadPlace* places, int stride, int n, bool polarity) noexcept;

    const SampleRateConstants& constants;
    PolyphaseSincTableFloat ownTable { 4, 16 };
    int32_t capacity = 0;
    /** The length at the current rate: the capacity, or less after a drop in rate (the buffer
        keeps the size of the highest rate). Delays and reads are held to it. */
    int32_t lengthAtRate = 0;
    float maxLength;
    bool compensating;
    std::vector<float> buffer;
    const float* kernel = nullptr;
    int32_t taps = 16, groups = 4, phases = 4;
    int32_t writeIndex = 0;
    /** Samples written since the last forgetStored, up to the capacity (the whole line fresh). */
    int32_t freshSamples = 0;
    float targetDelay = 1.0f, currentDelay = 1.0f;
    float smoothingCoefficient = 0.0f;
    float countdown = 0.0f;
    float targetDepth = 0.0f, currentDepth = 0.0f;
    float randomWalkCoefficient = 0.0f;
    float randomTarget = 0.0f, random1 = 0.0f, random2 = 0.0f;
    float diffusion = 0.0f;
    RandomGenerator random;
};

// The per-sample steps are inline: the owners call them once or more per sample.

inline bool DelayLine::placeRead (const int32_t at, double delaySamples, int& start, int& phase) const noexcept
{
    const int maximumDelay = lengthAtRate - taps;
    if (groups == 0 || maximumDelay < 0)
        return false;

    // Kept inside the buffer also for modulated reads and for kernels swapped in after the
    // target was set. A NaN fails the first comparison and reads the shortest delay.
    delaySamples = delaySamples >= 0.0 ? std::min (delaySamples, (double) maximumDelay) : 0.0;

    // In double: a single-precision position would lose the fraction in lines of a few seconds.
    const double position = (double) (at + capacity - taps) - delaySamples;
    start = (int) position;
    phase = std::min ((int) ((position - start) * phases), phases - 1);
    return true;
}

inline float DelayLine::readAt (const int32_t at, double delaySamples) const noexcept
{
    int start = 0, phase = 0;
    if (! placeRead (at, delaySamples, start, phase))
        return 0.0f;
    return readWindow (kernel + (size_t) phase * (size_t) taps, buffer.data() + start);
}

inline float DelayLine::readFresh (double delaySamples) const noexcept
{
    int start = 0, phase = 0;
    if (! placeRead (writeIndex, delaySamples, start, phase))
        return 0.0f;
    return readPlacedFresh (writeIndex, start, phase, freshSamples);
}

inline float DelayLine::readPlacedFresh (const int32_t at, const int start, const int phase, const int32_t fresh) const noexcept
{
    const float* const k = kernel + (size_t) phase * (size_t) taps;
    // The window's first tap is its oldest sample, written this many steps ago (the newest, at
    // write index + capacity - 1, one step ago).
    const int oldest = at + capacity - start;
    if (oldest <= fresh)
        return readWindow (k, buffer.data() + start);

    // Partly or wholly forgotten: the fresh taps with zeros behind them, as an emptied line holds.
    constexpr int longestWindow = 64;
    float window[longestWindow] {};
    if (taps > longestWindow)
        return 0.0f;
    for (int t = std::max (0, oldest - fresh); t < taps; ++t)
        window[t] = buffer[(size_t) (start + t)];
    return readWindow (k, window);
}

inline float DelayLine::readWindow (const float* k, const float* x) const noexcept
{
    float acc0 = 0.0f, acc1 = 0.0f, acc2 = 0.0f, acc3 = 0.0f;
    for (int g = 0; g < groups; ++g, k += 4, x += 4)
    {
        acc0 += k[0] * x[0];
        acc1 += k[1] * x[1];
        acc2 += k[2] * x[2];
        acc3 += k[3] * x[3];
    }
    return (acc0 + acc1) + (acc2 + acc3);
}

inline void DelayLine::writeSample (const float value) noexcept
{
    buffer[(size_t) writeIndex] = value;
    buffer[(size_t) (writeIndex + capacity)] = value;
    if (++writeIndex >= capacity)
        writeIndex = 0;
}

inline float DelayLine::processSample (const float input) noexcept
{
    currentDelay += (targetDelay - currentDelay) * smoothingCoefficient;
    const float y = interpolatedRead (currentDelay);
    writeSample (input);
    return y;
}

inline float DelayLine::processSampleForgetting (const float input) noexcept
{
    currentDelay += (targetDelay - currentDelay) * smoothingCoefficient;
    const float y = readFresh (currentDelay);
    writeSample (input);
    freshSamples = std::min (freshSamples + 1, capacity);
    return y;
}
