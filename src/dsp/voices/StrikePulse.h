#pragma once

#include "dsp/blocks/ExpOnePole.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <cstdint>

/** The strike of the congas and toms: a pulse that slews up to its height for the strike's gate
    (0.97 ms) and back to 0 after it, through a 900 Hz high-pass, inverted; the positive half of
    that drives the resonator ten times more weakly than the negative half, which makes the
    strike asymmetric.

    Audio thread: start and excitation allocate nothing. */
class StrikePulse
{
public:
    /** The high-pass for the rate; clears its history (the pulse itself runs on). */
    void prepare (const SampleRateConstants& constants) noexcept
    {
        highPassCoefficient = ExpOnePole::coefficient (900.0, constants.sampleRate);
        highPassGain = (1.0 + highPassCoefficient) / 2.0;
        highPass = previousPulse = 0.0;
    }

    /** A new strike towards height; the gate lasts gateSeconds. */
    void start (const double height, const SampleRateConstants& constants, const double gateSeconds) noexcept
    {
        target = height;
        pulse = 0.0;
        counter = (int32_t) (constants.sampleRate * gateSeconds);
        slewRate = constants.k44 * 0.99;
    }

    /** Audio thread: this sample's excitation; then the pulse moves on. */
    double excitation (const double k44) noexcept
    {
        if (counter == 0)
        {
            target = 0.0;
            slewRate = k44 * 0.5;
        }
        // Counts down to -1 and stays there.
        if (counter >= 0)
            --counter;

        highPass = highPassCoefficient * highPass - (pulse - previousPulse) * highPassGain;
        previousPulse = pulse;
        const double drive = highPass > 0.0 ? 0.1 * highPass : highPass;
        pulse -= (pulse - target) * slewRate;
        return drive;
    }

private:
    int32_t counter = 0;
    double target = 0.0;
    double pulse = 0.0, previousPulse = 0.0, slewRate = 0.0;
    double highPassCoefficient = 0.0, highPassGain = 0.5, highPass = 0.0;
};
