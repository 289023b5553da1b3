#pragma once

#include "dsp/blocks/ChamberlinResonator.h"
#include "dsp/voices/TamborelInstrument.h"

/** Claves (CL): one high resonator struck by a quickly decaying pulse. */
class TamborelClaves : public TamborelInstrument
{
public:
    explicit TamborelClaves (const SampleRateConstants& constants);

    /** "CL Tune": resonator frequency, 2194 Hz at 0 to 2742 Hz at 1. */
    void setTune (double t) noexcept;
    /** "CL Decay": decay scale D = 4 x 0.0625^t, damping 0.015 D (0.06 to 0.00375). */
    void setDecay (double t) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread. */
    void render (int n) override;

    double getDamping() const noexcept { return damping; }

private:
    void limitFrequency() noexcept;

    double tuneSetting = 0.0, decaySetting = 0.0;
    double designedF = 0.0, f = 0.0, decayScale = 0.0, damping = 0.0;
    double velocityScale = 0.0;
    double pulse = 0.0, pulseDecayStep = 0.0;
    ChamberlinResonator resonator;
};
