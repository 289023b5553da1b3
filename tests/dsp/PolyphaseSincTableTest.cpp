#include <gtest/gtest.h>

#include "dsp/PolyphaseSincTable.h"

#include <cmath>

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
            EXPECT_EQ (rearranged[p * 16 + 15 - t], raw[p + 4 * t]);
}

TEST (PolyphaseSincTable, FractionOfOneReadsTheNextTapsPhaseZero)
{
    // Phase index = phase count reads raw[phases x (k + 1)] for tap k; for the last tap that is
    // the guard entry, so the read stays inside the table and adds nothing.
    const PolyphaseSincTable table (16384, 32);
    const double* raw = table.getRaw();
    EXPECT_EQ (raw[16384 + 16384 * 31], 0.0);
}
