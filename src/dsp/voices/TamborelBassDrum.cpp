/*
 * Renders the bass drum sample by sample. trigger arms two countdowns and starts a decaying pulse
 * and a rising pitch slew. The first countdown ends the gate, retunes the pitch high-pass from
 * sweep and velocity and starts the cubic pitch fall; the second flips the pulse to a small
 * negative value. Each sample, the pitch envelope and its high-passed edge set the resonator's
 * frequency and excitation, and the band passes through the exponential junction, the tone
 * low-pass and the DC blocker. prepare recomputes the cached coefficients for the current rate.
 */
#include "dsp/voices/TamborelBassDrum.h"

#include "dsp/blocks/ExpOnePole.h"

#include <algorithm>
#include <cmath>

TamborelBassDrum::TamborelBassDrum (const SampleRateConstants& constantsToUse)
    : TamborelInstrument (constantsToUse)
{
}

void TamborelBassDrum::setTone (const double t) noexcept
{
    toneSetting = t;
    // Example: t = 0.5 gives 200 + 2000 x 0.25 = 700 Hz.
    toneCornerHz = 200.0 + 2000.0 * t * t;
    toneCoefficient = ExpOnePole::coefficient (toneCornerHz, constants.sampleRate);
}

void TamborelBassDrum::setDecay (const double t) noexcept
{
    decaySetting = t;
    damping = 0.2921680327867917 * std::exp (-4.903508884975746 * t) + 0.007831967213314962;
    // render clamps the resonator frequency to this limit, so the limit must follow every change
    // of damping.
    maximumFrequency = ChamberlinResonator::maximumFrequency (damping);
}

void TamborelBassDrum::setSweep (const double t) noexcept
{
    sweepSetting = t;
    sweep = 1049.296197933348 * std::exp (11.553458178450429 / (t - 2.160964047443686));
}

void TamborelBassDrum::setPitchHighPass (const double cornerHz) noexcept
{
    pitchHighPassCoefficient = ExpOnePole::coefficient (cornerHz, constants.sampleRate);
    pitchHighPassGain = (1.0 + pitchHighPassCoefficient) / 2.0;
}

void TamborelBassDrum::prepare()
{
    prepareInstrument();
    dcCoefficient = ExpOnePole::coefficient (50.0, constants.sampleRate);
    dcGain = (1.0 + dcCoefficient) / 2.0;
    // The corner stays at 3 Hz until the first trigger sets it to 1000 Hz.
    setPitchHighPass (3.0);
    dcPreviousInput = dcState = 0.0;
    tone = 0.0;
    pitchHighPass = 0.0;
    resonator.clear();
    setTone (toneSetting);
    setDecay (decaySetting);
    setSweep (sweepSetting);
}

void TamborelBassDrum::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = drumVelocityFactor * velocity;
    // Both countdowns run in host samples, and their start values may carry a fraction.
    counter1 = constants.sampleRate * 0.0043;
    counter2 = constants.sampleRate * strikeGateSeconds;
    gate1 = 1.0;
    pitchSlew = 0.0;
    pitchEnvelope = 0.0;
    pitchSlewRate = constants.k44 * 0.1;
    pulse = 0.5;
    pulseDecayStep = constants.k44 * 0.5;
    release1 = release2 = release3 = 0.0;
    releaseDone = 0;
    setPitchHighPass (1000.0);
}

void TamborelBassDrum::render (int n)
{
    n = samplesToRender (n);
    auto* out = voiceBuffer.getWritePointer (0);
    const double rate = constants.sampleRate;
    const double outputScale = outputLevel * 1.3 * velocityScale;

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        const double c1 = counter1;
        counter1 = c1 - 1.0;
        // trunc is zero for any counter between -1 and 1. A fractional start such as 189.63
        // (0.0043 s at 44.1 kHz) therefore enters here at 0.63 and again at -0.37.
        if (std::trunc (c1) == 0.0)
        {
            gate1 = 0.0;
            // After the gate the sweep sets the pitch high-pass corner, inversely to the velocity.
            // At velocity 0 the corner's limit is infinitely high: a coefficient of 0.
            if (velocityScale > 0.0)
                setPitchHighPass ((10.0 / velocityScale) * sweep);
            else
            {
                pitchHighPassCoefficient = 0.0;
                pitchHighPassGain = 0.5;
            }
        }

        const double c2 = counter2;
        counter2 = c2 - 1.0;
        if (std::trunc (c2) == 0.0)
        {
            pulse = -0.03;
            pulseDecayStep = constants.k44 * 0.05;
        }

        // An inverted one-pole high-pass of the pitch envelope's change: it spikes at the
        // envelope's edges and feeds both the pitch offset and the excitation.
        pitchHighPass = pitchHighPassCoefficient * pitchHighPass - (pitchEnvelope - previousPitchEnvelope) * pitchHighPassGain;
        previousPitchEnvelope = pitchEnvelope;

        const double pitchOffsetHz = 45.0 * pitchEnvelope + 35.0 * pitchHighPass;
        const double excitation = 50.0 * pulse + 0.1 * pitchHighPass;
        const double f = std::min (2.0 * std::sin (DspMath::pi * (47.5 + pitchOffsetHz) / rate), maximumFrequency);
        const double band = resonator.step (excitation, f, damping);

        // The exponential of the negated band swells the band's negative swings far more than its
        // positive ones.
        const double junction = std::exp (-0.1 - band) - 1.0 + 0.09516258196404048;
        tone = (junction - 2.0 * pulse) * (1.0 - toneCoefficient) + toneCoefficient * tone;
        dcState = (tone - dcPreviousInput) * dcGain + dcCoefficient * dcState;
        dcPreviousInput = tone;

        const double y = dcState * outputScale;
        out[i] = y;

        pulse -= pulse * pulseDecayStep;

        // The envelope moves after the output is written, so it shapes the next sample.
        if (gate1 == 1.0)
        {
            pitchSlew -= (pitchSlew - 1.0) * pitchSlewRate;
            pitchEnvelope = pitchSlew;
        }
        else if (releaseDone == 0)
        {
            // Three running sums: release3 grows roughly as the cube of the samples since the gate
            // ended, and the pitch reaches 0 when release3 reaches 10.
            release1 += 0.0008 * constants.k44Cubed;
            release2 += release1;
            release3 += release2;
            pitchEnvelope = 1.0 - 0.1 * release3;
            if (pitchEnvelope <= 0.0)
            {
                pitchEnvelope = 0.0;
                releaseDone = 1;
            }
        }

        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
