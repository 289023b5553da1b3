#pragma once

#include "dsp/blocks/Biquad.h"
#include "dsp/blocks/HalfBandStage.h"
#include "dsp/blocks/SampleRateConstants.h"
#include "dsp/voices/TamborelInstrument.h"

/** Cow bell (CB): two rectangular oscillators at twice the host rate, each through a
    slew-limited amplifier that squashes and speeds up its negative half-waves, summed into a
    resonant 806 Hz high-pass and halved in rate again. */
class TamborelCowBell : public TamborelInstrument
{
public:
    explicit TamborelCowBell (const SampleRateConstants& constants);

    /** "CB Tune": base h = 105.05 + 210.1 t; oscillators at about 2.59 h and 3.84 h. */
    void setTune (double t) noexcept;
    /** "CB Decay": decay factor 10 (Decay 0) to 1 (Decay 1) on both release rates. */
    void setDecay (double t) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread. */
    void render (int n) override;

    /** Takes another cow bell's oscillator phases, which run on at the tune in force while it
        sounds: two instances whose tunes differed for a while can so be compared on what the
        tune does alone. */
    void takeRunningStateFrom (const TamborelCowBell& other) noexcept
    {
        oscillator1.phase = other.oscillator1.phase;
        oscillator2.phase = other.oscillator2.phase;
    }

    double getDecayFactor() const noexcept { return decayFactor; }
    const SampleRateConstants& getDoubledConstants() const noexcept { return doubled; }

private:
    struct Oscillator
    {
        double period = 0.0, width = 0.0, phase = 0.0;

        /** Audio thread: +-0.5, then the phase advances. */
        double step() noexcept
        {
            const double out = phase > width ? 0.5 : -0.5;
            phase = phase > period ? phase + 1.0 - period : phase + 1.0;
            return out;
        }
    };

    /** A slew-limited amplifier: positive levels followed at its own rate, negative ones at 0.077
        of their value and the fast rate. */
    struct Amplifier
    {
        double state = 0.0, target = 0.0, rate = 0.0;

        double step (const double level, const double positiveRate, const double negativeRate) noexcept
        {
            if (level >= 0.0)
            {
                target = level;
                rate = positiveRate;
            }
            else
            {
                target = 0.077 * level;
                rate = negativeRate;
            }
            state -= (state - target) * rate;
            return state;
        }
    };

    SampleRateConstants doubled;
    double tuneSetting = 0.0, decaySetting = 0.0;
    double baseHz = 0.0;
    Oscillator oscillator1, oscillator2;
    double decayFactor = 0.0;

    double velocityScale = 0.0;
    double counter = 0.0;
    double gate = 0.0;
    double e1 = 0.0, e1Rate = 0.0, e2 = 0.0, e2Rate = 0.0;
    Amplifier amplifier1, amplifier2;
    Biquad highPass;
    HalfBandStage downsampler;
};
