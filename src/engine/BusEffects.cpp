#include "engine/BusEffects.h"

BusEffects::BusEffects (const SampleRateConstants& constants, const MeterScale& meterScale)
    : eq1 (constants),
      eq2 (constants),
      dynamics1 (constants),
      dynamics2 (constants),
      distortion (constants),
      delay (constants),
      reverb (constants),
      filter (constants),
      chorus (constants),
      bitCrusher (constants)
{
    for (auto& meter : meters)
        meter = std::make_unique<LevelMeter> (constants, meterScale);
}

void BusEffects::prepare (bool sampleRateChanged)
{
    reverb.reset (sampleRateChanged);
    if (sampleRateChanged)
    {
        delay.reset();
        distortion.prepare();
        eq1.prepare();
        eq2.prepare();
        dynamics1.reset();
        dynamics2.reset();
        filter.prepare();
        chorus.prepare();
        bitCrusher.prepare (true);
    }
    delay.clearLines();
    eq1.reset();
    eq2.reset();
}

void BusEffects::setActive (int fxId, bool shouldBeActive) noexcept
{
    if (isValidFx (fxId))
        fxActive[(size_t) fxId] = shouldBeActive;
}

void BusEffects::process (int fxId, double* left, double* right, int n, const double* sideChain) noexcept
{
    switch (fxId)
    {
        case distortionFx: distortion.process (left, right, n); break;
        case eq1Fx: eq1.process (left, right, n); break;
        case eq2Fx: eq2.process (left, right, n); break;
        case delayFx: delay.process (left, right, n); break;
        case reverbFx: reverb.process (left, right, n); break;
        case chorusFx: chorus.process (left, right, n); break;
        case bitCrusherFx: bitCrusher.process (left, right, n); break;
        case dynamics1Fx:
        case dynamics2Fx:
        {
            auto& dynamics = fxId == dynamics1Fx ? dynamics1 : dynamics2;
            for (int i = 0; i < n; ++i)
                dynamics.process (left[i], right[i], sideChain != nullptr ? sideChain[i] : 0.0);
            break;
        }
        case filterFx: filter.process (left, right, n); break;
        default: break;
    }
}

void BusEffects::updateMeters (int fxId, const double* left, const double* right, int n) noexcept
{
    if (! isValidFx (fxId))
        return;
    auto& meterLeft = *meters[(size_t) (2 * fxId)];
    auto& meterRight = *meters[(size_t) (2 * fxId + 1)];
    LevelMeter::updatePair (meterLeft, left, meterRight, right, n);
}

void BusEffects::publishMeters() noexcept
{
    for (auto& meter : meters)
        meter->publish();
}

double BusEffects::getMeterValue (int meterIndex) const noexcept
{
    return meterIndex >= 0 && meterIndex < (int) meters.size() ? meters[(size_t) meterIndex]->getPublished() : 0.0;
}

int BusEffects::getLatencySamples (int fxId) const noexcept
{
    if (! isActive (fxId))
        return 0;
    switch (fxId)
    {
        case reverbFx: return reverb.getLatencySamples();
        case bitCrusherFx: return bitCrusher.getLatency();
        case dynamics1Fx: return dynamics1.getLatencySamples();
        case dynamics2Fx: return dynamics2.getLatencySamples();
        default: return 0;
    }
}

void BusEffects::settleSmoothedValues() noexcept
{
    eq1.settleSmoothedValues();
    eq2.settleSmoothedValues();
    dynamics1.settleSmoothedValues();
    dynamics2.settleSmoothedValues();
    distortion.settleSmoothedValues();
    delay.settleSmoothedValues();
    reverb.settleSmoothedValues();
    filter.settleSmoothedValues();
    chorus.settleSmoothedValues();
    bitCrusher.settleSmoothedValues();
}

bool BusEffects::hasRingingTail() const noexcept
{
    return reverb.isRinging() || delay.isRinging();
}

Dynamics* BusEffects::getDynamics (int fxId) noexcept
{
    return fxId == dynamics1Fx ? &dynamics1 : (fxId == dynamics2Fx ? &dynamics2 : nullptr);
}

const Dynamics* BusEffects::getDynamics (int fxId) const noexcept
{
    return fxId == dynamics1Fx ? &dynamics1 : (fxId == dynamics2Fx ? &dynamics2 : nullptr);
}
