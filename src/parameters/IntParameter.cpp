/*
 * Keeps an int within [minimum, maximum] in one atomic. Every setter turns its input into an int,
 * clamps it and hands it to store(), which notifies only when the stored value changed. The
 * normalised position is computed on each read rather than stored. Subclasses may move the bounds,
 * which clamps the current value again.
 */
#include "parameters/IntParameter.h"

#include "parameters/NumberText.h"

#include <cmath>
#include <limits>

IntParameter::IntParameter (int indexToUse, const juce::String& nameToUse, int minimumToUse, int maximumToUse, int initialValue)
    : Parameter (indexToUse, nameToUse),
      minimum (minimumToUse),
      maximum (maximumToUse),
      value (juce::jlimit (minimumToUse, maximumToUse, initialValue))
{
}

IntParameter::IntParameter (const IntParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : Parameter (prototype, indexToUse, nameToUse),
      minimum (prototype.minimum),
      maximum (prototype.maximum),
      value (prototype.value.load())
{
}

std::unique_ptr<Parameter> IntParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<IntParameter> (*this, indexToUse, nameToUse);
}

float IntParameter::getValue() const
{
    return float (value.load());
}

float IntParameter::getNormalisedValue() const
{
    if (maximum == minimum)
        return 0.0f;
    // 64-bit differences: the widest int ranges would overflow in 32 bits.
    return float (juce::int64 (value.load()) - minimum) / float (juce::int64 (maximum) - minimum);
}

int IntParameter::getIntValue() const
{
    return value.load();
}

bool IntParameter::getBoolValue() const
{
    // Any value other than the minimum counts as true: on range 0..2, both 1 and 2 read as true.
    return value.load() != minimum;
}

juce::String IntParameter::getText() const
{
    return NumberText::decimal (value.load());
}

juce::var IntParameter::getValueAsVar() const
{
    return value.load();
}

void IntParameter::store (int newValue, bool notify)
{
    // The new value is written even when notify is false; listeners hear only of a real change.
    if (value.exchange (newValue) != newValue && notify)
        notifyValueChanged();
}

void IntParameter::setValue (float newValue, bool notify)
{
    store (clamp (NumberText::truncateToInt (newValue)), notify);
}

void IntParameter::setNormalisedValue (float normalised, bool notify)
{
    // NaN becomes position 0, and anything outside 0..1 is clamped before scaling.
    const float n = std::isnan (normalised) ? 0.0f : juce::jlimit (0.0f, 1.0f, normalised);
    const float span = float (juce::int64 (maximum) - minimum);
    // Round half up: 2.5 steps become 3.
    const auto steps = juce::int64 (std::floor (span * n + 0.5f));
    // minimum + steps is summed in 64 bits and limited to the int range before the cast, so the
    // sum cannot wrap.
    store (clamp (int (juce::jlimit (juce::int64 (std::numeric_limits<int>::min()),
                                     juce::int64 (std::numeric_limits<int>::max()),
                                     minimum + steps))),
           notify);
}

void IntParameter::setIntValue (int newValue, bool notify)
{
    store (clamp (newValue), notify);
}

void IntParameter::setBoolValue (bool newValue, bool notify)
{
    // true stores the maximum and false the minimum, with no clamp needed.
    store (newValue ? maximum : minimum, notify);
}

void IntParameter::setFromText (const juce::String& text, bool notify)
{
    store (clamp (NumberText::readInt (text)), notify);
}

void IntParameter::copyValueFrom (const Parameter& source, bool notify)
{
    // Takes the source's integer reading and clamps it into this range.
    store (clamp (source.getIntValue()), notify);
}

void IntParameter::setMinimum (int newMinimum)
{
    minimum = newMinimum;
    // Passes notify as true, so listeners learn when a moved bound pushes the value along.
    store (clamp (value.load()), true);
}

void IntParameter::setMaximum (int newMaximum)
{
    maximum = newMaximum;
    store (clamp (value.load()), true);
}
