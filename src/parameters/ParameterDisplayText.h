#pragma once

#include <juce_core/juce_core.h>

class Parameter;

/** The display formats: how a parameter's value is shown to the user and to the host. */
namespace ParameterDisplayText
{
/** The text of the parameter's value in its display format; empty for an unknown format. */
juce::String format (const Parameter& parameter);

int formatForKeyword (const juce::String& keyword);
juce::String keywordForFormat (int format);
} // namespace ParameterDisplayText
