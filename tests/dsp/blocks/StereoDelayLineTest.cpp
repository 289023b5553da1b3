#include "dsp/blocks/StereoDelayLine.h"
#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
struct DelayCase
{
    int capacity, delay, blockSize;
};

class StereoDelayLineDelays : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P (StereoDelayLineDelays, ReturnsEachSampleDelaySamplesLater)
{
    const auto c = GetParam();
    StereoDelayLine line (c.capacity);
    line.setDelay (c.delay);
    const int n = 3 * c.capacity + 17;
    std::vector<double> left ((size_t) n), right ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = i + 1.0;
        right[(size_t) i] = -(i + 1.0);
    }
    for (int start = 0; start < n; start += c.blockSize)
        line.process (left.data() + start, right.data() + start, std::min (c.blockSize, n - start));

    for (int i = 0; i < n; ++i)
    {
        const double expected = i >= c.delay ? i - c.delay + 1.0 : 0.0;
        ASSERT_EQ (left[(size_t) i], expected) << i;
        ASSERT_EQ (right[(size_t) i], -expected) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Table, StereoDelayLineDelays,
                          ::testing::Values (DelayCase { 1000, 999, 64 }, DelayCase { 1000, 0, 64 },
                                             DelayCase { 1000, 1, 1 }, DelayCase { 4608, 4000, 512 },
                                             DelayCase { 1024, 240, 1000 }, DelayCase { 1, 0, 7 }));

TEST (StereoDelayLine, DelaysBeyondTheCapacityAreLimited)
{
    struct Case
    {
        int requested, applied;
    };
    const Case cases[] = { { 5000, 999 }, { 1000, 999 }, { -4, 0 }, { 500, 500 } };
    for (const auto& c : cases)
    {
        StereoDelayLine line (1000);
        line.setDelay (c.requested);
        EXPECT_EQ (line.getDelay(), c.applied) << c.requested;
    }
    StereoDelayLine empty (0);
    EXPECT_EQ (empty.getCapacity(), 1);
}

TEST (StereoDelayLine, ClearSilencesWhatIsHeld)
{
    StereoDelayLine line (100);
    line.setDelay (50);
    std::vector<double> l (60, 1.0), r (60, 1.0);
    line.process (l.data(), r.data(), 60);
    line.clear();
    std::fill (l.begin(), l.end(), 0.0);
    std::fill (r.begin(), r.end(), 0.0);
    line.process (l.data(), r.data(), 60);
    EXPECT_EQ (*std::max_element (l.begin(), l.end()), 0.0);
}

TEST (StereoDelayLine, ExtremeInputs)
{
    StereoDelayLine line (1000);
    line.setDelay (480);
    const auto report = TestSupport::runExtremeInputCheck ([&line] (float* data, int n) {
        double left[256], right[256];
        for (int start = 0; start < n; start += 256)
        {
            const int m = std::min (256, n - start);
            for (int i = 0; i < m; ++i)
                left[i] = right[i] = data[start + i];
            line.process (left, right, m);
            for (int i = 0; i < m; ++i)
                data[start + i] = (float) left[i];
        }
    });
    EXPECT_TRUE (TestSupport::staysFinite (report));
}
} // namespace

// The line against a plain sample-by-sample ring (write, then read `delay` back), with the delay
// changed between blocks of uneven sizes: the same samples come out.
TEST (StereoDelayLine, BlocksGiveTheSamplesOfASampleBySampleRing)
{
    constexpr int capacity = 300;
    StereoDelayLine line (capacity);
    std::vector<double> ringL (capacity, 0.0), ringR (capacity, 0.0);
    int writeIndex = 0, delay = 0, position = 0;
    const int blocks[] { 1, 17, 299, 300, 64, 5, 250, 128, 3, 299 };
    const int delays[] { 0, 299, 1, 150, 0, 298, 77, 2, 299, 10 };
    for (size_t b = 0; b < std::size (blocks); ++b)
    {
        delay = delays[b];
        line.setDelay (delay);
        std::vector<double> l ((size_t) blocks[b]), r ((size_t) blocks[b]);
        for (int i = 0; i < blocks[b]; ++i, ++position)
        {
            l[(size_t) i] = std::sin (0.37 * position) + position;
            r[(size_t) i] = -0.5 * position;
        }
        auto expectedL = l, expectedR = r;
        for (int i = 0; i < blocks[b]; ++i)
        {
            ringL[(size_t) writeIndex] = expectedL[(size_t) i];
            ringR[(size_t) writeIndex] = expectedR[(size_t) i];
            const int readIndex = (writeIndex - delay + capacity) % capacity;
            expectedL[(size_t) i] = ringL[(size_t) readIndex];
            expectedR[(size_t) i] = ringR[(size_t) readIndex];
            writeIndex = (writeIndex + 1) % capacity;
        }
        line.process (l.data(), r.data(), blocks[b]);
        ASSERT_EQ (l, expectedL) << "block " << b;
        ASSERT_EQ (r, expectedR) << "block " << b;
    }
}

// Silent blocks passed without writing (as the engine passes buffers marked clear) against the
// same blocks processed: the same samples come out afterwards, whether the silence was shorter
// than the ring, longer, or wrapped it, and whether the delay then grew or the signal came back.
TEST (StereoDelayLine, PassedSilenceReadsLaterAsProcessedSilence)
{
    constexpr int capacity = 300;
    StereoDelayLine passing (capacity), processing (capacity);
    struct Block
    {
        int length, delay;
        bool silent;
    };
    const Block blocks[] { { 250, 0, false }, { 40, 0, true },  { 30, 120, false }, { 17, 0, false }, { 700, 0, true },
                           { 64, 299, false }, { 90, 0, false }, { 299, 0, true },  { 5, 0, true },    { 200, 150, true },
                           { 60, 0, false }, { 310, 0, true },  { 1, 0, false },   { 80, 298, false } };
    int position = 0, passed = 0;
    for (size_t b = 0; b < std::size (blocks); ++b)
    {
        const auto& block = blocks[b];
        std::vector<double> l ((size_t) block.length, 0.0), r ((size_t) block.length, 0.0);
        for (int i = 0; i < block.length; ++i, ++position)
            if (! block.silent)
            {
                l[(size_t) i] = 1.0 + std::sin (0.37 * position);
                r[(size_t) i] = -0.25 * (position % 91);
            }
        auto expectedL = l, expectedR = r;
        passing.setDelay (block.delay);
        processing.setDelay (block.delay);
        processing.process (expectedL.data(), expectedR.data(), block.length);
        if (block.silent && passing.passSilence (block.length))
            ++passed;
        else
            passing.process (l.data(), r.data(), block.length);
        ASSERT_EQ (l, expectedL) << "block " << b;
        ASSERT_EQ (r, expectedR) << "block " << b;
    }
    EXPECT_EQ (passed, 5) << "every silent block without delay passes";
}

// A twin reading its partner's ring against two lines that each keep their own, fed the same
// blocks: the same samples come out of both reads, whether the delays are equal, apart, zero on
// one side or the longest the ring holds, across changes between blocks of uneven sizes, and after
// silence the partner passed without writing. The twin's output goes to a buffer of its own, the
// partner's in place, as the engine gives them.
TEST (StereoDelayLine, ATwinReadingItsPartnersRingGivesWhatItsOwnRingGives)
{
    constexpr int capacity = 300;
    StereoDelayLine partner (capacity), twin (capacity), plain (capacity), plainTwin (capacity);
    struct Block
    {
        int length, delay, twinDelay;
        bool silent;
    };
    const Block blocks[] { { 250, 13, 13, false }, { 40, 0, 0, true },    { 30, 120, 7, false },  { 17, 0, 299, false },
                           { 700, 0, 0, true },    { 64, 299, 0, false }, { 90, 0, 0, false },    { 299, 5, 298, true },
                           { 5, 0, 0, true },      { 200, 150, 1, false }, { 60, 0, 40, false },  { 310, 0, 0, true },
                           { 1, 2, 2, false },     { 300, 298, 299, false }, { 128, 44, 0, true }, { 256, 0, 120, false } };
    int position = 0;
    for (size_t b = 0; b < std::size (blocks); ++b)
    {
        const auto& block = blocks[b];
        const auto length = (size_t) block.length;
        std::vector<double> l (length, 0.0), r (length, 0.0);
        for (size_t i = 0; i < length; ++i, ++position)
            if (! block.silent)
            {
                l[i] = 1.0 + std::sin (0.37 * position) + position;
                r[i] = -0.25 * (position % 91);
            }
        partner.setDelay (block.delay);
        plain.setDelay (block.delay);
        twin.setDelay (block.twinDelay);
        plainTwin.setDelay (block.twinDelay);

        auto expectedL = l, expectedR = r, expectedTwinL = l, expectedTwinR = r;
        plain.process (expectedL.data(), expectedR.data(), block.length);
        plainTwin.process (expectedTwinL.data(), expectedTwinR.data(), block.length);

        auto twinL = l, twinR = r;
        if (block.silent && block.delay == 0 && block.twinDelay == 0)
        {
            ASSERT_TRUE (partner.passSilence (block.length));
            ASSERT_TRUE (twin.passSilence (block.length));
        }
        else
        {
            double* const out[2] { l.data(), r.data() };
            double* const twinOut[2] { twinL.data(), twinR.data() };
            partner.processWithTwin (twin, { l.data(), r.data() }, out, twinOut, block.length);
        }
        ASSERT_EQ (l, expectedL) << "block " << b;
        ASSERT_EQ (r, expectedR) << "block " << b;
        ASSERT_EQ (twinL, expectedTwinL) << "block " << b;
        ASSERT_EQ (twinR, expectedTwinR) << "block " << b;
    }
}

// A line made without a ring of its own, used only as a twin, against a line that keeps its own,
// fed the same blocks: the same samples come out, also after its capacity changes (the partner's
// ring is re-sized with it, as the engine does at a new rate) and after both are cleared; it never
// gains a ring, and its delay is limited by its capacity as any line's is.
TEST (StereoDelayLine, ATwinWithoutARingOfItsOwnGivesWhatALineWithOneGives)
{
    StereoDelayLine partner (200), twin (200, StereoDelayLine::Ring::none), plainTwin (200);
    EXPECT_FALSE (twin.hasRing());
    EXPECT_TRUE (partner.hasRing());
    struct Block
    {
        int length, delay, twinDelay, capacity;
        bool clearFirst;
    };
    const Block blocks[] { { 150, 7, 180, 200, false }, { 300, 0, 199, 200, false }, { 64, 33, 5, 200, true },
                           { 90, 12, 400, 450, false }, { 500, 449, 0, 450, false }, { 256, 0, 448, 450, false },
                           { 77, 3, 9, 100, false },   { 128, 40, 99, 100, true },  { 31, 0, 50, 100, false } };
    int position = 0;
    for (size_t b = 0; b < std::size (blocks); ++b)
    {
        const auto& block = blocks[b];
        for (auto* line : { &partner, &twin, &plainTwin })
        {
            line->setCapacity (block.capacity);
            if (block.clearFirst)
                line->clear();
            line->setDelay (line == &partner ? block.delay : block.twinDelay);
        }
        EXPECT_EQ (twin.getCapacity(), block.capacity) << "block " << b;
        EXPECT_EQ (twin.getDelay(), std::min (block.twinDelay, block.capacity - 1)) << "block " << b;
        const auto length = (size_t) block.length;
        std::vector<double> l (length), r (length);
        for (size_t i = 0; i < length; ++i, ++position)
        {
            l[i] = 0.5 + std::cos (0.11 * position) + position;
            r[i] = -1.0 - (position % 37);
        }
        auto expectedTwinL = l, expectedTwinR = r, twinL = l, twinR = r;
        plainTwin.process (expectedTwinL.data(), expectedTwinR.data(), block.length);
        double* const out[2] { l.data(), r.data() };
        double* const twinOut[2] { twinL.data(), twinR.data() };
        partner.processWithTwin (twin, { l.data(), r.data() }, out, twinOut, block.length);
        ASSERT_EQ (twinL, expectedTwinL) << "block " << b;
        ASSERT_EQ (twinR, expectedTwinR) << "block " << b;
        EXPECT_FALSE (twin.hasRing()) << "block " << b;
    }
}

// A line whose second channel only ever carries zeros (a mono user's) gives the same first channel
// processed alone as processed beside those zeros, across delay changes, blocks of uneven sizes,
// passed silence and a cleared ring.
TEST (StereoDelayLine, TheFirstChannelAloneGivesWhatItGivesBesideZeros)
{
    constexpr int capacity = 300;
    StereoDelayLine alone (capacity), beside (capacity);
    struct Block
    {
        int length, delay;
        bool silent, clearBefore;
    };
    const Block blocks[] { { 250, 13, false, false }, { 40, 0, true, false },  { 30, 120, false, false }, { 1, 299, false, false },
                           { 700, 0, true, false },   { 64, 299, false, false }, { 90, 0, false, true },  { 299, 5, false, false },
                           { 5, 0, true, false },     { 200, 150, false, false }, { 1, 1, false, false }, { 310, 0, false, false } };
    int position = 0;
    for (size_t b = 0; b < std::size (blocks); ++b)
    {
        const auto& block = blocks[b];
        if (block.clearBefore)
        {
            alone.clear();
            beside.clear();
        }
        alone.setDelay (block.delay);
        beside.setDelay (block.delay);
        std::vector<double> l ((size_t) block.length, 0.0);
        for (auto& v : l)
            v = block.silent ? 0.0 : 1.0 + std::sin (0.37 * position++);
        auto expected = l;
        std::vector<double> zeros ((size_t) block.length, 0.0);
        if (block.silent && block.delay == 0)
        {
            ASSERT_TRUE (alone.passSilence (block.length));
            ASSERT_TRUE (beside.passSilence (block.length));
            continue;
        }
        beside.process (expected.data(), zeros.data(), block.length);
        alone.processFirstChannel (l.data(), block.length);
        ASSERT_EQ (l, expected) << "block " << b;
        ASSERT_EQ (zeros, std::vector<double> ((size_t) block.length, 0.0)) << "block " << b;
    }
}
