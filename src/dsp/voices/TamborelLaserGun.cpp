/*
 * Sine-sweep voice: trigger resets amplitude, sweep and phase and starts the strike-gate counter,
 * and render takes each sample's frequency from depth × sweep while sweep and amplitude decay by
 * their per-sample steps.
 */
#include "dsp/voices/TamborelLaserGun.h"

#include "dsp/blocks/DspMath.h"

#include <cmath>

TamborelLaserGun::TamborelLaserGun (const SampleRateConstants& constantsToUse)
    : TamborelInstrument (constantsToUse)
{
}

void TamborelLaserGun::setDepth (const double t) noexcept
{
    depthSetting = t;
    // t = 0 gives 0.0125 − 0.0125 ≈ 0, and t = 1 gives 0.0125 × 81 − 0.0125 ≈ 1, the two ends of
    // the header's range.
    depth = 0.012499999999932523 * std::exp (4.394449154676355 * t) - 0.012499999998941072;
}

void TamborelLaserGun::setDecay (const double t) noexcept
{
    decaySetting = t;
    // From about 0.015 per sample at t = 0 down to about 0.00014 at t = 1, scaled by k44.
    amplitudeStep = (0.014882823871913826 * std::exp (-6.480156065054237 * t) + 0.00011717612809592545) * constants.k44;
}

void TamborelLaserGun::setSweep (const double t) noexcept
{
    sweepSetting = t;
    sweepStep = (0.02888000000010188 * std::exp (-2.145273604520082 * t) + 0.00011999999984554089) * constants.k44;
}

void TamborelLaserGun::prepare()
{
    prepareInstrument();
    setDepth (depthSetting);
    setDecay (decaySetting);
    setSweep (sweepSetting);
}

void TamborelLaserGun::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = velocityFactor * velocity;
    amplitude = 1.0;
    sweep = 1.0;
    phase = 0.0;
    startCounter = constants.sampleRate * strikeGateSeconds;
}

void TamborelLaserGun::render (int n)
{
    n = samplesToRender (n);
    auto* out = voiceBuffer.getWritePointer (0);
    const double radiansPerHz = DspMath::twoPi / constants.sampleRate;

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        const double c = startCounter;
        startCounter = c - 1.0;
        // Phase is reset on every delay sample, so the note's sine starts at 0 after the last one;
        // previousSine lags the phase by one sample.
        if (c > 0.0)
        {
            // The start delay: the previous note's output fades out while the phase waits at 0.
            phase = 0.0;
            outputStep = constants.k44 * 0.11;
        }
        else
        {
            output = velocityScale * previousSine * outputLevel * amplitude;
        }

        const double frequencyHz = 40.0 + 35050.0 * depth * sweep;
        previousSine = std::sin (phase);
        phase += radiansPerHz * frequencyHz;

        // Sweep and amplitude decay from the trigger on, through the start delay too.
        sweep -= sweep * sweepStep;
        amplitude -= amplitude * amplitudeStep;
        output -= output * outputStep;

        const double y = 0.5 * output;
        out[i] = y;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
