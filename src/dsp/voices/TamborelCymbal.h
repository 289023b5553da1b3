#pragma once

#include "dsp/blocks/Biquad.h"
#include "dsp/blocks/ExpOnePole.h"
#include "dsp/blocks/HalfBandStage.h"
#include "dsp/voices/MetalJunction.h"
#include "dsp/voices/TamborelMetalVoice.h"

/** Cymbal (CY): both bands of its band-pass, doubled in rate, through three junction paths: a
    low path on band 2 (high-passed at 2800 Hz and low-passed at 5000 Hz), a long upper path and
    a short bright upper path on band 1 (high-passed at 8840 Hz), each under its own envelope;
    Tone moves the mix towards the bright path. */
class TamborelCymbal : public TamborelMetalVoice
{
public:
    TamborelCymbal (const SampleRateConstants& constants, const MetalOscillatorBank& bank);

    /** "CY Tone": the mix between the paths. */
    void setTone (double t) noexcept;
    /** "CY Decay": the three release rates. */
    void setDecay (double t) noexcept;

    /** Takes another cymbal's memory of the bank, which runs on: the band-pass's and that of
        everything after it (the rate doublers, the three junctions and their filters, the rate
        halver), all of it the bank as the other cymbal's settings shaped it. Two cymbals whose
        settings differed for a while can so be compared on what the settings do alone. */
    void takeRunningStateFrom (const TamborelCymbal& other) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread: reads the bank's buffer of this block. */
    void render (int n) override;

private:
    void updateFilters() noexcept;

    HalfBandStage upsampler1, upsampler2, downsampler;
    double toneSetting = 0.0, decaySetting = 0.0;
    double tone = 0.0;
    double aaRate = 0.0, acRate = 0.0, aeRate = 0.0;

    double velocityScale = 0.0;
    double counter = 0.0;
    double g1 = 0.0;
    double n = 0.0, nRate = 0.0;
    double aa = 0.0, y = 0.0, yRate = 0.0, ac = 0.0, ae = 0.0, ad = 0.0, adRate = 0.0;
    double w = 0.0;
    MetalJunction lowPath, upperPath, brightPath;

    Biquad lowHighPass, upperHighPass, brightHighPass;
    ExpOnePole::LowPass lowLowPass;
};
