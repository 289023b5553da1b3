#pragma once

#include "dsp/voices/MetalOscillatorBank.h"
#include "dsp/voices/NoiseSource.h"
#include "dsp/voices/TamborelBassDrum.h"
#include "dsp/voices/TamborelClaves.h"
#include "dsp/voices/TamborelClosedHiHat.h"
#include "dsp/voices/TamborelConga.h"
#include "dsp/voices/TamborelCowBell.h"
#include "dsp/voices/TamborelCymbal.h"
#include "dsp/voices/TamborelHandClap.h"
#include "dsp/voices/TamborelLaserGun.h"
#include "dsp/voices/TamborelMaracas.h"
#include "dsp/voices/TamborelOpenHiHat.h"
#include "dsp/voices/TamborelRimShot.h"
#include "dsp/voices/TamborelSnareDrum.h"
#include "dsp/voices/TamborelTom.h"
#include "engine/DrumMachineCore.h"

class BasePlugin;
class ParameterManager;

/** The product's audio core: the drum-machine engine with the product's voices in its instrument
    slots, the noise and metallic sources they share, the translation of every voice parameter
    into the voices' settings, and the chokes between related instruments.

    Every entry point runs under the plug-in's core lock (see DrumMachineCore); renderBlock and
    noteOn on the audio thread, where they allocate nothing. */
class TamborelCore : public DrumMachineCore
{
public:
    /** Numbers of the voice parameters this core dispatches. */
    static constexpr int firstVoiceParameter = 2;
    static constexpr int lastVoiceParameter = 78;

    TamborelCore (BasePlugin& plugin, ParameterManager& manager);
    ~TamborelCore() override;

    /** The engine's prepare first; then the sources restart on a rate change and follow the
        plug-in's block size on a block-size change. */
    void prepare (bool sampleRateChanged, bool blockSizeChanged) override;
    /** The engine's dispatch first; then voice parameters 2 to 78. */
    void parameterChanged (Parameter* parameter) override;
    /** Audio thread: the shared sources for the chunk, then the engine's render. */
    void renderBlock (int numSamples, bool bypassed) override;
    /** Audio thread: the engine's note start, then the chokes. */
    void noteOn (int instrument, double velocity) override;
    /** The voice of type 0..16, null for anything else. */
    DrumMachineInstrument* getInstrument (int instrument) override;

    const NoiseSource& getNoiseSource() const noexcept { return noise; }
    const MetalOscillatorBank& getMetalBank() const noexcept { return metalBank; }
    bool isHiHatChokeOn() const noexcept { return hiHatChoke; }
    bool isCongaChokeOn() const noexcept { return congaChoke; }
    bool isTomsChokeOn() const noexcept { return tomsChoke; }

private:
    void setVoiceParameter (int index, double t) noexcept;
    /** Whether a voice that reads the metallic bank is sounding. */
    bool metalBankIsRead() const noexcept;
    /** Before a metallic band-pass moves: brings every band-pass up to date with a standing bank. */
    void followStandingMetalBank() noexcept;

    BasePlugin& plugin;
    ParameterManager& parameterManager;
    const SampleRateConstants& constants;

    bool hiHatChoke = true;
    bool congaChoke = false;
    bool tomsChoke = false;

    NoiseSource noise;
    MetalOscillatorBank metalBank;

    // The voices in type order; the engine's table points at them. Destroyed in reverse order,
    // before the sources they read.
    TamborelBassDrum bassDrum;
    TamborelLaserGun laserGun;
    TamborelSnareDrum snareDrum;
    TamborelRimShot rimShot;
    TamborelHandClap handClap;
    TamborelConga lowConga, midConga, hiConga;
    TamborelTom lowTom, midTom, hiTom;
    TamborelClosedHiHat closedHiHat;
    TamborelOpenHiHat openHiHat;
    TamborelCymbal cymbal;
    TamborelClaves claves;
    TamborelMaracas maracas;
    TamborelCowBell cowBell;

    JUCE_DECLARE_NON_COPYABLE (TamborelCore)
};
