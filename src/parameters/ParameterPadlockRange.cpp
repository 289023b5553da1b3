/*
 * Locks each index from first to last inclusive; while first is above last, as before setRange, no
 * index is locked.
 */
#include "parameters/ParameterPadlockRange.h"

bool ParameterPadlockRange::isIndexLocked (int index) const
{
    return first <= index && index <= last;
}

bool ParameterPadlockRange::isParameterLocked (const Parameter* parameter) const
{
    return parameter != nullptr && isIndexLocked (parameter->getIndex());
}

void ParameterPadlockRange::setRange (int firstIndex, int lastIndex) noexcept
{
    first = firstIndex;
    last = lastIndex;
}
