/*
 * A BoolParameter kind with a constructor that copies a prototype, its own clone(), and its own
 * way of writing and reading the value's text.
 */
#pragma once

#include "parameters/BoolParameter.h"

/** A two-state value whose text is "1" or "0". */
class LogicParameter : public BoolParameter
{
public:
    LogicParameter (int index, const juce::String& name, const juce::String& defaultText);
    LogicParameter (const LogicParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    juce::String getText() const override;
    void setFromText (const juce::String& text, bool notify) override;
};
