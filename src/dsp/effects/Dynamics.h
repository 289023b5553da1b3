#pragma once

#include "dsp/blocks/AhrEnvelope.h"
#include "dsp/blocks/Compressor.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/StereoDelayLine.h"

#include <array>
#include <memory>

class SampleRateConstants;

/** The "Dynamics 1" / "Dynamics 2" bus effect: a look-ahead compressor (optionally keyed by one
    instrument's side chain) mixed against an equally delayed dry signal, or a VCA whose gain an
    envelope moves on every hit of up to three trigger instruments (gate or ducking).

    process and trigger run on the audio thread under the core lock and allocate nothing. */
class Dynamics
{
public:
    enum Mode
    {
        vcaMode = 0,
        compressorMode = 1
    };

    explicit Dynamics (const SampleRateConstants& constants);
    ~Dynamics();

    Dynamics (const Dynamics&) = delete;
    Dynamics& operator= (const Dynamics&) = delete;

    /** After a rate change: re-derives every rate-dependent value and keeps dry and wet aligned. */
    void reset();

    /** Audio thread: the wet share, the VCA gain and the compressor's threshold and make-up take
        their targets, as reset leaves them; envelopes and lines stay as they are. */
    void settleSmoothedValues() noexcept
    {
        smoother.takeAllTargets();
        compressor.settleSmoothedValues();
    }

    /** Audio thread: one stereo sample in place; sideChain is the side-chain instrument's sample. */
    void process (double& left, double& right, double sideChain) noexcept;

    /** Audio thread: restarts the VCA envelope (a trigger instrument was hit). */
    void trigger() noexcept { envelope.start(); }

    /** Compressor mode: the look-ahead in samples; VCA mode: 0. */
    int getLatencySamples() const noexcept;

    void setMode (int modeIndex);
    /** 0: 5 ms, 1: 1 ms, anything else: off. Returns the look-ahead in samples. */
    int setLookAhead (int lookAheadIndex);
    void setThreshold (double dB);
    void setRatio (double ratio);
    void setSideChainActive (bool shouldBeActive) noexcept { sideChainActive = shouldBeActive; }
    void setSideChainInput (int instrument) noexcept { sideChainInstrument = instrument; }
    void setAttack (double ms);
    void setHold (double ms);
    void setRelease (double ms);
    void setMakeUp (double dB) noexcept;
    /** Normalised 0 .. 1 wet share. */
    void setMix (double normalised) noexcept;
    /** slot 0 .. 2; enum index 0 is "none", 1 .. 17 the instruments 0 .. 16. */
    void setTrigger (int slot, int enumIndex) noexcept;
    void setVcaAttack (double ms);
    void setVcaHold (double ms) noexcept;
    void setVcaRelease (double ms);
    /** Normalised 0 .. 1, i.e. -100 % .. 100 %. */
    void setModulation (double normalised) noexcept;
    /** Normalised 0 .. 1; 0.5 is unity gain. */
    void setVcaGain (double normalised) noexcept;

    int getMode() const noexcept { return mode; }
    bool isSideChainActive() const noexcept { return sideChainActive; }
    int getSideChainInput() const noexcept { return sideChainInstrument; }
    int getTriggerInstrument (int slot) const noexcept;
    /** Whether a hit of this instrument restarts the VCA envelope. */
    bool isTriggeredBy (int instrument) const noexcept;
    int getDryDelaySamples() const noexcept { return dryDelay->getDelay(); }

private:
    static constexpr int dryDelayCapacity = 1024;
    static constexpr double longestLookAheadSeconds = 0.005;

    void alignDryDelay();

    Compressor compressor;
    const SampleRateConstants& constants;
    bool sideChainActive = false;
    int mode = vcaMode;
    ParameterSmoother smoother;
    std::unique_ptr<StereoDelayLine> dryDelay;
    AhrEnvelope envelope;
    double modulation = 1.0;
    int sideChainInstrument = 0;
    std::array<int, 3> triggerInstruments { { -1, -1, -1 } };
};
