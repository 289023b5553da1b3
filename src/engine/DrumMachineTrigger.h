#pragma once

#include "dsp/voices/DrumMachineInstrument.h"

/** A trigger output: when its source instrument fires, it sends a band-limited rising edge (a
    click that external gear can sync to) through its own strip. The edge is centred about 59
    samples after the firing and decays back to zero; two firings add. */
class DrumMachineTrigger : public DrumMachineInstrument
{
public:
    explicit DrumMachineTrigger (const SampleRateConstants& constants);
    ~DrumMachineTrigger() override;

    void prepare() override;
    /** The velocity is ignored. Audio thread. */
    void trigger (double velocity) override;
    void render (int numSamples) override;

    /** The instrument that fires this trigger. */
    int source = 0;
    /** P: the edge's period, the rate / 1.1. */
    double period = 0.0;
    /** M: the odd number of harmonics of the band-limited kernel. */
    double harmonics = 1.0;
    /** W: the offset of the kernel that closes the pulse. */
    double edgeOffset = 0.0;
    /** c: samples since the firing, from -60.1; at P / 2 the edge has ended. */
    double counter = 0.0;
    double lastStep = 0.0;
    double accumulator = 0.0;
    double dcLevel = 0.0;
};
