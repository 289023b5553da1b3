/*
 * Builds test signals (sines, impulses, seeded noise), measures levels and spectra of float and
 * double buffers, and runs a processor through a fixed series of extreme inputs. The spectral
 * measures share one private helper that Hann-windows and zero-pads a copy into a juce::dsp::FFT
 * and keeps bins 0 to fftSize / 2. The extreme-input check drives the supplied MonoProcess block
 * by block on its own buffers, calling it with each input in turn without any reset between them.
 * The free functions keep no state between calls.
 */
#include "support/SignalChecks.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace TestSupport
{
std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude)
{
    // Phase is computed from the sample index each time rather than accumulated, so rounding does
    // not drift over long buffers; e.g. 1000 Hz at 48000 Hz advances 2π/48 per sample.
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
    // A position outside 0 .. numSamples - 1 leaves the buffer all zero rather than failing.
    std::vector<float> out ((size_t) numSamples, 0.0f);
    if (position >= 0 && position < numSamples)
        out[(size_t) position] = amplitude;
    return out;
}

std::vector<float> whiteNoise (int numSamples, unsigned seed, float amplitude)
{
    std::vector<float> out ((size_t) numSamples);
    // A zero seed is replaced by 1; the same seed always yields the same sequence.
    uint32_t state = seed ? seed : 1u;
    for (auto& s : out)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state, 0 .. 16777215, divided by 2^23 span 0 to just under 2, so
        // subtracting 1 maps each sample into [-1, 1) before scaling.
        s = amplitude * ((float) (state >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

double rms (const float* data, int numSamples)
{
    // Empty or negative lengths give 0 instead of dividing by zero.
    if (numSamples <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += (double) data[i] * data[i];
    return std::sqrt (sum / numSamples);
}

double peak (const float* data, int numSamples)
{
    // Starts at 0, so an empty span gives 0 and the result is never negative.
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
    // Correlates the span with a complex exponential at one frequency; 2 / N scales the result so
    // a full-scale sine over whole periods, whose correlation sums to N / 2, reads 1.0.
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
    // Starting at -1 with a zero threshold and a strict comparison, the earliest of equal peaks
    // wins and an all-zero span keeps -1.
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
// Takes the signal by value, so the caller's buffer is untouched; the last block is shortened to
// what remains, e.g. 48000 samples in blocks of 256 end with a block of 128.
bool processAndCheck (const MonoProcess& process, std::vector<float> signal, int blockSize)
{
    bool finite = true;
    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, signal.size() - start);
        process (signal.data() + start, n);
        // Each block is checked right after it is processed, and one non-finite block keeps the
        // result false.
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
        // Processes a copy in place block by block, then records the output's peak only when every
        // sample is finite, infinity otherwise.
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

    // Every sample is seven times the smallest positive subnormal float, so the input stays
    // subnormal throughout.
    std::vector<float> denormals ((size_t) length, std::numeric_limits<float>::denorm_min() * 7.0f);
    report.finiteOnDenormals = processAndCheck (process, denormals, blockSize);

    std::vector<float> huge ((size_t) length);
    for (int i = 0; i < length; ++i)
        huge[(size_t) i] = ((i / 7) % 2) ? 1.0e6f : -1.0e6f;
    report.finiteOnHugeInput = processAndCheck (process, huge, blockSize);

    // A burst of NaN is a host fault, but the processor must not stay poisoned afterwards.
    std::vector<float> nanBurst ((size_t) blockSize, std::numeric_limits<float>::quiet_NaN());
    // The NaN burst is one block, followed by 96000 samples of silence; only the second half is
    // checked, so the processor has 48000 samples to flush before its output must be finite again.
    process (nanBurst.data(), blockSize);
    std::vector<float> after ((size_t) length * 2, 0.0f);
    for (size_t start = 0; start < after.size(); start += (size_t) blockSize)
        process (after.data() + start, (int) std::min ((size_t) blockSize, after.size() - start));
    report.recoversAfterNaN = allFinite (after.data() + length, length);
    return report;
}
} // namespace TestSupport

#include <juce_dsp/juce_dsp.h>

namespace TestSupport
{
namespace
{
/** Magnitude spectrum of a Hann-windowed copy, zero-padded to at least padFactor x the length. */
std::vector<double> magnitudeSpectrum (const double* data, const int numSamples, const int padFactor, int& fftSize)
{
    // Picks the smallest power of two, at least 2, that holds numSamples x padFactor; e.g. 1000
    // samples padded 8x need 8000, giving order 13 and fftSize 8192.
    int order = 1;
    while ((1 << order) < numSamples * padFactor)
        ++order;
    fftSize = 1 << order;
    juce::dsp::FFT fft (order);
    // Twice fftSize because JUCE's frequency-only transform works in place over 2 x size floats;
    // the zeros past numSamples are the padding.
    std::vector<float> buffer ((size_t) fftSize * 2, 0.0f);
    for (int i = 0; i < numSamples; ++i)
    {
        // Symmetric Hann dividing by numSamples - 1; jmax keeps a one-sample span from dividing by
        // zero.
        const double window = 0.5 - 0.5 * std::cos (2.0 * pi * i / juce::jmax (1, numSamples - 1));
        buffer[(size_t) i] = (float) (data[i] * window);
    }
    fft.performFrequencyOnlyForwardTransform (buffer.data(), true);
    // Keeps bins 0 .. fftSize / 2, the non-redundant half for real input.
    return std::vector<double> (buffer.begin(), buffer.begin() + fftSize / 2 + 1);
}
} // namespace

double fundamentalHz (const double* data, const int numSamples, const double sampleRate, const double lowHz, const double highHz)
{
    if (numSamples < 4)
        return 0.0;
    int fftSize = 0;
    const auto spectrum = magnitudeSpectrum (data, numSamples, 8, fftSize);
    // e.g. 1000 samples at 48000 Hz pad to 8192, so one bin is about 5.86 Hz.
    const double binHz = sampleRate / fftSize;
    // first is at least 1 and last at most the second-to-last bin, so best - 1 and best + 1 are
    // always valid neighbours for the interpolation.
    const int first = juce::jmax (1, (int) std::floor (lowHz / binHz));
    const int last = juce::jmin ((int) spectrum.size() - 2, (int) std::ceil (highHz / binHz));
    int best = -1;
    for (int k = first; k <= last; ++k)
        if (best < 0 || spectrum[(size_t) k] > spectrum[(size_t) best])
            best = k;
    // An empty search range, such as lowHz above highHz, or a zero peak returns 0.
    if (best < 0 || spectrum[(size_t) best] <= 0.0)
        return 0.0;
    // Neighbours are floored at 1e-30 so the log stays finite; the peak itself is already known to
    // be positive.
    const double a = std::log (std::max (spectrum[(size_t) best - 1], 1e-30));
    const double b = std::log (spectrum[(size_t) best]);
    const double c = std::log (std::max (spectrum[(size_t) best + 1], 1e-30));
    const double denominator = a - 2.0 * b + c;
    // Vertex of the parabola through three log magnitudes: with a = c the offset is 0 and the peak
    // bin stands, zero curvature also gives 0, and the result is clamped to half a bin.
    const double offset = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return (best + juce::jlimit (-0.5, 0.5, offset)) * binHz;
}

double spectralCentroidHz (const double* data, const int numSamples, const double sampleRate)
{
    if (numSamples < 4)
        return 0.0;
    int fftSize = 0;
    // No padding: the FFT is the smallest power of two holding the span.
    const auto spectrum = magnitudeSpectrum (data, numSamples, 1, fftSize);
    double weighted = 0.0, total = 0.0;
    // Starts at bin 1, so a DC offset does not pull the centroid down; bin k stands for k x
    // sampleRate / fftSize Hz.
    for (size_t k = 1; k < spectrum.size(); ++k)
    {
        const double power = spectrum[k] * spectrum[k];
        weighted += power * (double) k * sampleRate / fftSize;
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

double decayTimeSeconds (const double* data, const int numSamples, const double sampleRate, const double dropDb, const double smoothingMs)
{
    std::vector<double> envelope ((size_t) juce::jmax (0, numSamples));
    // One-pole release coefficient: 5 ms at 48000 Hz is 240 samples, giving exp(-1/240) ≈ 0.9958
    // per sample.
    const double release = std::exp (-1.0 / (smoothingMs * 0.001 * sampleRate));
    double level = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const double magnitude = std::abs (data[i]);
        // Rises at once to any larger magnitude, otherwise glides down toward the current one.
        level = magnitude > level ? magnitude : release * level + (1.0 - release) * magnitude;
        envelope[(size_t) i] = level;
    }
    int peakAt = 0;
    // The strict comparison keeps the earliest sample of the maximum.
    for (int i = 0; i < numSamples; ++i)
        if (envelope[(size_t) i] > envelope[(size_t) peakAt])
            peakAt = i;
    if (numSamples <= 0 || envelope[(size_t) peakAt] <= 0.0)
        return 0.0;
    // A dropDb of -60 puts the floor at peak x 0.001.
    const double floor = envelope[(size_t) peakAt] * std::pow (10.0, dropDb / 20.0);
    int lastLoud = peakAt;
    // Records the last sample after the peak that is above the floor, not the first fall below it,
    // so a later swell above the floor lengthens the result.
    for (int i = peakAt; i < numSamples; ++i)
        if (envelope[(size_t) i] > floor)
            lastLoud = i;
    return (lastLoud - peakAt) / sampleRate;
}

int firstAbove (const double* data, const int numSamples, const double threshold)
{
    // Strict comparison: a sample equal to the threshold does not count.
    for (int i = 0; i < numSamples; ++i)
        if (std::abs (data[i]) > threshold)
            return i;
    return -1;
}

int lastAbove (const double* data, const int numSamples, const double threshold)
{
    // Scans back from the end with the same strict test as firstAbove.
    for (int i = numSamples - 1; i >= 0; --i)
        if (std::abs (data[i]) > threshold)
            return i;
    return -1;
}

bool allFinite (const double* data, const int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (data[i]))
            return false;
    return true;
}

double rms (const double* data, const int numSamples)
{
    // Empty or negative lengths give 0 instead of dividing by zero.
    if (numSamples <= 0)
        return 0.0;
    double sum = 0.0;
    for (int i = 0; i < numSamples; ++i)
        sum += data[i] * data[i];
    return std::sqrt (sum / numSamples);
}

double magnitudeAt (const double* data, const int numSamples, const double frequencyHz, const double sampleRate)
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
std::vector<double> averagedPowerSpectrum (const double* data, const int numSamples, const int frameSize)
{
    // Rounds frameSize up to a power of two; e.g. 1000 becomes 1024.
    int order = 0;
    while ((1 << order) < frameSize)
        ++order;
    juce::dsp::FFT fft (order);
    const int size = 1 << order;
    std::vector<double> power ((size_t) size / 2 + 1, 0.0);
    std::vector<float> buffer ((size_t) size * 2);
    int frames = 0;
    // Frames hop by half a frame and only whole frames are used, so a span shorter than one frame
    // gives no frames and all-zero power.
    for (int start = 0; start + size <= numSamples; start += size / 2, ++frames)
    {
        // Cleared each frame because the transform overwrote the whole buffer, including the upper
        // half that must be zero on input.
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            buffer[(size_t) i] = (float) (data[start + i] * (0.5 - 0.5 * std::cos (2.0 * pi * i / (size - 1))));
        fft.performFrequencyOnlyForwardTransform (buffer.data(), true);
        for (size_t k = 0; k < power.size(); ++k)
            power[k] += (double) buffer[k] * buffer[k];
    }
    for (auto& p : power)
        p /= juce::jmax (1, frames);
    return power;
}
} // namespace TestSupport
