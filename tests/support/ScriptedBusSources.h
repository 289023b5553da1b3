#pragma once

#include "engine/Bus.h"

#include <array>
#include <vector>

namespace TestSupport
{
/** A stand-in for the engine's sources in bus tests: each entry puts one stereo signal into one
    bus at one slot; side chains are given per instrument. */
class ScriptedBusSources : public BusSourceProvider
{
public:
    struct Entry
    {
        int busIndex = 0;
        int slot = 1;
        juce::AudioBuffer<double>* signal = nullptr;
    };

    void addSourcesAt (int busIndex, int slot, juce::AudioBuffer<double>& target, int n) noexcept override
    {
        for (auto& entry : entries)
            if (entry.busIndex == busIndex && entry.slot == slot && entry.signal != nullptr)
                Bus::addInto (target, *entry.signal, n);
    }

    const double* getSideChain (int instrument) const noexcept override
    {
        return instrument >= 0 && instrument < (int) sideChains.size() ? sideChains[(size_t) instrument] : nullptr;
    }

    std::vector<Entry> entries;
    std::array<const double*, 17> sideChains {};
};
} // namespace TestSupport
