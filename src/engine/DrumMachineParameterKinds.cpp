/*
 * Custom float parameter kinds for the drum machine, each a pair of curves between a normalised
 * position and a plain value. Each kind has a constructor that fixes or takes the range and seeds
 * the normalised position from the default. It also has a prototype constructor, which clone uses
 * to make the same kind under a new index and name, and the two mapping overrides. Every reverse
 * mapping passes through unitInterval. The two interpolated frequency kinds hand both directions
 * to a wrapper object held by the manager, and createFloatParameter picks a kind from the subtype
 * string.
 */
#include "engine/DrumMachineParameterManager.h"

#include <cmath>

// The curves keep the single-precision constants they were tuned with; the few marked double in
// their comments compute in double. The plain value a mapping yields is limited to the range by
// FloatParameter; a normalised value is kept finite and within 0..1 here, so that out-of-range,
// infinite or NaN inputs never leave a position the host cannot take.

namespace
{
// NaN fails the n >= 0 test, so it lands at 0 together with negative values; +infinity becomes 1.
float unitInterval (float n) noexcept
{
    if (! (n >= 0.0f))
        return 0.0f; // below 0 and NaN
    return n > 1.0f ? 1.0f : n;
}

using Manager = DrumMachineParameterManager;
} // namespace

//==================================================================================================
// Strip level

Manager::StripLevelParameter::StripLevelParameter (int indexToUse, const juce::String& nameToUse, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, -320.0f, 24.0f, defaultValue)
{
    // The range is fixed at -320..24; only the default comes from the caller.
    initialiseNormalisedFrom (getValue());
}

Manager::StripLevelParameter::StripLevelParameter (const StripLevelParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> Manager::StripLevelParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    // Copies this parameter through the prototype constructor, so the clone is the same kind under
    // the new index and name.
    return std::make_unique<StripLevelParameter> (*this, indexToUse, nameToUse);
}

float Manager::StripLevelParameter::normalisedToValue (float n) const
{
    // Fourth-power gain law: n = 0.5 gives 16 x 0.0625 = 1, which is 0 dB, and n = 1 gives 16,
    // about 24.08 dB, which the range limits to 24. Gains at or below 1e-16, n = 0 included, give
    // the -320 floor instead of log10 of zero.
    const float squared = n * n;
    const float gain = 16.0f * squared * squared;
    return gain > 1.0e-16f ? 20.0f * std::log10 (gain) : -320.0f;
}

float Manager::StripLevelParameter::valueToNormalised (float v) const
{
    // Inverse of normalisedToValue: 0 dB gives a gain of 0.0625, whose fourth root, taken in
    // double, is 0.5; -320 gives a gain so small that the root is near 0.
    const float gain = std::pow (10.0f, v * 0.05000000074505806f) * 0.0625f;
    return unitInterval ((float) std::pow ((double) gain, 0.25));
}

//==================================================================================================
// Equaliser gain

Manager::EQGainParameter::EQGainParameter (int indexToUse, const juce::String& nameToUse, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, -24.0f, 24.0f, defaultValue)
{
    // The range is fixed at -24..24; the constructor takes no bounds.
    initialiseNormalisedFrom (getValue());
}

Manager::EQGainParameter::EQGainParameter (const EQGainParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> Manager::EQGainParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<EQGainParameter> (*this, indexToUse, nameToUse);
}

float Manager::EQGainParameter::normalisedToValue (float n) const
{
    // Linear: n = 0, 0.5 and 1 give -24, 0 and 24.
    return 48.0f * n - 24.0f;
}

float Manager::EQGainParameter::valueToNormalised (float v) const
{
    // Inverse of the line above: 0 dB gives 0.5 and the range ends give 0 and 1, with anything
    // beyond them clamped.
    return unitInterval (v * 0.02083333395421505f + 0.5f);
}

//==================================================================================================
// Distortion split gap

Manager::DistortionGapParameter::DistortionGapParameter (int indexToUse, const juce::String& nameToUse, float lowest,
                                                         float highest, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, lowest, highest, defaultValue)
{
    initialiseNormalisedFrom (getValue());
}

Manager::DistortionGapParameter::DistortionGapParameter (const DistortionGapParameter& prototype, int indexToUse,
                                                         const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> Manager::DistortionGapParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<DistortionGapParameter> (*this, indexToUse, nameToUse);
}

float Manager::DistortionGapParameter::normalisedToValue (float n) const
{
    // Octaves either side of 1, computed in double: n = 0 gives 0.125, n = 0.5 gives 1 and n = 1
    // gives 8.
    return (float) std::pow (2.0, (double) (6.0f * n - 3.0f));
}

float Manager::DistortionGapParameter::valueToNormalised (float v) const
{
    // v = 1 gives log 0 and so 0.5. v = 0 gives -infinity and a negative v gives NaN, and both are
    // clamped to 0.
    return unitInterval (std::log (v) * 0.2404491734814939f + 0.5f);
}

//==================================================================================================
// Equaliser frequency (double)

Manager::EQFrqParameter::EQFrqParameter (int indexToUse, const juce::String& nameToUse, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, 20.0f, 16000.0f, defaultValue)
{
    // The range is fixed at 20..16000; only the default comes from the caller.
    initialiseNormalisedFrom (getValue());
}

// The curve coefficients a, b and c are copied, so a clone maps the same way as its prototype.
Manager::EQFrqParameter::EQFrqParameter (const EQFrqParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse), a (prototype.a), b (prototype.b), c (prototype.c)
{
}

Manager::EQFrqParameter::~EQFrqParameter() = default;

std::unique_ptr<Parameter> Manager::EQFrqParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<EQFrqParameter> (*this, indexToUse, nameToUse);
}

float Manager::EQFrqParameter::normalisedToValue (float n) const
{
    // a e^(b n) + c, evaluated in double and rounded to float at the end.
    return (float) (a * std::exp (b * (double) n) + c);
}

float Manager::EQFrqParameter::valueToNormalised (float v) const
{
    // Solves the curve above for n. When (v - c) / a is not positive, the log is NaN or infinite,
    // and unitInterval still returns a position within 0..1.
    return unitInterval ((float) (std::log (((double) v - c) / a) / b));
}

//==================================================================================================
// Equaliser width

Manager::EQBandwidthParameter::EQBandwidthParameter (int indexToUse, const juce::String& nameToUse, float defaultValue)
    : FloatParameter (indexToUse, nameToUse, 0.5f, 4.0f, defaultValue)
{
    initialiseNormalisedFrom (getValue());
}

Manager::EQBandwidthParameter::EQBandwidthParameter (const EQBandwidthParameter& prototype, int indexToUse,
                                                     const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> Manager::EQBandwidthParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<EQBandwidthParameter> (*this, indexToUse, nameToUse);
}

// Reported as inverted because the curve below falls: a higher position gives a smaller value.
bool Manager::EQBandwidthParameter::isInverted() const
{
    return true;
}

float Manager::EQBandwidthParameter::normalisedToValue (float n) const
{
    // Decreasing over 0..1: n = 0, 0.5 and 1 give 4, 2 and 0.5, the two ends of the fixed range
    // and its middle.
    return n * n - 4.5f * n + 4.0f;
}

float Manager::EQBandwidthParameter::valueToNormalised (float v) const
{
    // The smaller root of n^2 - 4.5 n + 4 - v = 0. For example, v = 2 gives sqrt(49) = 7 and (9 -
    // 7) / 4 = 0.5; v = 4 gives 0 and v = 0.5 gives 1.
    return unitInterval ((9.0f - std::sqrt (16.0f * v + 17.0f)) / 4.0f);
}

//==================================================================================================
// The two interpolated curves

float Manager::LFOFrequencyWrapper::computeValue (float n) const
{
    // Exponential from about 0.0125 at n = 0 to about 20 at n = 1 (0.012494 x 1600.8).
    return 0.012493766844272614f * std::pow (1600.79833984375f, n);
}

float Manager::LFOFrequencyWrapper::computeNormalised (float v) const
{
    // Inverse of computeValue, not clamped here: v = 20 gives log10(1600.8) x 0.31208, about 1.0.
    return std::log10 (v * 80.03990936279297f) * 0.3120770752429962f;
}

float Manager::DelayFilterFrequencyWrapper::computeValue (float n) const
{
    // Computed in double: n = 0 gives 69.957 - 59.957 = 10, and n = 1 gives about 16000.
    return (float) (69.95717344753749 * std::pow (229.56841138659317, (double) n) - 59.95717344753752);
}

float Manager::DelayFilterFrequencyWrapper::computeNormalised (float v) const
{
    // Inverse of computeValue: v = 10 gives log10(0.14294 + 0.85706) = log10(1) = 0.
    return (float) (std::log10 ((double) v * 0.0142944597490052 + 0.8570554025099485) * 0.4235651076344944);
}

Manager::WrappedFrequencyParameter::WrappedFrequencyParameter (int indexToUse, const juce::String& nameToUse, float lowest,
                                                               float highest, float defaultValue,
                                                               const InterpolatedFloatParameterWrapper& curve)
    : FloatParameter (indexToUse, nameToUse, lowest, highest, defaultValue), wrapper (&curve)
{
    // Only a pointer to the curve is kept, so the wrapper must outlive this parameter and every
    // clone, which all share it.
    initialiseNormalisedFrom (getValue());
}

Manager::WrappedFrequencyParameter::WrappedFrequencyParameter (const WrappedFrequencyParameter& prototype, int indexToUse,
                                                               const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse), wrapper (prototype.wrapper)
{
}

Manager::WrappedFrequencyParameter::~WrappedFrequencyParameter() = default;

float Manager::WrappedFrequencyParameter::normalisedToValue (float n) const
{
    return wrapper->lookupValue (n);
}

float Manager::WrappedFrequencyParameter::valueToNormalised (float v) const
{
    return unitInterval (wrapper->lookupNormalised (v));
}

std::unique_ptr<Parameter> Manager::LFOFrequencyParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<LFOFrequencyParameter> (*this, indexToUse, nameToUse);
}

std::unique_ptr<Parameter> Manager::DelayFilterFrequencyParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<DelayFilterFrequencyParameter> (*this, indexToUse, nameToUse);
}

//==================================================================================================
// Reverb sizes and colours

Manager::EarlySizeParameter::EarlySizeParameter (int indexToUse, const juce::String& nameToUse, float lowest, float highest,
                                                 float defaultValue)
    : FloatParameter (indexToUse, nameToUse, lowest, highest, defaultValue)
{
    initialiseNormalisedFrom (getValue());
}

Manager::EarlySizeParameter::EarlySizeParameter (const EarlySizeParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> Manager::EarlySizeParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<EarlySizeParameter> (*this, indexToUse, nameToUse);
}

float Manager::EarlySizeParameter::normalisedToValue (float n) const
{
    // Runs from about 1.14 at n = 0 (20.487 / 2^4.17) to 20.487 at n = 1.
    return 20.487293243408203f * std::exp2 (-4.1666669845581055f * (1.0f - n));
}

float Manager::EarlySizeParameter::valueToNormalised (float v) const
{
    // Inverse: v = 20.487 gives ln(0.5) x 0.34625 + 1.24, about 1.0.
    return unitInterval (std::log (v * 0.02440537139773369f) * 0.3462468087673187f + 1.2400001287460327f);
}

Manager::LateSizeParameter::LateSizeParameter (int indexToUse, const juce::String& nameToUse, float lowest, float highest,
                                               float defaultValue)
    : FloatParameter (indexToUse, nameToUse, lowest, highest, defaultValue)
{
    initialiseNormalisedFrom (getValue());
}

Manager::LateSizeParameter::LateSizeParameter (const LateSizeParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> Manager::LateSizeParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<LateSizeParameter> (*this, indexToUse, nameToUse);
}

float Manager::LateSizeParameter::normalisedToValue (float n) const
{
    // Runs from about 5.07 at n = 0 to about 51.1 at n = 1 (28.682 x 2^0.833).
    return 28.682209014892578f * std::exp2 (0.8333333730697632f - 3.3333334922790527f * (1.0f - n));
}

float Manager::LateSizeParameter::valueToNormalised (float v) const
{
    // Inverse: v = 51.1 gives ln(0.891) x 0.4328 + 1.05, about 1.0.
    return unitInterval (std::log (v * 0.017432408407330513f) * 0.432808518409729f + 1.0500000715255737f);
}

Manager::AttenuationParameter::AttenuationParameter (int indexToUse, const juce::String& nameToUse, float lowest, float highest,
                                                     float defaultValue)
    : FloatParameter (indexToUse, nameToUse, lowest, highest, defaultValue)
{
    initialiseNormalisedFrom (getValue());
}

Manager::AttenuationParameter::AttenuationParameter (const AttenuationParameter& prototype, int indexToUse,
                                                     const juce::String& nameToUse)
    : FloatParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> Manager::AttenuationParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<AttenuationParameter> (*this, indexToUse, nameToUse);
}

float Manager::AttenuationParameter::normalisedToValue (float n) const
{
    // Computed in double: n = 0 gives 217.5583 - 197.5583 = 20, and n = 1 gives about 22000.
    return (float) (217.5583 * std::exp (4.625271 * (double) n) - 197.5583);
}

float Manager::AttenuationParameter::valueToNormalised (float v) const
{
    // Inverse: v = 20 gives ln(0.0919 + 0.9081) = ln(1) = 0.
    return unitInterval ((float) (std::log ((double) v * 0.0045964690843787615 + 0.9080706183124247) * 0.21620354785697965));
}

//==================================================================================================

std::unique_ptr<Parameter> DrumMachineParameterManager::createFloatParameter (int indexToUse, const juce::String& nameToUse,
                                                                              float lowest, float highest,
                                                                              float defaultValue, const juce::String& subtype)
{
    // Exact comparisons, case included, in this order; anything else is the framework's.
    if (subtype == "EarlySizeParameter")
        return std::make_unique<EarlySizeParameter> (indexToUse, nameToUse, lowest, highest, defaultValue);
    if (subtype == "LateSizeParameter")
        return std::make_unique<LateSizeParameter> (indexToUse, nameToUse, lowest, highest, defaultValue);
    if (subtype == "AttenuationParameter")
        return std::make_unique<AttenuationParameter> (indexToUse, nameToUse, lowest, highest, defaultValue);
    // The three equaliser kinds take only the default; their ranges are fixed in their
    // constructors, whatever lowest and highest say.
    if (subtype == "EQFrqParameter")
        return std::make_unique<EQFrqParameter> (indexToUse, nameToUse, defaultValue);
    if (subtype == "EQBandwidthParameter")
        return std::make_unique<EQBandwidthParameter> (indexToUse, nameToUse, defaultValue);
    if (subtype == "EQGainParameter")
        return std::make_unique<EQGainParameter> (indexToUse, nameToUse, defaultValue);
    if (subtype == "DistortionGapParameter")
        return std::make_unique<DistortionGapParameter> (indexToUse, nameToUse, lowest, highest, defaultValue);
    // The two frequency kinds get references to the manager's own wrapper members, and their
    // parameters then point at those members.
    if (subtype == "LFOFrequencyParameter")
        return std::make_unique<LFOFrequencyParameter> (indexToUse, nameToUse, lowest, highest, defaultValue, lfoFrequencyWrapper);
    if (subtype == "DelayFilterFrequencyParameter")
        return std::make_unique<DelayFilterFrequencyParameter> (indexToUse, nameToUse, lowest, highest, defaultValue,
                                                                delayFilterFrequencyWrapper);
    // This kind is matched by the exact string StripLevel and, like the equaliser kinds, ignores
    // lowest and highest.
    if (subtype == "StripLevel")
        return std::make_unique<StripLevelParameter> (indexToUse, nameToUse, defaultValue);
    // Any other subtype goes to the base manager with all arguments unchanged.
    return ParameterManager::createFloatParameter (indexToUse, nameToUse, lowest, highest, defaultValue, subtype);
}
