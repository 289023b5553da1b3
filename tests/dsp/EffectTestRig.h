#pragma once

#include <gtest/gtest.h>

#include "dsp/SampleRateConstants.h"
#include "support/SignalChecks.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

// Renders stereo double buffers through a bus effect block by block, as the engine does, and
// measures what comes out.
namespace EffectTestRig
{
constexpr double pi = 3.14159265358979323846;
constexpr double testRates[] { 44100.0, 48000.0, 96000.0 };

struct Stereo
{
    std::vector<double> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0), right (n, 0.0) {}
    size_t size() const { return left.size(); }
};

inline SampleRateConstants constantsAt (double rate)
{
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    return constants;
}

template <typename Effect>
void render (Effect& effect, Stereo& buffer, int blockSize = 256)
{
    for (size_t start = 0; start < buffer.size(); start += (size_t) blockSize)
    {
        const auto n = (int) std::min ((size_t) blockSize, buffer.size() - start);
        effect.process (buffer.left.data() + start, buffer.right.data() + start, n);
    }
}

inline Stereo sine (double hz, double rate, size_t n, double amplitude = 0.5)
{
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = amplitude * std::sin (2.0 * pi * hz * (double) i / rate);
    return s;
}

inline Stereo noise (size_t n, unsigned seed = 1, double amplitude = 0.5)
{
    const auto v = TestSupport::whiteNoise ((int) n, seed, (float) amplitude);
    const auto w = TestSupport::whiteNoise ((int) n, seed + 7, (float) amplitude);
    Stereo s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = v[i];
        s.right[i] = w[i];
    }
    return s;
}

inline Stereo impulse (size_t n, size_t at, double amplitude = 0.5)
{
    Stereo s (n);
    s.left[at] = s.right[at] = amplitude;
    return s;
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
inline double phaseDelaySamples (const std::vector<double>& in, const std::vector<double>& out, size_t from, size_t to, double hz, double rate)
{
    const double phase = std::arg (phasor (out, from, to, hz, rate) / phasor (in, from, to, hz, rate));
    double delay = -phase / (2.0 * pi * hz / rate);
    const double period = rate / hz;
    while (delay < 0.0)
        delay += period;
    return delay;
}

/** Level of a component in the output relative to the input, in dB. */
inline double gainDb (const std::vector<double>& in, const std::vector<double>& out, size_t from, size_t to, double hz, double rate)
{
    return TestSupport::toDb (std::abs (phasor (out, from, to, hz, rate)) / std::abs (phasor (in, from, to, hz, rate)));
}

inline double peak (const std::vector<double>& x, size_t from = 0, size_t to = (size_t) -1)
{
    double p = 0.0;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        p = std::max (p, std::abs (x[i]));
    return p;
}

inline size_t peakIndex (const std::vector<double>& x, size_t from = 0, size_t to = (size_t) -1)
{
    size_t best = from;
    for (size_t i = from; i < std::min (to, x.size()); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}

inline bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}

inline bool allZeroFrom (const Stereo& s, size_t from)
{
    for (size_t i = from; i < s.size(); ++i)
        if (s.left[i] != 0.0 || s.right[i] != 0.0)
            return false;
    return true;
}

/** The shared extreme-input check on a stereo effect, the mono signal fed to both channels. */
template <typename Effect>
TestSupport::ExtremeInputReport extremeInputs (Effect& effect)
{
    std::vector<double> left, right;
    return TestSupport::runExtremeInputCheck ([&] (float* data, int n) {
        left.assign (data, data + n);
        right.assign (data, data + n);
        effect.process (left.data(), right.data(), n);
        for (int i = 0; i < n; ++i)
            data[i] = (float) (0.5 * (left[(size_t) i] + right[(size_t) i]));
    });
}

inline void expectSane (const TestSupport::ExtremeInputReport& report)
{
    EXPECT_TRUE (report.finiteOnSilence);
    EXPECT_TRUE (report.finiteOnFullScale);
    EXPECT_TRUE (report.finiteOnDenormals);
    EXPECT_TRUE (report.finiteOnHugeInput);
    EXPECT_TRUE (report.recoversAfterNaN);
    EXPECT_EQ (report.silenceOutputPeak, 0.0);
}
} // namespace EffectTestRig
