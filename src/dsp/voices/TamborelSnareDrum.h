#pragma once

#include "dsp/blocks/ChamberlinResonator.h"
#include "dsp/blocks/ExpOnePole.h"
#include "dsp/voices/TamborelInstrument.h"

#include <cstdint>

class NoiseSource;

/** Snare drum (SD): two damped resonators for the drum body and a gated, band-passed noise for
    the snares, driven by the shared bright noise sample by sample. Velocity acts in its square. */
class TamborelSnareDrum : public TamborelInstrument
{
public:
    TamborelSnareDrum (const SampleRateConstants& constants, const NoiseSource& noise);

    /** "SD Tone": the upper mode's level rises, the body's level falls with t. */
    void setTone (double t) noexcept;
    /** "SD Decay": release of the snares after their gate (5 at 0, 0.2 at 1). */
    void setDecay (double t) noexcept;
    /** "SD Snappy": level of the snares. */
    void setSnappy (double t) noexcept;

    void prepare() override;
    /** The tone levels jump to their targets: at prepare, and when a note starts on a silent snare. */
    void settleSmoothedValues() noexcept;
    void trigger (double velocity) override;
    /** Audio thread: reads the noise source's bright buffer of this block. */
    void render (int n) override;

private:
    const NoiseSource& noise;

    double toneSetting = 0.0, snappySetting = 0.0, decaySetting = 0.0;
    double upperLevelTarget = 0.0, upperLevel = 0.0;
    double toneLevelTarget = 0.0, toneLevel = 0.0;
    double noiseLevel = 0.0;
    double noiseRelease = 0.0;

    double velocityScale = 0.0;
    double pulse = 0.0;
    int32_t counter1 = 0, counter2 = 0;
    double pulseSlew = 0.0, pulseSlewRate = 0.0;
    double noiseGate = 0.0;
    double noiseEnvelope = 0.0, noiseEnvelopeRate = 0.0;

    ExpOnePole::HighPass pulseHighPass;
    double f1 = 0.0, f2 = 0.0;
    ChamberlinResonator resonator1, resonator2;
    double shaper = 0.0;
    ExpOnePole::HighPass noiseHighPass;
    double noiseBandFrequency = 0.0;
    ChamberlinResonator noiseBand;
};
