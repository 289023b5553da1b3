#include "dsp/blocks/StateVariableFilter.h"
#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The saturating filters take the band state through the inline tanh instead of the C library's.
// Rendered through the real filter, loud enough to saturate hard, a low-pass, band-pass and bell
// stay within -120 dB of the same filter stepped with the library's tanh (the plain form of the
// step, from the filter's own coefficients).
TEST (StateVariableFilter, SaturatingStepsStayWithinMinus120DbOfTheLibrarysTanh)
{
    struct Case
    {
        int mode;
        double hz, resonance, amplitude;
    };
    const Case cases[] { { StateVariableFilter::lowPass, 800.0, 3.0, 2.0 }, { StateVariableFilter::bandPass, 2500.0, 8.0, 1.0 },
                         { StateVariableFilter::bell, 300.0, 1.0, 4.0 },    { StateVariableFilter::lowPass, 12000.0, 0.0, 0.3 } };
    const auto constants = TestSupport::constantsAt (48000.0);
    for (const auto& c : cases)
    {
        StateVariableFilter filter (constants, 24.0, -24.0);
        filter.setMode (c.mode);
        filter.setGain (2.0);
        filter.reset();
        filter.updateCoefficients (c.hz, c.resonance);
        double dummyLeft = 0.0, dummyRight = 0.0;
        filter.processStereoSaturated (dummyLeft, dummyRight); // the mode is taken at the first sample
        filter.reset();

        const double g = filter.getG(), twoR = filter.getTwoR(), normaliser = filter.getNormaliser(), a = filter.getGain();
        double s1[2] {}, s2[2] {};
        const auto plainStep = [&] (double x, int channel) {
            const double h = (x - (g + twoR) * s1[channel] - s2[channel]) * normaliser;
            const double gh = g * h;
            const double b = gh + s1[channel];
            s1[channel] = std::tanh (b) + gh;
            const double gb = g * b;
            const double l = gb + s2[channel];
            s2[channel] = gb + l;
            switch (c.mode)
            {
                case StateVariableFilter::bandPass: return b;
                case StateVariableFilter::bell: return x + (a * a - 1.0) * twoR * b;
                default: return l;
            }
        };

        const auto left = TestSupport::whiteNoise (48000, 21, (float) c.amplitude);
        const auto right = TestSupport::whiteNoise (48000, 22, (float) c.amplitude);
        double worst = 0.0, peak = 0.0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            double l = left[i], r = right[i];
            filter.processStereoSaturated (l, r);
            const double expectedL = plainStep (left[i], 0), expectedR = plainStep (right[i], 1);
            worst = std::max ({ worst, std::abs (l - expectedL), std::abs (r - expectedR) });
            peak = std::max ({ peak, std::abs (expectedL), std::abs (expectedR) });
        }
        EXPECT_GT (peak, 0.1) << c.mode;
        // The bound: 1e-6 of full scale (-120 dBFS). What it shows is of the order of 1e-15.
        EXPECT_LT (worst, 1.0e-6) << c.mode << ' ' << c.hz;
        std::printf ("mode %d at %.0f Hz: largest difference %.3g (%.1f dBFS), peak %.3f\n", c.mode, c.hz, worst,
                     worst > 0.0 ? 20.0 * std::log10 (worst) : -999.0, peak);
    }
}
