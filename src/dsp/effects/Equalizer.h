#pragma once

#include "dsp/effects/ActivityGate.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/StateVariableFilter.h"

#include <array>
#include <vector>

class SampleRateConstants;

/** The four-band "EQ 1" / "EQ 2" bus effect: low shelf or low cut, two bells, high shelf or high
    cut, each a saturating stereo state-variable filter within +-24 dB whose coefficients follow
    smoothed settings every sample through a gain table and a frequency prewarp table. An activity
    gate skips the filters (and outputs silence) once input and output have fallen below -96 dB.

    process runs on the audio thread under the core lock and allocates nothing. */
class Equalizer
{
public:
    enum Band
    {
        lowBand = 0,
        bell1Band,
        bell2Band,
        highBand,
        numBands
    };

    static constexpr int gainTableSize = 2048;
    static constexpr int prewarpTableSize = 22050;

    explicit Equalizer (const SampleRateConstants& constants);
    ~Equalizer();

    Equalizer (const Equalizer&) = delete;
    Equalizer& operator= (const Equalizer&) = delete;

    /** After a rate change: rebuilds the prewarp table for the current rate, recomputes the gate's
        decay, takes every target and resets the filters. */
    void prepare();

    /** After every prepare of the engine: takes every target and clears the filter states. */
    void reset();

    /** Audio thread: every smoothed setting takes its target, as reset leaves it (the band
        coefficients follow before the next sample is filtered); the filter states and the gate
        stay as they are. */
    void settleSmoothedValues() noexcept;

    /** Audio thread: a chunk in place. */
    void process (double* left, double* right, int numSamples) noexcept;

    /** Mode index 0 "Shelf", 1 "Cut". */
    void setLowMode (int modeIndex) noexcept;
    void setHighMode (int modeIndex) noexcept;
    void setBandGain (int band, double dB) noexcept;
    void setBandFrequency (int band, double hz) noexcept;
    /** The width parameter's plain value, 4 down to 0.5 octaves. */
    void setBandWidth (int band, double octaves) noexcept;

    int getBandMode (int band) const noexcept;
    bool isGateOpen() const noexcept { return gate.isActive(); }
    /** The rate the prewarp table was built for. */
    double getPrewarpRate() const noexcept { return prewarpRate; }

private:
    void buildPrewarpTable();
    /** Audio thread: coefficients from the smoothed values, for the bands whose values moved. */
    void updateBandCoefficients (bool force) noexcept;
    static bool isValidBand (int band) noexcept { return band >= 0 && band < numBands; }

    const SampleRateConstants& constants;
    // Hold 0 s: the filters stop as soon as input and output have decayed below -96 dB.
    ActivityGate gate;
    ParameterSmoother smoother;
    std::vector<double> gainTable;
    std::vector<double> prewarpTable;
    double prewarpRate = 0.0;
    std::array<StateVariableFilter, numBands> filters;

    struct BandSettings
    {
        double gainDb = 0.0, hz = 0.0, width = 0.0;
        int mode = -1;
    };
    std::array<BandSettings, numBands> lastSettings {};
};
