#pragma once

#include "dsp/blocks/ChamberlinResonator.h"
#include "dsp/voices/TamborelInstrument.h"

/** Bass drum (BD): a resonator whose pitch a short gate and a trigger pulse push up at the strike
    and that falls back along a cubic curve, followed by an exponential junction, a tone low-pass
    and a DC blocker. */
class TamborelBassDrum : public TamborelInstrument
{
public:
    explicit TamborelBassDrum (const SampleRateConstants& constants);

    /** "BD Tone": tone low-pass corner 200 + 2000 t^2 Hz. */
    void setTone (double t) noexcept;
    /** "BD Decay": resonator damping, 0.3 at 0 down to 0.01 at 1. */
    void setDecay (double t) noexcept;
    /** "BD Sweep": how fast the pitch falls back after the strike (5 at 0, 0.05 at 1). */
    void setSweep (double t) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread. */
    void render (int n) override;

private:
    void setPitchHighPass (double cornerHz) noexcept;

    double toneSetting = 0.0, decaySetting = 0.0, sweepSetting = 0.0;
    double toneCornerHz = 200.0, toneCoefficient = 0.0;
    double damping = 0.0, maximumFrequency = 2.0;
    double sweep = 0.0;

    double velocityScale = 0.0;
    double counter1 = 0.0, counter2 = 0.0;
    double gate1 = 0.0;
    double pitchSlew = 0.0, pitchSlewRate = 0.0;
    double pulse = 0.0, pulseDecayStep = 0.0;
    double release1 = 0.0, release2 = 0.0, release3 = 0.0;
    int releaseDone = 0;

    double pitchEnvelope = 0.0, previousPitchEnvelope = 0.0;
    double pitchHighPass = 0.0, pitchHighPassCoefficient = 0.0, pitchHighPassGain = 0.5;

    ChamberlinResonator resonator;

    double tone = 0.0;
    double dcCoefficient = 0.0, dcGain = 0.5, dcPreviousInput = 0.0, dcState = 0.0;
};
