#include "support/SignalChecks.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace TestSupport
{
std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude)
{
    std::vector<float> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * frequencyHz * i / sampleRate);
    return out;
}

std::vector<double> sineDouble (double frequencyHz, double sampleRate, int numSamples, double amplitude)
{
    std::vector<double> out ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(size_t) i] = amplitude * std::sin (2.0 * pi * frequencyHz * i / sampleRate);
    return out;
}

std::vector<float> impulse (int numSamples, int position, float amplitude)
{
    std::vector<float> out ((size_t) numSamples, 0.0f);
    if (position >= 0 && position < numSamples)
        out[(size_t) position] = amplitude;
    return out;
}

std::vector<float> whiteNoise (int numSamples, unsigned seed, float amplitude)
{
    std::vector<float> out ((size_t) numSamples);
    uint32_t state = seed ? seed : 1u;
    for (auto& s : out)
    {
        state = state * 1664525u + 1013904223u;
        s = amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

double rms (const float* data, int numSamples)
{
    if (numSamples <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];
    return std::sqrt (sum / numSamples);
}

double peak (const float* data, int numSamples)
{
    double p = 0.0;
    for (int i = 0; i < numSamples; ++i)
        p = std::max (p, (double) std::abs (data[i]));
    return p;
}

double peak (const double* data, int numSamples)
{
    double p = 0.0;
    for (int i = 0; i < numSamples; ++i)
        p = std::max (p, std::abs (data[i]));
    return p;
}

double magnitudeAt (const float* data, int numSamples, double frequencyHz, double sampleRate)
{
    const double w = 2.0 * pi * frequencyHz / sampleRate;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        re += data[i] * std::cos (w * i);
        im -= data[i] * std::sin (w * i);
    }
    return numSamples > 0 ? 2.0 * std::sqrt (re * re + im * im) / numSamples : 0.0;
}

int peakIndex (const float* data, int numSamples)
{
    int best = -1;
    float bestValue = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        if (std::abs (data[i]) > bestValue)
        {
            bestValue = std::abs (data[i]);
            best = i;
        }
    return best;
}

bool allFinite (const float* data, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (data[i]))
            return false;
    return true;
}

namespace
{
bool processAndCheck (const MonoProcess& process, std::vector<float> signal, int blockSize)
{
    bool finite = true;
    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, signal.size() - start);
        process (signal.data() + start, n);
        finite = finite && allFinite (signal.data() + start, n);
    }
    return finite;
}
} // namespace

ExtremeInputReport runExtremeInputCheck (const MonoProcess& process, int blockSize)
{
    ExtremeInputReport report;
    constexpr int length = 48000;

    std::vector<float> silence ((size_t) length, 0.0f);
    {
        auto copy = silence;
        for (size_t start = 0; start < copy.size(); start += (size_t) blockSize)
            process (copy.data() + start, (int) std::min ((size_t) blockSize, copy.size() - start));
        report.finiteOnSilence = allFinite (copy);
        report.silenceOutputPeak = allFinite (copy) ? peak (copy) : std::numeric_limits<double>::infinity();
    }

    std::vector<float> square ((size_t) length);
    for (int i = 0; i < length; ++i)
        square[(size_t) i] = ((i / 50) % 2) ? 1.0f : -1.0f;
    report.finiteOnFullScale = processAndCheck (process, square, blockSize);

    std::vector<float> denormals ((size_t) length, std::numeric_limits<float>::denorm_min() * 7.0f);
    report.finiteOnDenormals = processAndCheck (process, denormals, blockSize);

    std::vector<float> huge ((size_t) length);
    for (int i = 0; i < length; ++i)
        huge[(size_t) i] = ((i / 7) % 2) ? 1.0e6f : -1.0e6f;
    report.finiteOnHugeInput = processAndCheck (process, huge, blockSize);

    // A burst of NaN is a host fault, but the processor must not stay poisoned afterwards.
    std::vector<float> nanBurst ((size_t) blockSize, std::numeric_limits<float>::quiet_NaN());
    process (nanBurst.data(), blockSize);
    std::vector<float> after ((size_t) length * 2, 0.0f);
    for (size_t start = 0; start < after.size(); start += (size_t) blockSize)
        process (after.data() + start, (int) std::min ((size_t) blockSize, after.size() - start));
    report.recoversAfterNaN = allFinite (after.data() + length, length);
    return report;
}
} // namespace TestSupport
