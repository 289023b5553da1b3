#include "dmeditor/PatternLoader.h"

PatternLoader::PatternLoader (DrumMachineEditor& owner, DrumMachine& machine)
    : editor (&owner),
      plugin (&machine)
{
}

PatternLoader::~PatternLoader() = default;
