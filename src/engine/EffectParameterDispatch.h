#pragma once

#include <array>

class Bus;
class BusEffects;
class MasterBusProcessor;
class Parameter;

/** The engine's table for the master-bus, bus, effect and quality parameters (indices 114..332):
    reads each value the way its row says and hands it to the effect's setter, which takes it in
    its own form (normalised, plain or list item), so each value is converted exactly once. What
    must be recomputed after a row is returned; the core does that.

    Runs under the core lock, also on the audio thread (MIDI control, automation): it allocates
    nothing and looks nothing up. */
class EffectParameterDispatch
{
public:
    enum Recompute : int
    {
        nothing = 0,
        /** Bus totals, the Bus 1 send path and every source's delays. */
        busChains = 1,
        /** Bus 1's send path only. */
        busSendPath = 2,
        /** Master latency, then every source's delays. */
        masterLatency = 4,
        /** Which instruments keep a side-chain signal. */
        sideChainSources = 8
    };

    static constexpr int firstIndex = 114;
    static constexpr int lastIndex = 332;

    EffectParameterDispatch (std::array<Bus, 2>& buses, BusEffects& effects, MasterBusProcessor& masterBus) noexcept;

    /** Applies the row of index (nothing when it has none) and says what to recompute. */
    int apply (int index, const Parameter& parameter) noexcept;

private:
    int applyMasterBus (int index, const Parameter& p) noexcept;
    int applyBuses (int index, const Parameter& p) noexcept;
    void applyDistortion (int index, const Parameter& p) noexcept;
    void applyEqualizer (int index, const Parameter& p) noexcept;
    void applyDelay (int index, const Parameter& p) noexcept;
    int applyReverb (int index, const Parameter& p) noexcept;
    void applyChorus (int index, const Parameter& p) noexcept;
    int applyBitCrusher (int index, const Parameter& p) noexcept;
    int applyDynamics (int index, const Parameter& p) noexcept;
    void applyFilter (int index, const Parameter& p) noexcept;

    std::array<Bus, 2>& buses;
    BusEffects& effects;
    MasterBusProcessor& masterBus;
};
