#pragma once

#include "dsp/blocks/LookupTable.h"

// tanh over -6 .. 6 at 10000 points per unit, the saturation curve of the soft clip and the
// distortion. Reads beyond the range return the end entries, about -+0.99998771.
class TanhTable : public LookupTable
{
public:
    static constexpr int tableSize = 120000;

    TanhTable();

    /** The one table of the process, built on first use (thread-safe) and shared by every clip
        and distortion of every instance. */
    static const TanhTable& shared();
};
