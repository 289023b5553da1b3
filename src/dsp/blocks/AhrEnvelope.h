#pragma once

#include "dsp/blocks/SampleRateConstants.h"

#include <cstdint>

// An envelope with delay, attack, decay, hold and release stages, used by the strips' VCAs and
// the dynamics effect. Each stage is a one-pole step toward a target; the attack aims past the
// top so that it reaches it in finite time.
//
// The owner starts it (start(), or by writing the state itself) and sets the hold and delay
// lengths in samples; the fields stay open to owners that tune the attack target and base.
class AhrEnvelope
{
public:
    enum Stage : int32_t
    {
        idle = 0,
        delayStage = 1,
        attackStage = 2,
        decayStage = 3,
        holdStage = 4,
        releaseStage = 5
    };

    explicit AhrEnvelope (const SampleRateConstants& constants);

    /** Times in ms. A time of 0 makes the stage immediate and keeps the stored time; a negative or
        non-numeric time is taken as 0, since it would make the step run away from its target. */
    void setAttackTime (double ms);
    void setDecayTime (double ms);
    void setReleaseTime (double ms);

    /** Enters the delay stage without touching the value, so that a restart while the envelope
        still sounds continues from where it is. Audio thread. */
    void start() noexcept
    {
        state = delayStage;
        delayCounter = 0.0;
    }

    /** One step. Writes the output into out, except in the idle state without free hold, where
        out is left as it was (owners pass 0). Audio thread. */
    void getNextSample (double& out) noexcept;

    bool isIdle() const noexcept { return state == idle; }

    /** Takes where another envelope stands: its stage, its value and its counters. The step and
        aim of that stage come from this envelope's own times and levels, as if it had entered the
        stage with them. */
    void takeRunningStateFrom (const AhrEnvelope& other) noexcept;

    const SampleRateConstants& constants;
    int32_t state = idle;
    bool decayHeld = false;
    bool freeHold = false;
    double delaySamples = 0.0;
    double attackCoefficient = 0.0;
    double decayCoefficient = 0.0;
    double sustainLevel = 1.0;
    double holdSamples = 0.0;
    double releaseCoefficient = 0.0;
    double level = 1.0;
    double attackTimeMs = 0.0;
    double decayTimeMs = 50.0;
    double holdTimeMs = 0.0;
    double releaseTimeMs = 50.0;
    double delayCounter = 0.0;
    double holdCounter = 0.0;
    double target = 0.0;
    double attackTarget = 2.0;
    double coefficient = 0.0;
    double value = 0.0;
    double decayBase = 0.368;
    double attackBase = 0.736;

private:
    /** The step for a time of ms, stored in storedMs; immediate (1) for a time that is not
        positive, which leaves the stored time as it was. */
    double coefficientFor (double ms, double base, double& storedMs) const;
};
