#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

// Signal helpers shared by every DSP and engine test: test signals, level and spectrum probes,
// and one extreme-input check run over each processor.
namespace TestSupport
{
/** A sample's bit pattern, for comparisons that tell -0 from 0 and one NaN from another. */
inline uint32_t bitsOf (const float v)
{
    uint32_t bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

inline uint64_t bitsOf (const double v)
{
    uint64_t bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

constexpr double pi = 3.14159265358979323846;

std::vector<float> sine (double frequencyHz, double sampleRate, int numSamples, float amplitude = 1.0f);
/** The same sine in double precision, for processors that run on doubles. */
std::vector<double> sineDouble (double frequencyHz, double sampleRate, int numSamples, double amplitude = 1.0);
std::vector<float> impulse (int numSamples, int position = 0, float amplitude = 1.0f);
std::vector<float> whiteNoise (int numSamples, unsigned seed = 1, float amplitude = 1.0f);

double rms (const float* data, int numSamples);
inline double rms (const std::vector<float>& x) { return rms (x.data(), (int) x.size()); }
double peak (const float* data, int numSamples);
inline double peak (const std::vector<float>& x) { return peak (x.data(), (int) x.size()); }
double peak (const double* data, int numSamples);

/** Amplitude of the component at frequencyHz (Goertzel over the whole span), 1.0 for a
    full-scale sine of that frequency when the span holds whole periods. */
double magnitudeAt (const float* data, int numSamples, double frequencyHz, double sampleRate);
inline double magnitudeAt (const std::vector<float>& x, double frequencyHz, double sampleRate)
{
    return magnitudeAt (x.data(), (int) x.size(), frequencyHz, sampleRate);
}

inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1e-30)); }

/** Index of the sample with the largest magnitude, -1 for an all-zero signal. */
int peakIndex (const float* data, int numSamples);
inline int peakIndex (const std::vector<float>& x) { return peakIndex (x.data(), (int) x.size()); }

bool allFinite (const float* data, int numSamples);
inline bool allFinite (const std::vector<float>& x) { return allFinite (x.data(), (int) x.size()); }

/** A processor under the extreme-input check: processes numSamples of a mono signal in place,
    block by block, exactly as the audio thread would. */
using MonoProcess = std::function<void (float* data, int numSamples)>;

struct ExtremeInputReport
{
    bool finiteOnSilence = true, finiteOnFullScale = true, finiteOnDenormals = true,
         finiteOnHugeInput = true, recoversAfterNaN = true;
    double silenceOutputPeak = 0.0;
};

/** Feeds silence, full-scale square waves, denormals, huge values and a burst of NaN followed by
    silence; reports whether every output stayed finite and whether the processor recovered. */
ExtremeInputReport runExtremeInputCheck (const MonoProcess& process, int blockSize = 256);

/** The same check on a processor taken one sample at a time: processSample (float) returns the
    output for each input sample, in order. */
template <typename ProcessSample>
ExtremeInputReport runExtremeInputCheckPerSample (ProcessSample&& processSample, int blockSize = 256)
{
    return runExtremeInputCheck (
        [&processSample] (float* data, int numSamples) {
            for (int i = 0; i < numSamples; ++i)
                data[i] = (float) processSample (data[i]);
        },
        blockSize);
}
// Measures of rendered sound (double precision, as the voices render).

/** Frequency of the strongest spectral peak between lowHz and highHz (Hann window, zero-padded
    FFT, parabolic interpolation on the log magnitude): about 0.1 % for a sustained or decaying
    tone spanning at least twenty periods. 0 for silence. */
double fundamentalHz (const double* data, int numSamples, double sampleRate, double lowHz, double highHz);
inline double fundamentalHz (const std::vector<double>& x, double sampleRate, double lowHz, double highHz)
{
    return fundamentalHz (x.data(), (int) x.size(), sampleRate, lowHz, highHz);
}

/** Power-weighted mean frequency of the spectrum (juce::dsp::FFT, Hann window); 0 for silence. */
double spectralCentroidHz (const double* data, int numSamples, double sampleRate);
inline double spectralCentroidHz (const std::vector<double>& x, double sampleRate)
{
    return spectralCentroidHz (x.data(), (int) x.size(), sampleRate);
}

/** Seconds from the envelope's peak until it last stands above the peak x 10^(dropDb / 20)
    (dropDb negative). The envelope is |x| through a peak follower whose release has the time
    constant smoothingMs, so a ringing tone reads as its decay rather than its cycles. */
double decayTimeSeconds (const double* data, int numSamples, double sampleRate, double dropDb, double smoothingMs = 5.0);
inline double decayTimeSeconds (const std::vector<double>& x, double sampleRate, double dropDb, double smoothingMs = 5.0)
{
    return decayTimeSeconds (x.data(), (int) x.size(), sampleRate, dropDb, smoothingMs);
}

/** Index of the first sample whose magnitude exceeds the threshold, -1 if none. */
int firstAbove (const double* data, int numSamples, double threshold);
/** Index of the last sample whose magnitude exceeds the threshold, -1 if none. */
int lastAbove (const double* data, int numSamples, double threshold);
bool allFinite (const double* data, int numSamples);
inline bool allFinite (const std::vector<double>& x) { return allFinite (x.data(), (int) x.size()); }
inline double peak (const std::vector<double>& x) { return peak (x.data(), (int) x.size()); }
double rms (const double* data, int numSamples);
/** Goertzel amplitude of a double signal, as the float magnitudeAt. */
double magnitudeAt (const double* data, int numSamples, double frequencyHz, double sampleRate);
/** Power spectrum averaged over Hann-windowed frames of frameSize samples (a power of two) that
    overlap by half: bins 0 .. frameSize / 2, bin k at k x rate / frameSize. Dividing an output's
    averaged spectrum by its input's gives a steady estimate of a filter's response to noise. */
std::vector<double> averagedPowerSpectrum (const double* data, int numSamples, int frameSize);
} // namespace TestSupport
