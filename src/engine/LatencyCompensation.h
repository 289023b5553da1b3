#pragma once

#include <array>

class Bus;
class BusEffects;
class StereoDelayLine;

/** The engine's latency arithmetic: how much each bus delays from each entry slot, the delays
    every path needs so that all paths leave together, and the strip look-ahead alignment. Pure
    functions of the current settings; the core applies the results to its lines.

    Everything here runs under the core lock, on the audio thread too, and allocates nothing. */
namespace LatencyCompensation
{
constexpr int numInstruments = 17;
constexpr int numTriggers = 3;

/** L(bus, s): samples the bus adds from slot number s (1..5) to its end; T1 and T2: where the
    paths through Bus 1 and through Bus 2 leave (Bus 1 feeds Bus 2). */
struct ChainLatencies
{
    // fromSlot[bus][s], s = 1..5; entries 0 and 6 stay 0.
    std::array<std::array<int, 7>, 2> fromSlot {};
    int t1 = 0;
    int t2 = 0;

    /** L(bus, slot); a slot below 1 counts as 1, one above 5 as the bus's end. */
    int from (int busIndex, int slot) const noexcept;
    /** T(bus): T1 for Bus 1 (index 0), T2 for Bus 2. */
    int total (int busIndex) const noexcept { return busIndex == 0 ? t1 : t2; }
};

ChainLatencies computeChainLatencies (const Bus& bus1, const Bus& bus2, const BusEffects& effects) noexcept;

/** Delays of one source's signals (a trigger has no send). */
struct SourceDelays
{
    int busPath = 0;
    int send = 0;
    int masterPath = 0;
    int individualOutput = 0;
};

/** route 0 Bus 2, 1 Bus 1, 2 Master; sendRoute 0 Bus 2, 1 Bus 1; slots 1..5. */
SourceDelays computeSourceDelays (const ChainLatencies& chains, int masterLatency, int route, int busSlot, int sendRoute, int sendSlot) noexcept;

/** The delays of the buses' own outputs. Every path meets at T2: Bus 1's output (towards the
    master and its own output) waits T2 - T1, and its send waits until it leaves Bus 2 at T2 from
    whatever slot it enters. */
struct BusDelays
{
    int bus1SendPath = 0;
    int bus1SendAlignment = 0;
    int individualOutput = 0;
};

BusDelays computeBusDelays (const ChainLatencies& chains, int masterLatency, int bus1SendSlot) noexcept;

/** What the strip look-ahead alignment needs of one instrument's strip. */
struct StripLookAhead
{
    bool compressorActive = false;
    /** 0 "5ms", 1 "1ms", 2 "Off". */
    int lookAheadChoice = 2;
    int lookAheadSamples = 0;
};

struct StripAlignment
{
    /** A: the largest active look-ahead, reported as part of the latency. */
    int latency = 0;
    std::array<int, numInstruments> instrumentDelay {};
    std::array<bool, numInstruments> instrumentDelayOn {};
    /** Trigger strips never look ahead, so they wait the whole of A. */
    int triggerDelay = 0;
    bool triggerDelayOn = false;
};

StripAlignment computeStripAlignment (const std::array<StripLookAhead, numInstruments>& strips) noexcept;

/** Sets a compensation delay when it fits the line (below its capacity) and differs; returns
    whether it was taken. The write position keeps running, so the line goes on delaying the
    samples it already holds by the new amount instead of replaying stale ones. */
bool applyDelay (StereoDelayLine& line, int delaySamples) noexcept;

/** Line capacity that holds the longest path at this rate: baseCapacity holds every path up to
    192 kHz, and every latency grows at most in proportion to the rate. */
int capacityForRate (int baseCapacity, double sampleRate) noexcept;
} // namespace LatencyCompensation
