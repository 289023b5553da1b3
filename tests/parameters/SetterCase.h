#pragma once

#include "parameters/Parameter.h"

// Table-driven setter tests: which setter a case goes through, and the call itself.
namespace SetterCase
{
enum Setter
{
    plain,
    normalised,
    integer,
    text,
    boolean
};

/** Sets the parameter through the setter the case names: number feeds the numeric setters
    (truncated for setIntValue, non-zero for setBoolValue), textToSet setFromText. */
inline void apply (Parameter& parameter, const Setter setter, const float number, const char* textToSet, const bool notify = true)
{
    switch (setter)
    {
        case plain: parameter.setValue (number, notify); break;
        case normalised: parameter.setNormalisedValue (number, notify); break;
        case integer: parameter.setIntValue (int (number), notify); break;
        case text: parameter.setFromText (textToSet, notify); break;
        case boolean: parameter.setBoolValue (number != 0, notify); break;
    }
}
} // namespace SetterCase
