/*
 * Implements four curved FloatParameter kinds, each as a normalisedToValue and valueToNormalised
 * pair that invert each other across the range. Each constructor calls initialiseNormalisedFrom
 * with the default in its own body, where virtual calls already reach this class's curve. Clones
 * copy the prototype through FloatParameter.
 */
#include "parameters/CommonFloatParameters.h"

#include <cmath>

// Each curve keeps the precision it was tuned with: the single- and double-precision steps below
// are deliberate, so that stored normalised positions keep reading back the same values.

namespace CommonFloatParameters
{
//==============================================================================
OutputVolume::OutputVolume (int indexToUse, const juce::String& nameToUse, float, float, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, minimumDb, maximumDb, defaultValue)
{
    initialiseNormalisedFrom (defaultValue);
}

OutputVolume::OutputVolume (const OutputVolume& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> OutputVolume::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<OutputVolume> (*this, indexToUse, nameToUse);
}

float OutputVolume::normalisedToValue (float n) const
{
    // The value is 20·log10(4n²): n = 0.5 gives q = 1 and 0 dB, and n = 1 gives about 12.04 dB.
    // The cut at 1e-16 is where the formula reaches -320 dB, so smaller q, including n = 0 with
    // log10(0), gives minimumDb.
    const float q = 4.0f * n * n;
    if (q > 1e-16f)
        return float (20.0 * double (std::log10 (q)));
    return minimumDb;
}

float OutputVolume::valueToNormalised (float v) const
{
    // Inverse: sqrt(10^(v/20) / 4), so 0 dB gives 0.5 and 12 dB gives about 0.998.
    return float (std::sqrt (std::pow (10.0, double (v * 0.05f)) * 0.25));
}

//==============================================================================
AttDec1To500::AttDec1To500 (int indexToUse, const juce::String& nameToUse, float boundA, float boundB, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, boundA, boundB, defaultValue)
{
    initialiseNormalisedFrom (defaultValue);
}

AttDec1To500::AttDec1To500 (const AttDec1To500& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> AttDec1To500::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<AttDec1To500> (*this, indexToUse, nameToUse);
}

float AttDec1To500::normalisedToValue (float n) const
{
    // At n = 0 this gives 1, and at n = 1 it gives (1 − e^k2)·k1 + 1 = 500. At n = 0.5, e^(k2/2) ≈
    // 25.26, which gives about 20.
    return float ((1.0 - std::exp (k2 * double (n))) * k1 + 1.0);
}

float AttDec1To500::valueToNormalised (float v) const
{
    // Inverse: ln((1 − v)/k1 + 1)/k2, so v = 1 gives ln 1 = 0, and v = 500 gives ln(e^k2)/k2 = 1.
    return float (std::log (1.0 / k1 - double (v) * (1.0 / k1) + 1.0) / k2);
}

//==============================================================================
AttDec1To1000::AttDec1To1000 (int indexToUse, const juce::String& nameToUse, float boundA, float boundB, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, boundA, boundB, defaultValue)
{
    initialiseNormalisedFrom (defaultValue);
}

AttDec1To1000::AttDec1To1000 (const AttDec1To1000& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> AttDec1To1000::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<AttDec1To1000> (*this, indexToUse, nameToUse);
}

float AttDec1To1000::normalisedToValue (float n) const
{
    // n = 0.5 gives 250.75, and n = 1 gives 1000.
    return 999.0f * n * n + 1.0f;
}

float AttDec1To1000::valueToNormalised (float v) const
{
    // The factor is about 1/999, so v = 1000 gives sqrt(1) = 1.
    return std::sqrt ((v - 1.0f) * 0.001001001f);
}

//==============================================================================
Freq2To22kHz::Freq2To22kHz (int indexToUse, const juce::String& nameToUse, float boundA, float boundB, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, boundA, boundB, defaultValue)
{
    initialiseNormalisedFrom (defaultValue);
}

Freq2To22kHz::Freq2To22kHz (const Freq2To22kHz& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> Freq2To22kHz::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<Freq2To22kHz> (*this, indexToUse, nameToUse);
}

float Freq2To22kHz::normalisedToValue (float n) const
{
    // n = 1 gives 22000 Hz, and n = 0.5 gives 2^-3.46074 ≈ 0.0908, or about 2000 Hz.
    return 21998.0f * float (std::pow (double (n), 3.46074)) + 2.0f;
}

float Freq2To22kHz::valueToNormalised (float v) const
{
    // The factor is about 1/21998 and the exponent about 1/3.46074, so 2000 Hz reads back as about
    // 0.5.
    return float (std::pow (double ((v - 2.0f) * 4.5458677e-5f), 0.2889555413004155));
}
} // namespace CommonFloatParameters
