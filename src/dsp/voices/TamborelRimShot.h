#pragma once

#include "dsp/blocks/Biquad.h"
#include "dsp/blocks/ChamberlinResonator.h"
#include "dsp/blocks/ExpOnePole.h"
#include "dsp/voices/TamborelInstrument.h"

/** Rim shot (RS): two short resonators that collide in an exponential junction, high-passed. */
class TamborelRimShot : public TamborelInstrument
{
public:
    explicit TamborelRimShot (const SampleRateConstants& constants);

    /** "RS Tune": both resonator frequencies (400 to 500 Hz and 1579 to 1974 Hz). */
    void setTune (double t) noexcept;
    /** "RS Decay": both dampings (0.6 and 0.4 at 0, a click; 0.0375 and 0.025 at 1). */
    void setDecay (double t) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread. */
    void render (int n) override;

private:
    void limitFrequencies() noexcept;

    double decaySetting = 0.0, tuneSetting = 0.0;
    double decayScale = 4.0, damping1 = 0.6, damping2 = 0.4;
    double designedF1 = 0.0, designedF2 = 0.0, f1 = 0.0, f2 = 0.0;

    double velocityScale = 0.0;
    double startCounter = 0.0;
    double gate = 0.0;
    double drive1 = 0.0, drive1Step = 0.0, drive2 = 0.0, drive2Step = 0.0;
    double envelope = 0.0, envelopeRate = 0.0;

    ChamberlinResonator resonator1, resonator2;
    ExpOnePole::HighPass junctionHighPass;
    Biquad outputHighPass;
};
