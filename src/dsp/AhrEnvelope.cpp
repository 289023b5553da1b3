#include "dsp/AhrEnvelope.h"

#include <cmath>

namespace
{
// The attack stops at 0.99 of the way; this lifts that point to full scale.
constexpr double attackOutputScale = 1.01010101;
// 2^-24: below this a releasing envelope is inaudible in any output format.
constexpr double releaseFloor = 5.960464478e-08;
} // namespace

AhrEnvelope::AhrEnvelope (const SampleRateConstants& rateConstants) : constants (rateConstants) {}

double AhrEnvelope::coefficientFor (const double ms, const double base) const
{
    // After ms milliseconds a step with this coefficient has covered all but the fraction base.
    return 1.0 - std::pow (base, 1.0 / (ms * constants.samplesPerMs));
}

void AhrEnvelope::setAttackTime (const double ms)
{
    if (ms > 0.0)
    {
        attackTimeMs = ms;
        attackCoefficient = coefficientFor (ms, attackBase);
    }
    else
    {
        attackCoefficient = 1.0;
    }
}

void AhrEnvelope::setDecayTime (const double ms)
{
    if (ms > 0.0)
    {
        decayTimeMs = ms;
        decayCoefficient = coefficientFor (ms, decayBase);
    }
    else
    {
        decayCoefficient = 1.0;
    }
}

void AhrEnvelope::setReleaseTime (const double ms)
{
    if (ms > 0.0)
    {
        releaseTimeMs = ms;
        releaseCoefficient = coefficientFor (ms, decayBase);
    }
    else
    {
        releaseCoefficient = 1.0;
    }
}

void AhrEnvelope::getNextSample (double& out) noexcept
{
    // The stages run in order within one call, so a stage entered here is served at once.
    if (state == delayStage)
    {
        delayCounter += 1.0;
        if (delayCounter >= delaySamples)
        {
            coefficient = attackCoefficient;
            target = attackTarget;
            state = attackStage;
        }
        out = 0.0;
    }

    if (state != delayStage && state != holdStage)
        value -= (value - target) * coefficient;

    if (state == attackStage)
    {
        if (value >= 0.99)
        {
            state = decayStage;
            value = 1.0;
            target = sustainLevel;
            coefficient = decayCoefficient;
        }
        out = value * attackOutputScale * level;
    }

    if (state == decayStage)
    {
        if (! (value - 0.01 >= sustainLevel || decayHeld))
        {
            value = sustainLevel;
            state = holdStage;
            holdCounter = 0.0;
        }
        out = value * level;
    }

    if (state == holdStage || freeHold)
    {
        if (holdCounter >= holdSamples)
        {
            state = releaseStage;
            coefficient = releaseCoefficient;
            target = 0.0;
        }
        else
        {
            holdCounter += 1.0;
        }
        out = value * level;
    }

    if (state == releaseStage)
    {
        out = level * value;
        if (std::abs (out) < releaseFloor)
        {
            state = idle;
            value = 0.0;
            target = 0.0;
        }
    }
}
