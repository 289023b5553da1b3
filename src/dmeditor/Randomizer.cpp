#include "dmeditor/Randomizer.h"

#include "engine/DrumMachineParameterManager.h"

Randomizer::Randomizer (DrumMachineParameterManager& manager)
    : parameterManager (&manager)
{
}

Randomizer::~Randomizer() = default;
