#include "dsp/blocks/DelayLine.h"

#include <algorithm>
#include <cmath>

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
    buffer.assign ((size_t) capacity * 2, 0.0f);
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

void DelayLine::prepare()
{
    const int required = requiredCapacity();
    if (capacity < required)
    {
        capacity = required;
        buffer.assign ((size_t) capacity * 2, 0.0f);
    }
    else
    {
        clear();
    }

    randomWalkCoefficient = (float) (1.0 - std::exp (-1.0 / (double) targetDelay)) * constants.onePoleScaleF;
    currentDelay = targetDelay;
    smoothingCoefficient = 0.0001f * constants.onePoleScaleF;
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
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
    // small write index a delay above capacity - taps would start it before the buffer.
    if (! (delaySamples >= 0.0f))
        delaySamples = 0.0f;
    delaySamples = std::min (delaySamples, getMaximumDelay());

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

void DelayLine::processDiffuserBlock (float* const samples, const ReadPlace* const places, const int stride, const int n,
                                      const bool polarity) noexcept
{
    // readAt's guard, once for the run: a line without a window reads silence.
    if (groups == 0 || capacity - taps < 0)
    {
        diffuse (samples, samples, n, polarity, [] (int, int32_t) { return 0.0f; });
        return;
    }
    diffuse (samples, samples, n, polarity, [this, places, stride] (int i, int32_t) {
        const ReadPlace place = places[(size_t) (i * stride)];
        return readWindow (kernel + (size_t) place.phase * (size_t) taps, buffer.data() + place.start);
    });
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

void DelayLine::wanderFour (DelayLine* const (&lines)[4], float* const delays, const int n) noexcept
{
    Float4 delay, depth, countdown, randomTarget, random1, random2, target, targetDepth, smoothing, walk;
    for (int k = 0; k < 4; ++k)
    {
        const DelayLine& line = *lines[k];
        delay[k] = line.currentDelay;
        depth[k] = line.currentDepth;
        countdown[k] = line.countdown;
        randomTarget[k] = line.randomTarget;
        random1[k] = line.random1;
        random2[k] = line.random2;
        target[k] = line.targetDelay;
        targetDepth[k] = line.targetDepth;
        smoothing[k] = line.smoothingCoefficient;
        walk[k] = line.randomWalkCoefficient;
    }
    // A glide still at the start stays still: Wander skips it, and so do these lanes.
    const Mask4 delayStill = delay + (target - delay) * smoothing == delay;
    const Mask4 depthStill = depth + (targetDepth - depth) * smoothing == depth;
    const Float4 zero = splat (0.0f), one = splat (1.0f);

    for (int i = 0; i < n; ++i)
    {
        delay = select (delayStill, delay, delay + (target - delay) * smoothing);
        depth = select (depthStill, depth, depth + (targetDepth - depth) * smoothing);

        const Mask4 expired = countdown < zero;
        countdown = countdown - one;
        if ((expired[0] | expired[1] | expired[2] | expired[3]) != 0)
        {
            // Rare (once per two delays of a line): each line draws from its own generator.
            for (int k = 0; k < 4; ++k)
                if (expired[k] != 0)
                {
                    countdown[k] = 2.0f * delay[k];
                    randomTarget[k] = (lines[k]->random.nextFloat() + 1.0f) * 0.5f;
                }
        }

        random1 = random1 + (randomTarget - random1) * walk;
        random2 = random2 + (random1 - random2) * walk;
        // std::clamp (random2, 0, 1), a NaN passing as it does there.
        random2 = select (random2 < zero, zero, select (one < random2, one, random2));
        const Float4 step = delay + delay * random2 * depth;
        for (int k = 0; k < 4; ++k)
            delays[4 * i + k] = step[k];
    }

    for (int k = 0; k < 4; ++k)
    {
        DelayLine& line = *lines[k];
        line.currentDelay = delay[k];
        line.currentDepth = depth[k];
        line.countdown = countdown[k];
        line.randomTarget = randomTarget[k];
        line.random1 = random1[k];
        line.random2 = random2[k];
    }
}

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
        const int maximumDelay = capacity - taps;
        double delay = 0.0;
        if (isGlideStill() && groups > 0 && maximumDelay >= 0)
        {
            delay = (double) currentDelay;
            delay = delay >= 0.0 ? std::min (delay, (double) maximumDelay) : 0.0;
            run = std::min (std::min (n - i, longestRun), std::min (capacity - writeIndex, maximumDelay - (int) std::ceil (delay) - 2));
        }
        const double firstPosition = (double) (writeIndex + capacity - taps) - delay;
        const int firstStart = (int) firstPosition;
        const int phase = std::min ((int) ((firstPosition - firstStart) * phases), phases - 1);
        for (int j = 1; j < run; ++j)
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

        // Each output's four partial sums in the order a single read takes them.
        float acc0[longestRun], acc1[longestRun], acc2[longestRun], acc3[longestRun];
        std::fill (acc0, acc0 + run, 0.0f);
        std::fill (acc1, acc1 + run, 0.0f);
        std::fill (acc2, acc2 + run, 0.0f);
        std::fill (acc3, acc3 + run, 0.0f);
        const float* k = kernel + (size_t) phase * (size_t) taps;
        const float* x = buffer.data() + firstStart;
        for (int g = 0; g < groups; ++g, k += 4, x += 4)
        {
            const float k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3];
            for (int j = 0; j < run; ++j)
            {
                acc0[j] += k0 * x[j];
                acc1[j] += k1 * x[j + 1];
                acc2[j] += k2 * x[j + 2];
                acc3[j] += k3 * x[j + 3];
            }
        }
        for (int j = 0; j < run; ++j)
            output[i + j] = (acc0[j] + acc1[j]) + (acc2[j] + acc3[j]);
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
    const __m128i linePhases = lanes ([] (const DelayLine& line) { return line.phases; });
    const __m128i lastPhase = _mm_sub_epi32 (linePhases, _mm_set1_epi32 (1));
    const __m128d maximumDelay[2] { _mm_cvtepi32_pd (lineOffset), _mm_cvtepi32_pd (_mm_unpackhi_epi64 (lineOffset, lineOffset)) };
    const __m128d phaseCount[2] { _mm_cvtepi32_pd (linePhases), _mm_cvtepi32_pd (_mm_unpackhi_epi64 (linePhases, linePhases)) };
    __m128i at = lanes ([] (const DelayLine& line) { return line.writeIndex; });
    for (; i < n; ++i)
    {
        const __m128 d = _mm_loadu_ps (delays + 4 * i);
        const __m128i offsetAt = _mm_add_epi32 (at, lineOffset);
        __m128i start[2], phase[2];
        placeTwo (offsetAt, d, maximumDelay[0], phaseCount[0], start[0], phase[0]);
        placeTwo (_mm_unpackhi_epi64 (offsetAt, offsetAt), _mm_movehl_ps (d, d), maximumDelay[1], phaseCount[1], start[1], phase[1]);
        const __m128i starts = _mm_unpacklo_epi64 (start[0], start[1]);
        const __m128i fractions = _mm_unpacklo_epi64 (phase[0], phase[1]);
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
            delay = delay >= 0.0 ? std::min (delay, (double) (line.capacity - line.taps)) : 0.0;
            const double position = (double) (writeAt + line.capacity - line.taps) - delay;
            const int start = (int) position;
            places[4 * i + k] = ReadPlace { start, std::min ((int) ((position - start) * line.phases), line.phases - 1) };
        }
}
