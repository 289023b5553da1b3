#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

/** Tells whether a stage of the sound path has heard nothing for as long as anything in it can
    still come out: every sample it took and gave at or below the silence threshold for at least
    its memory (the hold). Nobody hears a setting glide through such a stretch, so a stage that
    stood still takes its settings' targets when sound reaches it again, and the next note sounds
    as if the setting had been there all along, whatever the stage's own gate or sleep still holds.

    Audio thread; allocates nothing. A chunk counts as a whole: one that sounded anywhere restarts
    the count, which only errs towards gliding. */
class SilenceWatch
{
public:
    /** Magnitudes above this are sound, for every stage (a little under 2^-16): the voices' and the
        strips' activity, the effects' gates and every watch compare with this one number. */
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

    /** The quiet stretch that counts as standing still, in samples (at least one): the stage's
        memory at its settings of the moment. */
    void setHoldSamples (int numSamples) noexcept { holdSamples = std::max (1, numSamples); }

    /** Before a setting of the stage changes, with the hold at the memory in force: a stage whose
        quiet has reached that memory holds nothing that can still come out, so it has stood
        still, and a setting that lengthens its memory now does not undo that until sound comes
        again (what its lines hold at the longer memory is silence). */
    void keepStandingStill() noexcept
    {
        if (hasStoodStill())
            quietSamples = longestQuiet;
    }

    /** n samples of the stage went by, with or without sound in or out. */
    void follow (bool sounded, int n) noexcept
    {
        quietSamples = sounded ? 0 : std::min (longestQuiet, quietSamples + std::max (0, std::min (n, longestQuiet)));
    }

    bool hasStoodStill() const noexcept { return quietSamples >= holdSamples; }
    /** Whether the last chunk followed was quiet: short of that, no memory can have passed. */
    bool isQuiet() const noexcept { return quietSamples > 0; }

    /** The stage stood still (a prepare, a chunk it was not run in): it takes its targets at the
        next sound. */
    void standStill() noexcept { quietSamples = longestQuiet; }

private:
    /** Where the count stops: past any stage's memory, and far from overflowing. */
    static constexpr int longestQuiet = std::numeric_limits<int>::max() / 2;

    int holdSamples = 1;
    int quietSamples = longestQuiet;
};
