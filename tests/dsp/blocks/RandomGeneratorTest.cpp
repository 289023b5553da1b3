/*
 * Checks the generator's xor-add step against a hand trace, then its contracts. These cover float
 * and double draws agreeing, equal sequences from equal seeds given either way, doubles in [-1, 1)
 * with mean near 0, and integers below a limit reaching nearly every value. Default-constructed
 * generators share one starting state, so each test begins from known words.
 */
#include "dsp/blocks/RandomGenerator.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST (RandomGenerator, FirstDrawsFollowTheXorAddStep)
{
    // Worked by hand from the initial words 0x67452301 and 0xefcdab89:
    // draw 1 reads 0xefcdab89 = -271733879 as signed; then first = 0x88888888,
    // second = 0xefcdab89 + 0x88888888 = 0x78563411 (mod 2^32) = 2018915345.
    RandomGenerator random;
    // The draw returns the second word read as signed and divided by 2^31, which keeps every
    // result in [-1, 1).
    EXPECT_DOUBLE_EQ (random.nextDouble(), -271733879.0 / 2147483648.0);
    // 0x67452301 xor 0xefcdab89 is 0x88888888, since every hex digit pair differs only in its top
    // bit.
    EXPECT_EQ (random.getFirstWord(), 0x88888888u);
    EXPECT_EQ (random.getSecondWord(), 0x78563411u);
    // The second draw reads the updated second word, so the trace covers both halves of the step.
    EXPECT_DOUBLE_EQ (random.nextDouble(), 2018915345.0 / 2147483648.0);
}

TEST (RandomGenerator, SingleAndDoubleDrawsAgree)
{
    RandomGenerator a, b;
    // nextFloat must be the double draw rounded to float, draw for draw, or the two default
    // generators would drift apart.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ (a.nextFloat(), (float) b.nextDouble());
}

TEST (RandomGenerator, SameSeedGivesTheSameSequence)
{
    struct Seed
    {
        uint32_t first, second;
    };
    // The middle seed is the default state, so setSeed on a default generator is also checked
    // against its own start.
    const Seed seeds[] = { { 12345u, 15404u }, { 0x67452301u, 0xefcdab89u }, { 1u, 2u } };
    for (const auto& seed : seeds)
    {
        RandomGenerator a (seed.first, seed.second), b;
        b.setSeed (seed.first, seed.second);
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ (a.nextDouble(), b.nextDouble());
    }
    // Seeds differing by one in the first word must diverge within 100 draws.
    RandomGenerator c (12345u, 15404u), d (12346u, 15404u);
    bool differ = false;
    for (int i = 0; i < 100; ++i)
        differ = differ || c.nextDouble() != d.nextDouble();
    EXPECT_TRUE (differ);
}

TEST (RandomGenerator, DrawsSpanMinusOneToOneEvenly)
{
    RandomGenerator random;
    constexpr int draws = 100000;
    double sum = 0.0, minimum = 1.0, maximum = -1.0;
    for (int i = 0; i < draws; ++i)
    {
        const double v = random.nextDouble();
        ASSERT_GE (v, -1.0);
        ASSERT_LT (v, 1.0);
        sum += v;
        minimum = std::min (minimum, v);
        maximum = std::max (maximum, v);
    }
    // A uniform draw has mean 0 with a standard error of 0.58 / sqrt(draws) = 0.0018.
    EXPECT_NEAR (sum / draws, 0.0, 0.01);
    // With 100000 uniform draws, the chance of none below -0.99 is about 0.995^100000, so this
    // only fails on a skewed or clipped range.
    EXPECT_LT (minimum, -0.99);
    EXPECT_GT (maximum, 0.99);
}

TEST (RandomGenerator, IntegersStayBelowTheLimitAndCoverIt)
{
    struct Case
    {
        int limit;
        int draws;
    };
    // Draws per value are about 20, 33 and 1400. Limits 1 and 0 both allow only 0, since results
    // are checked against max(limit, 1).
    const Case cases[] = { { 10000, 200000 }, { 3060, 100000 }, { 7, 10000 }, { 1, 100 }, { 0, 100 } };
    for (const auto& testCase : cases)
    {
        RandomGenerator random;
        std::vector<int> hits ((size_t) std::max (testCase.limit, 1), 0);
        for (int i = 0; i < testCase.draws; ++i)
        {
            const int v = random.nextInt (testCase.limit);
            ASSERT_GE (v, 0);
            ASSERT_LT (v, std::max (testCase.limit, 1));
            ++hits[(size_t) v];
        }
        int covered = 0;
        for (const int h : hits)
            covered += h > 0 ? 1 : 0;
        // With at least 20 draws per value, a uniform source leaves essentially none unhit.
        EXPECT_GE (covered, (int) hits.size() * 99 / 100) << "limit " << testCase.limit;
    }
}
} // namespace
