/*
 * Makes a hand clap from the shared bright noise. Each sample is high-passed and scaled by
 * bandLevel, then run through two identical Chamberlin band-passes in series, whose sum feeds both
 * a burst path and a one-pole low-passed tail. trigger restarts four successive bursts and the
 * strike gate, and render steps the gate, bursts and tail envelopes per sample. prepare replays
 * the stored settings so that derived values follow the rate.
 */
#include "dsp/voices/TamborelHandClap.h"

#include "dsp/voices/NoiseSource.h"

#include <cmath>

namespace
{
constexpr double bandDamping = 0.9;
constexpr double inputCornerHz = 7300.0;
constexpr double inputGain = 8.0;

double bandCoefficient (const double tone, const double rate) noexcept
{
    // The header's (t + 0.5) × 930 Hz centre in the resonator's 2 sin(π Fc / rate) tuning, limited
    // by stableFrequency for the fixed damping.
    return ChamberlinResonator::stableFrequency (2.0 * std::sin ((tone + 0.5) * 2921.6811678385075 / rate), bandDamping);
}

/** Energy of the impulse response from the generator's samples to the band-passed noise: the
    noise's bright low-pass, the input high-pass and both band-passes at the rate. The band noise's
    variance is the generator's times this (its samples are uncorrelated). */
double bandNoiseEnergy (const double tone, const double rate) noexcept
{
    ExpOnePole::LowPass bright;
    bright.setCorner (NoiseSource::brightCornerHz, rate);
    ExpOnePole::HighPass input;
    input.setCorner (inputCornerHz, rate);
    ChamberlinResonator band1, band2;
    const double f = bandCoefficient (tone, rate);
    double energy = 0.0;
    // Below the reference rate the slowest part (Tone 0's bands) falls by e every 17 samples or less.
    for (int i = 0; i < 2048; ++i)
    {
        // A unit impulse at i = 0 through the same chain render uses, so the summed squares give
        // the chain's noise power gain.
        const double x = NoiseSource::brightLevel * bright.process (i == 0 ? 1.0 : 0.0);
        const double b1 = band1.step (inputGain * input.process (x), f, bandDamping);
        const double b2 = band2.step (b1, f, bandDamping);
        const double s = 0.8 * (b1 + b2);
        energy += s * s;
    }
    return energy;
}
} // namespace

TamborelHandClap::TamborelHandClap (const SampleRateConstants& constantsToUse, const NoiseSource& noiseToUse)
    : TamborelInstrument (constantsToUse),
      noise (noiseToUse)
{
}

void TamborelHandClap::setTone (const double t) noexcept
{
    toneSetting = t;
    const double rate = constants.sampleRate;
    bandFrequency = bandCoefficient (t, rate);
    bandLevel = 1.0;
    if (rate < levelReferenceRate && rate > 0.0)
        bandLevel = std::sqrt (bandNoiseEnergy (t, levelReferenceRate) / bandNoiseEnergy (t, rate));
}

void TamborelHandClap::setReverb (const double t) noexcept
{
    reverbSetting = t;
    tailRelease = 0.0004500000000040698 * std::exp (-2.1972245772713475 * t) + 0.00004999999999567403;
}

void TamborelHandClap::prepare()
{
    prepareInstrument();
    burst = 0.0;
    burstIndex = 0;
    band1.clear();
    band2.clear();
    inputHighPass.setCorner (inputCornerHz, constants.sampleRate);
    inputHighPass.clear();
    tailCoefficient = ExpOnePole::coefficient (700.0, constants.sampleRate);
    tail = tailEnvelope = tailLevel = 0.0;
    setTone (toneSetting);
    setReverb (reverbSetting);
}

void TamborelHandClap::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = velocityFactor * velocity;
    gate = 1.0;
    burst = 0.4;
    burstIndex = 0;
    // tailLevel is not reset, so a retrigger glides the tail's level from where the previous note
    // left it.
    tailEnvelope = 0.0;
    startCounter = constants.sampleRate * strikeGateSeconds;
    tailEnvelopeRate = constants.k44 * 0.4;
    tailLevelRate = constants.k44 * 0.0022;
}

void TamborelHandClap::render (int n)
{
    n = samplesToRender (n, noise.getCapacity());
    auto* out = voiceBuffer.getWritePointer (0);
    const double* bright = noise.getBright();
    const double k44 = constants.k44;
    const double scale = velocityScale * outputLevel;

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        // Counts the gate down from rate × strikeGateSeconds, about 42.8 samples at 44.1 kHz; from
        // then on the tail envelope releases at tailRelease.
        const double c = startCounter;
        startCounter = c - 1.0;
        if (c <= 0.0)
        {
            gate = 0.0;
            tailEnvelopeRate = k44 * tailRelease;
        }

        const double burstShape = burst == 0.0 ? 0.0 : 0.5 * std::tanh (6.0 * (burst - 0.2)) + 0.4168273035;
        const double hp = inputGain * inputHighPass.process (bandLevel * bright[i]);
        const double b1 = band1.step (hp, bandFrequency, bandDamping);
        const double b2 = band2.step (b1, bandFrequency, bandDamping);
        const double s = 0.8 * (b1 + b2);

        // One-pole low-pass of the band signal; tailEnvelope follows the gate and tailLevel
        // follows tailEnvelope, so the tail's level rises and falls through two smoothing stages.
        tail = (1.0 - tailCoefficient) * s + tailCoefficient * tail;
        tailEnvelope -= (tailEnvelope - gate) * tailEnvelopeRate;
        tailLevel -= (tailLevel - tailEnvelope) * tailLevelRate;

        const double y = (0.15 * tail * tailLevel + 2.0 * burstShape * s) * scale;
        out[i] = y;

        // Bursts 0 and 1 restart at 0.4 once they fall to 0.02; burst 2 at 0.1 hands over to burst
        // 3 at 0.25, which then decays without restart. E.g. (1 − 0.006)^n = 0.05 gives about 498
        // samples for the first at a k44 of 1.
        burst *= 1.0 - burstDecayRates[burstIndex] * k44;
        if (((burstIndex == 0 || burstIndex == 1) && burst <= 0.02) || (burstIndex == 2 && burst <= 0.1))
        {
            ++burstIndex;
            burst = burstIndex == 3 ? 0.25 : 0.4;
        }
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
