#pragma once

#include <array>
#include <cmath>

// One two-path polyphase IIR half-band stage (two first-order allpass paths; the published
// elliptic design for two coefficients and a transition band of 0.25): used either to double the
// rate of a signal or to halve it again. An upsampling stage followed by a downsampling stage
// leaves the magnitude untouched (the two allpass paths in series on both branches).
//
// Audio thread: no allocation. A non-finite input is taken as 0: both paths are recursive, and one
// NaN would otherwise stay in their state for good.
class HalfBandStage
{
public:
    static constexpr double coefficientA = 0.138024994073021;
    static constexpr double coefficientB = 0.5846832574873193;

    /** Two samples at twice the rate: the path A output first, then the path B output. */
    std::array<double, 2> upsample (double x) noexcept
    {
        if (! std::isfinite (x))
            x = 0.0;
        outputA = coefficientA * (x - outputA) + inputA;
        outputB = coefficientB * (x - outputB) + inputA;
        inputA = x;
        return { outputA, outputB };
    }

    /** One sample from two at twice the rate, in time order. */
    double downsample (double u0, double u1) noexcept
    {
        if (! std::isfinite (u0))
            u0 = 0.0;
        if (! std::isfinite (u1))
            u1 = 0.0;
        outputB = coefficientB * (u0 - outputB) + inputB;
        inputB = u0;
        outputA = coefficientA * (u1 - outputA) + inputA;
        inputA = u1;
        return 0.5 * (outputA + outputB);
    }

private:
    // Upsampling uses inputA as the shared previous input; downsampling keeps one input per path.
    double inputA = 0.0, inputB = 0.0, outputA = 0.0, outputB = 0.0;
};
