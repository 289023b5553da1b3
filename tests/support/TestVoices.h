#pragma once

#include "dsp/voices/DrumMachineInstrument.h"

#include <array>
#include <cmath>
#include <vector>

// Small sources on the instrument base, for the strip, gate and engine tests and benches: each
// writes its block into the voice buffer and hands it to the base render, as a real voice does.
namespace TestSupport
{
/** One sample of the trigger's velocity at the start of the next block, then silence. */
class ImpulseVoice : public DrumMachineInstrument
{
public:
    using DrumMachineInstrument::DrumMachineInstrument;

    void trigger (double velocity) override
    {
        DrumMachineInstrument::trigger (velocity);
        pending = velocity;
    }

    void render (int numSamples) override
    {
        if (numSamples <= 0 || numSamples > voiceBuffer.getNumSamples())
            return;
        voiceBuffer.setNotClear();
        double* out = voiceBuffer.getWritePointer (0);
        for (int i = 0; i < numSamples; ++i)
            out[i] = 0.0;
        out[0] = pending;
        pending = 0.0;
        DrumMachineInstrument::render (numSamples);
    }

private:
    double pending = 0.0;
};

/** A steady sine of the given frequency and amplitude while sounding. */
class SineVoice : public DrumMachineInstrument
{
public:
    SineVoice (const SampleRateConstants& rateConstants, double frequency, double sineAmplitude)
        : DrumMachineInstrument (rateConstants), frequencyHz (frequency), amplitude (sineAmplitude)
    {
    }

    void render (int numSamples) override
    {
        if (numSamples <= 0 || numSamples > voiceBuffer.getNumSamples())
            return;
        voiceBuffer.setNotClear();
        double* out = voiceBuffer.getWritePointer (0);
        const double step = 2.0 * 3.14159265358979323846 * frequencyHz / constants.sampleRate;
        for (int i = 0; i < numSamples; ++i)
        {
            out[i] = sounding ? amplitude * std::sin (phase) : 0.0;
            phase += step;
        }
        phase = std::fmod (phase, 2.0 * 3.14159265358979323846);
        DrumMachineInstrument::render (numSamples);
    }

    double frequencyHz;
    double amplitude;
    double phase = 0.0;
};

/** Plays a given signal from its start at each trigger, then silence (and no longer sounding). */
class BufferVoice : public DrumMachineInstrument
{
public:
    BufferVoice (const SampleRateConstants& rateConstants, std::vector<double> samples)
        : DrumMachineInstrument (rateConstants), signal (std::move (samples))
    {
    }

    void trigger (double velocity) override
    {
        DrumMachineInstrument::trigger (velocity);
        position = 0;
    }

    void render (int numSamples) override
    {
        if (numSamples <= 0 || numSamples > voiceBuffer.getNumSamples())
            return;
        voiceBuffer.setNotClear();
        double* out = voiceBuffer.getWritePointer (0);
        for (int i = 0; i < numSamples; ++i)
        {
            const bool playing = sounding && position < signal.size();
            out[i] = playing ? signal[position++] : 0.0;
        }
        if (position >= signal.size())
            sounding = false;
        DrumMachineInstrument::render (numSamples);
    }

    std::vector<double> signal;
    size_t position = 0;
};

/** Records the velocity of every trigger (up to its capacity) and renders silence. */
class VelocityRecorder : public DrumMachineInstrument
{
public:
    static constexpr int capacity = 256;
    using DrumMachineInstrument::DrumMachineInstrument;

    void trigger (double velocity) override
    {
        DrumMachineInstrument::trigger (velocity);
        if (count < capacity)
            velocities[(size_t) count] = velocity;
        ++count;
    }

    void render (int numSamples) override
    {
        if (numSamples <= 0 || numSamples > voiceBuffer.getNumSamples())
            return;
        voiceBuffer.clear (0, numSamples);
        DrumMachineInstrument::render (numSamples);
    }

    std::array<double, capacity> velocities {};
    int count = 0;
};
} // namespace TestSupport
