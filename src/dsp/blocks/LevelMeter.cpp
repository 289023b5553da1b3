#include "dsp/blocks/LevelMeter.h"

#include "dsp/blocks/MeterScale.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>

LevelMeter::LevelMeter (const SampleRateConstants& sampleRateConstants, const MeterScale& meterScale) noexcept
    : constants (sampleRateConstants), scale (meterScale)
{
}

void LevelMeter::update (double value) noexcept
{
    last = scale.getPosition (value);
    held = std::max (held, last) * (double) constants.meterDecayF;
    if (held < scale.getFloor())
        held = 0.0;
}
