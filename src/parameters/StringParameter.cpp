#include "parameters/StringParameter.h"

#include "parameters/BoolParameter.h"
#include "parameters/NumberText.h"

#include <cmath>

StringParameter::StringParameter (int indexToUse, const juce::String& nameToUse, const juce::String& initialText)
    : Parameter (indexToUse, nameToUse), text (initialText)
{
}

StringParameter::StringParameter (const StringParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : Parameter (prototype, indexToUse, nameToUse), text (prototype.getText())
{
}

std::unique_ptr<Parameter> StringParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<StringParameter> (*this, indexToUse, nameToUse);
}

juce::String StringParameter::getText() const
{
    const juce::ScopedReadLock sl (lock);
    return text;
}

float StringParameter::getValue() const
{
    return NumberText::readFloat (getText());
}

float StringParameter::getNormalisedValue() const
{
    const float v = getValue();
    return std::isnan (v) ? 0.0f : juce::jlimit (0.0f, 1.0f, v);
}

int StringParameter::getIntValue() const
{
    return NumberText::readInt (getText());
}

bool StringParameter::getBoolValue() const
{
    // "true" has the integer 0, yet it is what setBoolValue (true) stores: it must read back true.
    const auto current = getText();
    return NumberText::readInt (current) != 0 || isTrueText (current);
}

juce::var StringParameter::getValueAsVar() const
{
    return getText();
}

void StringParameter::setValue (float newValue, bool notify)
{
    setFromText (NumberText::shortForm (newValue), notify);
}

void StringParameter::setNormalisedValue (float normalised, bool notify)
{
    setFromText (NumberText::shortForm (normalised), notify);
}

void StringParameter::setIntValue (int newValue, bool notify)
{
    setFromText (NumberText::decimal (newValue), notify);
}

void StringParameter::setBoolValue (bool newValue, bool notify)
{
    setFromText (newValue ? "true" : "false", notify);
}

void StringParameter::setFromText (const juce::String& newText, bool notify)
{
    {
        const juce::ScopedWriteLock sl (lock);
        if (text == newText)
            return;
        text = newText;
    }

    // Listeners read the text, so they are told only once the lock is released.
    if (notify)
        notifyValueChanged();
}

void StringParameter::copyValueFrom (const Parameter& source, bool notify)
{
    setFromText (source.getText(), notify);
}
