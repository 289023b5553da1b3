// The latency values and compensation delays of DrumMachineCore: when each is recomputed and
// which lines take the results. Nothing is recomputed while a preset loads; its end does it once.

#include "engine/DrumMachineCore.h"

using namespace LatencyCompensation;

// Full recompute in dependency order: the two chain latencies and masterLatency come first,
// because recomputeBusSendPath and every source's delays read chains and masterLatency. Strip
// alignment reads neither, so it runs last.
void DrumMachineCore::recomputeAllLatencies() noexcept
{
    if (presetLoading)
        return;
    chains = computeChainLatencies (buses[0], buses[1], effects);
    buses[0].chainLatency = chains.t1;
    buses[1].chainLatency = chains.t2;
    masterLatency = masterBus.getLatencySamples();
    recomputeBusSendPath();
    recomputeEverySourceDelays();
    recomputeStripAlignment();
}

// After a change to the bus chains: the same as recomputeAllLatencies, except that the master
// bus's latency and the strip alignment keep their last values.
void DrumMachineCore::recomputeBusChains() noexcept
{
    if (presetLoading)
        return;
    chains = computeChainLatencies (buses[0], buses[1], effects);
    buses[0].chainLatency = chains.t1;
    buses[1].chainLatency = chains.t2;
    recomputeBusSendPath();
    recomputeEverySourceDelays();
}

// After a change to the master bus: the chains keep their values, and only the paths that add
// masterLatency are redone.
void DrumMachineCore::recomputeMasterLatency() noexcept
{
    if (presetLoading)
        return;
    masterLatency = masterBus.getLatencySamples();
    recomputeBusSendPath();
    recomputeEverySourceDelays();
}

void DrumMachineCore::recomputeBusSendPath() noexcept
{
    if (presetLoading)
        return;
    // Only bus 0 has a send path and a send alignment delay, both computed from its send slot; the
    // individual-output delay is one value written to both buses.
    const auto delays = computeBusDelays (chains, masterLatency, buses[0].getSendSlot());
    applyDelay (buses[0].sendPathDelay, delays.bus1SendPath);
    applyDelay (buses[0].sendAlignmentDelay, delays.bus1SendAlignment);
    for (auto& bus : buses)
        applyDelay (bus.individualOutputDelay, delays.individualOutput);
}

// Shared by instruments and triggers: the route and slots of the source's own strip pick its bus,
// send, master and direct delays. With hasSend false, the send delay line is left untouched.
void DrumMachineCore::applySourceDelays (DrumMachineInstrument& source, bool hasSend) noexcept
{
    const auto& strip = source.strip;
    const auto delays = computeSourceDelays (chains, masterLatency, strip.route, strip.busSlot, strip.sendRoute, strip.sendSlot);
    applyDelay (source.busDelay, delays.busPath);
    if (hasSend)
        applyDelay (source.sendDelay, delays.send);
    applyDelay (source.masterDelay, delays.masterPath);
    applyDelay (source.directDelay, delays.individualOutput);
}

void DrumMachineCore::recomputeInstrumentDelays (int instrument) noexcept
{
    if (presetLoading)
        return;
    // An empty slot has nothing to delay and is skipped.
    if (auto* source = getInstrumentSlot (instrument))
        applySourceDelays (*source, true);
}

void DrumMachineCore::recomputeTriggerDelays (int trigger) noexcept
{
    if (presetLoading || trigger < 0 || trigger >= numTriggers)
        return;
    applySourceDelays (triggers[(size_t) trigger], false);
}

void DrumMachineCore::recomputeEverySourceDelays() noexcept
{
    for (int t = 0; t < numInstruments; ++t)
        recomputeInstrumentDelays (t);
    for (int k = 0; k < numTriggers; ++k)
        recomputeTriggerDelays (k);
}

void DrumMachineCore::recomputeStripAlignment() noexcept
{
    if (presetLoading)
        return;
    // Empty slots stay value-initialised entries in the array passed on.
    std::array<StripLookAhead, numInstruments> strips {};
    for (size_t t = 0; t < instruments.size(); ++t)
    {
        if (instruments[t] == nullptr)
            continue;
        const auto& strip = instruments[t]->strip;
        strips[t] = { strip.compressorActive, strip.lookAheadChoice, strip.getLookAheadSamples() };
    }
    const auto alignment = computeStripAlignment (strips);

    const auto align = [] (ChannelStrip& strip, int delay, bool on) {
        // A delay the compensation line cannot hold leaves the current delay in place, and an
        // unchanged delay is not set again; the on switch is written in every case.
        if (delay < strip.getCompensationCapacity() && delay != strip.getCompensationDelay())
            strip.setCompensationDelay (delay);
        strip.compensationDelayOn = on;
    };
    for (size_t t = 0; t < instruments.size(); ++t)
        if (instruments[t] != nullptr)
            align (instruments[t]->strip, alignment.instrumentDelay[t], alignment.instrumentDelayOn[t]);
    // All three triggers take the same delay and switch.
    for (auto& trigger : triggers)
        align (trigger.strip, alignment.triggerDelay, alignment.triggerDelayOn);
    stripLookAheadLatency = alignment.latency;
}

// Unlike the other recomputes, this one has no preset-load check. An instrument feeds a side chain
// when either dynamics effect is Active, has its side chain on and names this slot as input; for
// example, only dynamics2 Active with side-chain input 4 marks slot 4 alone.
void DrumMachineCore::recomputeSideChainSources() noexcept
{
    for (int t = 0; t < numInstruments; ++t)
    {
        bool feeds = false;
        for (const auto* dynamics : { &effects.dynamics1, &effects.dynamics2 })
        {
            const int fx = dynamics == &effects.dynamics1 ? BusEffects::dynamics1Fx : BusEffects::dynamics2Fx;
            feeds = feeds || (effects.isActive (fx) && dynamics->isSideChainActive() && dynamics->getSideChainInput() == t);
        }
        sideChainSource[(size_t) t] = feeds;
        if (auto* instrument = instruments[(size_t) t])
        {
            instrument->sideChainSource = feeds;
            // setAudible is called again with the unchanged audible value, so it runs with the new
            // sideChainSource flag.
            instrument->setAudible (instrument->audible);
        }
    }
}
