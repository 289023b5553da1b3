#pragma once

// Small render helpers shared by the bus-effect and master-bus tests: stereo double buffers run
// through a processor block by block, first-non-zero latency probes and conversions for the shared
// extreme-input check.

#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace FxTest
{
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

inline Stereo sineStereo (double hz, double rate, int n, double amplitude)
{
    Stereo s;
    s.left = TestSupport::sineDouble (hz, rate, n, amplitude);
    s.right = s.left;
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

inline double peakOf (const std::vector<double>& x, size_t from = 0)
{
    return from < x.size() ? TestSupport::peak (x.data() + from, (int) (x.size() - from)) : 0.0;
}

inline bool allZero (const Stereo& s)
{
    return firstNonZero (s) < 0;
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
