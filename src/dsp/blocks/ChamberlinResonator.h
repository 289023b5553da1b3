#pragma once

#include <cmath>

/** The Chamberlin state-variable resonator of the analogue-style voices: the band state feeds
    the low state first, then takes the new input, damped by the band state it had before the
    step. Its frequency coefficient f is 2 sin (pi fc / rate) (or a voice's own tuning), its
    damping m the voice's.

    Audio thread: step is called per sample; the frequency limit once per setting. */
struct ChamberlinResonator
{
    /** The largest frequency coefficient kept for a damping m. The resonator is stable while
        f^2 + 2 f m < 4, i.e. f < sqrt (m^2 + 4) - m; low host rates push the voices' designed
        coefficients past that edge, where the state grows without bound. Staying at 0.9 of the
        edge keeps a tail that decays; every voice coefficient at 22.05 kHz and above lies well
        inside it, so the limit only acts at lower rates. */
    static double maximumFrequency (const double damping) noexcept
    {
        return 0.9 * (std::sqrt (damping * damping + 4.0) - damping);
    }

    /** f limited to the stable range for damping m (see maximumFrequency). */
    static double stableFrequency (const double f, const double damping) noexcept
    {
        const double limit = maximumFrequency (damping);
        return f < limit ? f : limit;
    }

    /** One step with input x: L += f B; B += f (x - m B_old - L). Returns the new band state. */
    double step (const double x, const double f, const double damping) noexcept
    {
        const double oldBand = band;
        low += f * oldBand;
        band = oldBand + f * (x - damping * oldBand - low);
        return band;
    }

    void clear() noexcept { band = low = 0.0; }

    double band = 0.0;
    double low = 0.0;
};
