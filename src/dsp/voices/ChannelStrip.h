#pragma once

#include "dsp/blocks/Compressor.h"
#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/HalfBandStage.h"
#include "dsp/blocks/LevelMeter.h"
#include "dsp/blocks/MeterScale.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/SampleRateConstants.h"
#include "dsp/blocks/SilenceWatch.h"
#include "dsp/blocks/StateVariableFilter.h"
#include "dsp/blocks/StereoDelayLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

class DrumMachineInstrument;
class Parameter;

/** The mixer channel of one instrument slot: turns the slot's mono voice block into the bus-path,
    send, master-path and individual-output stereo signals, through an oversampled low/high cut and
    two bells, a look-ahead compressor, the engine's compensation delay, level and send, stereo
    spread and balance panning.

    The engine writes settings under the core lock through setParameter; process runs on the audio
    thread under the same lock. Nothing here allocates after prepare and setBlockSize. */
class ChannelStrip
{
public:
    /** The strip's rows: the template parameters of the "FX Chain" group. Instrument t's copy of
        row i has the index 1000 (t + 1) + i. */
    enum Row
    {
        filterEqActiveRow = 145,
        loCutActiveRow,
        loCutFreqRow,
        cutResonanceRow,
        hiCutActiveRow,
        hiCutFreqRow,
        peak1ActiveRow,
        peak1FreqRow,
        peak1WidthRow,
        peak1GainRow,
        peak2ActiveRow,
        peak2FreqRow,
        peak2WidthRow,
        peak2GainRow,
        compressorActiveRow,
        compressorLookAheadRow,
        compressorPreEqRow,
        compressorAttackRow,
        compressorReleaseRow,
        compressorThresholdRow,
        compressorRatioRow,
        routeRow,
        busSlotRow,
        panningRow,
        stereoSpreadRow,
        levelRow,
        sendRouteRow,
        sendSlotRow,
        sendPanningRow,
        sendStereoSpreadRow,
        sendPreLevelRow,
        sendAmountRow,
        firstRow = filterEqActiveRow,
        lastRow = sendAmountRow,
        numRows = lastRow - firstRow + 1
    };

    /** The smoothed settings, stepped once per sample. */
    enum SmoothedValue
    {
        loCutFrequency,
        hiCutFrequency,
        cutResonance,
        peak1Frequency,
        peak1WidthValue,
        peak1GainDb,
        peak2Frequency,
        peak2WidthValue,
        peak2GainDb,
        pan,
        levelGain,
        sendPan,
        sendGain,
        numSmoothedValues
    };

    enum Route
    {
        routeBus2 = 0,
        routeBus1 = 1,
        routeMaster = 2
    };

    /** The silence threshold: quieter samples neither wake the strip nor keep it awake. */
    static constexpr double activityThreshold = SilenceWatch::threshold;
    static constexpr int compensationCapacity = 979;
    static constexpr double meterTopDb = 6.0;

    ChannelStrip (DrumMachineInstrument& owner, const SampleRateConstants& constants);

    ChannelStrip (const ChannelStrip&) = delete;
    ChannelStrip& operator= (const ChannelStrip&) = delete;

    /** Resizes (and zeroes) the four outputs when their size differs. Not for the audio thread. */
    void setBlockSize (int numSamples);

    /** After a rate change, from the owner's prepare: settles the smoothed settings, resets the
        filters and the compressor, re-derives the spread delays for the rate and empties them. */
    void prepare();

    /** When a preset load begins: silences every state, the compensation ring's samples included
        (its delay and position are kept, so alignment with the other paths holds). */
    void reset();

    /** One row's new value, from the parameter itself (template row, any copy of it). Core lock;
        allocates nothing. Rows outside 145..176 are ignored. */
    void setParameter (int row, const Parameter& parameter) noexcept;

    /** Every smoothed setting (the compressor's too) and spread delay takes its target: at the end
        of a preset load, and when sound reaches a strip that slept or that took and gave nothing
        for as long as anything in it could still come out, since nobody heard them glide. */
    void settleSmoothedValues() noexcept;

    /** How long, in samples, what enters the strip can still come out at its settings now: the
        compensation ring, the compressor's look-ahead, the longest spread line and the filters'
        memory. */
    int getMemorySamples() const noexcept;

    /** Audio thread: numSamples of the owner's voice buffer into the four outputs. Does nothing
        when the voice buffer or the outputs hold fewer samples. */
    void process (int numSamples) noexcept;

    /** The compressor's look-ahead in samples for the current choice and rate. */
    int getLookAheadSamples() const noexcept { return compressor.getLookAheadSamples(); }
    /** The compensation ring's delay; the core sets it with setCompensationDelay. */
    void setCompensationDelay (int delaySamples) noexcept
    {
        keepStandingStill();
        compensationDelay.setDelay (delaySamples);
        quietLevelKnown = false;
    }
    int getCompensationDelay() const noexcept { return compensationDelay.getDelay(); }
    int getCompensationCapacity() const noexcept { return compensationDelay.getCapacity(); }
    /** The core sizes the ring for the longest look-ahead at the rate. Not for the audio thread. */
    void setCompensationCapacity (int capacity) { compensationDelay.setCapacity (capacity); }

    /** Meter readings for the editor: held peak positions 0..1. Any thread. */
    double getMainMeter() const noexcept { return mainMeter.getPublished(); }
    double getSendMeter() const noexcept { return sendMeter.getPublished(); }

    /** The spread lines' delays in samples (main left, main right, send left, send right). */
    float getSpreadDelayTarget (int line) const noexcept { return spreadDelays[(size_t) line].getTargetDelay(); }

    const ParameterSmoother& getSmoother() const noexcept { return stripValues; }
    ParameterSmoother& getSmoother() noexcept { return stripValues; }
    const Compressor& getCompressor() const noexcept { return compressor; }
    const StateVariableFilter& getFilter (int index) const noexcept;

    // Outputs of the last block: bus path, send, master path, individual output.
    juce::AudioBuffer<double> mainOut, sendOut, masterOut, directOut;

    // Written by the engine's dispatch (core lock) and read by the core's mixing.
    int route = routeMaster;
    int sendRoute = routeBus1;
    int busSlot = 1;
    int sendSlot = 1;
    /** Written by the plug-in from the instrument's "Out Routing Enabled" switch, without the core
        lock; read by the core's mixing. */
    std::atomic<bool> routeEnabled { true };
    int lookAheadChoice = 2;

    bool filterEqActive = false, loCutActive = false, hiCutActive = false, peak1Active = false,
         peak2Active = false, compressorActive = false, compensationDelayOn = false, compressorPreEq = false,
         sendPreLevel = false;
    /** False between the begin and the end of a preset load: all outputs are zero. */
    bool enabled = true;
    /** A signal is present; cleared by itself once the output has stayed below the threshold. */
    bool active = false;
    double activityLevel = 0.0;
    double activityDecay = 1.0;

private:
    void updateFilterCoefficients() noexcept;
    void setSpreadMs (bool send, double ms) noexcept;
    void applySpreadDelays() noexcept;
    double compress (double y) noexcept;
    /** Whether a strip at this activity level, with nothing loud to refresh it, is still awake
        after count more samples: then every one of them is processed. */
    bool staysAwake (double level, int count) noexcept;
    /** Whether nothing above the threshold went in or came out for the strip's memory, at the
        settings of now or, before they changed, at those then in force. */
    bool hasBeenQuietForItsMemory() noexcept
    {
        if (! quietLevelKnown)
            takeQuietLevel();
        return activityLevel <= quietLevel || isStillKept();
    }
    void takeQuietLevel() noexcept;
    /** Right before a setting changes (its memory may lengthen with it): a strip quiet for its
        memory at the settings in force has stood still, and stays so until its next sound. */
    void keepStandingStill() noexcept;
    /** Whether the strip was kept standing still and nothing sounded since. */
    bool isStillKept() const noexcept;
    /** The samples start .. end - 1 of a strip awake throughout: the same steps as one sample at a
        time, taken a pass at a time over the run (the filter chain, then the compensation ring,
        then the activity, then level and send). Returns the number of samples metered. */
    int processAwakeRun (const double* input, int start, int end) noexcept;
    /** One sample through the oversampled filters that are on, with the half-band stages given. */
    double filterSample (double y, HalfBandStage& up, HalfBandStage& down) noexcept;
    /** The per-sample filter and compressor chain of processAwakeRun, into chainOutput. */
    template <bool gliding>
    void runChain (const double* input, int start, int end) noexcept;

    DrumMachineInstrument& instrument;
    const SampleRateConstants& constants;
    StereoDelayLine compensationDelay { compensationCapacity };
    HalfBandStage upStage, downStage;
    StateVariableFilter loCut, hiCut, peak1, peak2;
    Compressor compressor;
    ParameterSmoother stripValues;
    std::array<DelayLine, 4> spreadDelays;
    double spreadMs = 0.0, sendSpreadMs = 0.0;
    MeterScale meterScale { meterTopDb };
    LevelMeter mainMeter, sendMeter;
    // The block's metered samples, fed to the meters in one run after the block.
    std::vector<double> mainMeterInput, sendMeterInput;
    // The block's sounding samples on their way through the spread lines, a block at a time:
    // their place, the inputs of both pairs, the four outputs and both pans.
    std::vector<int> spreadPlace;
    std::vector<float> mainSpreadInput, sendSpreadInput, spreadOutputs[4];
    std::vector<double> mainPanValue, sendPanValue;
    // An awake run's chain outputs and, while the settings glide, its level and send gains.
    std::vector<double> chainOutput, levelValue, sendValue;
    // The lowest activity level that stays awake through awakeCount samples at awakeDecay.
    int awakeCount = -1;
    double awakeDecay = 0.0, awakeFloor = 0.0;
    // The activity level at or below which the strip has been quiet for its memory, and whether
    // it holds for the settings and rate of now.
    double quietLevel = 0.0;
    bool quietLevelKnown = false;
    // The activity level where keepStandingStill kept the strip standing still (0: not kept), and
    // the samples run since: without a sound the level has fallen by the decay at each of them.
    double keptLevel = 0.0;
    int samplesSinceKept = 0;

    // The settings each filter was last tuned for: a steady setting is not recomputed per sample.
    struct Tuning
    {
        double frequency = -1.0, shape = -1.0, gainDb = -1.0e9;
    };
    std::array<Tuning, 4> tunings;
};
