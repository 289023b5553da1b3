#include "dsp/voices/TamborelConga.h"

#include "dsp/blocks/ExpOnePole.h"

#include <algorithm>
#include <cmath>

TamborelConga::TamborelConga (const SampleRateConstants& constantsToUse, const double baseHz, const double factor)
    : TamborelInstrument (constantsToUse),
      baseFrequencyHz (baseHz),
      dampingFactor (factor)
{
}

void TamborelConga::updateDamping() noexcept
{
    damping = decayScale * dampingFactor * chokeMultiplier;
    maximumFrequency = ChamberlinResonator::maximumFrequency (damping);
}

void TamborelConga::setTune (const double t) noexcept
{
    tuneSetting = t;
    pitchFactor = 0.905 + 0.154 * t + 0.072 * t * t;
}

void TamborelConga::setDecay (const double t) noexcept
{
    decaySetting = t;
    decayScale = 4.0 * std::pow (0.0625, t);
    updateDamping();
}

void TamborelConga::choke() noexcept
{
    chokeMultiplier = 30.0;
    updateDamping();
}

void TamborelConga::prepare()
{
    DrumMachineInstrument::prepare();
    prepareActivityDetector();
    highPassCoefficient = ExpOnePole::coefficient (900.0, constants.sampleRate);
    highPassGain = (1.0 + highPassCoefficient) / 2.0;
    highPass = previousPulse = 0.0;
    resonator.clear();
    f = 2.0 * std::sin (DspMath::pi * baseFrequencyHz / constants.sampleRate);
    setTune (tuneSetting);
    setDecay (decaySetting);
}

void TamborelConga::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = 2.6449999809265137 * velocity;
    chokeMultiplier = 1.0;
    updateDamping();
    gate = 1.0;
    pulse = 0.0;
    counter = (int32_t) (constants.sampleRate * 0.00097);
    slewRate = constants.k44 * 0.99;
}

void TamborelConga::render (int n)
{
    n = samplesToRender (n);
    auto* out = voiceBuffer.getWritePointer (0);
    const double radiansPerHz = DspMath::pi / constants.sampleRate;

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        if (counter == 0)
        {
            gate = 0.0;
            slewRate = constants.k44 * 0.5;
        }
        --counter;

        // The pulse's high-pass, inverted; its positive half drives the resonator ten times
        // more weakly than its negative half, which makes the strike asymmetric.
        highPass = highPassCoefficient * highPass - (pulse - previousPulse) * highPassGain;
        previousPulse = pulse;
        const double excitation = highPass > 0.0 ? 0.1 * highPass : highPass;

        f = std::min (2.0 * std::sin (radiansPerHz * baseFrequencyHz * pitchFactor), maximumFrequency);
        const double band = resonator.step (velocityScale * excitation, f, damping);

        pulse -= (pulse - gate) * slewRate;

        const double y = 2.289 * band * outputLevel;
        out[i] = y;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
