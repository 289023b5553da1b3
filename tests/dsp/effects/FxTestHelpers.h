#pragma once

// Render and measuring helpers shared by the bus-effect and master-bus tests: stereo double
// buffers run through a processor block by block as the engine does, latency and phase probes,
// and conversions for the shared extreme-input check.

#include "support/ExtremeInputAssertions.h"
#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace FxTest
{
using TestSupport::constantsAt;
using TestSupport::pi;

inline constexpr double testRates[] = { 44100.0, 48000.0, 96000.0 };

/** Look-ahead in samples of look-ahead mode 0 (5 ms), 1 (1 ms) or 2 (none) at one of testRates:
    int(seconds x rate), written out as 220 / 240 / 480 and 44 / 48 / 96. */
inline int expectedLookAhead (double rate, int mode)
{
    if (mode != 0 && mode != 1)
        return 0;
    if (rate == 44100.0)
        return mode == 0 ? 220 : 44;
    if (rate == 48000.0)
        return mode == 0 ? 240 : 48;
    return mode == 0 ? 480 : 96;
}

struct Stereo
{
    std::vector<double> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0), right (n, 0.0) {}

    size_t size() const { return left.size(); }
};

inline Stereo fromMono (const std::vector<float>& x)
{
    Stereo s (x.size());
    for (size_t i = 0; i < x.size(); ++i)
        s.left[i] = s.right[i] = (double) x[i];
    return s;
}

inline Stereo sineStereo (double hz, double rate, int n, double amplitude = 0.5)
{
    Stereo s;
    s.left = TestSupport::sineDouble (hz, rate, n, amplitude);
    s.right = s.left;
    return s;
}

/** Independent white noise on the two channels. */
inline Stereo noiseStereo (size_t n, unsigned seed = 1, double amplitude = 0.5)
{
    const auto left = TestSupport::whiteNoise ((int) n, seed, (float) amplitude);
    const auto right = TestSupport::whiteNoise ((int) n, seed + 7, (float) amplitude);
    Stereo s (n);
    std::copy (left.begin(), left.end(), s.left.begin());
    std::copy (right.begin(), right.end(), s.right.begin());
    return s;
}

/** The noise of noiseStereo for the first loudSamples, exact silence after: a burst whose tail
    an effect has to let die away. */
inline Stereo noiseBurst (size_t n, size_t loudSamples)
{
    auto s = noiseStereo (n);
    for (size_t i = loudSamples; i < n; ++i)
        s.left[i] = s.right[i] = 0.0;
    return s;
}

inline Stereo impulseStereo (size_t n, size_t at, double amplitude = 0.5)
{
    Stereo s (n);
    s.left[at] = s.right[at] = amplitude;
    return s;
}

/** A block processor on stereo double pointers. */
using BlockProcess = std::function<void (double* left, double* right, int n)>;

inline Stereo render (const BlockProcess& process, Stereo signal, int blockSize = 512)
{
    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        const auto n = (int) std::min ((size_t) blockSize, signal.size() - start);
        process (signal.left.data() + start, signal.right.data() + start, n);
    }
    return signal;
}

/** Runs a bus effect (anything with process (left, right, n)) over the buffer in place. */
template <typename Effect>
void renderInPlace (Effect& effect, Stereo& buffer, int blockSize = 256)
{
    buffer = render ([&effect] (double* left, double* right, int n) { effect.process (left, right, n); },
                     std::move (buffer), blockSize);
}

/** Renders silence through an effect and its twin, 64 samples at a time, until the effect's gate
    (isOpen) has closed or a minute has passed: the samples that took. */
template <typename Effect, typename IsOpen>
int renderTwinsUntilClosed (Effect& heard, Effect& twin, double rate, IsOpen&& isOpen)
{
    int quietFor = 0;
    for (; isOpen (heard) && quietFor < 60 * (int) rate; quietFor += 64)
    {
        Stereo quiet (64), alsoQuiet (64);
        renderInPlace (heard, quiet);
        renderInPlace (twin, alsoQuiet);
    }
    return quietFor;
}

/** Runs noise bursts of burstSamples at the start and at the end of one block of blockSamples
    (quiet between) through an effect as that one block and through its twin in blocks of 256:
    the samples until the twin's gate (isOpen) closed, -1 when it stayed open throughout. */
template <typename Effect, typename IsOpen>
int renderBurstsWholeAndInShortBlocks (Effect& whole, Effect& inShortBlocks, int blockSamples, int burstSamples, IsOpen&& isOpen)
{
    auto fromWhole = noiseStereo ((size_t) blockSamples);
    for (size_t i = (size_t) burstSamples; i < (size_t) (blockSamples - burstSamples); ++i)
        fromWhole.left[i] = fromWhole.right[i] = 0.0;
    auto fromShort = fromWhole;
    whole.process (fromWhole.left.data(), fromWhole.right.data(), blockSamples);
    int closedAt = -1;
    for (int at = 0; at < blockSamples; at += 256)
    {
        inShortBlocks.process (fromShort.left.data() + at, fromShort.right.data() + at, std::min (256, blockSamples - at));
        if (closedAt < 0 && ! isOpen (inShortBlocks))
            closedAt = at + 256;
    }
    return closedAt;
}

/** Index of the first sample that is not exactly zero on either channel, -1 when none. */
inline int firstNonZero (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (s.left[i] != 0.0 || s.right[i] != 0.0)
            return (int) i;
    return -1;
}

inline double maxAbsDifference (const Stereo& a, const Stereo& b, size_t from = 0)
{
    double d = 0.0;
    for (size_t i = from; i < std::min (a.size(), b.size()); ++i)
        d = std::max ({ d, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
    return d;
}

/** Largest magnitude over [from, to). */
inline double peakOf (const std::vector<double>& x, size_t from = 0, size_t to = (size_t) -1)
{
    to = std::min (to, x.size());
    return from < to ? TestSupport::peak (x.data() + from, (int) (to - from)) : 0.0;
}

/** Index of the first largest magnitude in [from, to); from for an all-zero span. */
inline size_t peakIndex (const std::vector<double>& x, size_t from = 0, size_t to = (size_t) -1)
{
    size_t best = from;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

inline bool allZeroFrom (const Stereo& s, size_t from)
{
    for (size_t i = from; i < s.size(); ++i)
        if (s.left[i] != 0.0 || s.right[i] != 0.0)
            return false;
    return true;
}

inline bool allZero (const Stereo& s)
{
    return allZeroFrom (s, 0);
}

inline bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

/** Complex amplitude of a component over [from, to). */
inline std::complex<double> phasor (const std::vector<double>& x, size_t from, size_t to, double hz, double rate)
{
    std::complex<double> sum;
    for (size_t i = from; i < to; ++i)
        sum += x[i] * std::polar (1.0, -2.0 * pi * hz * (double) i / rate);
    return sum * (2.0 / (double) (to - from));
}

/** Delay in samples of output against input at one frequency (phase delay, for delays shorter
    than one period of it). */
inline double phaseDelaySamples (const std::vector<double>& in, const std::vector<double>& out, size_t from, size_t to,
                                 double hz, double rate)
{
    const double phase = std::arg (phasor (out, from, to, hz, rate) / phasor (in, from, to, hz, rate));
    double delay = -phase / (2.0 * pi * hz / rate);
    const double period = rate / hz;
    while (delay < 0.0)
        delay += period;
    return delay;
}

/** Level of a component in the output relative to the input, in dB. */
inline double gainDb (const std::vector<double>& in, const std::vector<double>& out, size_t from, size_t to, double hz,
                      double rate)
{
    return TestSupport::toDb (std::abs (phasor (out, from, to, hz, rate)) / std::abs (phasor (in, from, to, hz, rate)));
}

/** Amplitude of one frequency in a double signal, over the span [from, end). */
inline double magnitudeAt (const std::vector<double>& x, double hz, double rate, size_t from = 0)
{
    // Goertzel on floats: 1e-7 relative error, far below every tolerance that uses it.
    std::vector<float> f (x.size() - from);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = (float) x[from + i];
    return TestSupport::magnitudeAt (f, hz, rate);
}

/** The shared extreme-input check on a stereo processor, fed the same signal on both channels. */
inline TestSupport::ExtremeInputReport extremeCheck (const BlockProcess& process, int blockSize = 256)
{
    std::vector<double> l ((size_t) blockSize), r ((size_t) blockSize);
    return TestSupport::runExtremeInputCheck (
        [&] (float* data, int n)
        {
            for (int i = 0; i < n; ++i)
                l[(size_t) i] = r[(size_t) i] = (double) data[i];
            process (l.data(), r.data(), n);
            for (int i = 0; i < n; ++i)
                data[i] = (float) (0.5 * (l[(size_t) i] + r[(size_t) i]));
        },
        blockSize);
}
} // namespace FxTest
