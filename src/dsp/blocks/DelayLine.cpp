#include "dsp/blocks/DelayLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Enough for any kernel in use (16 taps) even before the first sample rate is known.
constexpr int minimumCapacity = 32;

uint32_t seedWord (RandomGenerator& source) noexcept
{
    return (uint32_t) (source.nextInt (3060) + 12345);
}
} // namespace

DelayLine::DelayLine (const SampleRateConstants& sampleRateConstants, const float maxLengthSeconds,
                      const bool compensation, RandomGenerator* seedSource)
    : constants (sampleRateConstants), maxLength (maxLengthSeconds), compensating (compensation)
{
    capacity = requiredCapacity();
    lengthAtRate = capacity;
    buffer.assign ((size_t) capacity * 2, 0.0f);
    freshSamples = capacity;
    setKernel (ownTable);
    smoothingCoefficient = 0.0001f * constants.onePoleScaleF;
    randomWalkCoefficient = 0.6321205496788025f * constants.onePoleScaleF;

    RandomGenerator defaultSource;
    auto& source = seedSource != nullptr ? *seedSource : defaultSource;
    const uint32_t first = seedWord (source);
    const uint32_t second = seedWord (source);
    random.setSeed (first, second);
}

int DelayLine::requiredCapacity() const noexcept
{
    const float samples = constants.sampleRateF * maxLength;
    return samples > (float) minimumCapacity ? (int) samples : minimumCapacity;
}

void DelayLine::growForRate()
{
    const int required = requiredCapacity();
    if (capacity < required)
    {
        capacity = required;
        buffer.assign ((size_t) capacity * 2, 0.0f);
        freshSamples = capacity;
    }
    lengthAtRate = std::min (capacity, required);
}

void DelayLine::prepare()
{
    // A grown buffer starts zeroed.
    const int before = capacity;
    growForRate();
    if (capacity == before)
        clear();

    randomWalkCoefficient = randomWalkCoefficientFor (targetDelay);
    settleSmoothedValues();
    smoothingCoefficient = 0.0001f * constants.onePoleScaleF;
}

float DelayLine::randomWalkCoefficientFor (const float delaySamples) const noexcept
{
    return (float) (1.0 - std::exp (-1.0 / (double) delaySamples)) * constants.onePoleScaleF;
}

float DelayLine::getLongestReadDelayAfter (const int steps) const noexcept
{
    // Wander::step's glide steps; a step that leaves its value leaves it for good.
    float delay = currentDelay, depth = currentDepth;
    for (int i = 0; i < steps && ! glideStandsStill (delay, targetDelay, smoothingCoefficient); ++i)
        delay += (targetDelay - delay) * smoothingCoefficient;
    for (int i = 0; i < steps && ! glideStandsStill (depth, targetDepth, smoothingCoefficient); ++i)
        depth += (targetDepth - depth) * smoothingCoefficient;
    return longestReadDelay (delay, depth);
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    // Nothing is left to forget.
    freshSamples = capacity;
}

void DelayLine::setKernel (const PolyphaseSincTableFloat& table) noexcept
{
    kernel = table.getRearranged();
    taps = table.getTaps();
    groups = taps / 4;
    phases = table.getPhases();
}

void DelayLine::setDelaySamples (float delaySamples) noexcept
{
    if (compensating)
    {
        delaySamples -= (float) ((taps + 1) / 2 + 1);
        delaySamples = std::max (delaySamples, (float) taps);
    }
    // The read window spans `taps` samples ending `delay` samples before the write index; with a
    // small write index a delay above capacity - taps would start it before the buffer. The buffer
    // keeps the size of the highest rate the line was prepared at: a delay is held to the line's
    // length at the current rate, as in a line built at this rate, so that an owner's memory
    // stays what its longest setting gives at any rate history.
    if (! (delaySamples >= 0.0f))
        delaySamples = 0.0f;
    delaySamples = std::min (delaySamples, (float) (std::min (capacity, requiredCapacity()) - taps));

    // The wander's pace follows the length wherever it is given, as prepare derives it: a length
    // set after the prepare (a user turning a size, a host handing the project over late) then
    // wanders as the same length set before it. Setters only, never per sample.
    if (delaySamples != targetDelay)
        randomWalkCoefficient = randomWalkCoefficientFor (delaySamples);
    targetDelay = delaySamples;
    countdown = 2.0f * delaySamples;
}

// The diffuser's delay glide and random wander, held in locals over a run: one step per sample,
// the same arithmetic in the same order as the line's own members would take it.
struct DelayLine::Wander
{
    explicit Wander (DelayLine& owner) noexcept
        : line (owner), delay (owner.currentDelay), depth (owner.currentDepth), countdown (owner.countdown),
          randomTarget (owner.randomTarget), random1 (owner.random1), random2 (owner.random2)
    {
    }

    /** One step: the delay this step reads at. */
    float step() noexcept
    {
        if (! delayStill)
            delay += (target - delay) * smoothing;
        if (! depthStill)
            depth += (targetDepth - depth) * smoothing;

        const float before = countdown;
        countdown -= 1.0f;
        if (before < 0.0f)
        {
            countdown = 2.0f * delay;
            randomTarget = (line.random.nextFloat() + 1.0f) * 0.5f;
        }

        random1 += (randomTarget - random1) * walk;
        random2 += (random1 - random2) * walk;
        random2 = std::clamp (random2, 0.0f, 1.0f);
        return delay + delay * random2 * depth;
    }

    void store() noexcept
    {
        line.currentDelay = delay;
        line.currentDepth = depth;
        line.countdown = countdown;
        line.randomTarget = randomTarget;
        line.random1 = random1;
        line.random2 = random2;
    }

    DelayLine& line;
    const float target = line.targetDelay, targetDepth = line.targetDepth;
    const float smoothing = line.smoothingCoefficient, walk = line.randomWalkCoefficient;
    float delay, depth, countdown, randomTarget, random1, random2;
    // Still glides are skipped over the run.
    const bool delayStill = glideStandsStill (delay, target, smoothing);
    const bool depthStill = glideStandsStill (depth, targetDepth, smoothing);
};

namespace
{
/** The all-pass step around a read a: polarity selects (g - z^-d) / (1 - g z^-d) (set) or
    -(g + z^-d) / (1 + g z^-d) (clear). Returns the output; `stored` is what the line keeps. */
inline float allPassStep (const float input, const float a, const float g, const bool polarity, float& stored) noexcept
{
    if (polarity)
    {
        const float y = g * input - a;
        stored = input - g * y;
        return y;
    }
    const float y = -(g * input + a);
    stored = input + g * y;
    return y;
}

// The unit feeds itself back: one non-finite sample would otherwise circulate forever.
inline float finiteForFeedback (const float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
} // namespace

void DelayLine::processDiffuser (const float input, float& output, const bool polarity) noexcept
{
    Wander wander (*this);
    const float delay = wander.step();
    wander.store();
    const float a = interpolatedRead (delay);
    float stored;
    const float y = allPassStep (input, a, diffusion, polarity, stored);
    writeSample (finiteForFeedback (stored));
    output = y;
}

template <typename Read>
void DelayLine::diffuse (const float* const input, float* const output, const int n, const bool polarity, Read&& read) noexcept
{
    const float g = diffusion;
    float* const data = buffer.data();
    int32_t at = writeIndex;
    for (int i = 0; i < n; ++i)
    {
        // The read first: a caller may take its reads from the output it is about to overwrite.
        const float a = read (i, at);
        float stored;
        const float y = allPassStep (input[i], a, g, polarity, stored);
        data[at] = data[at + capacity] = finiteForFeedback (stored);
        if (++at >= capacity)
            at = 0;
        output[i] = y;
    }
    writeIndex = at;
}

void DelayLine::processDiffuserBlock (float* const samples, const int n, const bool polarity) noexcept
{
    Wander wander (*this);
    diffuse (samples, samples, n, polarity, [this, &wander] (int, int32_t at) { return readAt (at, wander.step()); });
    wander.store();
}

namespace
{
// Four lanes of single-precision arithmetic: each lane's operations are the IEEE operations of
// the scalar code, so every lane rounds as one line alone would.
using Float4 = float __attribute__ ((vector_size (16)));
using Mask4 = int32_t __attribute__ ((vector_size (16)));

inline Float4 select (const Mask4 mask, const Float4 ifSet, const Float4 ifClear) noexcept
{
    return (Float4) ((mask & (Mask4) ifSet) | (~mask & (Mask4) ifClear));
}

inline Float4 splat (const float v) noexcept { return Float4 { v, v, v, v }; }
} // namespace

namespace
{
inline Float4 load4 (const float* p) noexcept
{
    Float4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void store4 (float* p, const Float4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

/** The dot products of four windows with their kernel phases, lane m the read at places[m
    stride]: each read's four partial sums taken as readWindow takes them, then each read's
    (acc0 + acc1) + (acc2 + acc3), four reads side by side. Groups is the kernel's number of
    four-tap groups. */
template <int Groups>
inline Float4 readFourWindows (const float* const kernel, const int32_t taps, const float* const data,
                               const DelayLine::ReadPlace* const places, const int stride) noexcept
{
    static_assert (Groups > 0);
    // readWindow's partial sums start from 0: 0 + p is p except that it turns -0 into +0. Here they
    // start from their first product and the sum takes + 0 once at the end instead, which gives
    // the same bits: a sum is -0 only when every term is -0, so the two differ only in the sign
    // of a zero result, and that final + 0 turns -0 into the +0 that readWindow's sum gives.
    const auto readOne = [=] (const DelayLine::ReadPlace place) {
        const float* const k = kernel + (size_t) place.phase * (size_t) taps;
        const float* const x = data + place.start;
        Float4 acc = load4 (k) * load4 (x);
        for (int g = 1; g < Groups; ++g)
            acc += load4 (k + 4 * g) * load4 (x + 4 * g);
        return acc;
    };
    const Float4 acc0 = readOne (places[0]), acc1 = readOne (places[stride]), acc2 = readOne (places[2 * stride]),
                 acc3 = readOne (places[3 * stride]);
    // Lanes (acc0 + acc1, acc2 + acc3) of reads 0 and 1 side by side, likewise of reads 2 and 3,
    // then both pairs of reads brought together.
    using Index4 = Mask4;
    const Float4 sums01 = __builtin_shuffle (acc0, acc1, Index4 { 0, 4, 2, 6 }) + __builtin_shuffle (acc0, acc1, Index4 { 1, 5, 3, 7 });
    const Float4 sums23 = __builtin_shuffle (acc2, acc3, Index4 { 0, 4, 2, 6 }) + __builtin_shuffle (acc2, acc3, Index4 { 1, 5, 3, 7 });
    return (__builtin_shuffle (sums01, sums23, Index4 { 0, 1, 4, 5 }) + __builtin_shuffle (sums01, sums23, Index4 { 2, 3, 6, 7 }))
           + splat (0.0f);
}

/** True when none of reads 1 to 3 of four consecutive steps takes a sample an earlier step of the
    four writes (at, at + 1, .. and their mirrors at + capacity, ..): then all four reads can be
    made before the four writes. */
inline bool readsPrecedeWrites (const DelayLine::ReadPlace* const places, const int stride, const int32_t at,
                                const int32_t capacity, const int32_t taps) noexcept
{
    for (int m = 1; m < 4; ++m)
    {
        const int32_t start = places[(size_t) (m * stride)].start;
        const int32_t end = start + taps;
        if (! (end <= at || start >= at + m) || ! (end <= at + capacity || start >= at + capacity + m))
            return false;
    }
    return true;
}
} // namespace

void DelayLine::processDiffuserBlock (float* const samples, const ReadPlace* const places, const int stride, const int n,
                                      const bool polarity) noexcept
{
    // readAt's guard, once for the run: a line without a window reads silence.
    if (groups == 0 || capacity - taps < 0)
    {
        diffuse (samples, samples, n, polarity, [] (int, int32_t) { return 0.0f; });
        return;
    }
    // The reverb's kernel (8 taps) and every line's own (16) with their loops unrolled.
    if (groups == 2)
        diffusePlaced<2> (samples, places, stride, n, polarity);
    else if (groups == 4)
        diffusePlaced<4> (samples, places, stride, n, polarity);
    else
        diffuse (samples, samples, n, polarity, [this, places, stride] (int i, int32_t) {
            const ReadPlace place = places[(size_t) (i * stride)];
            return readWindow (kernel + (size_t) place.phase * (size_t) taps, buffer.data() + place.start);
        });
}

template <int Groups>
void DelayLine::diffusePlaced (float* const samples, const ReadPlace* const places, const int stride, const int n,
                               const bool polarity) noexcept
{
    // Four steps at a time wherever their reads owe nothing to their own writes: the four reads,
    // then the four all-pass steps side by side, each lane the scalar step's operations in its
    // order; a single step otherwise.
    const float g = diffusion;
    const Float4 gain = splat (g), zero = splat (0.0f);
    float* const data = buffer.data();
    int32_t at = writeIndex;
    int i = 0;
    while (i < n)
    {
        const ReadPlace* const place = places + (size_t) (i * stride);
        if (i + 4 <= n && at + 4 <= capacity && readsPrecedeWrites (place, stride, at, capacity, taps))
        {
            const Float4 a = readFourWindows<Groups> (kernel, taps, data, place, stride);
            const Float4 input = load4 (samples + i);
            Float4 y, stored;
            if (polarity)
            {
                y = gain * input - a;
                stored = input - gain * y;
            }
            else
            {
                y = -(gain * input + a);
                stored = input + gain * y;
            }
            // finiteForFeedback lane by lane: v - v is 0 exactly for finite v, NaN otherwise.
            stored = (Float4) ((Mask4) stored & (Mask4) (stored - stored == zero));
            store4 (data + at, stored);
            store4 (data + at + capacity, stored);
            store4 (samples + i, y);
            i += 4;
            at += 4;
            if (at >= capacity)
                at = 0;
            continue;
        }

        const float a = readWindow (kernel + (size_t) place->phase * (size_t) taps, data + place->start);
        float stored;
        const float y = allPassStep (samples[i], a, g, polarity, stored);
        data[at] = data[at + capacity] = finiteForFeedback (stored);
        if (++at >= capacity)
            at = 0;
        samples[i] = y;
        ++i;
    }
    writeIndex = at;
}

void DelayLine::processDiffuserBlockForgetting (float* const samples, const ReadPlace* const places, const int stride,
                                                const int n, const bool polarity) noexcept
{
    const int32_t fresh = freshSamples;
    if (groups == 0 || capacity - taps < 0)
        diffuse (samples, samples, n, polarity, [] (int, int32_t) { return 0.0f; });
    else
        diffuse (samples, samples, n, polarity, [this, places, stride, fresh] (int i, int32_t at) {
            const ReadPlace place = places[(size_t) (i * stride)];
            return readPlacedFresh (at, place.start, place.phase, std::min (fresh + i, capacity));
        });
    freshSamples = std::min (fresh + n, capacity);
}

void DelayLine::readDiffuserAheadForgetting (float* const reads, const int n) noexcept
{
    Wander wander (*this);
    int32_t at = writeIndex;
    for (int i = 0; i < n; ++i)
    {
        int start = 0, phase = 0;
        reads[i] = placeRead (at, wander.step(), start, phase) ? readPlacedFresh (at, start, phase, std::min (freshSamples + i, capacity))
                                                                : 0.0f;
        if (++at >= capacity)
            at = 0;
    }
    wander.store();
}

void DelayLine::writeDiffuserAheadForgetting (const float* const input, const float* const reads, float* const output,
                                              const int n, const bool polarity) noexcept
{
    writeDiffuserAhead (input, reads, output, n, polarity);
    freshSamples = std::min (freshSamples + n, capacity);
}

void DelayLine::processBlockForgetting (const float* const input, float* const output, const int n) noexcept
{
    for (int i = 0; i < n; ++i)
        output[i] = processSampleForgetting (input[i]);
}

void DelayLine::wanderFour (DelayLine* const (&lines)[4], float* const delays, const int n) noexcept
{
    float* const delaysOfSet[1] { delays };
    wanderFours<1> (lines, delaysOfSet, n);
}

template <int Sets>
void DelayLine::wanderFours (DelayLine* const (&lines)[4 * Sets], float* const (&delays)[Sets], const int n) noexcept
{
    // Each set's lanes as wanderFour's; the sets side by side, so that their dependency chains
    // (each step's random walk waits for the last) overlap instead of running one set after the
    // other.
    Float4 delay[Sets], depth[Sets], countdown[Sets], randomTarget[Sets], random1[Sets], random2[Sets];
    Float4 target[Sets], targetDepth[Sets], smoothing[Sets], walk[Sets];
    Mask4 delayStill[Sets], depthStill[Sets];
    bool allStill = true;
    for (int s = 0; s < Sets; ++s)
    {
        for (int k = 0; k < 4; ++k)
        {
            const DelayLine& line = *lines[4 * s + k];
            delay[s][k] = line.currentDelay;
            depth[s][k] = line.currentDepth;
            countdown[s][k] = line.countdown;
            randomTarget[s][k] = line.randomTarget;
            random1[s][k] = line.random1;
            random2[s][k] = line.random2;
            target[s][k] = line.targetDelay;
            targetDepth[s][k] = line.targetDepth;
            smoothing[s][k] = line.smoothingCoefficient;
            walk[s][k] = line.randomWalkCoefficient;
        }
        // A glide still at the start stays still: Wander skips it, and so do these lanes.
        delayStill[s] = delay[s] + (target[s] - delay[s]) * smoothing[s] == delay[s];
        depthStill[s] = depth[s] + (targetDepth[s] - depth[s]) * smoothing[s] == depth[s];
        const Mask4 still = delayStill[s] & depthStill[s];
        allStill = allStill && (still[0] & still[1] & still[2] & still[3]) != 0;
    }
    const Float4 zero = splat (0.0f), one = splat (1.0f);

    const auto steps = [&] (auto gliding) {
        for (int i = 0; i < n; ++i)
            for (int s = 0; s < Sets; ++s)
            {
                if constexpr (gliding)
                {
                    delay[s] = select (delayStill[s], delay[s], delay[s] + (target[s] - delay[s]) * smoothing[s]);
                    depth[s] = select (depthStill[s], depth[s], depth[s] + (targetDepth[s] - depth[s]) * smoothing[s]);
                }

                const Mask4 expired = countdown[s] < zero;
                countdown[s] = countdown[s] - one;
                if ((expired[0] | expired[1] | expired[2] | expired[3]) != 0)
                {
                    // Rare (once per two delays of a line): each line draws from its own generator.
                    for (int k = 0; k < 4; ++k)
                        if (expired[k] != 0)
                        {
                            countdown[s][k] = 2.0f * delay[s][k];
                            randomTarget[s][k] = (lines[4 * s + k]->random.nextFloat() + 1.0f) * 0.5f;
                        }
                }

                random1[s] = random1[s] + (randomTarget[s] - random1[s]) * walk[s];
                random2[s] = random2[s] + (random1[s] - random2[s]) * walk[s];
                // std::clamp (random2, 0, 1), a NaN passing as it does there.
                random2[s] = select (random2[s] < zero, zero, select (one < random2[s], one, random2[s]));
                const Float4 step = delay[s] + delay[s] * random2[s] * depth[s];
                store4 (delays[s] + 4 * i, step);
            }
    };
    // Usually every lane's delay and depth stand still: the run then leaves out their glides.
    if (allStill)
        steps (std::false_type {});
    else
        steps (std::true_type {});

    for (int s = 0; s < Sets; ++s)
        for (int k = 0; k < 4; ++k)
        {
            DelayLine& line = *lines[4 * s + k];
            line.currentDelay = delay[s][k];
            line.currentDepth = depth[s][k];
            line.countdown = countdown[s][k];
            line.randomTarget = randomTarget[s][k];
            line.random1 = random1[s][k];
            line.random2 = random2[s][k];
        }
}

template void DelayLine::wanderFours<1> (DelayLine* const (&)[4], float* const (&)[1], int) noexcept;
template void DelayLine::wanderFours<3> (DelayLine* const (&)[12], float* const (&)[3], int) noexcept;
template void DelayLine::wanderFours<4> (DelayLine* const (&)[16], float* const (&)[4], int) noexcept;

void DelayLine::readDiffuserAhead (float* const reads, const int n) noexcept
{
    Wander wander (*this);
    int32_t at = writeIndex;
    for (int i = 0; i < n; ++i)
    {
        reads[i] = readAt (at, wander.step());
        if (++at >= capacity)
            at = 0;
    }
    wander.store();
}

void DelayLine::writeDiffuserAhead (const float* const input, const float* const reads, float* const output, const int n,
                                    const bool polarity) noexcept
{
    diffuse (input, output, n, polarity, [reads] (int i, int32_t) { return reads[i]; });
}

namespace
{
/** Outputs 0 .. run - 1 of a run of plain reads through one kernel phase k whose windows start at
    x, x + 1, ..: four outputs at a time, each lane taking readWindow's operations in its order
    (the partial sums start from their first product and take + 0 at the end, which gives
    readWindow's bits, see readFourWindows). */
template <int Groups>
void readRun (const float* const k, const float* const x, float* const output, const int run) noexcept
{
    static_assert (Groups > 0);
    Float4 tap[4 * Groups];
    for (int t = 0; t < 4 * Groups; ++t)
        tap[t] = splat (k[t]);
    int j = 0;
    for (; j + 4 <= run; j += 4)
    {
        const float* const window = x + j;
        Float4 acc0 = tap[0] * load4 (window), acc1 = tap[1] * load4 (window + 1), acc2 = tap[2] * load4 (window + 2),
               acc3 = tap[3] * load4 (window + 3);
        for (int g = 1; g < Groups; ++g)
        {
            acc0 += tap[4 * g] * load4 (window + 4 * g);
            acc1 += tap[4 * g + 1] * load4 (window + 4 * g + 1);
            acc2 += tap[4 * g + 2] * load4 (window + 4 * g + 2);
            acc3 += tap[4 * g + 3] * load4 (window + 4 * g + 3);
        }
        store4 (output + j, ((acc0 + acc1) + (acc2 + acc3)) + splat (0.0f));
    }
    for (; j < run; ++j)
    {
        const float* const window = x + j;
        float acc0 = k[0] * window[0], acc1 = k[1] * window[1], acc2 = k[2] * window[2], acc3 = k[3] * window[3];
        for (int g = 1; g < Groups; ++g)
        {
            acc0 += k[4 * g] * window[4 * g];
            acc1 += k[4 * g + 1] * window[4 * g + 1];
            acc2 += k[4 * g + 2] * window[4 * g + 2];
            acc3 += k[4 * g + 3] * window[4 * g + 3];
        }
        output[j] = ((acc0 + acc1) + (acc2 + acc3)) + 0.0f;
    }
}
} // namespace

void DelayLine::processBlock (const float* input, float* output, const int n) noexcept
{
    constexpr int longestRun = 64;
    int i = 0;
    while (i < n)
    {
        // A run reads as processSample would: the glide leaves the delay where it is, every read
        // position and kernel phase follows the write index, and the run's writes, made first,
        // reach nothing a read of the run still needs.
        int run = 0;
        const int maximumDelay = capacity - taps, longestDelay = lengthAtRate - taps;
        double delay = 0.0;
        if (isGlideStill() && groups > 0 && longestDelay >= 0)
        {
            delay = (double) currentDelay;
            delay = delay >= 0.0 ? std::min (delay, (double) longestDelay) : 0.0;
            run = std::min (std::min (n - i, longestRun), std::min (capacity - writeIndex, maximumDelay - (int) std::ceil (delay) - 2));
        }
        const double firstPosition = (double) (writeIndex + capacity - taps) - delay;
        const int firstStart = (int) firstPosition;
        const int phase = std::min ((int) ((firstPosition - firstStart) * phases), phases - 1);
        // A delay of 0 or of at least one sample (a float: 24 bits, the lowest at or above 2^-23)
        // taken from a position below 2^29 (twice the capacity) leaves every position exact in
        // double, so position j is the first plus j to the bit: its start is the first's plus j
        // and its phase the first's. Only tinier delays are checked read by read.
        const bool exactPositions = (delay == 0.0 || delay >= 1.0) && capacity < (1 << 28);
        for (int j = 1; j < run && ! exactPositions; ++j)
        {
            const double position = (double) (writeIndex + j + capacity - taps) - delay;
            const int start = (int) position;
            if (start != firstStart + j || std::min ((int) ((position - start) * phases), phases - 1) != phase)
                run = 0;
        }
        if (run < 2)
        {
            output[i] = processSample (input[i]);
            ++i;
            continue;
        }

        writeBlock (input + i, run);

        const float* const k = kernel + (size_t) phase * (size_t) taps;
        const float* const x = buffer.data() + firstStart;
        if (groups == 2)
            readRun<2> (k, x, output + i, run);
        else if (groups == 4)
            readRun<4> (k, x, output + i, run);
        else
            for (int j = 0; j < run; ++j)
                output[i + j] = readWindow (k, x + j);
        i += run;
    }
}

void DelayLine::writeBlock (const float* input, int n) noexcept
{
    // In pieces that do not wrap the ring; each piece goes to both copies of the ring.
    while (n > 0)
    {
        const int piece = std::min (n, capacity - writeIndex);
        std::copy (input, input + piece, buffer.begin() + writeIndex);
        std::copy (input, input + piece, buffer.begin() + writeIndex + capacity);
        writeIndex += piece;
        if (writeIndex >= capacity)
            writeIndex = 0;
        input += piece;
        n -= piece;
    }
}

#if defined(__SSE2__)
namespace
{
inline __m128d selectDouble (const __m128d mask, const __m128d ifSet, const __m128d ifClear) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, ifClear));
}

inline __m128i selectInt (const __m128i mask, const __m128i ifSet, const __m128i ifClear) noexcept
{
    return _mm_or_si128 (_mm_and_si128 (mask, ifSet), _mm_andnot_si128 (mask, ifClear));
}

/** readAt's double-precision steps for two reads (lanes 0 and 1 of offsetAt, the write
    position plus capacity - taps): window starts and unlimited phase indices in lanes 0 and 1. */
inline void placeTwo (const __m128i offsetAt, const __m128 delay, const __m128d maximumDelay, const __m128d phaseCount,
                      __m128i& start, __m128i& phase) noexcept
{
    const __m128d zero = _mm_setzero_pd();
    const __m128d d = _mm_cvtps_pd (delay);
    const __m128d limited = selectDouble (_mm_cmpge_pd (d, zero), selectDouble (_mm_cmplt_pd (maximumDelay, d), maximumDelay, d), zero);
    const __m128d position = _mm_sub_pd (_mm_cvtepi32_pd (offsetAt), limited);
    start = _mm_cvttpd_epi32 (position);
    phase = _mm_cvttpd_epi32 (_mm_mul_pd (_mm_sub_pd (position, _mm_cvtepi32_pd (start)), phaseCount));
}
} // namespace
#endif

void DelayLine::placeReadsFour (const DelayLine* const (&lines)[4], const float* const delays, ReadPlace* const places,
                                const int n) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    // readAt's arithmetic for the four lines at once: the same conversions and double-precision
    // operations (two lanes at a time), each lane rounding as its scalar form does; the write
    // positions, limits and phase indices in integer lanes.
    static_assert (sizeof (ReadPlace) == 2 * sizeof (int32_t));
    const auto lanes = [&lines] (auto member) {
        return _mm_setr_epi32 (member (*lines[0]), member (*lines[1]), member (*lines[2]), member (*lines[3]));
    };
    const __m128i lineOffset = lanes ([] (const DelayLine& line) { return line.capacity - line.taps; });
    const __m128i lastIndex = lanes ([] (const DelayLine& line) { return line.capacity - 1; });
    const __m128i longestDelay = lanes ([] (const DelayLine& line) { return line.lengthAtRate - line.taps; });
    const __m128i linePhases = lanes ([] (const DelayLine& line) { return line.phases; });
    const __m128i lastPhase = _mm_sub_epi32 (linePhases, _mm_set1_epi32 (1));
    const __m128d maximumDelay[2] { _mm_cvtepi32_pd (longestDelay), _mm_cvtepi32_pd (_mm_unpackhi_epi64 (longestDelay, longestDelay)) };
    const __m128d phaseCount[2] { _mm_cvtepi32_pd (linePhases), _mm_cvtepi32_pd (_mm_unpackhi_epi64 (linePhases, linePhases)) };
    __m128i at = lanes ([] (const DelayLine& line) { return line.writeIndex; });

    // In single precision where that gives the same places: with the limited delay d 0 or at
    // least 1 (a float, so a multiple of 2^-23), a position below 2^29 (twice a capacity below
    // 2^28) less d is exact in double, its start is the position less the whole samples of d less
    // one when d has a fraction f, the position's own fraction is 1 - f (exact in float: d - its
    // whole part and 1 - f are), and times a power-of-two number of phases that stays exact.
    bool singlePrecision = true;
    for (const auto* line : lines)
        singlePrecision = singlePrecision && line->capacity < (1 << 28) && line->capacity - line->taps >= 0 && line->phases > 0
                          && (line->phases & (line->phases - 1)) == 0;
    const Float4 maximumDelayF = (Float4) _mm_cvtepi32_ps (longestDelay);
    const Float4 phaseCountF = (Float4) _mm_cvtepi32_ps (linePhases);
    const Float4 zero = splat (0.0f), one = splat (1.0f);
    for (; i < n; ++i)
    {
        const __m128 d = _mm_loadu_ps (delays + 4 * i);
        const __m128i offsetAt = _mm_add_epi32 (at, lineOffset);
        __m128i starts, fractions;
        // readAt's limit (a NaN reads the shortest delay), in float: the limit is a whole number.
        const Float4 limited = select ((Float4) d >= zero, select (maximumDelayF < (Float4) d, maximumDelayF, (Float4) d), zero);
        const Mask4 belowOne = (limited < one) & (limited != zero);
        if (singlePrecision && (belowOne[0] | belowOne[1] | belowOne[2] | belowOne[3]) == 0)
        {
            const __m128i whole = _mm_cvttps_epi32 ((__m128) limited);
            const Float4 fraction = limited - (Float4) _mm_cvtepi32_ps (whole);
            const Mask4 partial = fraction != zero;
            starts = (__m128i) ((Mask4) offsetAt - (Mask4) whole + partial);
            fractions = _mm_cvttps_epi32 ((__m128) ((Float4) ((Mask4) (one - fraction) & partial) * phaseCountF));
        }
        else
        {
            __m128i start[2], phase[2];
            placeTwo (offsetAt, d, maximumDelay[0], phaseCount[0], start[0], phase[0]);
            placeTwo (_mm_unpackhi_epi64 (offsetAt, offsetAt), _mm_movehl_ps (d, d), maximumDelay[1], phaseCount[1], start[1], phase[1]);
            starts = _mm_unpacklo_epi64 (start[0], start[1]);
            fractions = _mm_unpacklo_epi64 (phase[0], phase[1]);
        }
        const __m128i phaseIndices = selectInt (_mm_cmplt_epi32 (lastPhase, fractions), lastPhase, fractions);
        _mm_storeu_si128 ((__m128i*) (places + 4 * i), _mm_unpacklo_epi32 (starts, phaseIndices));
        _mm_storeu_si128 ((__m128i*) (places + 4 * i + 2), _mm_unpackhi_epi32 (starts, phaseIndices));
        at = _mm_add_epi32 (at, _mm_set1_epi32 (1));
        at = _mm_andnot_si128 (_mm_cmpgt_epi32 (at, lastIndex), at);
    }
#endif
    for (; i < n; ++i)
        for (int k = 0; k < 4; ++k)
        {
            const DelayLine& line = *lines[k];
            const int32_t writeAt = (line.writeIndex + i) % line.capacity;
            double delay = (double) delays[4 * i + k];
            delay = delay >= 0.0 ? std::min (delay, (double) (line.lengthAtRate - line.taps)) : 0.0;
            const double position = (double) (writeAt + line.capacity - line.taps) - delay;
            const int start = (int) position;
            places[4 * i + k] = ReadPlace { start, std::min ((int) ((position - start) * line.phases), line.phases - 1) };
        }
}
