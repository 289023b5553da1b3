#include "engine/OutputMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int chunk = 8;

/** 23 sources, each a distinct constant per channel (exact in float and in any sum of them),
    and 16 stereo outputs over a host buffer. */
struct MixerFixture : public ::testing::Test
{
    std::vector<std::vector<double>> signals;
    OutputMixer::Sources sources;
    OutputMixer::Routing routing;
    std::vector<std::vector<float>> host;
    OutputMixer::Outputs outputs;

    void SetUp() override
    {
        signals.assign (2 * OutputMixer::numSources, {});
        for (int s = 0; s < OutputMixer::numSources; ++s)
        {
            signals[(size_t) (2 * s)].assign (chunk, (double) (s + 1));
            signals[(size_t) (2 * s + 1)].assign (chunk, -(double) (s + 1) * 1024.0);
            sources[(size_t) s] = { signals[(size_t) (2 * s)].data(), signals[(size_t) (2 * s + 1)].data() };
        }
        host.assign (2 * OutputMixer::numOutputs, std::vector<float> (2 * chunk, 0.0f));
        pointOutputs();
        for (auto& r : routing)
            r.store (0);
    }

    void pointOutputs()
    {
        for (int o = 0; o < OutputMixer::numOutputs; ++o)
            outputs[(size_t) o] = { host[(size_t) (2 * o)].data(), host[(size_t) (2 * o + 1)].data() };
    }
};
} // namespace

// Render k = 0..16 routes source s to (s + k) mod 17, so the 17 renders put every source on every
// routing value once; each output must equal the sum of the sources routed to it.
TEST_F (MixerFixture, EachOutputIsTheSumOfTheSourcesRoutedToIt)
{
    for (int k = 0; k < 17; ++k)
    {
        SetUp();
        for (int s = 0; s < OutputMixer::numSources; ++s)
            routing[(size_t) s].store ((s + k) % 17);
        OutputMixer::mix (sources, routing, outputs, chunk, false);
        for (int o = 1; o <= OutputMixer::numOutputs; ++o)
        {
            double left = 0.0, right = 0.0;
            for (int s = 0; s < OutputMixer::numSources; ++s)
                if ((s + k) % 17 == o)
                    left += s + 1.0, right -= (s + 1.0) * 1024.0;
            for (int i = 0; i < chunk; ++i)
            {
                ASSERT_EQ (host[(size_t) (2 * (o - 1))][(size_t) i], (float) left) << "render " << k << " output " << o;
                ASSERT_EQ (host[(size_t) (2 * (o - 1) + 1)][(size_t) i], (float) right) << "render " << k << " output " << o;
            }
            // Only the chunk is written.
            EXPECT_EQ (host[(size_t) (2 * (o - 1))][(size_t) chunk], 0.0f);
        }
    }
}

TEST_F (MixerFixture, SamplesAreConvertedToSinglePrecisionPerSource)
{
    // 1 + 0.4 2^-23 rounds to 1 in float, so three such sources give exactly 3; their sum taken
    // in double first would round up to the next float above 3.
    std::vector<double> fine (chunk, 1.0 + 0.4 * std::ldexp (1.0, -23));
    ASSERT_NE ((float) (3.0 * fine[0]), 3.0f);
    for (int s = 0; s < 3; ++s)
    {
        sources[(size_t) s] = { fine.data(), fine.data() };
        routing[(size_t) s].store (1);
    }
    OutputMixer::mix (sources, routing, outputs, chunk, false);
    EXPECT_EQ (host[0][0], 3.0f);
}

TEST_F (MixerFixture, PointersMoveOnByEachChunkAndChunksLandOneAfterAnother)
{
    routing[6].store (3); // BD on Output 3
    OutputMixer::mix (sources, routing, outputs, chunk / 2, false);
    signals[12].assign (chunk, 100.0);
    OutputMixer::mix (sources, routing, outputs, chunk / 2, false);
    EXPECT_EQ (host[4][0], 7.0f);
    EXPECT_EQ (host[4][(size_t) chunk / 2], 100.0f);
    EXPECT_EQ (outputs[2].left, host[4].data() + chunk);
    EXPECT_EQ (outputs[15].right, host[31].data() + chunk);
}

TEST_F (MixerFixture, BypassWritesNothingButMovesThePointers)
{
    for (auto& r : routing)
        r.store (1);
    OutputMixer::mix (sources, routing, outputs, chunk, true);
    for (const auto& channel : host)
        for (float x : channel)
            EXPECT_EQ (x, 0.0f);
    EXPECT_EQ (outputs[0].left, host[0].data() + chunk);
}

TEST_F (MixerFixture, MonoAndMissingOutputsAndSilentSourcesAreSkipped)
{
    outputs[1].right = nullptr; // Output 2 is mono
    outputs[2] = {};            // Output 3 does not exist
    sources[5] = {};            // Trigger 3 offers no signal
    routing[0].store (2);
    routing[1].store (3);
    routing[5].store (4);
    routing[6].store (17); // beyond the outputs
    routing[7].store (-1);
    OutputMixer::mix (sources, routing, outputs, chunk, false);
    for (const auto& channel : host)
        for (float x : channel)
            EXPECT_EQ (x, 0.0f);
    EXPECT_EQ (outputs[1].left, host[2].data() + chunk);
    EXPECT_EQ (outputs[1].right, nullptr);
    EXPECT_EQ (outputs[2].left, nullptr);
}

TEST_F (MixerFixture, AnEmptyChunkDoesNothing)
{
    routing[0].store (1);
    OutputMixer::mix (sources, routing, outputs, 0, false);
    EXPECT_EQ (host[0][0], 0.0f);
    EXPECT_EQ (outputs[0].left, host[0].data());
}
