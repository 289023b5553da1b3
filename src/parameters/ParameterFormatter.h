#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** Replaces the display text of a parameter whose display format is the default one. */
class ParameterFormatter
{
public:
    virtual ~ParameterFormatter() = default;

    /** The complete display text; the parameter's unit is not appended to it. */
    virtual juce::String formatValue (const Parameter* parameter) = 0;
};
