#pragma once

#include <vector>

/** Double-precision windowed-sinc table of phases x taps values, for fractional-delay reads of
    high accuracy (the Bit Crusher takes every reduced-rate sample through it). Built once at
    construction; reading allocates nothing. */
class PolyphaseSincTable
{
public:
    PolyphaseSincTable (int phases, int taps);

    int getPhases() const noexcept { return phases; }
    int getTaps() const noexcept { return taps; }

    /** The windowed sinc, phases x taps values, followed by one guard entry of 0: phase p of
        tap k is raw[p + phases x k], and a phase equal to the phase count (a fraction of exactly
        1) then reads the next tap's phase 0, with the guard standing in for the tap past the
        last, where the window is 0 anyway. */
    const double* getRaw() const noexcept { return raw.data(); }

    /** rearranged[p x taps + (taps - 1 - t)] = raw[p + t x phases]: each phase's taps in
        reverse, ready for a window of samples oldest first. p runs up to the phase count: the
        last row is what a fraction of exactly 1 reads from raw, guard included, in a row instead
        of a phase count apart. */
    const double* getRearranged() const noexcept { return rearranged.data(); }

private:
    int phases, taps;
    std::vector<double> raw, rearranged;
};
