#pragma once

#include "dsp/blocks/SilenceWatch.h"
#include "dsp/voices/DrumMachineInstrument.h"

#include <cmath>

/** The common base of the product's voice classes: a drum-machine instrument whose output gain is
    the voices' shared level. Each voice renders one mono block into the voice buffer, runs the
    activity detector on every sample it writes and then hands over to the base render.

    Everything here runs under the core lock; the render helpers on the audio thread. */
class TamborelInstrument : public DrumMachineInstrument
{
public:
    /** How long a voice's resonators keep a note after its last sound above the threshold. */
    static constexpr double quietMemorySeconds = 0.01;
    /** The output gain G of every voice. */
    static constexpr double outputGain = 0.22334179607059307;
    /** Output magnitudes above this keep a voice sounding: the silence threshold. */
    static constexpr double activityThreshold = SilenceWatch::threshold;
    /** The factor most voices put on the velocity they receive (2.645 in single precision). */
    static constexpr double velocityFactor = 2.6449999809265137;
    /** The drums' factor: bass drum and toms (4.17 in single precision). */
    static constexpr double drumVelocityFactor = 4.170000076293945;
    /** The snare's factor on the squared velocity (the square of 2.645 in single precision). */
    static constexpr double squaredVelocityFactor = 6.996024899101258;
    /** The length of a strike's gate, in seconds (0.97 ms). */
    static constexpr double strikeGateSeconds = 0.00097;

    explicit TamborelInstrument (const SampleRateConstants& constantsToUse)
        : DrumMachineInstrument (constantsToUse)
    {
        outputLevel = outputGain;
        prepareActivityDetector();
    }

protected:
    /** The private constants of a voice that runs stages at twice the host rate: a fresh block
        (no rate), set to 44.1 kHz, then to twice the host rate (when the host has one). */
    static SampleRateConstants makeDoubledConstants (const SampleRateConstants& host)
    {
        SampleRateConstants doubled;
        doubled.setSampleRate (44100.0);
        doubled.setSampleRate (2.0 * host.sampleRate);
        return doubled;
    }

    /** The start of every voice's prepare: the base's, then the detector for the new rate. */
    void prepareInstrument()
    {
        DrumMachineInstrument::prepare();
        prepareActivityDetector();
    }

    /** Audio thread: the number of samples a render may write, n limited to the voice buffer
        (and to a shared source's buffer when given). */
    int samplesToRender (int n, int sourceCapacity = -1) const noexcept
    {
        int capacity = voiceBuffer.getNumSamples();
        if (sourceCapacity >= 0 && sourceCapacity < capacity)
            capacity = sourceCapacity;
        jassert (n <= capacity);
        return juce::jlimit (0, capacity, n);
    }

    /** The activity detector's decay for the current rate, 1 - 0.0004 x the single-precision
        one-pole scale, taken in double precision so that a voice closes the same number of
        samples after its last loud sample as the bus effects' detectors (27,721 at 44.1 kHz). */
    void prepareActivityDetector() noexcept
    {
        gateDecay = 1.0 - 0.0004 * (double) constants.onePoleScaleF;
        gateHoldCounter = 0.0;
    }

    /** Audio thread: whether nobody could hear a setting glide since the voice last sounded: it
        sounds no more, or it gave nothing above the silence threshold for as long as its
        resonators' memory (a few milliseconds) could still bring out. The activity level falls
        by the decay every sample from the last loud one, so it tells the quiet stretch. */
    bool hasStoodStill() const noexcept
    {
        return ! sounding || gateLevel <= std::pow (gateDecay, std::ceil (quietMemorySeconds * constants.sampleRate));
    }

    /** Audio thread: the activity detector on the sample just written; the voice stops sounding
        once its output has stayed below the threshold for the detector's decay and hold. */
    void detectActivity (const double y) noexcept
    {
        if (y > activityThreshold || y < -activityThreshold)
        {
            gateLevel = 1.0;
            gateOpen = true;
            gateHoldCounter = 0.0;
        }
        gateLevel *= gateDecay;
        if (gateLevel < activityThreshold)
        {
            gateHoldCounter += constants.samplePeriod;
            if (gateHoldCounter >= gateHoldTime)
                gateOpen = false;
        }
        if (! gateOpen)
            sounding = false;
    }
};
