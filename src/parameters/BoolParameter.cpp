/*
 * Stores a two-state value as an atomic int, 0 or 1, and routes every setter through setBoolValue,
 * which tells listeners only of a real change. Float, normalised, int and text inputs each have
 * their own rule for what counts as set. The getters derive float 1 or 0, the int, a var and the
 * text from that one stored int.
 */
#include "parameters/BoolParameter.h"

#include "parameters/NumberText.h"

#include <cmath>

bool isTrueText (const juce::String& text)
{
    return text == "true" || text == "1" || text == "on" || text == "yes";
}

BoolParameter::BoolParameter (int indexToUse, const juce::String& nameToUse, const juce::String& defaultText)
    : Parameter (indexToUse, nameToUse)
{
    BoolParameter::setFromText (defaultText, true);
}

BoolParameter::BoolParameter (int indexToUse, const juce::String& nameToUse, NoDefaultText)
    : Parameter (indexToUse, nameToUse)
{
}

// A std::atomic cannot be copied, so the prototype's value is loaded into the new one.
BoolParameter::BoolParameter (const BoolParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : Parameter (prototype, indexToUse, nameToUse),
      value (prototype.value.load())
{
}

std::unique_ptr<Parameter> BoolParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<BoolParameter> (*this, indexToUse, nameToUse);
}

float BoolParameter::getValue() const
{
    return value.load() == 1 ? 1.0f : 0.0f;
}

float BoolParameter::getNormalisedValue() const
{
    return getValue();
}

int BoolParameter::getIntValue() const
{
    return value.load();
}

bool BoolParameter::getBoolValue() const
{
    return value.load() == 1;
}

juce::String BoolParameter::getText() const
{
    return getBoolValue() ? "true" : "false";
}

juce::var BoolParameter::getValueAsVar() const
{
    return getBoolValue();
}

void BoolParameter::setBoolValue (bool newValue, bool notify)
{
    const int stored = newValue ? 1 : 0;
    // exchange returns the previous value, so a store that changes nothing returns here without a
    // notice: setting true when the value is already 1 tells no listener. With notify false, the
    // value is stored silently.
    if (value.exchange (stored) == stored || ! notify)
        return;
    // A momentary button's press and release can both come before its listeners are told: the
    // switch-on is kept for them.
    if (stored == 1)
        notifySwitchedOn();
    else
        notifyValueChanged();
}

void BoolParameter::setValue (float newValue, bool notify)
{
    // A NaN compares unequal to 0 but must clear.
    setBoolValue (! std::isnan (newValue) && newValue != 0.0f, notify);
}

void BoolParameter::setNormalisedValue (float normalised, bool notify)
{
    // Clamped to 0..1, then split at 0.5: 0.49 clears, 0.5 sets, and 7 clamps to 1 and sets; a NaN
    // clears.
    setBoolValue (! std::isnan (normalised) && juce::jlimit (0.0f, 1.0f, normalised) >= 0.5f, notify);
}

void BoolParameter::setIntValue (int newValue, bool notify)
{
    setBoolValue (newValue != 0, notify);
}

void BoolParameter::setFromText (const juce::String& text, bool notify)
{
    if (isTrueText (text))
        setBoolValue (true, notify);
    else if (text == "false" || text == "0" || text == "off" || text == "no")
        setBoolValue (false, notify);
    else
        setNormalisedValue (NumberText::readFloat (text), notify);
}

void BoolParameter::copyValueFrom (const Parameter& source, bool notify)
{
    setBoolValue (source.getBoolValue(), notify);
}
