/*
 * Holds at most one open change gesture, ending the old one before a new one begins.
 */
#include "skin/ChangeGesture.h"

#include "parameters/Parameter.h"

void ChangeGesture::begin (Parameter* newParameter)
{
    if (newParameter == parameter)
        return;
    end();
    parameter = newParameter;
    if (parameter != nullptr)
        parameter->beginChangeGesture();
}

void ChangeGesture::end()
{
    // The pointer is cleared before ending, so a second end does nothing.
    if (auto* open = std::exchange (parameter, nullptr))
        open->endChangeGesture();
}
