#pragma once

#include "dsp/blocks/Biquad.h"
#include "dsp/voices/TamborelInstrument.h"

class NoiseSource;

/** Maracas (MA): the shared bright noise through an asymmetric curve under a two-stage envelope
    (a 20 ms gate), high-passed. */
class TamborelMaracas : public TamborelInstrument
{
public:
    TamborelMaracas (const SampleRateConstants& constants, const NoiseSource& noise);

    /** "MA Tone": high-pass at (t + 0.5) x 10009 Hz, Q 1.5 (bilinear design), kept below the
        Nyquist frequency at low host rates. */
    void setTone (double t) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread: reads the noise source's bright buffer of this block. */
    void render (int n) override;

    const Biquad::Coefficients& getHighPassCoefficients() const noexcept { return highPass.getCoefficients(); }

private:
    const NoiseSource& noise;
    double toneSetting = 0.0;
    Biquad highPass;

    double velocityScale = 0.0;
    double counter = 0.0;
    double gate = 0.0;
    double envelopeA = 0.0, rateA = 0.0, envelopeB = 0.0, rateB = 0.0;
};
