#pragma once

#include "parameters/Parameter.h"

/** Free text (preset names and other texts); the numbers are read from the start of the text.
    The text is guarded by a read-write lock, so unlike the number kinds its getters copy under
    a lock and its setters allocate. */
class StringParameter : public Parameter
{
public:
    StringParameter (int index, const juce::String& name, const juce::String& initialText);
    StringParameter (const StringParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    float getValue() const override;
    float getNormalisedValue() const override;
    int getIntValue() const override;
    /** True when the leading integer of the text is not 0, or the text is one of the true texts
        that setBoolValue writes. */
    bool getBoolValue() const override;
    juce::String getText() const override;
    juce::var getValueAsVar() const override;

    void setValue (float value, bool notify) override;
    void setNormalisedValue (float normalised, bool notify) override;
    void setIntValue (int value, bool notify) override;
    void setBoolValue (bool value, bool notify) override;
    void setFromText (const juce::String& text, bool notify) override;
    void copyValueFrom (const Parameter& source, bool notify) override;

private:
    juce::ReadWriteLock lock;
    juce::String text;
};
