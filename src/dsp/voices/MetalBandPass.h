#pragma once

#include "dsp/blocks/Biquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

class SampleRateConstants;

/** The pair of band-passes each metallic voice puts on the bank's sum: section 1 around
    (x + 0.5) x 7117 Hz (Q 4) and section 2 around (x + 0.5) x 3553 Hz (Q 2.5), both with a
    constant 0 dB peak, x the voice's "BP Frequency" setting. Each section writes its own buffer.

    process, advance and clearBands are audio-thread calls; construction and setBlockSize
    allocate. */
class MetalBandPass
{
public:
    /** The sections' centres are (x + 0.5) times these (Hz). */
    static constexpr double centre1PerSetting = 7117.0, centre2PerSetting = 3553.0;

    explicit MetalBandPass (const SampleRateConstants& constants);

    /** Stores x (0..1) and recomputes both sections; their history is kept. */
    void setFrequency (double x) noexcept;
    /** Recomputes both sections from the stored x and clears their history. */
    void reset() noexcept;
    void setBlockSize (int blockSize);

    /** Takes another band-pass's section histories (not its setting). */
    void takeHistoryFrom (const MetalBandPass& other) noexcept
    {
        section1.takeHistoryFrom (other.section1);
        section2.takeHistoryFrom (other.section2);
    }

    /** Audio thread: band-passes n input samples into both buffers (n limited to their size). */
    void process (int n, const double* input) noexcept;
    /** Audio thread: runs both sections over n input samples for their history alone. */
    void advance (int n, const double* input) noexcept;
    /** Both buffers read as silence (nothing to do when they already do). */
    void clearBands() noexcept;

    /** How long the sections remember, in samples at this rate: after as many, any history has
        faded below 1e-20 of itself at every setting. */
    static int memorySamples (double rate) noexcept;

    double getFrequency() const noexcept { return frequency; }
    /** Centres of the two sections in Hz for the stored setting. */
    double getCentre1Hz() const noexcept { return (frequency + 0.5) * centre1PerSetting; }
    double getCentre2Hz() const noexcept { return (frequency + 0.5) * centre2PerSetting; }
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
