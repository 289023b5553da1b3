#pragma once

#include "parameters/Parameter.h"

/** A continuous value within [minimum, maximum], stored beside its normalised position 0..1.
    The mapping between the two is linear here; curved kinds override the two mapping operations.
    Getters and setters allocate nothing and take no lock. The value and the normalised value are
    written one after the other, so another thread may briefly see the new value beside the
    previous normalised value. */
class FloatParameter : public Parameter
{
public:
    /** The bounds may come in either order. */
    FloatParameter (int index, const juce::String& name, float boundA, float boundB, float defaultValue);
    /** Copies settings, range, value and normalised value of the prototype. */
    FloatParameter (const FloatParameter& prototype, int index, const juce::String& name);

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
    void setFromText (const juce::String& text, bool notify) override;
    void copyValueFrom (const Parameter& source, bool notify) override;

    /** True when the plain value falls as the normalised value rises. */
    virtual bool isInverted() const;
    virtual float normalisedToValue (float normalised) const;
    virtual float valueToNormalised (float value) const;

    float getMinimum() const noexcept { return minimum; }
    float getMaximum() const noexcept { return maximum; }

protected:
    /** For curved kinds, whose mapping the base constructor cannot reach: places the normalised
        value with this kind's valueToNormalised of the given plain value, not clamped. */
    void initialiseNormalisedFrom (float plainValue);

private:
    float minimum;
    float maximum;
    std::atomic<float> value;
    std::atomic<float> normalised;
};
