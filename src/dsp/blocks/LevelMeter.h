#pragma once

#include <algorithm>
#include <atomic>

class SampleRateConstants;
class MeterScale;

/** A level meter fed on the audio thread and read on other threads: it keeps the last scale
    position, a decaying held peak, and the value published for readers.

    update and publish run on the audio thread under the core lock; getPublished may be called from
    any thread. */
class LevelMeter
{
public:
    LevelMeter (const SampleRateConstants& constants, const MeterScale& scale) noexcept;

    LevelMeter (const LevelMeter&) = delete;
    LevelMeter& operator= (const LevelMeter&) = delete;

    /** Audio thread: feeds one value (a sample or a gain reduction). */
    void update (double value) noexcept;
    /** Audio thread: update for each of n values in turn. */
    void update (const double* values, int n) noexcept;
    /** Audio thread: n updates with the same value (the held position settles, and the rest of the
        steps then change nothing). */
    void updateRepeated (double value, int n) noexcept;
    /** Audio thread: update for each of n values in turn on two meters (a stereo pair), their
        steps interleaved so that neither waits on its own running peak. A null values pointer
        feeds zeros. */
    static void updatePair (LevelMeter& first, const double* firstValues, LevelMeter& second, const double* secondValues,
                            int n) noexcept;

    /** Audio thread: makes the held position visible to readers. */
    void publish() noexcept { published.exchange (held); }

    double getPublished() const noexcept { return published.load(); }
    double getLast() const noexcept { return last; }
    double getHeld() const noexcept { return held; }

private:
    /** One update's step of the held position: the louder of it and the new position, decayed,
        and exactly zero below the scale's floor. */
    static double nextHeld (double held, double position, double decay, double floor) noexcept
    {
        const double next = std::max (held, position) * decay;
        return next < floor ? 0.0 : next;
    }

    double last = 0.0;
    double held = 0.0;
    std::atomic<double> published { 0.0 };
    const SampleRateConstants& constants;
    const MeterScale& scale;
};
