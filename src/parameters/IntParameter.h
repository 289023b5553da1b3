#pragma once

#include "parameters/Parameter.h"

/** An integer kept within [minimum, maximum]. Getters and setters allocate nothing and take no
    lock, so the audio thread may call them. */
class IntParameter : public Parameter
{
public:
    IntParameter (int index, const juce::String& name, int minimum, int maximum, int initialValue);
    /** Copies settings, range and value of the prototype. */
    IntParameter (const IntParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    float getValue() const override;
    /** 0 when the range is a single value, where the quotient has no meaning. */
    float getNormalisedValue() const override;
    int getIntValue() const override;
    bool getBoolValue() const override;
    juce::String getText() const override;
    juce::var getValueAsVar() const override;

    void setValue (float value, bool notify) override;
    void setNormalisedValue (float normalised, bool notify) override;
    void setIntValue (int value, bool notify) override;
    void setBoolValue (bool value, bool notify) override;
    void setFromText (const juce::String& text, bool notify) override;
    void copyValueFrom (const Parameter& source, bool notify) override;

    int getMinimum() const noexcept { return minimum; }
    int getMaximum() const noexcept { return maximum; }

protected:
    /** Change a bound; the value is clamped again and the listeners are told if that moved it. */
    void setMinimum (int newMinimum);
    void setMaximum (int newMaximum);

    int clamp (int v) const noexcept { return juce::jlimit (minimum, maximum, v); }
    void store (int newValue, bool notify);

private:
    int minimum;
    int maximum;
    std::atomic<int> value;
};
