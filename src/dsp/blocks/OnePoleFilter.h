#pragma once

#include "dsp/blocks/OnePoleFilterBase.h"

// The double-precision one-pole: crossovers, low and high cuts, DC removal.
class OnePoleFilter : public OnePoleFilterBase<double>
{
public:
    using OnePoleFilterBase<double>::OnePoleFilterBase;
};
