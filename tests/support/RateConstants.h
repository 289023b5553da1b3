#pragma once

#include "dsp/blocks/SampleRateConstants.h"

namespace TestSupport
{
/** Sample-rate constants set up for one rate, for tests that keep them for a processor's life. */
inline SampleRateConstants constantsAt (const double rate)
{
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    return constants;
}
} // namespace TestSupport
