/*
 * Gives a two-state parameter the texts On and Off, reading on and off in any letter case and
 * handing every other text to the two-state parameter's own reading.
 */
#include "parameters/StateParameter.h"

StateParameter::StateParameter (int indexToUse, const juce::String& nameToUse, const juce::String& defaultText)
    : BoolParameter (indexToUse, nameToUse, NoDefaultText())
{
    // The base gets no default text, so the default is read here, where on and off are understood.
    StateParameter::setFromText (defaultText, true);
}

StateParameter::StateParameter (const StateParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : BoolParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> StateParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<StateParameter> (*this, indexToUse, nameToUse);
}

juce::String StateParameter::getText() const
{
    return getBoolValue() ? "On" : "Off";
}

void StateParameter::setFromText (const juce::String& text, bool notify)
{
    if (text.equalsIgnoreCase ("on"))
        setBoolValue (true, notify);
    else if (text.equalsIgnoreCase ("off"))
        setBoolValue (false, notify);
    else
        BoolParameter::setFromText (text, notify);
}
