/*
 * Rim shot from two Chamberlin resonators struck by decaying drives, joined through a one-way
 * exponential junction and high-passed twice. Tune and Decay both feed the resonators'
 * stable-frequency limit, so each stores its designed value and re-limits.
 */
#include "dsp/voices/TamborelRimShot.h"

#include <algorithm>
#include <cmath>

TamborelRimShot::TamborelRimShot (const SampleRateConstants& constantsToUse)
    : TamborelInstrument (constantsToUse)
{
}

void TamborelRimShot::limitFrequencies() noexcept
{
    // Limits the designed values each time, not the already limited f1 and f2, so a Decay change
    // can loosen the limit again.
    f1 = ChamberlinResonator::stableFrequency (designedF1, damping1);
    f2 = ChamberlinResonator::stableFrequency (designedF2, damping2);
}

void TamborelRimShot::setTune (const double t) noexcept
{
    tuneSetting = t;
    const double rate = constants.sampleRate;
    designedF1 = 2.0 * std::sin ((99.97804460784157 * t * t + 213.84192874455005 * t + 1256.6684773624531) / rate);
    designedF2 = 2.0 * std::sin ((394.70970099702157 * t * t + 844.2401937991851 * t + 4961.281658365341) / rate);
    limitFrequencies();
}

void TamborelRimShot::setDecay (const double t) noexcept
{
    decaySetting = t;
    // t = 0 gives 4 (dampings 0.6 and 0.4); t = 1 gives 0.25 (dampings 0.0375 and 0.025).
    decayScale = 4.0 * std::pow (0.0625, t);
    damping1 = 0.15 * decayScale;
    damping2 = 0.1 * decayScale;
    limitFrequencies();
}

void TamborelRimShot::prepare()
{
    prepareInstrument();
    const double rate = constants.sampleRate;
    junctionHighPass.setCorner (10000.0, rate);
    junctionHighPass.clear();
    // Cookbook high-pass at 570 Hz, Q 3.
    outputHighPass.setCoefficients (Biquad::highPass (570.0, rate, 1.0 / 6.0));
    outputHighPass.clear();
    resonator1.clear();
    resonator2.clear();
    // setTune limits with the old damping until setDecay runs limitFrequencies again with the new
    // one.
    setTune (tuneSetting);
    setDecay (decaySetting);
}

void TamborelRimShot::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = velocityFactor * velocity;
    gate = 1.0;
    drive1 = 1.0;
    drive2 = 1.0;
    startCounter = constants.sampleRate * strikeGateSeconds;
    drive1Step = constants.k44 * 0.04;
    drive2Step = constants.k44 * 0.5;
    envelope = 0.0;
    envelopeRate = constants.k44 * 0.09;
}

void TamborelRimShot::render (int n)
{
    n = samplesToRender (n);
    auto* out = voiceBuffer.getWritePointer (0);
    const double k44 = constants.k44;

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        const double c = startCounter;
        startCounter = c - 1.0;
        // After the 0.97 ms gate the envelope releases at 0.005, and drive1's step rises tenfold;
        // these values are set again on every later sample.
        if (c <= 0.0)
        {
            gate = 0.0;
            envelopeRate = k44 * 0.005;
            drive1Step = k44 * 0.4;
        }

        const double c1 = juce::jlimit (-1.0, 1.0, 2.5 * resonator1.step (0.5 * drive1, f1, damping1));
        const double c2 = 1.25 * resonator2.step (drive2, f2, damping2);

        // The junction conducts only one way: 0 or negative.
        const double j = std::min (0.1 * c1 - 0.9 * c2, 0.0);
        // With j = −0.02, e^(−1) − 1 ≈ −0.63, so collision lies between −envelope × velocityScale
        // and 0; the high-passed part is added only to strong hits below −0.5.
        double collision = envelope * velocityScale * (std::exp (50.0 * j) - 1.0);
        const double z = junctionHighPass.process (collision);
        if (collision < -0.5)
            collision += z;

        const double y = -0.5 * outputLevel * outputHighPass.process (collision);
        out[i] = y;

        envelope -= (envelope - gate) * envelopeRate;
        drive2 -= drive2 * drive2Step;
        drive1 -= drive1 * drive1Step;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
