/*
 * Renders the claves. trigger loads a pulse scaled by velocity that then decays geometrically.
 * Each sample, the pulse excites the resonator at the limited frequency and the set damping, and
 * the resonator's band, scaled, is the output.
 */
#include "dsp/voices/TamborelClaves.h"

#include <cmath>

TamborelClaves::TamborelClaves (const SampleRateConstants& constantsToUse)
    : TamborelInstrument (constantsToUse)
{
}

void TamborelClaves::limitFrequency() noexcept
{
    // Near 8 kHz the highest tunings pass the resonator's stable range.
    f = ChamberlinResonator::stableFrequency (designedF, damping);
}

void TamborelClaves::setTune (const double t) noexcept
{
    tuneSetting = t;
    designedF = 2.0 * std::sin ((548.2958826457193 * t * t + 1172.7439712144553 * t + 6891.774636033001) / constants.sampleRate);
    // f depends on both tune and damping, so each setter derives it again.
    limitFrequency();
}

void TamborelClaves::setDecay (const double t) noexcept
{
    decaySetting = t;
    // Example: t = 0.5 gives D = 4 x 0.25 = 1 and damping 0.015.
    decayScale = 4.0 * std::pow (0.0625, t);
    damping = 0.015 * decayScale;
    limitFrequency();
}

void TamborelClaves::prepare()
{
    prepareInstrument();
    resonator.clear();
    setTune (tuneSetting);
    setDecay (decaySetting);
}

void TamborelClaves::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = velocityFactor * velocity;
    pulse = velocityScale;
    pulseDecayStep = constants.k44 * 0.7;
}

void TamborelClaves::render (int n)
{
    n = samplesToRender (n);
    auto* out = voiceBuffer.getWritePointer (0);

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        const double band = resonator.step (4.3 * pulse, f, damping);
        // The pulse shrinks by the factor 1 - 0.7 k44 each sample, after it has excited the
        // current one.
        pulse -= pulse * pulseDecayStep;
        const double y = 0.181 * band * outputLevel;
        out[i] = y;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
