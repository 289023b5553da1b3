#include "dsp/blocks/MeterScale.h"

#include <algorithm>
#include <cmath>

MeterScale::MeterScale (const double topLevelDb) : scale (std::pow (10.0, topLevelDb / 20.0))
{
    // The scale spans 24 dB below the top. A top at or below -24 dB leaves no span to divide by;
    // such a meter shows full as soon as the signal reaches -24 dB.
    const double span = topLevelDb + 24.0;
    for (int i = 0; i < size; ++i)
    {
        const double d = std::abs ((i - 128) / 128.0) * scale;
        const double levelDb = d <= 1e-16 ? -320.0 : 20.0 * std::log10 (d);
        const double position = span > 0.0 ? (levelDb + 24.0) / span : (levelDb >= -24.0 ? 1.0 : 0.0);
        table[(size_t) i] = std::clamp (position, 0.0, 1.0);
    }
}
