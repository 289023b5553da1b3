// A line told to forget what it stores reads it as silence until it has been written over, as a
// line emptied at that moment would, to the bit: the owner lets go of seconds of memory without
// emptying them on the audio thread. Reads that reach only what was written since read as ever.

#include "dsp/blocks/DelayLine.h"
#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the folder's tests compile together in batches.
namespace DelayLineForget
{
using TestSupport::constantsAt;

TEST (DelayLineForget, AForgottenLineReadsAsALineEmptiedThenAndFreshReadsAsEver)
{
    // Three lines fed alike: one forgets, one is emptied at that moment, one keeps everything.
    struct Case
    {
        const char* name;
        float delay;
        /** A new length asked for at the forget: the read glides across the forgotten edge. */
        float glideTo;
    };
    const auto constants = constantsAt (48000.0);
    DelayLine probe (constants, 0.1f, false);
    const float longest = probe.getMaximumDelay();
    const Case cases[] = {
        { "a whole-sample delay", 100.0f, 100.0f },
        { "a fractional delay", 1000.25f, 1000.25f },
        { "the shortest delay", 0.0f, 0.0f },
        { "the longest delay", longest, longest },
        { "gliding from short to long", 40.0f, longest },
        { "gliding from long to short", longest, 40.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DelayLine forgetting (constants, 0.1f, false), emptied (constants, 0.1f, false), keeping (constants, 0.1f, false);
        for (auto* line : { &forgetting, &emptied, &keeping })
        {
            line->setDelaySamples (c.delay);
            line->prepare();
        }
        const int capacity = forgetting.getCapacity();
        const auto before = TestSupport::whiteNoise (capacity + 77, 5);
        for (const float x : before)
        {
            forgetting.processSampleForgetting (x);
            emptied.processSample (x);
            keeping.processSample (x);
        }
        EXPECT_FALSE (forgetting.holdsForgotten()) << "a line that never forgot holds nothing forgotten";

        forgetting.forgetStored();
        emptied.clear();
        EXPECT_TRUE (forgetting.holdsForgotten());
        for (auto* line : { &forgetting, &emptied, &keeping })
            line->setDelaySamples (c.glideTo);

        // The forgotten samples are written over after a capacity's worth; then some more.
        const auto after = TestSupport::whiteNoise (2 * capacity, 6);
        int differentFromEmptied = 0, differentFromKeeping = 0, heardBeforeFresh = 0, firstAlike = -1;
        for (int i = 0; i < (int) after.size(); ++i)
        {
            const float x = after[(size_t) i];
            const float read = forgetting.processSampleForgetting (x);
            const float fromEmptied = emptied.processSample (x);
            const float fromKeeping = keeping.processSample (x);
            differentFromEmptied += read != fromEmptied ? 1 : 0;
            // The read's window reaches back its delay and the kernel's taps: beyond what was
            // written since the forget, the keeping line reads the old noise, this one zeros.
            const bool windowFresh = (double) forgetting.getCurrentDelay() + forgetting.getTaps() <= (double) i;
            if (windowFresh)
                differentFromKeeping += read != fromKeeping ? 1 : 0;
            if (i < (int) forgetting.getCurrentDelay() - 1)
                heardBeforeFresh += read != 0.0f ? 1 : 0;
            if (firstAlike < 0 && ! forgetting.holdsForgotten())
                firstAlike = i;
        }
        std::cout << "[ forgetting line ] " << c.name << ": reads unlike the emptied line's " << differentFromEmptied
                  << ", fresh reads unlike the keeping line's " << differentFromKeeping << ", forgotten samples heard "
                  << heardBeforeFresh << ", all fresh after " << firstAlike + 1 << " writes of " << capacity << std::endl;
        EXPECT_EQ (differentFromEmptied, 0);
        EXPECT_EQ (differentFromKeeping, 0);
        EXPECT_EQ (heardBeforeFresh, 0);
        EXPECT_EQ (firstAlike + 1, capacity) << "the line counts its forgotten samples as written over before they are, or long after";
    }
}

// The forgetting read costs more than the plain one: an owner takes it only while the line's
// reach meets a forgotten sample, reads the plain way otherwise and counts those writes, and the
// line's samples stay those of a line emptied at the forget, also once a new length reaches back
// past what was written since.
TEST (DelayLineForget, PlainReadsWhileTheReachStaysFreshGiveTheForgettingBits)
{
    struct Case
    {
        const char* name;
        float delay;
        /** A new length asked for this many samples after the forget (a whole number of blocks). */
        int lengthenAfter;
        float lengthenTo;
    };
    const auto constants = constantsAt (48000.0);
    DelayLine probe (constants, 0.1f, false);
    const float longest = probe.getMaximumDelay();
    const Case cases[] = {
        { "a whole-sample delay, lengthened to the longest", 100.0f, 1504, longest },
        { "a fractional delay, lengthened to the longest", 1000.25f, 1504, longest },
        { "the shortest delay, lengthened a little past what was written since", 0.0f, 304, 400.0f },
        { "the longest delay, shortened", longest, 1504, 40.0f },
    };
    constexpr int block = 16;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DelayLine choosing (constants, 0.1f, false), emptied (constants, 0.1f, false);
        for (auto* line : { &choosing, &emptied })
        {
            line->setDelaySamples (c.delay);
            line->prepare();
        }
        const int capacity = choosing.getCapacity();
        for (const float x : TestSupport::whiteNoise (capacity + 77, 5))
        {
            choosing.processSample (x);
            emptied.processSample (x);
        }
        choosing.forgetStored();
        emptied.clear();

        const auto after = TestSupport::whiteNoise (2 * capacity, 6);
        std::vector<float> fromChoosing (after.size()), fromEmptied (after.size());
        int firstPlain = -1, forgettingAfterLengthening = 0;
        for (int at = 0; at < (int) after.size(); at += block)
        {
            if (at == c.lengthenAfter)
                for (auto* line : { &choosing, &emptied })
                    line->setDelaySamples (c.lengthenTo);
            const float* const in = after.data() + at;
            if (choosing.readsReachForgotten())
            {
                choosing.processBlockForgetting (in, fromChoosing.data() + at, block);
                forgettingAfterLengthening += at >= c.lengthenAfter ? 1 : 0;
            }
            else
            {
                if (firstPlain < 0)
                    firstPlain = at;
                choosing.processBlock (in, fromChoosing.data() + at, block);
                choosing.countFresh (block);
            }
            emptied.processBlock (in, fromEmptied.data() + at, block);
        }
        int different = 0;
        for (size_t i = 0; i < after.size(); ++i)
            different += fromChoosing[i] != fromEmptied[i] ? 1 : 0;
        std::cout << "[ choosing line ] " << c.name << ": reads unlike the emptied line's " << different
                  << ", plain from " << firstPlain << ", forgetting blocks after the new length " << forgettingAfterLengthening
                  << std::endl;
        EXPECT_EQ (different, 0);
        // The reach is the delay, the window and a sample's rounding: no longer forgetting than that.
        EXPECT_GE (firstPlain, 0);
        EXPECT_LE (firstPlain, (int) std::ceil (c.delay) + choosing.getTaps() + 2 + block);
        if (c.lengthenTo > (float) c.lengthenAfter)
        {
            EXPECT_GT (forgettingAfterLengthening, 0) << "a length reaching back past the fresh samples reads the plain way";
        }
        EXPECT_FALSE (choosing.holdsForgotten());
    }
}

TEST (DelayLineForget, ClearingEndsTheForgetting)
{
    const auto constants = constantsAt (44100.0);
    DelayLine line (constants, 0.05f, true);
    line.setDelaySamples (500.0f);
    line.prepare();
    for (const float x : TestSupport::whiteNoise (3000, 2))
        line.processSampleForgetting (x);
    line.forgetStored();
    ASSERT_TRUE (line.holdsForgotten());
    // An emptied line holds nothing to forget, and its plain reads are the fast ones.
    line.clear();
    EXPECT_FALSE (line.holdsForgotten());
    line.forgetStored();
    line.prepare();
    EXPECT_FALSE (line.holdsForgotten());
}

// The buffer keeps the size of the highest rate the line was prepared at. After a drop in rate the
// line reads, also where its wander reaches past its longest delay, and forgets as one built at the
// new rate: no read reaches back further than its length there, so the forgetting ends once that
// length has been written over, not the whole buffer.
TEST (DelayLineForget, AfterADropInRateALineReadsAndForgetsAsOneBuiltAtTheNewRate)
{
    struct Case
    {
        double from, to;
    };
    const PolyphaseSincTableFloat fineKernel (512, 8);
    for (const auto& c : { Case { 192000.0, 48000.0 }, Case { 192000.0, 44100.0 }, Case { 96000.0, 88200.0 } })
    {
        SCOPED_TRACE (std::to_string (c.from) + " Hz, then " + std::to_string (c.to) + " Hz");
        auto movedConstants = constantsAt (c.from);
        const auto builtConstants = constantsAt (c.to);
        RandomGenerator movedSeeds, builtSeeds;
        std::vector<std::unique_ptr<DelayLine>> moved, built;
        for (int k = 0; k < 4; ++k)
        {
            moved.push_back (std::make_unique<DelayLine> (movedConstants, 0.05f, false, &movedSeeds));
            built.push_back (std::make_unique<DelayLine> (builtConstants, 0.05f, false, &builtSeeds));
        }
        movedConstants.setSampleRate (c.to);
        for (int k = 0; k < 4; ++k)
            for (auto* line : { moved[(size_t) k].get(), built[(size_t) k].get() })
            {
                if (k < 2)
                    line->setKernel (fineKernel);
                line->growForRate();
                line->setDiffusion (0.5f);
                // The longest delay, wandering up to three times further: past the length at the rate.
                line->setDelaySamples (1.0e6f);
                line->setModulationDepth (2.0f);
                line->prepare();
            }
        ASSERT_GT (moved[0]->getCapacity(), built[0]->getCapacity());
        const int length = built[0]->getCapacity();
        EXPECT_EQ (moved[0]->getMaximumDelay(), built[0]->getMaximumDelay());

        // The units' way (four wanders at once, placed reads, blocks) and one unit step by step.
        const auto noise = TestSupport::whiteNoise (4 * length, 9);
        std::vector<float> delays (4 * 64);
        std::vector<DelayLine::ReadPlace> places (4 * 64);
        std::vector<float> movedOut (4 * 64), builtOut (4 * 64);
        float largest = 0.0f;
        // Whole blocks of 64 only: the noise's length need not be a multiple of them.
        for (size_t at = 0; at + 64 <= noise.size(); at += 64)
        {
            for (auto* lines : { &moved, &built })
            {
                DelayLine* const four[4] { (*lines)[0].get(), (*lines)[1].get(), (*lines)[2].get(), (*lines)[3].get() };
                const DelayLine* const readers[4] { four[0], four[1], four[2], four[3] };
                DelayLine::wanderFour (four, delays.data(), 64);
                DelayLine::placeReadsFour (readers, delays.data(), places.data(), 64);
                float* const out = (lines == &moved ? movedOut : builtOut).data();
                for (int k = 0; k < 3; ++k)
                {
                    std::copy (noise.begin() + (long) at, noise.begin() + (long) at + 64, out + 64 * k);
                    four[k]->processDiffuserBlock (out + 64 * k, places.data() + k, 4, 64, k == 1);
                }
                for (int i = 0; i < 64; ++i)
                    four[3]->processDiffuser (noise[at + (size_t) i], out[3 * 64 + i], true);
            }
            for (size_t i = 0; i < movedOut.size(); ++i)
                largest = std::max (largest, std::abs (movedOut[i] - builtOut[i]));
        }
        EXPECT_EQ (largest, 0.0f) << "the line does not read as one built at the new rate";

        // Once the length at the rate has been written over, nothing forgotten is left to reach.
        int writes = 0;
        moved[0]->forgetStored();
        while (moved[0]->holdsForgotten() && writes < 10 * moved[0]->getCapacity())
        {
            moved[0]->processSampleForgetting (0.25f);
            ++writes;
        }
        std::cout << "[ forgetting after a drop in rate ] " << c.from << " Hz, then " << c.to << " Hz: a line of "
                  << moved[0]->getCapacity() << " samples forgets for " << writes << " writes (its length at the rate "
                  << length << "); largest difference from lines built at the new rate " << largest << std::endl;
        EXPECT_EQ (writes, length);
    }
}
} // namespace DelayLineForget
