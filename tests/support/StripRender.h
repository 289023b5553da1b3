#pragma once

#include "dsp/voices/ChannelStrip.h"
#include "parameters/FloatParameter.h"
#include "support/RateConstants.h"
#include "support/TestVoices.h"

#include <algorithm>
#include <vector>

// A channel strip fed by a test voice at one rate: rows are set as the engine's dispatch sets
// them, and whole signals are rendered block by block into the four outputs.
namespace TestSupport
{
struct StripOutputs
{
    std::vector<double> mainL, mainR, sendL, sendR, masterL, masterR, directL, directR;
};

class StripRender
{
public:
    static constexpr int blockSize = 128;

    /** Renders blocks of up to largestBlock samples, as a host prepared for them. */
    explicit StripRender (double rate, int largestBlock = blockSize) : constants (constantsAt (rate)), voice (constants, {})
    {
        voice.setBlockSize (std::max (largestBlock, 1));
        voice.prepare();
        voice.setAudible (true);
    }

    ChannelStrip& strip() noexcept { return voice.strip; }

    /** Sets a row from a parameter holding the value (its normalised position is the value's
        place in a range of at least 0..1, so rows read by position take values 0..1). */
    void setRow (int row, float value)
    {
        const FloatParameter parameter (row, "row", std::min (0.0f, value), std::max (1.0f, value), value);
        voice.strip.setParameter (row, parameter);
    }

    /** Sets rows and jumps every smoothed setting to its target. */
    void setRowsAndSnap (std::initializer_list<std::pair<int, float>> rows)
    {
        for (const auto& [row, value] : rows)
            setRow (row, value);
        voice.strip.settleSmoothedValues();
    }

    /** The input as the voice's signal, struck at its first sample, in blocks of at most
        blockLength samples (at most the largest block it was built for). */
    StripOutputs render (const std::vector<double>& input, int blockLength = blockSize)
    {
        voice.signal = input;
        voice.trigger (1.0);
        StripOutputs out;
        const int n = (int) input.size();
        for (int start = 0; start < n; start += blockLength)
        {
            const int chunk = std::min (blockLength, n - start);
            voice.render (chunk);
            const auto& s = voice.strip;
            append (out.mainL, s.mainOut, 0, chunk);
            append (out.mainR, s.mainOut, 1, chunk);
            append (out.sendL, s.sendOut, 0, chunk);
            append (out.sendR, s.sendOut, 1, chunk);
            append (out.masterL, s.masterOut, 0, chunk);
            append (out.masterR, s.masterOut, 1, chunk);
            append (out.directL, s.directOut, 0, chunk);
            append (out.directR, s.directOut, 1, chunk);
        }
        return out;
    }

    SampleRateConstants constants;
    BufferVoice voice;

private:
    static void append (std::vector<double>& to, const juce::AudioBuffer<double>& from, int channel, int n)
    {
        const double* data = from.getReadPointer (channel);
        to.insert (to.end(), data, data + n);
    }
};

/** The input through a spread line at zero delay, as the strip's own lines pass it: every strip
    output is this signal times the strip's gains. */
inline std::vector<double> throughSpreadLine (const SampleRateConstants& constants, const std::vector<double>& input)
{
    DelayLine line (constants, 1.0f, false);
    line.setDelaySamples (0.0f);
    line.prepare();
    std::vector<double> out;
    out.reserve (input.size());
    for (const double x : input)
        out.push_back ((double) line.processSample ((float) x));
    return out;
}

/** The spread line's gain at 0 Hz: its windowed-sinc kernel sums to a little under 1. */
inline double spreadLineDcGain (const SampleRateConstants& constants)
{
    return throughSpreadLine (constants, std::vector<double> (64, 1.0)).back();
}

/** The delay (0..maxLag) at which y best matches x, by least squared difference. */
inline int bestLag (const std::vector<double>& x, const std::vector<double>& y, int maxLag)
{
    int best = 0;
    double bestError = 1e300;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double error = 0.0;
        for (size_t i = (size_t) lag; i < y.size(); ++i)
        {
            const double d = y[i] - x[i - (size_t) lag];
            error += d * d;
        }
        if (error < bestError)
        {
            bestError = error;
            best = lag;
        }
    }
    return best;
}
} // namespace TestSupport
