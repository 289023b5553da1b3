/*
 * Maps each instrument to its parameter indices through one table of group starts: an instrument's
 * group runs from its own start up to the next instrument's start, and Solo and Mute are the first
 * two indices of that group. Random amounts are a separate run indexed by track, plus one index
 * for the accent track. Input out of range gives -1, or an empty range.
 */
#include "engine/TamborelParameterManager.h"

namespace
{
// Each instrument's group starts with its Solo switch, then its Mute switch.
constexpr int groupStarts[TAMBOREL::numInstruments + 1] = { 0, 5, 10, 15, 19, 23, 27, 31, 35, 40, 45, 50, 55, 60, 65, 69, 72, 76 };
constexpr int firstRandomAmount = 79;
constexpr int accentRandomAmount = 398;

bool isInstrument (int instrument) noexcept
{
    return instrument >= 0 && instrument < TAMBOREL::numInstruments;
}
} // namespace

TamborelParameterManager::TamborelParameterManager (BasePlugin* owner)
    : DrumMachineParameterManager (owner)
{
}

TamborelParameterManager::~TamborelParameterManager() = default;

int TamborelParameterManager::getSoloParameterIndex (int instrument)
{
    return isInstrument (instrument) ? groupStarts[instrument] : -1;
}

int TamborelParameterManager::getMuteParameterIndex (int instrument)
{
    return isInstrument (instrument) ? groupStarts[instrument] + 1 : -1;
}

int TamborelParameterManager::getRandomAmountParameterIndex (int track)
{
    if (isInstrument (track))
        return firstRandomAmount + track;
    return track == TAMBOREL::GlobalAccent ? accentRandomAmount : -1;
}

std::pair<int, int> TamborelParameterManager::getVoiceParameterRange (int instrument)
{
    if (! isInstrument (instrument))
        return { 0, 0 };
    // Instrument 2 gives { 10, 15 }. The table's extra last entry gives the final instrument's
    // group its end too.
    return { groupStarts[instrument], groupStarts[instrument + 1] };
}
