#pragma once

#include "parameters/BoolParameter.h"

/** A two-state value whose text is "On" or "Off"; "on" and "off" in any letter case are read besides the two-state texts. */
class StateParameter : public BoolParameter
{
public:
    StateParameter (int index, const juce::String& name, const juce::String& defaultText);
    StateParameter (const StateParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    juce::String getText() const override;
    void setFromText (const juce::String& text, bool notify) override;
};
