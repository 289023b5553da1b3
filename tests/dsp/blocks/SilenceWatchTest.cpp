#include "dsp/blocks/SilenceWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST (SilenceWatch, AStageStandsStillOnceQuietForItsMemoryWhateverTheMemoryBecameMeanwhile)
{
    // The memory follows the stage's settings (a longer echo reaches further back): a memory made
    // longer after a long silence still finds the stage standing still, and a shorter silence
    // does not count as a longer one.
    struct Case
    {
        const char* name;
        int holdWhileQuiet, quietSamples, holdAfterwards;
        bool standsStill;
    };
    const Case cases[] = {
        { "quiet past its memory", 480, 1000, 480, true },
        { "quiet short of its memory", 480, 479, 480, false },
        { "quiet exactly its memory", 480, 480, 480, true },
        { "memory made longer after a long silence", 480, 48000, 40000, true },
        { "memory made longer than the silence", 480, 1000, 40000, false },
        { "memory made shorter after a short silence", 40000, 1000, 480, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SilenceWatch watch;
        watch.setHoldSamples (c.holdWhileQuiet);
        watch.follow (true, 256);
        EXPECT_FALSE (watch.hasStoodStill()) << "sound restarts the count";
        for (int left = c.quietSamples; left > 0; left -= 256)
            watch.follow (false, std::min (256, left));
        watch.setHoldSamples (c.holdAfterwards);
        EXPECT_EQ (watch.hasStoodStill(), c.standsStill);
    }
}

TEST (SilenceWatch, ThresholdNonFiniteSamplesAndTheLongestCount)
{
    const double t = SilenceWatch::threshold;
    const std::vector<double> atThreshold { t, -t, 0.0 };
    EXPECT_FALSE (SilenceWatch::anySound (atThreshold.data(), atThreshold.data(), 3)) << "at the threshold is silence";
    const std::vector<double> justAbove { 0.0, std::nextafter (t, 1.0) };
    EXPECT_TRUE (SilenceWatch::anySound (nullptr, justAbove.data(), 2));
    const std::vector<double> notFinite { std::numeric_limits<double>::quiet_NaN() };
    EXPECT_TRUE (SilenceWatch::anySound (notFinite.data(), nullptr, 1)) << "never hidden behind a settle";

    // A stage quiet for hours neither overflows its count nor stops standing still.
    SilenceWatch watch;
    watch.setHoldSamples (1 << 20);
    watch.follow (true, 1);
    for (int i = 0; i < 5000; ++i)
        watch.follow (false, std::numeric_limits<int>::max());
    EXPECT_TRUE (watch.hasStoodStill());
    watch.standStill();
    EXPECT_TRUE (watch.hasStoodStill());
    watch.follow (true, 1);
    EXPECT_FALSE (watch.hasStoodStill());
}
