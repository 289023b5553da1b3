/*
 * Gives a BoolParameter the texts "yes" and "no": getText writes them, and setFromText reads them
 * before handing any other text to BoolParameter's own reading.
 */
#include "parameters/AnswerParameter.h"

AnswerParameter::AnswerParameter (int indexToUse, const juce::String& nameToUse, const juce::String& defaultText)
    : BoolParameter (indexToUse, nameToUse, NoDefaultText())
{
    // The base was built with NoDefaultText, so the default is read here with this class's rule; a
    // text such as "on" or "0.7" still falls through to the base.
    AnswerParameter::setFromText (defaultText, true);
}

AnswerParameter::AnswerParameter (const AnswerParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : BoolParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> AnswerParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<AnswerParameter> (*this, indexToUse, nameToUse);
}

juce::String AnswerParameter::getText() const
{
    return getBoolValue() ? "yes" : "no";
}

void AnswerParameter::setFromText (const juce::String& text, bool notify)
{
    if (text == "yes")
        setBoolValue (true, notify);
    else if (text == "no")
        setBoolValue (false, notify);
    else
        BoolParameter::setFromText (text, notify);
}
