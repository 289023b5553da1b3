#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A two-channel delay by a whole number of samples, for latency alignment between paths.
class StereoDelayLine
{
public:
    /** Both channels zeroed; a capacity below 1 is taken as 1. Not for the audio thread. */
    explicit StereoDelayLine (int capacity);

    /** Delay in samples, limited to 0 .. capacity - 1. */
    void setDelay (int delaySamples) noexcept;
    int getDelay() const noexcept { return delay; }
    int getCapacity() const noexcept { return capacity; }

    /** Delays n samples of both channels in place. Audio thread. */
    void process (double* left, double* right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            leftBuffer[(size_t) writeIndex] = left[i];
            rightBuffer[(size_t) writeIndex] = right[i];
            int readIndex = writeIndex - delay;
            if (readIndex < 0)
                readIndex += capacity;
            left[i] = leftBuffer[(size_t) readIndex];
            right[i] = rightBuffer[(size_t) readIndex];
            if (++writeIndex == capacity)
                writeIndex = 0;
        }
    }

    void clear() noexcept;

    /** Re-sizes both channels to capacitySamples (at least 1) when it differs, zeroed, with the
        delay limited to the new size. Allocates: not for the audio thread. */
    void setCapacity (int capacitySamples);

private:
    std::vector<double> leftBuffer, rightBuffer;
    int32_t capacity;
    int32_t writeIndex = 0;
    int32_t delay = 0;
};
