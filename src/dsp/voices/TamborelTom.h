#pragma once

#include "dsp/blocks/ChamberlinResonator.h"
#include "dsp/voices/StrikePulse.h"
#include "dsp/voices/TamborelInstrument.h"

class NoiseSource;

/** Tom (LT, MT, HT): a pulse-excited resonator at the instance's base frequency plus the shared
    body noise under its own envelope. A choke from a neighbouring tom damps the resonator thirty
    times harder and lets the noise fall ten times faster until its own next note. */
class TamborelTom : public TamborelInstrument
{
public:
    TamborelTom (const SampleRateConstants& constants, const NoiseSource& noise, double baseFrequencyHz, double dampingFactor);

    /** "LT/MT/HT Tune": pitch factor (as the conga's) and resonator coefficient. */
    void setTune (double t) noexcept;
    /** "LT/MT/HT Decay": decay scale 4 x 0.0625^t and damping. */
    void setDecay (double t) noexcept;
    /** "LT/MT/HT Snappy": level of the body noise. */
    void setSnappy (double t) noexcept;
    /** Damps the ringing thirty times harder and speeds the noise's decay tenfold until the next
        trigger. */
    void choke() noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread: reads the noise source's body buffer of this block. */
    void render (int n) override;

    double getBaseFrequencyHz() const noexcept { return baseFrequencyHz; }
    double getChokeMultiplier() const noexcept { return chokeMultiplier; }
    double getNoiseDecayStep() const noexcept { return noiseDecayStep; }

private:
    void updateDamping() noexcept;

    const NoiseSource& noise;
    const double baseFrequencyHz;
    const double dampingFactor;
    double chokeMultiplier = 1.0;
    double tuneSetting = 0.0, decaySetting = 0.0, snappySetting = 0.0;
    double pitchFactor = 0.0, designedF = 0.0, f = 0.0;
    double decayScale = 0.0, damping = 0.0, effectiveDamping = 0.0;
    double noiseLevel = 0.0;

    double velocityScale = 0.0;
    StrikePulse strike;
    double noiseEnvelope = 0.0, noiseDecayStep = 0.0;
    ChamberlinResonator resonator;
};
