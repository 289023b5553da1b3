/*
 * Maps a division index 0..12 to its name and to steps per quarter note, and a modifier 0..2 to
 * its factor; StepRate::set multiplies the two into the atomic steps per beat and recomputes it
 * whenever either input changes.
 */
#include "engine/StepRate.h"

namespace
{
constexpr int divisionCount = 13;
constexpr const char* divisionNames[divisionCount] = { "64/1", "32/1", "16/1", "8/1", "4/1", "2/1", "1/1",
                                                       "1/2",  "1/4",  "1/8",  "1/16", "1/32", "1/64" };
} // namespace

juce::String divisionName (const int index)
{
    if (index < 0 || index >= divisionCount)
        return {};
    return divisionNames[index];
}

double stepsPerQuarterForDivision (const int index)
{
    if (index < 0 || index >= divisionCount)
        return 0.0;
    // Index 8 gives 2^0 = 1 step per quarter note; index 10 gives 4, and index 0 gives 1/256.
    return std::ldexp (1.0, index - 8);
}

double rateModifierFactor (const int modifier)
{
    switch (modifier)
    {
        case 0: return 1.0;
        case 1: return 2.0 / 3.0;
        case 2: return 1.5;
        default: return 0.0;
    }
}

bool StepRate::set (const int newDivision, const int newModifier) noexcept
{
    bool changed = false;
    if (newDivision != division)
    {
        division = newDivision;
        baseStepsPerQuarter = stepsPerQuarterForDivision (newDivision);
        stepsPerBeat.store (baseStepsPerQuarter * modifierFactor, std::memory_order_relaxed);
        changed = true;
    }
    if (newModifier != modifier)
    {
        modifier = newModifier;
        modifierFactor = rateModifierFactor (newModifier);
        // When both inputs change, the store above used the old factor; this store overwrites it,
        // so after set the stored product always matches the new pair.
        stepsPerBeat.store (modifierFactor * baseStepsPerQuarter, std::memory_order_relaxed);
        changed = true;
    }
    return changed;
}
