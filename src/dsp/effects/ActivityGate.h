#pragma once

#include "dsp/blocks/SilenceWatch.h"

#include <cmath>

class SampleRateConstants;

/** The signal detector at the head of every time-based bus effect: it tells the effect when both
    channels have been quiet long enough that its DSP can be skipped.

    Audio thread: check, decay, setMemorySamples (an effect hands over its memory where the gate
    may close) and the queries; prepare and setHoldTime under the core lock. */
class ActivityGate
{
public:
    /** Magnitudes above this mark a channel active: the silence threshold of every stage. */
    static constexpr double threshold = SilenceWatch::threshold;

    /** The longest memory an effect may hand over, in seconds. The gate counts it by a level's
        fall from 1, which reaches the smallest normal double after about 40 s at every rate (the
        decay carries its 44.1-kHz time to the others): a longer memory would underflow the
        level it is compared with, and the gate would close early or never. */
    static constexpr double longestMemorySeconds = 39.0;

    /** Decay coefficient 1 - 0.0004 x onePoleScaleF and the timer step from the given rate. */
    void prepare (const SampleRateConstants& constants) noexcept;

    /** How long both levels must stay below the threshold before the channels fall inactive. */
    void setHoldTime (double seconds) noexcept { holdTimeSeconds = seconds; }

    /** How long, in samples, something of the effect's own can still come out after its last
        sound in or out (its memory at its settings of the moment). The gate stays open at least
        that long: an effect that let its lines go sooner would lose what is still on its way, as a
        short hit behind a long pre-delay. */
    void setMemorySamples (int numSamples) noexcept;

    /** Raises each channel whose sample magnitude exceeds the threshold. */
    void check (double left, double right) noexcept
    {
        raise (0, left);
        raise (1, right);
    }

    /** Whether a sample raises its channel. */
    static bool isLoud (double sample) noexcept { return sample > threshold || sample < -threshold; }

    /** The number of leading samples of both channels that raise neither (the gate's checks of
        them would change nothing), each sample taken as heard (x) gives it: a closed stage runs
        that far before it opens. */
    template <typename Heard>
    static int countQuiet (const double* left, const double* right, int numSamples, Heard&& heard) noexcept
    {
        // Eight at a time without a branch a sample, as cheap as the checks a closed stage made
        // before; the loud one is then found among its eight.
        int i = 0;
        for (; i + 8 <= numSamples; i += 8)
        {
            bool loud = false;
            for (int k = i; k < i + 8; ++k)
                loud = loud | (std::abs (heard (left[k])) > threshold) | (std::abs (heard (right[k])) > threshold);
            if (loud)
                break;
        }
        while (i < numSamples && ! isLoud (heard (left[i])) && ! isLoud (heard (right[i])))
            ++i;
        return i;
    }

    static int countQuiet (const double* left, const double* right, int numSamples) noexcept
    {
        return countQuiet (left, right, numSamples, [] (double x) { return x; });
    }

    /** One sample of decay, then the silence check. True when this check closed the gate: the
        effect's memory has passed, and what it still holds may be let go. */
    bool decay() noexcept;

    bool isActive() const noexcept { return active[0] || active[1]; }
    /** The level's fall per sample at the prepared rate. */
    double getDecayCoefficient() const noexcept { return decayCoefficient; }

    /** True when nothing can close the gate within the next numSamples decays, whatever the
        signal: a channel's level stays above the threshold through them. */
    bool staysActiveFor (int numSamples) const noexcept;
    /** How many decays from now surely leave the gate open, whatever the signal (0 when the next
        may close it): a stretch of one sample more can close it at its last sample only. Counts
        both the levels' fall and the hold. */
    int getDecaysSurelyOpen() const noexcept;
    bool isChannelActive (int channel) const noexcept { return active[channel & 1]; }

    /** Both channels inactive, levels and timer cleared. */
    void clear() noexcept;

private:
    void raise (int channel, double sample) noexcept
    {
        if (isLoud (sample))
        {
            active[channel] = true;
            level[channel] = 1.0;
            silenceSeconds = 0.0;
        }
    }

    bool active[2] { false, false };
    double level[2] { 0.0, 0.0 };
    double decayCoefficient = 1.0 - 0.0004;
    double holdTimeSeconds = 0.0;
    double silenceSeconds = 0.0;
    int memorySamples = 0;
    /** A level is 1 at its channel's last loud sample and falls by the decay at every sample: the
        louder one tells how long ago the last sound was without a count. At or below this level
        the memory has passed (1 for none). */
    double quietLevel = 1.0;
    double samplePeriod = 1.0 / 44100.0;
};
