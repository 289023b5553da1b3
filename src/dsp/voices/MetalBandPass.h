#pragma once

#include "dsp/blocks/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

class SampleRateConstants;

/** The pair of band-passes each metallic voice puts on the bank's sum: section 1 around
    (x + 0.5) x 7117 Hz (Q 4) and section 2 around (x + 0.5) x 3553 Hz (Q 2.5), both with a
    constant 0 dB peak, x the voice's "BP Frequency" setting. Each section writes its own buffer.

    process is an audio-thread call; construction and setBlockSize allocate. */
class MetalBandPass
{
public:
    explicit MetalBandPass (const SampleRateConstants& constants);

    /** Stores x (0..1) and recomputes both sections; their history is kept. */
    void setFrequency (double x) noexcept;
    /** Recomputes both sections from the stored x and clears their history. */
    void reset() noexcept;
    void setBlockSize (int blockSize);

    /** Audio thread: band-passes n input samples into both buffers (n limited to their size). */
    void process (int n, const double* input) noexcept;

    double getFrequency() const noexcept { return frequency; }
    /** Centres of the two sections in Hz for the stored setting. */
    double getCentre1Hz() const noexcept { return (frequency + 0.5) * 7117.0; }
    double getCentre2Hz() const noexcept { return (frequency + 0.5) * 3553.0; }
    const double* getBand1() const noexcept { return band1.getReadPointer (0); }
    const double* getBand2() const noexcept { return band2.getReadPointer (0); }
    int getCapacity() const noexcept { return band1.getNumSamples(); }

private:
    void updateCoefficients() noexcept;

    juce::AudioBuffer<double> band1, band2;
    const SampleRateConstants& constants;
    double frequency = 0.5;
    Biquad section1, section2;
};
