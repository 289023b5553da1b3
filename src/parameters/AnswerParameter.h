/*
 * Declares a BoolParameter subclass that changes only the wording of its text.
 */
#pragma once

#include "parameters/BoolParameter.h"

/** A two-state value whose text is "yes" or "no". */
class AnswerParameter : public BoolParameter
{
public:
    /* Reads defaultText itself, with the yes/no rule. */
    AnswerParameter (int index, const juce::String& name, const juce::String& defaultText);
    AnswerParameter (const AnswerParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    juce::String getText() const override;
    void setFromText (const juce::String& text, bool notify) override;
};
