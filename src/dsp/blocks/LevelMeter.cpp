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

void LevelMeter::update (const double* values, const int n) noexcept
{
    if (n <= 0)
        return;
    // The same steps as one update per value, with the state kept local over the run.
    const double decay = (double) constants.meterDecayF;
    const double floor = scale.getFloor();
    double h = held, position = last;
    for (int i = 0; i < n; ++i)
    {
        position = scale.getPosition (values[i]);
        h = std::max (h, position) * decay;
        if (h < floor)
            h = 0.0;
    }
    last = position;
    held = h;
}
