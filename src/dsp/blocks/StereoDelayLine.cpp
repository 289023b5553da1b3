#include "dsp/blocks/StereoDelayLine.h"

#include <algorithm>

StereoDelayLine::StereoDelayLine (const int capacitySamples)
    : leftBuffer ((size_t) std::max (capacitySamples, 1), 0.0),
      rightBuffer ((size_t) std::max (capacitySamples, 1), 0.0),
      capacity (std::max (capacitySamples, 1))
{
}

void StereoDelayLine::setDelay (const int delaySamples) noexcept
{
    // A longer delay would read before the buffer; the longest the line holds is capacity - 1.
    delay = std::clamp (delaySamples, 0, (int) capacity - 1);
}

void StereoDelayLine::clear() noexcept
{
    pendingZeros = 0;
    std::fill (leftBuffer.begin(), leftBuffer.end(), 0.0);
    std::fill (rightBuffer.begin(), rightBuffer.end(), 0.0);
}

void StereoDelayLine::setCapacity (const int capacitySamples)
{
    const auto newCapacity = std::max (capacitySamples, 1);
    if (newCapacity == capacity)
        return;
    leftBuffer.assign ((size_t) newCapacity, 0.0);
    rightBuffer.assign ((size_t) newCapacity, 0.0);
    capacity = newCapacity;
    writeIndex = 0;
    pendingZeros = 0;
    delay = std::min (delay, (int) capacity - 1);
}

void StereoDelayLine::writePendingZeros() noexcept
{
    const auto zero = [this] (int from, int to) {
        std::fill (leftBuffer.begin() + from, leftBuffer.begin() + to, 0.0);
        std::fill (rightBuffer.begin() + from, rightBuffer.begin() + to, 0.0);
    };
    const int start = writeIndex - pendingZeros;
    if (pendingZeros >= capacity)
    {
        zero (0, capacity);
    }
    else if (start >= 0)
    {
        zero (start, writeIndex);
    }
    else
    {
        zero (start + capacity, capacity);
        zero (0, writeIndex);
    }
    pendingZeros = 0;
}
