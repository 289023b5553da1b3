#pragma once

#include "dsp/voices/TamborelInstrument.h"

/** Laser gun (LG): a sine whose frequency sweeps down exponentially from a high start towards
    40 Hz while its amplitude decays. A note that follows a sounding one first fades the old
    output out through a short start delay. */
class TamborelLaserGun : public TamborelInstrument
{
public:
    explicit TamborelLaserGun (const SampleRateConstants& constants);

    /** "LG Depth": sweep depth, 0 (a steady 40 Hz) to 1 (starting at 35,090 Hz). */
    void setDepth (double t) noexcept;
    /** "LG Decay": amplitude decay step. */
    void setDecay (double t) noexcept;
    /** "LG Sweep": sweep decay step. */
    void setSweep (double t) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread. */
    void render (int n) override;

private:
    double depthSetting = 0.0, decaySetting = 0.0, sweepSetting = 0.0;
    double depth = 0.0, amplitudeStep = 0.0, sweepStep = 0.0;

    double velocityScale = 0.0;
    double startCounter = 0.0;
    double amplitude = 0.0, sweep = 0.0;
    double phase = 0.0, previousSine = 0.0;
    double output = 0.0, outputStep = 0.0;
};
