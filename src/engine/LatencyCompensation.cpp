/*
 * Computes the delays that make every signal path leave together, based on the latency of each
 * bus's effect slots. computeChainLatencies builds a per-bus table of latencies from each slot to
 * the bus end. computeSourceDelays and computeBusDelays then subtract entries of that table from
 * the bus totals. computeStripAlignment handles compressor look-ahead on its own. applyDelay and
 * capacityForRate fit the results to delay lines.
 */
#include "engine/LatencyCompensation.h"

#include "dsp/blocks/StereoDelayLine.h"
#include "engine/Bus.h"
#include "engine/BusEffects.h"

#include <algorithm>
#include <cmath>

namespace LatencyCompensation
{
int ChainLatencies::from (int busIndex, int slot) const noexcept
{
    // A bus index outside 0..1 is clamped as well, so any value reads one of the two tables.
    const auto& table = fromSlot[(size_t) std::clamp (busIndex, 0, 1)];
    return table[(size_t) std::clamp (slot, 1, 6)];
}

ChainLatencies computeChainLatencies (const Bus& bus1, const Bus& bus2, const BusEffects& effects) noexcept
{
    ChainLatencies chains;
    const Bus* buses[2] { &bus1, &bus2 };
    for (size_t b = 0; b < 2; ++b)
    {
        auto& table = chains.fromSlot[b];
        table[6] = 0;
        // The loop walks backwards so that each entry is its own slot's latency plus everything
        // after it. For example, slot latencies 0, 64, 0, 128, 0 give table[5]=0, table[4]=128,
        // table[3]=128, table[2]=192, table[1]=192.
        for (int slot = Bus::numSlots; slot >= 1; --slot)
            table[(size_t) slot] = table[(size_t) slot + 1] + effects.getLatencySamples (buses[b]->getFxAtSlot (slot - 1));
        table[0] = 0;
    }
    chains.t1 = chains.fromSlot[0][1];
    // T2 includes T1 because Bus 1 feeds Bus 2, so a path through both buses carries the latency
    // of both chains.
    chains.t2 = chains.fromSlot[1][1] + chains.t1;
    return chains;
}

SourceDelays computeSourceDelays (const ChainLatencies& chains, int masterLatency, int route, int busSlot, int sendRoute, int sendSlot) noexcept
{
    // Route 2 ("Master") does not use the bus path; its delay is then that of Bus 2, as for route 0.
    const int routeBus = route == 1 ? 0 : 1;
    const int sendBus = sendRoute == 1 ? 0 : 1;
    SourceDelays delays;
    // A source that enters at busSlot skips the slots before it, so it waits for the latency it
    // bypasses. For example, a total of 192 entered at slot 4 (128 remaining) waits 64.
    delays.busPath = chains.total (routeBus) - chains.from (routeBus, busSlot);
    delays.send = chains.total (sendBus) - chains.from (sendBus, sendSlot);
    delays.masterPath = chains.t2;
    // The individual output waits for T2 plus the master's latency, which lines it up with the
    // master output.
    delays.individualOutput = chains.t2 + masterLatency;
    return delays;
}

BusDelays computeBusDelays (const ChainLatencies& chains, int masterLatency, int bus1SendSlot) noexcept
{
    BusDelays delays;
    delays.bus1SendPath = chains.from (1, 1);
    // The send enters Bus 2 at bus1SendSlot, so it waits for the Bus 2 latency it skips compared
    // with entering at slot 1.
    delays.bus1SendAlignment = chains.from (1, 1) - chains.from (1, bus1SendSlot);
    delays.individualOutput = masterLatency;
    return delays;
}

StripAlignment computeStripAlignment (const std::array<StripLookAhead, numInstruments>& strips) noexcept
{
    StripAlignment alignment;
    // When every choice is 2 ("Off"), all fields keep their zeros, whatever lookAheadSamples hold.
    const bool anyLookAhead = std::any_of (strips.begin(), strips.end(), [] (const StripLookAhead& s) { return s.lookAheadChoice != 2; });
    if (! anyLookAhead)
        return alignment;

    std::array<int, numInstruments> own {};
    for (size_t t = 0; t < strips.size(); ++t)
        own[t] = strips[t].compressorActive ? strips[t].lookAheadSamples : 0;
    alignment.latency = *std::max_element (own.begin(), own.end());
    for (size_t t = 0; t < strips.size(); ++t)
    {
        alignment.instrumentDelay[t] = alignment.latency - own[t];
        alignment.instrumentDelayOn[t] = alignment.latency != own[t];
    }
    alignment.triggerDelay = alignment.latency;
    alignment.triggerDelayOn = alignment.latency != 0;
    return alignment;
}

bool applyDelay (StereoDelayLine& line, int delaySamples) noexcept
{
    if (delaySamples < 0 || delaySamples >= line.getCapacity() || delaySamples == line.getDelay())
        return false;
    line.setDelay (delaySamples);
    return true;
}

int capacityForRate (int baseCapacity, double sampleRate) noexcept
{
    constexpr double coveredRate = 192000.0;
    // A rate beyond any converter's is taken at that bound, so the size stays an int.
    constexpr double highestRate = 3072000.0;
    // The negated test sends NaN and any rate up to 192 kHz to the base capacity. For example,
    // base 1000 at 384000 Hz gives 2000.
    if (! (sampleRate > coveredRate))
        return baseCapacity;
    return (int) std::ceil ((double) baseCapacity * std::min (sampleRate, highestRate) / coveredRate);
}
} // namespace LatencyCompensation
