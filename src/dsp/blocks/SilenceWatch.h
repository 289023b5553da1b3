#pragma once

#include <algorithm>
#include <cmath>

/** Tells whether a stage of the sound path has heard nothing for a while: every sample it took
    and gave at or below the activity threshold for at least the hold time. Nobody hears a setting
    glide through such a stretch, so a stage that stood still takes its settings' targets when
    sound reaches it again, and the next note sounds as if the setting had been there all along.

    Audio thread; allocates nothing. A chunk counts as a whole: one that sounded anywhere restarts
    the count, which only errs towards gliding. */
class SilenceWatch
{
public:
    /** Magnitudes above this are sound (a little under 2^-16, as the effects' activity gates). */
    static constexpr double threshold = 1.5258699932019226e-05;

    /** Whether any of the first n samples of either channel is above the threshold; a non-finite
        sample counts as sound, so that it is never hidden behind a settle. */
    static bool anySound (const double* left, const double* right, int n) noexcept
    {
        for (const double* channel : { left, right })
            if (channel != nullptr)
                for (int i = 0; i < n; ++i)
                    if (! (std::abs (channel[i]) <= threshold))
                        return true;
        return false;
    }

    /** The quiet stretch that counts as standing still, in samples (at least one). */
    void setHoldSamples (int numSamples) noexcept { holdSamples = std::max (1, numSamples); }

    /** n samples of the stage went by, with or without sound in or out. */
    void follow (bool sounded, int n) noexcept { quietSamples = sounded ? 0 : std::min (holdSamples, quietSamples + std::max (0, n)); }

    bool hasStoodStill() const noexcept { return quietSamples >= holdSamples; }

    /** The stage stood still (a prepare, a chunk it was not run in): it takes its targets at the
        next sound. */
    void standStill() noexcept { quietSamples = holdSamples; }

private:
    int holdSamples = 1;
    int quietSamples = 1;
};
