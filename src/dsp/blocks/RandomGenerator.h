#pragma once

#include <cstdint>

// The sound code's own random source: two 32-bit words stepped by XOR and add. Cheap, lock-free
// and the same on every platform, so that a seeded voice or effect renders the same samples
// everywhere (the C library's rand() is neither portable nor guaranteed lock-free).
// Audio thread: every member is safe to call while rendering.
class RandomGenerator
{
public:
    static constexpr uint32_t defaultFirst = 0x67452301u;
    static constexpr uint32_t defaultSecond = 0xefcdab89u;

    RandomGenerator() noexcept = default;
    RandomGenerator (uint32_t firstSeed, uint32_t secondSeed) noexcept : first (firstSeed), second (secondSeed) {}

    void setSeed (uint32_t firstSeed, uint32_t secondSeed) noexcept
    {
        first = firstSeed;
        second = secondSeed;
    }

    /** The second word read as a signed integer times 2^-31, in -1 .. 1 - 2^-31; then steps. */
    double nextDouble() noexcept
    {
        const double value = (double) (int32_t) second * (1.0 / 2147483648.0);
        step();
        return value;
    }

    /** As nextDouble, computed in single precision. */
    float nextFloat() noexcept
    {
        const float value = (float) (int32_t) second * 4.656612873077393e-10f;
        step();
        return value;
    }

    /** An integer in 0 .. limit - 1 (0 for a limit below 1), in place of rand() % limit. Takes the
        high bits of the second word, which are better spread than its low bits. */
    int nextInt (int limit) noexcept
    {
        if (limit <= 1)
        {
            step();
            return 0;
        }
        const auto value = (int) (((uint64_t) second * (uint64_t) limit) >> 32);
        step();
        return value;
    }

    uint32_t getFirstWord() const noexcept { return first; }
    uint32_t getSecondWord() const noexcept { return second; }

private:
    void step() noexcept
    {
        first ^= second;
        second += first;
    }

    uint32_t first = defaultFirst;
    uint32_t second = defaultSecond;
};
