/*
 * Holds a float clamped to [minimum, maximum] together with its normalised position, mapped by two
 * virtual operations that are linear here. Each setter replaces NaN and clamps, then writes the
 * plain value with exchange. Only when that changed the stored value does it write the position
 * and, if asked, notify listeners. A setter that lands on the same plain value therefore leaves
 * the stored position as it was.
 */
#include "parameters/FloatParameter.h"

#include "parameters/NumberText.h"

#include <cmath>

namespace
{
    float clampNormalised (float n)
    {
        // NaN becomes 0, so any position passed through here lies within 0..1.
        return std::isnan (n) ? 0.0f : juce::jlimit (0.0f, 1.0f, n);
    }
} // namespace

// Bounds 10 and 2 give minimum 2 and maximum 10, and a NaN default becomes the minimum. The
// position uses the linear formula directly. With equal bounds that is 0/0, which clampNormalised
// turns into 0.
FloatParameter::FloatParameter (int indexToUse, const juce::String& nameToUse, float boundA, float boundB, float defaultValue)
    : Parameter (indexToUse, nameToUse),
      minimum (std::min (boundA, boundB)),
      maximum (std::max (boundA, boundB)),
      value (std::isnan (defaultValue) ? minimum : juce::jlimit (minimum, maximum, defaultValue)),
      normalised (clampNormalised ((value.load() - minimum) / (maximum - minimum)))
{
}

FloatParameter::FloatParameter (const FloatParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : Parameter (prototype, indexToUse, nameToUse),
      minimum (prototype.minimum),
      maximum (prototype.maximum),
      value (prototype.value.load()),
      normalised (prototype.normalised.load())
{
}

std::unique_ptr<Parameter> FloatParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<FloatParameter> (*this, indexToUse, nameToUse);
}

void FloatParameter::initialiseNormalisedFrom (float plainValue)
{
    const float n = valueToNormalised (plainValue);
    // A curve undefined at that point must not leave a NaN behind.
    normalised.store (std::isnan (n) ? 0.0f : n);
}

float FloatParameter::getValue() const
{
    return value.load();
}

float FloatParameter::getNormalisedValue() const
{
    return normalised.load();
}

int FloatParameter::getIntValue() const
{
    return NumberText::truncateToInt (value.load());
}

bool FloatParameter::getBoolValue() const
{
    // Reads the position, not the plain value: with the linear mapping on range 0..10, values from
    // 5 up read as true.
    return normalised.load() >= 0.5f;
}

juce::String FloatParameter::getText() const
{
    return NumberText::shortForm (value.load());
}

juce::var FloatParameter::getValueAsVar() const
{
    return double (value.load());
}

void FloatParameter::setValue (float newValue, bool notify)
{
    // Example: on range 0..10, 12 is stored as 10 and gets position 1.0.
    const float v = std::isnan (newValue) ? minimum : juce::jlimit (minimum, maximum, newValue);
    const float n = valueToNormalised (v);

    // exchange writes and returns the previous value, so an unchanged value skips both the
    // position write and the notification.
    if (value.exchange (v) != v)
    {
        // A curved valueToNormalised may return NaN or a number outside 0..1; clamping keeps the
        // stored position within 0..1.
        normalised.store (clampNormalised (n));
        if (notify)
            notifyValueChanged();
    }
}

void FloatParameter::setNormalisedValue (float newNormalised, bool notify)
{
    const float n = clampNormalised (newNormalised);
    // Range 0..10: position 0.25 maps to 2.5.
    const float mapped = normalisedToValue (n);
    const float v = std::isnan (mapped) ? minimum : juce::jlimit (minimum, maximum, mapped);

    if (value.exchange (v) != v)
    {
        // The position the caller asked for, not one recomputed from the clamped value.
        normalised.store (n);
        if (notify)
            notifyValueChanged();
    }
}

void FloatParameter::setIntValue (int newValue, bool notify)
{
    setValue (float (newValue), notify);
}

void FloatParameter::setBoolValue (bool newValue, bool notify)
{
    // The ends are placed directly, without the mapping, with positions 1 and 0 to match.
    const float v = newValue ? maximum : minimum;

    if (value.exchange (v) != v)
    {
        normalised.store (newValue ? 1.0f : 0.0f);
        if (notify)
            notifyValueChanged();
    }
}

void FloatParameter::setFromText (const juce::String& text, bool notify)
{
    setValue (NumberText::readFloat (text), notify);
}

void FloatParameter::copyValueFrom (const Parameter& source, bool notify)
{
    // Copies the plain value, so a source with a wider range is clamped to this one.
    setValue (source.getValue(), notify);
}

bool FloatParameter::isInverted() const
{
    return false;
}

float FloatParameter::normalisedToValue (float n) const
{
    return (maximum - minimum) * n + minimum;
}

float FloatParameter::valueToNormalised (float v) const
{
    // A range of one value has no position within it.
    if (maximum == minimum)
        return 0.0f;
    // Range -5..5: value 0 gives 0.5. Values outside the range give positions outside 0..1;
    // setValue clamps them afterwards.
    return (v - minimum) / (maximum - minimum);
}
