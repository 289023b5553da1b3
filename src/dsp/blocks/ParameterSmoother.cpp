#include "dsp/blocks/ParameterSmoother.h"

#include <algorithm>

ParameterSmoother::ParameterSmoother (const SampleRateConstants& rateConstants, const int numValues)
    : constants (rateConstants),
      count (std::max (numValues, 0)),
      current ((size_t) count, 0.0),
      targets ((size_t) count, 0.0)
{
    prepare();
}

void ParameterSmoother::prepare() noexcept
{
    step = (double) constants.smoothingStepF;
    // Both factors are single precision; their product is taken in double.
    smoothingCoefficient = (double) constants.onePoleScaleF * (double) constants.smoothingStepF;
    settled = false;
}
