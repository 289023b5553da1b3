#include "engine/DrumMachineTrigger.h"

#include <cmath>

namespace
{
constexpr double pi = 3.141592653589793;

/** sin(M x) / (M sin x), with its limit 1 where sin x vanishes (M is odd). */
double dirichlet (double x, double m) noexcept
{
    const double s = std::sin (x);
    if (std::abs (s) < 1.0e-300)
        return 1.0;
    return std::sin (m * x) / (m * s);
}
} // namespace

DrumMachineTrigger::DrumMachineTrigger (const SampleRateConstants& rateConstants)
    : DrumMachineInstrument (rateConstants)
{
}

DrumMachineTrigger::~DrumMachineTrigger() = default;

void DrumMachineTrigger::prepare()
{
    DrumMachineInstrument::prepare();
    period = constants.sampleRate * 0.9090909090909091;
    counter = period;
    lastStep = 0.0;
    accumulator = 0.0;
    dcLevel = 0.0;
    harmonics = 2.0 * std::floor (period * 0.5) + 1.0;
    edgeOffset = std::floor (period * 0.982);
}

void DrumMachineTrigger::trigger (double)
{
    markTriggered();
    // Starting before zero keeps the kernels' denominators away from their zeros.
    counter = -60.1;
}

void DrumMachineTrigger::render (const int numSamples)
{
    if (numSamples <= 0 || numSamples > voiceBuffer.getNumSamples())
        return;

    voiceBuffer.setNotClear();
    double* out = voiceBuffer.getWritePointer (0);
    const double k = constants.onePoleScale;
    const double leak = 1.0 - 0.003 * k;
    const double dcCoefficient = k * 0.001;
    const double half = period * 0.5;

    for (int i = 0; i < numSamples; ++i)
    {
        // Before the first prepare there is no period to shape an edge with.
        if (! sounding || ! (period > 0.0))
        {
            out[i] = 0.0;
            continue;
        }
        if (counter < half)
        {
            const double s = dirichlet (pi * (counter + 1.0) / period, harmonics)
                             - dirichlet (pi * (counter + edgeOffset) / period, harmonics);
            lastStep = s;
            accumulator = leak * (accumulator + s);
            counter += 1.0;
        }
        dcLevel += (accumulator - dcLevel) * dcCoefficient;
        out[i] = (accumulator - dcLevel) * 0.25;
    }

    DrumMachineInstrument::render (numSamples);
}
