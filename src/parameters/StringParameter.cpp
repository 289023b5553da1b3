#include "parameters/StringParameter.h"

#include "parameters/BoolParameter.h"
#include "parameters/NumberText.h"

#include <cmath>
#include <cstring>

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
    // A number waiting for the sweep is the value already; only its text and its notification
    // wait for the message thread.
    if (const auto word = deferredNumber.load(); (word >> 33) != 0)
        return textOfNumber ((NumberKind) (word >> 33), (std::uint32_t) word);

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

namespace
{
std::uint32_t bitsOfFloat (float value) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

float floatOfBits (std::uint32_t bits) noexcept
{
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

bool StringParameter::deferNumber (NumberKind kind, std::uint32_t bits, bool notify) noexcept
{
    if (! isSweptFromThisThread())
        return false;

    const auto word = ((std::uint64_t) kind << 33) | ((notify ? std::uint64_t { 1 } : 0) << 32) | bits;
    deferredNumber.store (word);
    requestSweep();
    return true;
}

juce::String StringParameter::textOfNumber (NumberKind kind, std::uint32_t bits)
{
    switch (kind)
    {
        case NumberKind::decimal: return NumberText::shortForm (floatOfBits (bits));
        case NumberKind::integer: return NumberText::decimal ((int) (std::int32_t) bits);
        case NumberKind::boolean: return bits != 0 ? "true" : "false";
        case NumberKind::none: break;
    }
    return {};
}

void StringParameter::applyDeferredValue()
{
    const auto word = deferredNumber.exchange (0);
    const auto kind = (NumberKind) (word >> 33);
    if (kind == NumberKind::none)
        return;
    // Not setFromText: a number the audio thread keeps meanwhile must stay for the next sweep.
    writeText (textOfNumber (kind, (std::uint32_t) word), ((word >> 32) & 1) != 0, false);
}

void StringParameter::setValue (float newValue, bool notify)
{
    if (! deferNumber (NumberKind::decimal, bitsOfFloat (newValue), notify))
        setFromText (textOfNumber (NumberKind::decimal, bitsOfFloat (newValue)), notify);
}

void StringParameter::setNormalisedValue (float normalised, bool notify)
{
    setValue (normalised, notify);
}

void StringParameter::setIntValue (int newValue, bool notify)
{
    const auto bits = (std::uint32_t) newValue;
    if (! deferNumber (NumberKind::integer, bits, notify))
        setFromText (textOfNumber (NumberKind::integer, bits), notify);
}

void StringParameter::setBoolValue (bool newValue, bool notify)
{
    const std::uint32_t bits = newValue ? 1 : 0;
    if (! deferNumber (NumberKind::boolean, bits, notify))
        setFromText (textOfNumber (NumberKind::boolean, bits), notify);
}

void StringParameter::setFromText (const juce::String& newText, bool notify)
{
    // A text set now is newer than a number still waiting for the sweep; the value read until
    // now was that number's, so the text counts as a change even when it equals the stored one.
    const bool replacedNumber = deferredNumber.exchange (0) != 0;
    writeText (newText, notify, replacedNumber);
}

void StringParameter::writeText (const juce::String& newText, bool notify, bool changed)
{
    {
        const juce::ScopedWriteLock sl (lock);
        if (text == newText && ! changed)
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
