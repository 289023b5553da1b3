#pragma once

#include "dsp/blocks/Biquad.h"
#include "dsp/blocks/ExpOnePole.h"
#include "dsp/blocks/RandomGenerator.h"

#include <juce_audio_basics/juce_audio_basics.h>

class SampleRateConstants;

/** The noise that several voices share, computed once per block: a bright noise (snare drum,
    hand clap, maracas) and a darker, band-limited body noise (toms). The generator runs on from
    its construction seeds for the life of the core, so every instance sounds the same.

    render and the buffer reads are audio-thread calls; prepare and setBlockSize run under the
    core lock off the audio path (they may allocate). */
class NoiseSource
{
public:
    /** The bright noise: the generator's samples through a one-pole low-pass at this corner,
        times this level. */
    static constexpr double brightCornerHz = 2000.0;
    static constexpr double brightLevel = 1.5;

    explicit NoiseSource (const SampleRateConstants& constants);

    /** Filter coefficients for the current rate; clears every filter state but not the
        generator. */
    void prepare() noexcept;

    /** Resizes both buffers to the block size. */
    void setBlockSize (int blockSize);

    /** Audio thread: writes n samples into both buffers (n limited to their size). */
    void render (int n) noexcept;

    const double* getBright() const noexcept { return bright.getReadPointer (0); }
    const double* getBody() const noexcept { return body.getReadPointer (0); }
    int getCapacity() const noexcept { return bright.getNumSamples(); }

private:
    juce::AudioBuffer<double> bright, body;
    const SampleRateConstants& constants;
    RandomGenerator generator;
    ExpOnePole::LowPass brightLowPass;
    Biquad bodyResonance;
    ExpOnePole::HighPass bodyHighPass;
    ExpOnePole::LowPass bodyLowPass;
};
