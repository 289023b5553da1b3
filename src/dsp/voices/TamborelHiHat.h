#pragma once

#include "dsp/blocks/Biquad.h"
#include "dsp/blocks/HalfBandStage.h"
#include "dsp/voices/MetalJunction.h"
#include "dsp/voices/TamborelMetalVoice.h"

/** The two hi hats' common voice: the band-passed metallic sum, doubled in rate, through the
    exponential junction under an attack/release envelope and a tone high-pass, then halved
    again. The closed and open hats differ only in their tone corner, release range and output
    level (their Model); one trigger, render and block-size change serve both. The other hat's
    note chokes a sounding hat (see choke). */
class TamborelHiHat : public TamborelMetalVoice
{
public:
    /** What tells the two hats apart. */
    struct Model
    {
        /** Tone high-pass corner at Tone 0.5 (Hz); Tone t gives (t + 0.5) x this. */
        double toneCornerHz;
        /** Release factor a e^(c t) + d for Decay t. */
        double releaseA, releaseExponent, releaseOffset;
        /** Level of the high-pass output before the down-sampler. */
        double outputFactor;
    };

    /** "CH/OH Tone": tone high-pass at (t + 0.5) x the model's corner, Q 1.5 (kept below the
        doubled rate's Nyquist frequency at low host rates). */
    void setTone (double t) noexcept;
    /** "CH/OH Decay": the release factor. */
    void setDecay (double t) noexcept;

    /** The hi-hat choke: once the note's 0.97 ms gate is over (or at once if it is), the hat
        releases at the fast choke rate until its own next note. */
    void choke() noexcept { choked = true; }
    bool isChoked() const noexcept { return choked; }
    double getReleaseFactor() const noexcept { return releaseFactor; }
    /** The envelope o (for tests of the release). */
    double getEnvelope() const noexcept { return envelope; }
    double getJunctionState() const noexcept { return junction.v; }

    /** Takes another hat's memory of the bank, which runs on: the band-pass's and that of
        everything after it (the rate doubler, the junction, the tone high-pass, the rate
        halver), all of it the bank as the other hat's settings shaped it. Two hats whose
        settings differed for a while can so be compared on what the settings do alone. */
    void takeRunningStateFrom (const TamborelHiHat& other) noexcept;

    void prepare() override;
    void trigger (double velocity) override;
    /** Audio thread: reads the bank's buffer of this block. */
    void render (int n) override;

protected:
    TamborelHiHat (const SampleRateConstants& constants, const MetalOscillatorBank& bank, const Model& model);

private:
    const Model model;
    HalfBandStage upsampler, downsampler;
    bool choked = false;
    double toneSetting = 0.0, decaySetting = 0.0;

    double velocityScale = 0.0;
    double counter = 0.0;
    double envelopeTarget = 0.0, envelope = 0.0, envelopeRate = 0.0;
    MetalJunction junction;
    Biquad toneHighPass;
    double releaseFactor = 0.0;
};
