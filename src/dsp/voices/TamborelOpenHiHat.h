#pragma once

#include "dsp/voices/TamborelHiHat.h"

/** Open hi hat (OH): tone corner 8840 Hz at Tone 0.5, release factor 0.00032 (Decay 0) to
    0.00006 (Decay 1), output 0.22. */
class TamborelOpenHiHat : public TamborelHiHat
{
public:
    static constexpr Model openModel { 8840.0, 0.0002688888888889135, -3.409496184475471, 0.000051111111111394885, 0.22 };

    TamborelOpenHiHat (const SampleRateConstants& constantsToUse, const MetalOscillatorBank& bankToUse)
        : TamborelHiHat (constantsToUse, bankToUse, openModel)
    {
    }
};
