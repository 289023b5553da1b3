#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// A two-channel delay by a whole number of samples, for latency alignment between paths.
class StereoDelayLine
{
public:
    /** Ring::none makes a line that keeps its delay, capacity and position but no samples: it
        is only ever processed as the twin of another line (processWithTwin), whose ring it reads. */
    enum class Ring
    {
        own,
        none
    };

    /** Both channels zeroed; a capacity below 1 is taken as 1. Not for the audio thread. */
    explicit StereoDelayLine (int capacity, Ring ring = Ring::own);

    /** Delay in samples, limited to 0 .. capacity - 1. */
    void setDelay (int delaySamples) noexcept;
    int getDelay() const noexcept { return delay; }
    int getCapacity() const noexcept { return capacity; }
    /** False for a line made without a ring of its own (see Ring::none). */
    bool hasRing() const noexcept { return ! leftBuffer.empty(); }

    /** Delays n samples of both channels in place; a null `right` leaves the second channel
        alone (its ring keeps what it holds). Audio thread. */
    void process (double* left, double* right, int n) noexcept
    {
        if (pendingZeros > 0)
            writePendingZeros();
        // Sample by sample this writes, then reads `delay` samples back. Done in runs that do not
        // wrap the ring and in which no write reaches a place still to be read (at most
        // capacity - delay long), writing the whole run first gives the same samples.
        for (int done = 0; done < n;)
        {
            const int run = std::min (n - done, std::min (capacity - writeIndex, capacity - delay));
            double* l = left + done;
            double* r = right != nullptr ? right + done : nullptr;
            std::copy (l, l + run, leftBuffer.data() + writeIndex);
            if (r != nullptr)
                std::copy (r, r + run, rightBuffer.data() + writeIndex);
            if (delay != 0)
                readBack (delay, l, r, run);
            writeIndex += run;
            if (writeIndex == capacity)
                writeIndex = 0;
            done += run;
        }
    }

    /** Audio thread: process() of the first channel alone, for a line whose second channel only
        ever carries zeros (its ring then stays zero, and its output would be zero): the same first
        channel, without writing and reading the second. */
    void processFirstChannel (double* left, int n) noexcept { process (left, nullptr, n); }

    /** Audio thread: process() of this line and of `twin` at once, for a twin fed the very same
        samples in the very same blocks (so both rings would hold the same history at the same
        place): the samples are written once, into this line's ring, and read at both delays.
        input holds the n samples of both; out and twinOut receive each line's delayed samples and
        may be the input itself; a null out leaves that output as it is, which only a line without
        delay may do. The twin keeps its settings but not its own ring: once paired, it is only
        ever processed through this line. */
    void processWithTwin (StereoDelayLine& twin, const double* const (&input)[2], double* const (&out)[2],
                          double* const (&twinOut)[2], int n) noexcept;

    /** Audio thread: n samples known to be zero (a buffer marked clear) passing a line without
        delay: their output is that same silence, so the caller leaves the buffer as it is, and the
        zeros reach the ring only when a later read or write needs them. Returns false, changing
        nothing, when the line delays: then the caller processes the buffer. */
    bool passSilence (int n) noexcept
    {
        if (delay != 0 || n <= 0)
            return delay == 0;
        pendingZeros = std::min (capacity, pendingZeros + std::min (n, capacity));
        writeIndex = (int32_t) (((int64_t) writeIndex + n) % capacity);
        return true;
    }

    void clear() noexcept;

    /** Re-sizes both channels to capacitySamples (at least 1) when it differs, zeroed, with the
        delay limited to the new size. Allocates (a line without a ring stays without one): not for
        the audio thread. */
    void setCapacity (int capacitySamples);

private:
    /** Zeroes the ring's last pendingZeros places before the write index. */
    void writePendingZeros() noexcept;
    /** Copies run samples from `delaySamples` before the write index into left and right (when
        right is not null). */
    void readBack (int delaySamples, double* left, double* right, int run) const noexcept;

    std::vector<double> leftBuffer, rightBuffer;
    int32_t capacity;
    int32_t writeIndex = 0;
    int32_t delay = 0;
    int32_t pendingZeros = 0;
};
