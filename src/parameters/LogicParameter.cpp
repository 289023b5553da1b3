/*
 * A boolean parameter whose text is "1" or "0". Those two exact texts set it directly, and any
 * other text falls through to BoolParameter's reading.
 */
#include "parameters/LogicParameter.h"

LogicParameter::LogicParameter (int indexToUse, const juce::String& nameToUse, const juce::String& defaultText)
    : BoolParameter (indexToUse, nameToUse, NoDefaultText())
{
    // The default is applied here so that it passes through this class's "1"/"0" rules before the
    // base's.
    LogicParameter::setFromText (defaultText, true);
}

LogicParameter::LogicParameter (const LogicParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : BoolParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> LogicParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<LogicParameter> (*this, indexToUse, nameToUse);
}

juce::String LogicParameter::getText() const
{
    // Always one of the two texts that setFromText accepts directly, so text written here reads
    // back unchanged.
    return getBoolValue() ? "1" : "0";
}

void LogicParameter::setFromText (const juce::String& text, bool notify)
{
    if (text == "1")
        setBoolValue (true, notify);
    else if (text == "0")
        setBoolValue (false, notify);
    else
        BoolParameter::setFromText (text, notify);
}
