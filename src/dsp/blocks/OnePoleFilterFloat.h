#pragma once

#include "dsp/blocks/OnePoleFilterBase.h"

// The single-precision one-pole, for loops such as the reverb's colour filters where the
// signal itself is single precision.
class OnePoleFilterFloat : public OnePoleFilterBase<float>
{
public:
    using OnePoleFilterBase<float>::OnePoleFilterBase;
};
