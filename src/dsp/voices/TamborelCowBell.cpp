/*
 * Renders the cow bell at twice the host rate. For each host sample it runs two steps of the
 * oscillators, the gate countdown, the envelopes, the amplifiers and the high-pass, and the
 * half-band stage turns each pair of results into one output sample. Tune sets the oscillator
 * periods and widths in doubled-rate samples; Decay scales the release rates that the end of the
 * gate switches to.
 */
#include "dsp/voices/TamborelCowBell.h"

#include <cmath>

TamborelCowBell::TamborelCowBell (const SampleRateConstants& constantsToUse)
    : TamborelInstrument (constantsToUse),
      doubled (makeDoubledConstants (constantsToUse))
{
}

void TamborelCowBell::setTune (const double t) noexcept
{
    tuneSetting = t;
    baseHz = 105.05 + 210.1 * t;
    oscillator1.period = 0.3865690450971448 * doubled.sampleRate / baseHz;
    oscillator2.period = 0.26050837375511515 * doubled.sampleRate / baseHz;
    // Example at 44.1 kHz with t = 0.5: base 210.15 Hz, period1 = 0.38657 x 88200 / 210.15, about
    // 162.24 samples, and width1 = trunc (70.98) = 70.
    oscillator1.width = std::trunc (0.4375 * oscillator1.period);
    oscillator2.width = std::trunc (0.4354 * oscillator2.period);
}

void TamborelCowBell::setDecay (const double t) noexcept
{
    decaySetting = t;
    // Example: t = 0.5 gives 0.142857 x 8 + 0.857143 = 2.
    decayFactor = 0.14285714286308415 * std::exp ((1.0 - t) * 4.158883083319521) + 0.8571428571313702;
}

void TamborelCowBell::prepare()
{
    prepareInstrument();
    // Tune and the high-pass read the doubled rate, so it is set first.
    doubled.setSampleRate (2.0 * constants.sampleRate);
    oscillator1.phase = oscillator2.phase = 0.0;
    amplifier1.state = amplifier2.state = 0.0;
    amplifier1.rate = amplifier2.rate = 0.1 * doubled.onePoleScale;
    highPass.clear();
    // Cookbook high-pass at 806 Hz, Q 3.
    highPass.setCoefficients (Biquad::highPass (806.0, doubled.sampleRate, 1.0 / 6.0));
    setTune (tuneSetting);
    setDecay (decaySetting);
}

void TamborelCowBell::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = velocityFactor * velocity;
    gate = 1.0;
    // The count is in doubled-rate samples, since it counts down once per step.
    counter = doubled.sampleRate * strikeGateSeconds;
    e1 = e2 = 0.0;
    e1Rate = e2Rate = 0.025 * doubled.onePoleScale;
}

void TamborelCowBell::render (int n)
{
    n = samplesToRender (n);
    auto* out = voiceBuffer.getWritePointer (0);
    const double b = doubled.onePoleScale;
    const double level = 0.4 * outputLevel;

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        double result[2];
        for (int k = 0; k < 2; ++k)
        {
            const double o1 = oscillator1.step();
            const double o2 = oscillator2.step();

            const double c = counter;
            counter = c - 1.0;
            if (std::trunc (c) == 0.0)
            {
                gate = 0.0;
                e1Rate = 0.003 * b * decayFactor;
                e2Rate = 0.00022 * b * decayFactor;
            }

            e1 -= (e1 - gate) * e1Rate;
            e2 -= (e2 - gate) * e2Rate;
            // Both envelopes rise towards 1 at the same rate. After the gate, e1 falls about
            // fourteen times faster than e2, so the slower e2, weighted by 0.15, forms the tail.
            const double amplitude = (0.15 * e2 + e1) * velocityScale;

            const double a1 = amplifier1.step (amplitude * o1, 0.1 * b, 0.7 * b);
            const double a2 = amplifier2.step (amplitude * o2, 0.12 * b, 0.7 * b);
            result[k] = highPass.process (a1 + a2) * level;
        }

        const double y = downsampler.downsample (result[0], result[1]);
        out[i] = y;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
