#include "dsp/effects/Dynamics.h"

#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int mixValue = 0;
constexpr int vcaGainValue = 1;
} // namespace

Dynamics::Dynamics (const SampleRateConstants& sampleRateConstants)
    : compressor (sampleRateConstants),
      constants (sampleRateConstants),
      smoother (sampleRateConstants, 2),
      dryDelay (std::make_unique<StereoDelayLine> (dryDelayCapacity)),
      envelope (sampleRateConstants)
{
    envelope.attackTarget = 1.5;
    envelope.attackBase = 1.5 * 0.368;
    envelope.level = modulation;
}

Dynamics::~Dynamics() = default;

void Dynamics::reset()
{
    // A look-ahead change arrives while audio runs; the lines must already hold the longest.
    compressor.reserveLookAheadTime (longestLookAheadSeconds);
    compressor.reset();
    smoother.prepare();
    smoother.takeAllTargets();

    // The compressor has re-derived its look-ahead for the new rate; the dry path must carry the
    // same delay or the mix combs. Grow the line here, outside processing, when 5 ms no longer fits.
    const auto longest = (int) (longestLookAheadSeconds * constants.sampleRate) + 1;
    if (dryDelay->getCapacity() <= longest)
        dryDelay = std::make_unique<StereoDelayLine> (longest + 1);
    dryDelay->clear();
    alignDryDelay();

    envelope.setAttackTime (envelope.attackTimeMs);
    envelope.setDecayTime (envelope.decayTimeMs);
    envelope.setReleaseTime (envelope.releaseTimeMs);
    envelope.holdSamples = envelope.holdTimeMs * constants.samplesPerMs;
}

void Dynamics::alignDryDelay()
{
    // The write position keeps running, as it does in the compressor's look-ahead line: both then
    // read the input D samples back from the next sample on. Restarting it at 0 would mix stale
    // dry samples with the wet ones for D samples.
    const auto delay = compressor.getLookAheadSamples();
    if (delay >= dryDelay->getCapacity())
        dryDelay = std::make_unique<StereoDelayLine> (delay + 1);
    if (delay != dryDelay->getDelay())
        dryDelay->setDelay (delay);
}

int Dynamics::getLatencySamples() const noexcept
{
    return mode == compressorMode ? compressor.getLookAheadSamples() : 0;
}

void Dynamics::setMode (int modeIndex)
{
    mode = modeIndex;
    compressor.reset();
}

int Dynamics::setLookAhead (int lookAheadIndex)
{
    const double seconds = lookAheadIndex == 0 ? 0.005 : (lookAheadIndex == 1 ? 0.001 : 0.0);
    compressor.setLookAheadTime (seconds);
    alignDryDelay();
    return compressor.getLookAheadSamples();
}

void Dynamics::setThreshold (double dB)
{
    if (std::isfinite (dB))
        compressor.setThreshold (dB);
}

void Dynamics::setRatio (double ratio)
{
    // Below 1 the compressor's gain-table index would turn negative; the parameter starts at 1.
    if (! std::isnan (ratio))
        compressor.setRatio (std::max (ratio, 1.0));
}

void Dynamics::setAttack (double ms)
{
    if (std::isfinite (ms))
        compressor.setAttackTime (std::max (ms, 0.0));
}

void Dynamics::setHold (double ms)
{
    if (std::isfinite (ms))
        compressor.setHoldTime (std::max (ms, 0.0));
}

void Dynamics::setRelease (double ms)
{
    if (std::isfinite (ms))
        compressor.setReleaseTime (std::max (ms, 0.0));
}

void Dynamics::setMakeUp (double dB) noexcept
{
    const auto gain = std::pow (10.0, dB / 20.0);
    if (std::isfinite (gain))
        compressor.setMakeUpTarget (gain);
}

void Dynamics::setMix (double normalised) noexcept
{
    if (std::isfinite (normalised))
        smoother.setTarget (mixValue, normalised);
}

void Dynamics::setTrigger (int slot, int enumIndex) noexcept
{
    if (slot >= 0 && slot < 3)
        triggerInstruments[(size_t) slot] = enumIndex - 1;
}

int Dynamics::getTriggerInstrument (int slot) const noexcept
{
    return slot >= 0 && slot < 3 ? triggerInstruments[(size_t) slot] : -1;
}

bool Dynamics::isTriggeredBy (int instrument) const noexcept
{
    return instrument >= 0
           && std::find (triggerInstruments.begin(), triggerInstruments.end(), instrument) != triggerInstruments.end();
}

void Dynamics::setVcaAttack (double ms)
{
    envelope.setAttackTime (std::max (ms, 0.0));
}

void Dynamics::setVcaHold (double ms) noexcept
{
    if (! std::isfinite (ms))
        return;
    envelope.holdTimeMs = ms;
    envelope.holdSamples = ms * constants.samplesPerMs;
}

void Dynamics::setVcaRelease (double ms)
{
    envelope.setReleaseTime (std::max (ms, 0.0));
}

void Dynamics::setModulation (double normalised) noexcept
{
    if (! std::isfinite (normalised))
        return;
    modulation = 2.0 * normalised - 1.0;
    envelope.level = modulation;
}

void Dynamics::setVcaGain (double normalised) noexcept
{
    if (std::isfinite (normalised))
        smoother.setTarget (vcaGainValue, 4.0 * normalised * normalised);
}

void Dynamics::process (double& left, double& right, double sideChain) noexcept
{
    // A non-finite sample would stay in the compressor's lines and envelope for good.
    if (! std::isfinite (left))
        left = 0.0;
    if (! std::isfinite (right))
        right = 0.0;
    if (! std::isfinite (sideChain))
        sideChain = 0.0;

    const auto mix = smoother.advance (mixValue);
    const auto vcaGain = smoother.advance (vcaGainValue);

    if (mode == compressorMode)
    {
        double dryLeft = left, dryRight = right;
        dryDelay->process (&dryLeft, &dryRight, 1);
        const double keyLeft = sideChainActive ? sideChain : left;
        const double keyRight = sideChainActive ? sideChain : right;
        compressor.processSample (&left, &right, &keyLeft, &keyRight);
        left = dryLeft + (left - dryLeft) * mix;
        right = dryRight + (right - dryRight) * mix;
        return;
    }

    double e = 0.0;
    envelope.getNextSample (e);
    const double g = modulation >= 0.0 ? e + (1.0 - modulation) : e + 1.0;
    left = left * g * vcaGain;
    right = right * g * vcaGain;
}
