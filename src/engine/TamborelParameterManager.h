#pragma once

#include "engine/DrumMachineParameterManager.h"

/** The product's parameter manager: the drum machine's manager with Tamborel's per-instrument
    parameter tables (each instrument's group, its Solo and Mute switches, and the sequencer's
    random amount of each pattern track). */
class TamborelParameterManager : public DrumMachineParameterManager
{
public:
    explicit TamborelParameterManager (BasePlugin* owner);
    ~TamborelParameterManager() override;

    int getMuteParameterIndex (int instrument) override;
    int getSoloParameterIndex (int instrument) override;
    /** Tracks 0..16 and the global-accent track 17. */
    int getRandomAmountParameterIndex (int track) override;
    std::pair<int, int> getVoiceParameterRange (int instrument) override;
};
