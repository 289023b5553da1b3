#pragma once

#include "parameters/FloatParameter.h"

/** The curved float kinds that the definition document names by subtype. Each maps the knob's
    normalised position to its plain value along its own curve; the value still stays within the
    range, so positions beyond the curve's end give the range limit. */
namespace CommonFloatParameters
{
/** Output level in dB, -320..12 whatever bounds are passed; normalised 0.5 is 0 dB. */
class OutputVolume : public FloatParameter
{
public:
    static constexpr float minimumDb = -320.0f;
    static constexpr float maximumDb = 12.0f;

    /** The bounds are ignored: the range is always minimumDb..maximumDb. */
    OutputVolume (int index, const juce::String& name, float boundA, float boundB, float defaultValue);
    OutputVolume (const OutputVolume& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
    float normalisedToValue (float normalised) const override;
    float valueToNormalised (float value) const override;
};

/** Attack and decay times 1..500 along an exponential curve. */
class AttDec1To500 : public FloatParameter
{
public:
    // k1 = -499 / (e^k2 - 1), so the curve runs from 1 at n = 0 to 500 at n = 1.
    static constexpr double k1 = -0.7830802603036866;
    static constexpr double k2 = 6.458694249470994;

    AttDec1To500 (int index, const juce::String& name, float boundA, float boundB, float defaultValue);
    AttDec1To500 (const AttDec1To500& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
    float normalisedToValue (float normalised) const override;
    float valueToNormalised (float value) const override;
};

/** Attack and decay times 1..1000 along a square curve. */
class AttDec1To1000 : public FloatParameter
{
public:
    AttDec1To1000 (int index, const juce::String& name, float boundA, float boundB, float defaultValue);
    AttDec1To1000 (const AttDec1To1000& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
    float normalisedToValue (float normalised) const override;
    float valueToNormalised (float value) const override;
};

/** Frequencies 2..22000 Hz along a power curve. */
class Freq2To22kHz : public FloatParameter
{
public:
    Freq2To22kHz (int index, const juce::String& name, float boundA, float boundB, float defaultValue);
    Freq2To22kHz (const Freq2To22kHz& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
    float normalisedToValue (float normalised) const override;
    float valueToNormalised (float value) const override;
};
} // namespace CommonFloatParameters
