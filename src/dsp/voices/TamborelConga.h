#pragma once

#include "dsp/blocks/ChamberlinResonator.h"
#include "dsp/voices/StrikePulse.h"
#include "dsp/voices/TamborelInstrument.h"

/** Conga (LC, MC, HC): a pulse-excited resonator at the instance's base frequency, tuned and
    damped by its Tune and Decay. A choke from a neighbouring conga damps it thirty times harder
    until its own next note. */
class TamborelConga : public TamborelInstrument
{
public:
    TamborelConga (const SampleRateConstants& constants, double baseFrequencyHz, double dampingFactor);

    /** "LC/MC/HC Tune": pitch factor 0.905 + 0.154 t + 0.072 t^2 (1 at 0.5). */
    void setTune (double t) noexcept;
    /** "LC/MC/HC Decay": decay scale 4 x 0.0625^t. */
    void setDecay (double t) noexcept;
    /** Damps the ringing thirty times harder until the next trigger. */
    void choke() noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread. */
    void render (int n) override;

    double getBaseFrequencyHz() const noexcept { return baseFrequencyHz; }
    double getChokeMultiplier() const noexcept { return chokeMultiplier; }

private:
    void updateDamping() noexcept;

    const double baseFrequencyHz;
    const double dampingFactor;
    double chokeMultiplier = 1.0;
    double tuneSetting = 0.0, decaySetting = 0.0;
    double pitchFactor = 0.0, decayScale = 0.0;
    double damping = 0.0, maximumFrequency = 2.0;

    double velocityScale = 0.0;
    StrikePulse strike;
    double f = 0.0;
    ChamberlinResonator resonator;
};
