/*
 * Renders one conga. trigger restarts the strike pulse and resets the choke; render feeds the
 * pulse's excitation, times velocity, into the resonator. Damping is the product of the Decay
 * scale, the instance's factor and the choke multiplier, and every change to any of them goes
 * through updateDamping.
 */
#include "dsp/voices/TamborelConga.h"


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
    // The frequency limit depends on damping, so it is renewed with it; render clamps the tuned
    // frequency to it once per block.
    maximumFrequency = ChamberlinResonator::maximumFrequency (damping);
}

void TamborelConga::setTune (const double t) noexcept
{
    tuneSetting = t;
    // Example: t = 1 gives 0.905 + 0.154 + 0.072 = 1.131 times the base frequency.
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
    prepareInstrument();
    strike.prepare (constants);
    resonator.clear();
    f = 2.0 * std::sin (DspMath::pi * baseFrequencyHz / constants.sampleRate);
    setTune (tuneSetting);
    setDecay (decaySetting);
}

void TamborelConga::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = velocityFactor * velocity;
    // A new note clears a choke before the strike starts.
    chokeMultiplier = 1.0;
    updateDamping();
    strike.start (1.0, constants, strikeGateSeconds);
}

void TamborelConga::render (int n)
{
    n = samplesToRender (n);
    auto* out = voiceBuffer.getWritePointer (0);
    // The tuning holds for the whole block: the library's sine, a call per sample, was the
    // conga's largest cost.
    const double radiansPerHz = DspMath::pi / constants.sampleRate;
    // Tune and choke changes take effect at the next block.
    const double tuned = std::min (2.0 * std::sin (radiansPerHz * baseFrequencyHz * pitchFactor), maximumFrequency);

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        const double excitation = strike.excitation (constants.k44);

        f = tuned;
        const double band = resonator.step (velocityScale * excitation, f, damping);

        const double y = 2.289 * band * outputLevel;
        out[i] = y;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
