#pragma once

#include "dsp/blocks/SampleRateConstants.h"

#include <string>
#include <vector>

namespace TestSupport
{
/** Sample-rate constants set up for one rate, for tests that keep them for a processor's life. */
inline SampleRateConstants constantsAt (const double rate)
{
    SampleRateConstants constants;
    constants.setSampleRate (rate);
    return constants;
}

/** The rates a processor was prepared at in turn, for a test's messages: "44100 -> 192000". */
inline std::string ratesText (const std::vector<double>& rates)
{
    std::string text;
    for (const double rate : rates)
        text += (text.empty() ? "" : " -> ") + std::to_string ((int) rate);
    return text;
}
} // namespace TestSupport
