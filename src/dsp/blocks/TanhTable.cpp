/*
 * Builds the shared tanh lookup table once, on first call, for all callers.
 */
#include "dsp/blocks/TanhTable.h"

#include <cmath>

TanhTable::TanhTable()
    : LookupTable (tableSize, 10000.0, -6.0, 6.0, [] (double x) { return std::tanh (x); })
{
}

const TanhTable& TanhTable::shared()
{
    static const TanhTable table;
    return table;
}
