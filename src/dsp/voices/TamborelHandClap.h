#pragma once

#include "dsp/blocks/ChamberlinResonator.h"
#include "dsp/blocks/ExpOnePole.h"
#include "dsp/voices/TamborelInstrument.h"

#include <cstdint>

class NoiseSource;

/** Hand clap (CP): the shared bright noise shaped by two band-passes into four quick bursts and
    a low-passed tail. */
class TamborelHandClap : public TamborelInstrument
{
public:
    TamborelHandClap (const SampleRateConstants& constants, const NoiseSource& noise);

    /** "CP Tone": centre of both band-passes, (t + 0.5) x 930 Hz. */
    void setTone (double t) noexcept;
    /** "CP Reverb": release of the tail (0.0005 at 0, 0.0001 at 1). */
    void setReverb (double t) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread: reads the noise source's bright buffer of this block. */
    void render (int n) override;

    /** Below this rate the noise band is levelled to the one it has here (see bandLevel). */
    static constexpr double levelReferenceRate = 22050.0;
    /** 1 from levelReferenceRate up. Below it, the factor on the clap's input that keeps the
        band-passed noise at the level it has at levelReferenceRate: the noise has a fixed level
        per sample, so at a low rate its density per Hz grows, and the input high-pass (whose
        corner then lies above the Nyquist frequency) and the band-passes pass more of it. */
    double getBandLevel() const noexcept { return bandLevel; }

    /** Takes another hand clap's band-passes and tail filter, which go on filtering the shared
        noise at the tone in force while it sounds: two instances whose tones differed for a
        while can so be compared on what the tone does alone. */
    void takeRunningStateFrom (const TamborelHandClap& other) noexcept
    {
        band1 = other.band1;
        band2 = other.band2;
        tail = other.tail;
    }

    /** Per-sample decay rates of the four bursts at 44.1 kHz. */
    static constexpr double burstDecayRates[4] = { 0.006, 0.0054, 0.0053, 0.0008 };

private:
    const NoiseSource& noise;

    double toneSetting = 0.0, reverbSetting = 0.0;
    double tailRelease = 0.0;

    double velocityScale = 0.0;
    double startCounter = 0.0;
    double gate = 0.0;
    double burst = 0.0;
    int32_t burstIndex = 0;

    ExpOnePole::HighPass inputHighPass;
    double bandFrequency = 0.0;
    double bandLevel = 1.0;
    ChamberlinResonator band1, band2;
    double tailCoefficient = 0.0, tail = 0.0;
    double tailEnvelope = 0.0, tailEnvelopeRate = 0.0;
    double tailLevel = 0.0, tailLevelRate = 0.0;
};
