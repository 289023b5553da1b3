#pragma once

#include "parameters/Parameter.h"

/** True exactly for "true", "1", "on" and "yes", compared with case. */
bool isTrueText (const juce::String& text);

/** A two-state value whose text is "true" or "false". The subclasses differ only in their text. */
class BoolParameter : public Parameter
{
public:
    /** Starts cleared, then reads the default text. */
    BoolParameter (int index, const juce::String& name, const juce::String& defaultText);
    /** Copies settings and value of the prototype. */
    BoolParameter (const BoolParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    float getValue() const override;
    float getNormalisedValue() const override;
    int getIntValue() const override;
    bool getBoolValue() const override;
    juce::String getText() const override;
    juce::var getValueAsVar() const override;

    void setValue (float value, bool notify) override;
    void setNormalisedValue (float normalised, bool notify) override;
    void setIntValue (int value, bool notify) override;
    void setBoolValue (bool value, bool notify) override;
    /** The true texts set, "false", "0", "off" and "no" clear (with case); any other text is
        read as a normalised value. */
    void setFromText (const juce::String& text, bool notify) override;
    void copyValueFrom (const Parameter& source, bool notify) override;

protected:
    struct NoDefaultText {};
    /** For the subclasses, which read their default text with their own rule. */
    BoolParameter (int index, const juce::String& name, NoDefaultText);

private:
    std::atomic<int> value { 0 };
};
