#include <gtest/gtest.h>

#include "dsp/blocks/PolyphaseSincTable.h"
#include "support/SignalChecks.h"

#include <cmath>
#include <vector>

TEST (PolyphaseSincTable, EveryPhaseHasUnitDcGain)
{
    const PolyphaseSincTable table (16384, 32);
    const double* raw = table.getRaw();
    for (int p : { 0, 1, 4096, 8192, 16383 })
    {
        double sum = 0.0;
        for (int k = 0; k < 32; ++k)
            sum += raw[p + 16384 * k];
        // A 32-tap Blackman-Harris windowed sinc passes DC within a few parts in 10^4.
        EXPECT_NEAR (sum, 1.0, 1.0e-3) << p;
    }
}

TEST (PolyphaseSincTable, CentreTapOfTheMiddlePhaseIsTheSincPeak)
{
    const PolyphaseSincTable table (4, 16);
    const double* raw = table.getRaw();
    // x = i - (N - 2) / 2 is 0 at i = 31, where the window is at its peak (close to 1).
    EXPECT_NEAR (raw[31], 1.0, 1.0e-2);
    EXPECT_EQ (raw[63], 0.0); // the last entry is 0 by definition
    EXPECT_EQ (raw[64], 0.0); // the guard entry past the end
    for (int i = 3; i < 63; i += 4) // whole-sample offsets from the centre are sinc zeros
    {
        if (i != 31)
        {
            EXPECT_NEAR (raw[i], 0.0, 1.0e-12) << i;
        }
    }
}

TEST (PolyphaseSincTable, RearrangedHoldsEachPhaseInReverse)
{
    const PolyphaseSincTable table (4, 16);
    const double* raw = table.getRaw();
    const double* rearranged = table.getRearranged();
    for (int p = 0; p < 4; ++p)
        for (int t = 0; t < 16; ++t)
            EXPECT_EQ (TestSupport::bitsOf (rearranged[p * 16 + 15 - t]), TestSupport::bitsOf (raw[p + 4 * t]));
}

// A fraction of exactly 1 (phase = phase count) reads raw[phases + phases x t], the guard entry
// for the last tap; the extra row holds those same values in the same reversed layout.
TEST (PolyphaseSincTable, RearrangedEndsWithTheRowOfAFractionOfOne)
{
    for (const int phases : { 4, 16384 })
    {
        const int taps = phases == 4 ? 16 : 32;
        const PolyphaseSincTable table (phases, taps);
        const double* raw = table.getRaw();
        const double* row = table.getRearranged() + phases * taps;
        for (int t = 0; t < taps; ++t)
            EXPECT_EQ (TestSupport::bitsOf (row[taps - 1 - t]), TestSupport::bitsOf (raw[phases + phases * t])) << phases << ", tap " << t;
        EXPECT_EQ (row[0], 0.0) << "the guard entry";
        EXPECT_NE (row[taps - 2], 0.0) << "a tap inside the window";
    }
}

TEST (PolyphaseSincTable, FractionOfOneReadsTheValueOneSampleFurtherBack)
{
    // A read with the phase index equal to the phase count (a fraction of exactly 1), tap k at
    // raw[phases + phases x k], must give what a fraction of 0 gives one sample further back: the
    // window one sample older. Its last tap lies one past the table; it must add nothing.
    const int phases = 16384, taps = 32;
    const PolyphaseSincTable table (phases, taps);
    const double* raw = table.getRaw();
    std::vector<double> signal ((size_t) taps + 1);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = std::sin (0.7 * (double) i) + 0.3 * std::cos (2.3 * (double) i);

    double atFractionOne = 0.0, oneSampleBack = 0.0;
    for (int k = 0; k < taps; ++k)
    {
        atFractionOne += signal[(size_t) k + 1] * raw[phases + phases * k];
        oneSampleBack += signal[(size_t) k] * raw[phases * k];
    }
    // Tap 0 of phase 0 sits on the window's edge (about 2e-10), which the other read leaves out.
    EXPECT_NEAR (atFractionOne, oneSampleBack, 1.0e-9);
    EXPECT_GT (std::abs (oneSampleBack), 0.1);
}
