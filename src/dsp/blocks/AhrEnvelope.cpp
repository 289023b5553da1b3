#include "dsp/blocks/AhrEnvelope.h"

#include <cmath>

namespace
{
// The attack stops at 0.99 of the way; this lifts that point to full scale.
constexpr double attackOutputScale = 1.01010101;
// 2^-24: below this a releasing envelope is inaudible in any output format.
constexpr double releaseFloor = 5.960464478e-08;
} // namespace

AhrEnvelope::AhrEnvelope (const SampleRateConstants& rateConstants) : constants (rateConstants) {}

double AhrEnvelope::coefficientFor (const double ms, const double base, double& storedMs) const
{
    if (! (ms > 0.0))
        return 1.0;

    storedMs = ms;
    // After ms milliseconds a step with this coefficient has covered all but the fraction base.
    return 1.0 - std::pow (base, 1.0 / (ms * constants.samplesPerMs));
}

void AhrEnvelope::setAttackTime (const double ms)
{
    attackCoefficient = coefficientFor (ms, attackBase, attackTimeMs);
}

void AhrEnvelope::setDecayTime (const double ms)
{
    decayCoefficient = coefficientFor (ms, decayBase, decayTimeMs);
}

void AhrEnvelope::setReleaseTime (const double ms)
{
    releaseCoefficient = coefficientFor (ms, decayBase, releaseTimeMs);
}

void AhrEnvelope::takeRunningStateFrom (const AhrEnvelope& other) noexcept
{
    state = other.state;
    value = other.value;
    delayCounter = other.delayCounter;
    holdCounter = other.holdCounter;
    // As the stage's entry in getNextSample sets them; the delay and hold stages set theirs on
    // leaving.
    switch (state)
    {
        case attackStage:
            coefficient = attackCoefficient;
            target = attackTarget;
            break;
        case decayStage:
            coefficient = decayCoefficient;
            target = sustainLevel;
            break;
        case releaseStage:
            coefficient = releaseCoefficient;
            target = 0.0;
            break;
        case idle:
            target = 0.0;
            break;
        default:
            break;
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
