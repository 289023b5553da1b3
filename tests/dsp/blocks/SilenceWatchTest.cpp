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

TEST (SilenceWatch, AQuietThatReachedTheMemoryInForceBeforeASettingLengthenedItStaysStandingStillUntilTheNextSound)
{
    // Right before a setting changes, the owner asks the watch to keep a quiet that has reached
    // the memory of the settings in force: nothing in the stage can still come out, whatever the
    // new memory. A quiet short of it is not kept, and sound ends what was kept.
    struct Case
    {
        const char* name;
        int quietAtChange, holdInForce, quietAfterwards, holdAfterwards;
        bool soundBetween, standsStill;
    };
    const Case cases[] = {
        { "quiet past the memory in force, then a longer memory", 1000, 480, 256, 40000, false, true },
        { "quiet exactly the memory in force", 480, 480, 0, 40000, false, true },
        { "quiet short of the memory in force", 479, 480, 256, 40000, false, false },
        { "kept, then sound, then a quiet short of the longer memory", 1000, 480, 1000, 40000, true, false },
        { "kept, then sound, then a quiet past the longer memory", 1000, 480, 40000, 40000, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SilenceWatch watch;
        watch.follow (true, 256);
        const auto quietFor = [&watch] (int samples) {
            for (int left = samples; left > 0; left -= 256)
                watch.follow (false, std::min (256, left));
        };
        quietFor (c.quietAtChange);
        watch.setHoldSamples (c.holdInForce);
        watch.keepStandingStill();
        if (c.soundBetween)
            watch.follow (true, 256);
        quietFor (c.quietAfterwards);
        watch.setHoldSamples (c.holdAfterwards);
        EXPECT_EQ (watch.hasStoodStill(), c.standsStill);
    }
}
