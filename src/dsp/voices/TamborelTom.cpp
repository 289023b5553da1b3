#include "dsp/voices/TamborelTom.h"

#include "dsp/blocks/ExpOnePole.h"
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
    effectiveDamping = damping * chokeMultiplier;
    f = ChamberlinResonator::stableFrequency (designedF, effectiveDamping);
}

void TamborelTom::setTune (const double t) noexcept
{
    tuneSetting = t;
    pitchFactor = 0.905 + 0.154 * t + 0.072 * t * t;
    designedF = 2.0 * std::sin (DspMath::pi * baseFrequencyHz * pitchFactor / constants.sampleRate);
    updateDamping();
}

void TamborelTom::setDecay (const double t) noexcept
{
    decaySetting = t;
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
    DrumMachineInstrument::prepare();
    prepareActivityDetector();
    highPassCoefficient = ExpOnePole::coefficient (900.0, constants.sampleRate);
    highPassGain = (1.0 + highPassCoefficient) / 2.0;
    highPass = previousPulse = 0.0;
    resonator.clear();
    setTune (tuneSetting);
    setDecay (decaySetting);
    setSnappy (snappySetting);
}

void TamborelTom::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = 4.170000076293945 * velocity;
    pulseTarget = velocityScale;
    noiseEnvelope = velocityScale;
    chokeMultiplier = 1.0;
    updateDamping();
    pulse = 0.0;
    counter = (int32_t) (constants.sampleRate * 0.00097);
    slewRate = constants.k44 * 0.99;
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

        if (counter == 0)
        {
            pulseTarget = 0.0;
            slewRate = constants.k44 * 0.5;
        }
        --counter;

        highPass = highPassCoefficient * highPass - (pulse - previousPulse) * highPassGain;
        previousPulse = pulse;
        const double excitation = highPass > 0.0 ? 0.1 * highPass : highPass;
        const double band = resonator.step (excitation, f, effectiveDamping);

        const double y = (body[i] * noiseEnvelope * noiseLevel * 0.43968 + 2.9312000000000005 * band) * outputLevel;
        out[i] = y;

        noiseEnvelope -= noiseEnvelope * noiseDecayStep;
        pulse -= (pulse - pulseTarget) * slewRate;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
