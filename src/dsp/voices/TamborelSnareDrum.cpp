#include "dsp/voices/TamborelSnareDrum.h"

#include "dsp/voices/NoiseSource.h"

#include <cmath>

namespace
{
constexpr double resonator1Damping = 0.065;
constexpr double resonator2Damping = 0.11;
constexpr double noiseBandDamping = 0.9;
} // namespace

TamborelSnareDrum::TamborelSnareDrum (const SampleRateConstants& constantsToUse, const NoiseSource& noiseToUse)
    : TamborelInstrument (constantsToUse),
      noise (noiseToUse)
{
}

void TamborelSnareDrum::setTone (const double t) noexcept
{
    toneSetting = t;
    upperLevelTarget = 0.03214285714290635 * std::exp (3.4692021107718554 * t) - 0.03214285714214475;
    toneLevelTarget = 1.6666666666188559 * std::exp (-0.7133498879091811 * t) - 0.6666666666160388;
}

void TamborelSnareDrum::setDecay (const double t) noexcept
{
    decaySetting = t;
    noiseRelease = 0.13650287544670278 * std::exp (3.6008475114694884 - 3.218875824868201 * t);
}

void TamborelSnareDrum::setSnappy (const double t) noexcept
{
    snappySetting = t;
    noiseLevel = t;
}

void TamborelSnareDrum::prepare()
{
    prepareInstrument();
    const double rate = constants.sampleRate;
    pulseHighPass.setCorner (12000.0, rate);
    pulseHighPass.clear();
    // The snares' high-pass has its own corner but the pulse filter's gain.
    noiseHighPass.setCorner (3400.0, rate);
    noiseHighPass.gain = pulseHighPass.gain;
    noiseHighPass.clear();
    f1 = ChamberlinResonator::stableFrequency (2.0 * std::sin (DspMath::pi * 170.0 / rate), resonator1Damping);
    f2 = ChamberlinResonator::stableFrequency (2.0 * std::sin (DspMath::pi * 340.0 / rate), resonator2Damping);
    // Below about 16.5 kHz the snares' band-pass would pass its stable range.
    noiseBandFrequency = ChamberlinResonator::stableFrequency (DspMath::twoPi * 3400.0 / rate, noiseBandDamping);
    resonator1.clear();
    resonator2.clear();
    noiseBand.clear();
    shaper = 0.0;
    pulse = 0.0;
    pulseSlew = 0.0;
    counter1 = 0;
    setTone (toneSetting);
    setDecay (decaySetting);
    setSnappy (snappySetting);
    settleSmoothedValues();
}

void TamborelSnareDrum::settleSmoothedValues() noexcept
{
    upperLevel = upperLevelTarget;
    toneLevel = toneLevelTarget;
}

void TamborelSnareDrum::trigger (const double velocity)
{
    // Nobody heard the tone glide while the snare was silent, its activity still open or not: a
    // note on a silent snare starts on the tone as it is set, as it would had the tone been set
    // all along.
    if (hasStoodStill())
        settleSmoothedValues();
    DrumMachineInstrument::trigger (velocity);
    const double rate = constants.sampleRate;
    velocityScale = squaredVelocityFactor * velocity * velocity;
    pulse = velocityScale;
    counter1 = (int32_t) (rate * strikeGateSeconds);
    noiseGate = 1.0;
    counter2 = (int32_t) (rate * 0.004);
    pulseSlew = 0.0;
    noiseEnvelope = 0.0;
    pulseSlewRate = constants.k44 * 0.99;
    noiseEnvelopeRate = constants.k44 * 0.015;
}

void TamborelSnareDrum::render (int n)
{
    n = samplesToRender (n, noise.getCapacity());
    auto* out = voiceBuffer.getWritePointer (0);
    const double* bright = noise.getBright();
    const double k44 = constants.k44;
    const double smoothingStep = constants.smoothingStep;

    for (int i = 0; i < n; ++i)
    {
        double y = 0.0;
        if (sounding)
        {
            if (counter1 == 0)
            {
                pulse = 0.0;
                pulseSlewRate = k44 * 0.5;
            }
            --counter1;
            if (counter2 == 0)
                noiseGate = 0.0;
            --counter2;
            if (noiseGate == 0.0)
                noiseEnvelopeRate = k44 * 0.0005 * noiseRelease;

            const double hp = pulseHighPass.process (pulseSlew);
            const double t1 = 0.5 * hp + resonator1.step (20.0 * hp + pulseSlew, f1, resonator1Damping);
            const double b2 = resonator2.step (pulse, f2, resonator2Damping);

            // Only the noise's sign enters: a random on/off signal that rises towards 1 by 20 %
            // per sample while the noise is non-negative, scaled by the envelope.
            shaper = noiseEnvelope * (bright[i] < 0.0 ? 0.0 : shaper - (shaper - 1.0) * 0.2);
            const double snares = 2.0 * noiseBand.step (noiseHighPass.process (shaper) * velocityScale, noiseBandFrequency, noiseBandDamping);

            const double mix = (5.0 * upperLevel * b2 + t1) * toneLevel * 0.06 - snares * noiseLevel;

            pulseSlew -= (pulseSlew - pulse) * pulseSlewRate;
            noiseEnvelope -= (noiseEnvelope - noiseGate) * noiseEnvelopeRate;
            y = mix * outputLevel;
        }
        out[i] = y;
        // The tone levels glide whether or not the voice sounds.
        upperLevel -= (upperLevel - upperLevelTarget) * smoothingStep;
        toneLevel -= (toneLevel - toneLevelTarget) * smoothingStep;
        if (sounding)
            detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
