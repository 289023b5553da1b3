#pragma once

#include "dsp/voices/TamborelHiHat.h"

/** Closed hi hat (CH): tone corner 10200 Hz at Tone 0.5, release factor 0.004 (Decay 0) to
    0.00032 (Decay 1), output 0.44. */
class TamborelClosedHiHat : public TamborelHiHat
{
public:
    static constexpr Model closedModel { 10200.0, 0.00423837209300238, -2.0269089606884894, -0.00023837209300276788, 0.44 };

    TamborelClosedHiHat (const SampleRateConstants& constantsToUse, const MetalOscillatorBank& bankToUse)
        : TamborelHiHat (constantsToUse, bankToUse, closedModel)
    {
    }
};
