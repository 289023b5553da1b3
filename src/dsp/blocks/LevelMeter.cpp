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
    held = nextHeld (held, last, (double) constants.meterDecayF, scale.getFloor());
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
        h = nextHeld (h, position, decay, floor);
    }
    last = position;
    held = h;
}

void LevelMeter::updateRepeated (const double value, const int n) noexcept
{
    if (n <= 0)
        return;
    const double decay = (double) constants.meterDecayF;
    const double floor = scale.getFloor();
    const double position = scale.getPosition (value);
    double h = held;
    for (int i = 0; i < n; ++i)
    {
        const double next = nextHeld (h, position, decay, floor);
        if (next == h)
            break;
        h = next;
    }
    last = position;
    held = h;
}

void LevelMeter::updatePair (LevelMeter& first, const double* firstValues, LevelMeter& second, const double* secondValues,
                             const int n) noexcept
{
    if (n <= 0)
        return;
    if (firstValues == nullptr && secondValues == nullptr)
    {
        first.updateRepeated (0.0, n);
        second.updateRepeated (0.0, n);
        return;
    }
    const double firstDecay = (double) first.constants.meterDecayF, secondDecay = (double) second.constants.meterDecayF;
    const double firstFloor = first.scale.getFloor(), secondFloor = second.scale.getFloor();
    double h1 = first.held, h2 = second.held, p1 = first.last, p2 = second.last;
    // In pieces: first the table indices of the piece, which owe nothing to the held peaks (their
    // divisions then run side by side), then the positions and the held steps in order.
    constexpr int piece = 64;
    double index1[piece], index2[piece];
    const auto indicesOf = [] (const MeterScale& scale, const double* values, double* indices, int count) {
        if (values == nullptr)
            std::fill (indices, indices + count, scale.getIndex (0.0));
        else
            for (int j = 0; j < count; ++j)
                indices[j] = scale.getIndex (values[j]);
    };
    for (int done = 0; done < n; done += piece)
    {
        const int count = std::min (piece, n - done);
        indicesOf (first.scale, firstValues != nullptr ? firstValues + done : nullptr, index1, count);
        indicesOf (second.scale, secondValues != nullptr ? secondValues + done : nullptr, index2, count);
        for (int j = 0; j < count; ++j)
        {
            p1 = first.scale.getPositionAtIndex (index1[j]);
            p2 = second.scale.getPositionAtIndex (index2[j]);
            h1 = nextHeld (h1, p1, firstDecay, firstFloor);
            h2 = nextHeld (h2, p2, secondDecay, secondFloor);
        }
    }
    first.last = p1;
    first.held = h1;
    second.last = p2;
    second.held = h2;
}
