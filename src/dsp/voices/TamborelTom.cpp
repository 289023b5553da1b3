/*
 * Drives one tom voice. setTune and setDecay compute the resonator's coefficient and damping, and
 * both go through updateDamping, which multiplies in the choke factor and limits the coefficient
 * to the resonator's stable range for that damping. trigger clears the choke, loads the noise
 * envelope with the scaled velocity and starts the strike pulse. render then feeds the pulse into
 * the resonator and adds the shared body noise under its decaying envelope. prepare re-applies the
 * stored settings so that the coefficients follow a new sample rate.
 */
#include "dsp/voices/TamborelTom.h"

#include "dsp/voices/NoiseSource.h"

#include <cmath>

TamborelTom::TamborelTom (const SampleRateConstants& constantsToUse, const NoiseSource& noiseToUse, const double baseHz,
                          const double factor)
    : TamborelInstrument (constantsToUse),
      noise (noiseToUse),
      baseFrequencyHz (baseHz),
      dampingFactor (factor)
{
}

void TamborelTom::updateDamping() noexcept
{
    // Tune, decay, choke and trigger all end here, so f is always limited for the damping actually
    // in use.
    effectiveDamping = damping * chokeMultiplier;
    f = ChamberlinResonator::stableFrequency (designedF, effectiveDamping);
}

void TamborelTom::setTune (const double t) noexcept
{
    tuneSetting = t;
    // For example, t = 0 gives 0.905, and t = 1 gives 0.905 + 0.154 + 0.072 = 1.131 times the base
    // frequency.
    pitchFactor = 0.905 + 0.154 * t + 0.072 * t * t;
    designedF = 2.0 * std::sin (DspMath::pi * baseFrequencyHz * pitchFactor / constants.sampleRate);
    updateDamping();
}

void TamborelTom::setDecay (const double t) noexcept
{
    decaySetting = t;
    // 4 at t = 0, 1 at t = 0.5 and 0.25 at t = 1.
    decayScale = 4.0 * std::pow (0.0625, t);
    damping = decayScale * dampingFactor;
    updateDamping();
}

void TamborelTom::setSnappy (const double t) noexcept
{
    snappySetting = t;
    noiseLevel = t;
}

void TamborelTom::choke() noexcept
{
    chokeMultiplier = 30.0;
    noiseDecayStep = constants.k44 * 0.002;
    updateDamping();
}

void TamborelTom::prepare()
{
    prepareInstrument();
    strike.prepare (constants);
    resonator.clear();
    setTune (tuneSetting);
    setDecay (decaySetting);
    setSnappy (snappySetting);
}

void TamborelTom::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = drumVelocityFactor * velocity;
    noiseEnvelope = velocityScale;
    // The choke is cleared before updateDamping so that a new note rings with the undamped
    // coefficient.
    chokeMultiplier = 1.0;
    updateDamping();
    strike.start (velocityScale, constants, strikeGateSeconds);
    noiseDecayStep = constants.k44 * 0.0002;
}

void TamborelTom::render (int n)
{
    n = samplesToRender (n, noise.getCapacity());
    auto* out = voiceBuffer.getWritePointer (0);
    const double* body = noise.getBody();

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        const double excitation = strike.excitation (constants.k44);
        const double band = resonator.step (excitation, f, effectiveDamping);

        const double y = (body[i] * noiseEnvelope * noiseLevel * 0.43968 + 2.9312000000000005 * band) * outputLevel;
        out[i] = y;

        // Each sample takes a fixed fraction off the envelope. After a trigger the step is k44 x
        // 0.0002; choke raises it tenfold.
        noiseEnvelope -= noiseEnvelope * noiseDecayStep;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
