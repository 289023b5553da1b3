/*
 * Turns the editor's mixer clicks into parameter changes on DrumMachineParameterManager. A mute or
 * solo switch is toggled either alone or exclusively across all instruments, and each change is
 * wrapped in a host gesture. Each bus's effect order is one integer parameter whose five decimal
 * digits, most significant first, hold the effect ids of slots 0..4. splitFxOrder and joinFxOrder
 * convert between that integer and a digit array, and the slot queries, moves and swaps read,
 * rearrange and write it back.
 */
#include "engine/DrumMachineParameterManager.h"

// The drum-machine editor's mixer clicks: mute and solo switches, and the order of the effects
// in the two buses. All run on the message thread.

void splitFxOrder (int value, int digits[5]) noexcept
{
    // Example: 31402 gives {3, 1, 4, 0, 2}. Digits above the fifth are dropped, and each slot can
    // hold only an id from 0 to 9.
    digits[0] = value / 10000 % 10;
    digits[1] = value / 1000 % 10;
    digits[2] = value / 100 % 10;
    digits[3] = value / 10 % 10;
    digits[4] = value % 10;
}

namespace
{
// Inverse of splitFxOrder for digits 0..9: {3, 1, 4, 0, 2} becomes 31402. An id 0 in slot 0 still
// round-trips, because the split reads fixed digit positions.
int joinFxOrder (const int digits[5]) noexcept
{
    return digits[0] * 10000 + digits[1] * 1000 + digits[2] * 100 + digits[3] * 10 + digits[4];
}
} // namespace

//==================================================================================================
// Mute and solo

void DrumMachineParameterManager::setWithGesture (Parameter& parameter, bool value)
{
    // The begin and end calls bracket the single set, so the host sees one gesture per switch.
    parameter.beginChangeGesture();
    parameter.setBoolValue (value, true);
    parameter.endChangeGesture();
}

void DrumMachineParameterManager::toggleSwitch (int instrument, bool mute, bool exclusive)
{
    // An instrument index out of range does nothing.
    if (! juce::isPositiveAndBelow (instrument, numInstruments))
        return;
    // Each pair holds the mute switch first and the solo switch second; either may be null, and a
    // null switch is skipped.
    const auto switchOf = [this, mute] (int t) -> StateParameter*
    {
        const auto& pair = instrumentMuteSolo[(size_t) t];
        return mute ? pair.first : pair.second;
    };
    auto* own = switchOf (instrument);
    if (own == nullptr)
        return;

    if (! exclusive)
    {
        setWithGesture (*own, ! own->getBoolValue());
        return;
    }

    bool othersOn = false;
    for (int t = 0; t < numInstruments; ++t)
        if (t != instrument && switchOf (t) != nullptr && switchOf (t)->getBoolValue())
            othersOn = true;

    // The only one on: every switch goes off. Otherwise this one alone goes on.
    const bool ownTarget = ! (own->getBoolValue() && ! othersOn);
    // Example with solo: if 3 is the only one on, it goes off; if 3 and 5 are on, 3 stays on and 5
    // goes off; if 3 is off, it goes on and every other solo goes off. Switches already at their
    // target are not set again, so they send no gesture.
    for (int t = 0; t < numInstruments; ++t)
    {
        auto* parameter = switchOf (t);
        const bool target = t == instrument ? ownTarget : false;
        if (parameter != nullptr && parameter->getBoolValue() != target)
            setWithGesture (*parameter, target);
    }
}

// Mute toggles alone on a plain click and acts exclusively with the modifier; solo works the other
// way round.
void DrumMachineParameterManager::toggleMute (int instrument, bool modifier)
{
    toggleSwitch (instrument, true, modifier);
}

void DrumMachineParameterManager::toggleSolo (int instrument, bool modifier)
{
    toggleSwitch (instrument, false, ! modifier);
}

//==================================================================================================
// Effect order

IntParameter* DrumMachineParameterManager::fxOrderParameter (int bus) const noexcept
{
    // Buses 0 and 1 map to their order parameters; any other index gives null, which each caller
    // turns into -1 or no change.
    if (bus == 0)
        return bus1FxOrder;
    if (bus == 1)
        return bus2FxOrder;
    return nullptr;
}

int DrumMachineParameterManager::getFxAtSlot (int bus, int slot) const
{
    const auto* order = fxOrderParameter (bus);
    if (order == nullptr || ! juce::isPositiveAndBelow (slot, numFxSlots))
        return -1;
    int digits[numFxSlots];
    splitFxOrder (order->getIntValue(), digits);
    return digits[slot];
}

int DrumMachineParameterManager::findFxSlot (int bus, int fxId) const
{
    const auto* order = fxOrderParameter (bus);
    if (order == nullptr)
        return -1;
    int digits[numFxSlots];
    splitFxOrder (order->getIntValue(), digits);
    for (int slot = 0; slot < numFxSlots; ++slot)
        if (digits[slot] == fxId)
            return slot;
    return -1;
}

void DrumMachineParameterManager::moveFxToSlot (int bus, int fxId, int slot)
{
    auto* order = fxOrderParameter (bus);
    // from is the first slot holding fxId, or -1 when the id is absent, so moving an id that is
    // not in the bus does nothing.
    const int from = findFxSlot (bus, fxId);
    if (order == nullptr || from < 0 || ! juce::isPositiveAndBelow (slot, numFxSlots) || from == slot)
        return;

    int digits[numFxSlots];
    splitFxOrder (order->getIntValue(), digits);
    // The moved id travels by neighbour exchanges: the ids between shift one slot towards `from`.
    for (int s = from; s < slot; ++s)
        std::swap (digits[s], digits[s + 1]);
    // Examples for 31402: moving id 3 from slot 0 to slot 2 gives 14302, and moving id 2 from slot
    // 4 to slot 1 gives 32140.
    for (int s = from; s > slot; --s)
        std::swap (digits[s], digits[s - 1]);
    order->setIntValue (joinFxOrder (digits), true);
}

void DrumMachineParameterManager::swapFxBetweenBuses (int bus1Slot, int bus2Slot)
{
    if (bus1FxOrder == nullptr || bus2FxOrder == nullptr || ! juce::isPositiveAndBelow (bus1Slot, numFxSlots)
        || ! juce::isPositiveAndBelow (bus2Slot, numFxSlots))
        return;

    int first[numFxSlots], second[numFxSlots];
    splitFxOrder (bus1FxOrder->getIntValue(), first);
    splitFxOrder (bus2FxOrder->getIntValue(), second);
    // One id trades places between the buses. For example, bus 1 at 31402 slot 0 and bus 2 at
    // 56789 slot 2 become 71402 and 56389, and the selected inserts become 7 and 3.
    std::swap (first[bus1Slot], second[bus2Slot]);
    bus1FxOrder->setIntValue (joinFxOrder (first), true);
    bus2FxOrder->setIntValue (joinFxOrder (second), true);

    if (auto* selected = getParameter (selectedInsertBus1Index))
        selected->setIntValue (first[bus1Slot], true);
    if (auto* selected = getParameter (selectedInsertBus2Index))
        selected->setIntValue (second[bus2Slot], true);
}
