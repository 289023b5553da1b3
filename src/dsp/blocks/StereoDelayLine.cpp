/*
 * Implements the out-of-line parts of a whole-sample stereo delay on a circular buffer indexed by
 * writeIndex. readBack copies from delay places behind the write index after a run has been
 * written, wrapping once to the start. passSilence only advances the index and counts
 * pendingZeros. Every write path first flushes those zeros, so the skipped silence sits in the
 * ring before anything overwrites or reads it. processWithTwin writes one ring and reads it at two
 * delays, then moves the ringless twin's index along.
 */
#include "dsp/blocks/StereoDelayLine.h"

#include <algorithm>

// A ringless line keeps a capacity of at least 1, so its index arithmetic matches its partner's.
// That floor also keeps the modulo in passSilence and the capacity - 1 limit valid.
StereoDelayLine::StereoDelayLine (const int capacitySamples, const Ring ring)
    : leftBuffer (ring == Ring::own ? (size_t) std::max (capacitySamples, 1) : 0, 0.0),
      rightBuffer (ring == Ring::own ? (size_t) std::max (capacitySamples, 1) : 0, 0.0),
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
    // The whole ring is zeroed anyway, so no pending zeros remain; the write index and delay are
    // kept.
    pendingZeros = 0;
    std::fill (leftBuffer.begin(), leftBuffer.end(), 0.0);
    std::fill (rightBuffer.begin(), rightBuffer.end(), 0.0);
}

void StereoDelayLine::setCapacity (const int capacitySamples)
{
    const auto newCapacity = std::max (capacitySamples, 1);
    if (newCapacity == capacity)
        return;
    if (hasRing())
    {
        leftBuffer.assign ((size_t) newCapacity, 0.0);
        rightBuffer.assign ((size_t) newCapacity, 0.0);
    }
    capacity = newCapacity;
    // The new ring is all zeros, so the old position and any pending zeros mean nothing.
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
    // For capacity 8, writeIndex 2 and pendingZeros 5, start is -3: places 5..7 and 0..1 are
    // zeroed, five in all.
    const int start = writeIndex - pendingZeros;
    // passSilence caps the count at capacity, which means the whole ring.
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

void StereoDelayLine::readBack (const int delaySamples, double* const left, double* const right, const int run) const noexcept
{
    // Because the delay is at most capacity - 1, one wrap suffices. For capacity 8, writeIndex 1
    // and delay 3, readIndex is 6.
    int readIndex = writeIndex - delaySamples;
    if (readIndex < 0)
        readIndex += capacity;
    // Continuing that example with run 5: the first 2 samples come from places 6..7 and the other
    // 3 from 0..2.
    const int first = std::min (run, capacity - readIndex);
    std::copy (leftBuffer.data() + readIndex, leftBuffer.data() + readIndex + first, left);
    std::copy (leftBuffer.data(), leftBuffer.data() + (run - first), left + first);
    if (right == nullptr)
        return;
    std::copy (rightBuffer.data() + readIndex, rightBuffer.data() + readIndex + first, right);
    std::copy (rightBuffer.data(), rightBuffer.data() + (run - first), right + first);
}

void StereoDelayLine::processWithTwin (StereoDelayLine& twin, const double* const (&input)[2], double* const (&out)[2],
                                       double* const (&twinOut)[2], const int n) noexcept
{
    if (pendingZeros > 0)
        writePendingZeros();
    // As in process, in runs that do not wrap the ring and in which no write reaches a place
    // either read still needs; each run is written first, then read at both delays.
    const int longest = std::max (delay, twin.delay);
    for (int done = 0; done < n;)
    {
        // Capping at capacity minus the longer delay keeps both read places from being
        // overwritten. For capacity 8 and longest 5, runs are at most 3.
        const int run = std::min (n - done, std::min (capacity - writeIndex, capacity - longest));
        std::copy (input[0] + done, input[0] + done + run, leftBuffer.data() + writeIndex);
        std::copy (input[1] + done, input[1] + done + run, rightBuffer.data() + writeIndex);
        if (twin.delay != 0)
            readBack (twin.delay, twinOut[0] + done, twinOut[1] + done, run);
        if (delay != 0)
            readBack (delay, out[0] + done, out[1] + done, run);
        writeIndex += run;
        if (writeIndex == capacity)
            writeIndex = 0;
        done += run;
    }
    // The twin's ring stays unused; its position follows this one, as its own writes would move it.
    twin.writeIndex = writeIndex;
    twin.pendingZeros = 0;
}
