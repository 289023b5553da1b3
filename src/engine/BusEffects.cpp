#include "engine/BusEffects.h"

#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>

namespace
{
/** What a filter's memory holds of a note past its last sound above the silence threshold, and
    past the Dynamics' longest look-ahead (5 ms): every effect's memory has this much besides its
    lines. */
constexpr double filterMemorySeconds = 0.01;
} // namespace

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
      bitCrusher (constants),
      rateConstants (constants)
{
    asleep.fill (true);
    for (auto& meter : meters)
        meter = std::make_unique<LevelMeter> (constants, meterScale);
}

void BusEffects::prepare (bool sampleRateChanged)
{
    // A prepare is a silence too: every effect takes its settings at the next sound.
    asleep.fill (true);
    ranInChunk.fill (false);
    for (auto& watch : watches)
        watch.standStill();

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
    if (! isValidFx (fxId))
        return;
    const auto fx = (size_t) fxId;
    // A scan stops at the first sound: while sound runs through, it costs a sample.
    const bool inputSounds = SilenceWatch::anySound (left, right, n);
    if (inputSounds && standsStill (fxId))
        settleSmoothedValues (fxId);
    ranInChunk[fx] = true;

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

    watches[fx].follow (inputSounds || SilenceWatch::anySound (left, right, n), n);
    asleep[fx] = isGateClosed (fxId);
}

bool BusEffects::standsStill (int fxId) noexcept
{
    // The memory follows the settings of the moment (a longer echo reaches further back); a quiet
    // that reached the memory in force before a setting lengthened it was kept by
    // beforeSettingChange.
    auto& watch = watches[(size_t) fxId];
    if (asleep[(size_t) fxId])
        return true;
    if (! watch.isQuiet()) // sound ran through in the last chunk: the memory need not be asked
        return false;
    watch.setHoldSamples (memorySamples (fxId));
    return watch.hasStoodStill();
}

bool BusEffects::isGateClosed (int fxId) const noexcept
{
    switch (fxId)
    {
        case eq1Fx: return ! eq1.isGateOpen();
        case eq2Fx: return ! eq2.isGateOpen();
        case delayFx: return ! delay.isRinging();
        case reverbFx: return ! reverb.isRinging();
        case chorusFx: return ! chorus.isGateOpen();
        case bitCrusherFx: return ! bitCrusher.isGateOpen();
        case filterFx: return ! filter.isGateOpen();
        default: return false; // the Distortion and the Dynamics have no gate
    }
}

int BusEffects::memorySamples (int fxId) const noexcept
{
    const int filterMemory = (int) std::ceil (filterMemorySeconds * rateConstants.sampleRate);
    switch (fxId)
    {
        case delayFx: return delay.getMemorySamples() + filterMemory;
        case reverbFx: return reverb.getMemorySamples() + filterMemory;
        case chorusFx: return Chorus::lineLength + filterMemory;
        case bitCrusherFx: return bitCrusher.getLatency() + filterMemory;
        default: return filterMemory;
    }
}

void BusEffects::beforeSettingChange (int fxId) noexcept
{
    if (! isValidFx (fxId))
        return;
    // Asleep it stands still anyway; a chunk that sounded has counted no quiet. Else the memory is
    // asked once per setting, never per chunk.
    auto& watch = watches[(size_t) fxId];
    if (asleep[(size_t) fxId] || ! watch.isQuiet())
        return;
    watch.setHoldSamples (memorySamples (fxId));
    watch.keepStandingStill();
}

void BusEffects::setHostTempo (double beatsPerMinute) noexcept
{
    // Hosts report the tempo with every block: only a new one is a setting.
    if (beatsPerMinute != hostTempo)
    {
        beforeSettingChange (delayFx);
        hostTempo = beatsPerMinute;
    }
    delay.setTempo (beatsPerMinute);
    filter.setTempo (beatsPerMinute);
}

void BusEffects::endChunk() noexcept
{
    for (size_t fx = 0; fx < ranInChunk.size(); ++fx)
    {
        if (! ranInChunk[fx])
        {
            asleep[fx] = true;
            watches[fx].standStill();
        }
        ranInChunk[fx] = false;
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
    for (int fx = 0; fx < numFx; ++fx)
        settleSmoothedValues (fx);
}

void BusEffects::settleSmoothedValues (int fxId) noexcept
{
    switch (fxId)
    {
        case distortionFx: distortion.settleSmoothedValues(); break;
        case eq1Fx: eq1.settleSmoothedValues(); break;
        case eq2Fx: eq2.settleSmoothedValues(); break;
        case delayFx: delay.settleSmoothedValues(); break;
        case reverbFx: reverb.settleSmoothedValues(); break;
        case chorusFx: chorus.settleSmoothedValues(); break;
        case bitCrusherFx: bitCrusher.settleSmoothedValues(); break;
        case dynamics1Fx: dynamics1.settleSmoothedValues(); break;
        case dynamics2Fx: dynamics2.settleSmoothedValues(); break;
        case filterFx: filter.settleSmoothedValues(); break;
        default: break;
    }
}

Dynamics* BusEffects::getDynamics (int fxId) noexcept
{
    return fxId == dynamics1Fx ? &dynamics1 : (fxId == dynamics2Fx ? &dynamics2 : nullptr);
}

const Dynamics* BusEffects::getDynamics (int fxId) const noexcept
{
    return fxId == dynamics1Fx ? &dynamics1 : (fxId == dynamics2Fx ? &dynamics2 : nullptr);
}
