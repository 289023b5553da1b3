#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** The values side of a preset as the parameter manager stores into and applies from it: a list
    of parameter indices, each with its parameter's plain text. The preset implements it, so the
    parameter layer works on presets without knowing the content layer that reads and writes them. */
class PresetValues
{
public:
    virtual ~PresetValues() = default;

    /** Empties the values. */
    virtual void clearValues() = 0;
    /** Appends the parameter's index and current plain text; nothing for a null parameter. */
    virtual void addParameterValue (const Parameter* parameter) = 0;
    /** Sorts the values by index; values of the same index keep their order. */
    virtual void sortValues() = 0;

    virtual int getNumValues() const noexcept = 0;
    virtual int getValueIndexAt (int position) const = 0;
    virtual const juce::String& getValueTextAt (int position) const = 0;
    virtual bool containsIndex (int index) const = 0;
};
