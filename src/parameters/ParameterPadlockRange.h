#pragma once

#include "parameters/ParameterPadlock.h"

/** The padlock over one inclusive range of indices; empty (first 1, last 0) until set. */
class ParameterPadlockRange : public ParameterPadlock
{
public:
    ParameterPadlockRange() = default;

    bool isIndexLocked (int index) const override;
    bool isParameterLocked (const Parameter* parameter) const override;

    void setRange (int firstIndex, int lastIndex) noexcept;
    int getFirst() const noexcept { return first; }
    int getLast() const noexcept { return last; }

private:
    int first = 1;
    int last = 0;
};
