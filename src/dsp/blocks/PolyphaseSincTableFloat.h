#pragma once

#include <cstdint>
#include <vector>

// Single-precision windowed-sinc interpolation kernels: phases x taps values of a sinc that
// crosses zero every `phases` entries, under a four-term Blackman-Harris window. The rearranged
// form lays each phase's taps out in reverse, ready for a dot product with a window of samples
// oldest first. Built once; reading allocates nothing.
class PolyphaseSincTableFloat
{
public:
    PolyphaseSincTableFloat (int phases, int taps);

    int getPhases() const noexcept { return phases; }
    int getTaps() const noexcept { return taps; }

    /** phases x taps values; raw[p + t x phases] is tap t of phase p. */
    const float* getRaw() const noexcept { return raw.data(); }
    /** rearranged[p x taps + (taps - 1 - t)] = raw[p + t x phases]. */
    const float* getRearranged() const noexcept { return rearranged.data(); }

private:
    int32_t phases, taps;
    std::vector<float> raw, rearranged;
};
