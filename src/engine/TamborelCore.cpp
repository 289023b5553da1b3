/*
 * Fills the drum-machine engine's instrument slots with the product's seventeen voices, which are
 * built on one shared noise source and one shared metallic oscillator bank. Each parameter change
 * goes through the engine first. After that, indexes 76 to 78 set the three choke switches, and
 * the other indexes are looked up for a voice setter with the normalised value. Each render chunk
 * first renders the noise, then renders or skips the metal bank depending on whether a metallic
 * voice is sounding, and then lets the engine render the voices. After each engine note-on, the
 * chokes silence related voices.
 */
#include "engine/TamborelCore.h"

#include "core/BasePlugin.h"
#include "engine/InstrumentType.h"
#include "parameters/Parameter.h"

// Initialisers run in declaration order, which puts the constants before the sources and the
// sources before the voices that receive them.
TamborelCore::TamborelCore (BasePlugin& pluginToUse, ParameterManager& manager)
    : DrumMachineCore (pluginToUse, manager),
      plugin (pluginToUse),
      parameterManager (manager),
      constants (getConstants()),
      noise (constants),
      metalBank (constants),
      bassDrum (constants),
      laserGun (constants),
      snareDrum (constants, noise),
      rimShot (constants),
      handClap (constants, noise),
      lowConga (constants, 190.0, 0.023),
      midConga (constants, 285.0, 0.028),
      hiConga (constants, 400.0, 0.03),
      lowTom (constants, noise, 86.0, 0.04),
      midTom (constants, noise, 140.0, 0.045),
      hiTom (constants, noise, 186.0, 0.045),
      closedHiHat (constants, metalBank),
      openHiHat (constants, metalBank),
      cymbal (constants, metalBank),
      claves (constants),
      maracas (constants, noise),
      cowBell (constants)
{
    // Registers each engine slot with the voice that getInstrument returns for it.
    for (int t = 0; t < numInstruments; ++t)
        setInstrument (t, getInstrument (t));
}

TamborelCore::~TamborelCore() = default;

DrumMachineInstrument* TamborelCore::getInstrument (const int instrument)
{
    switch (instrument)
    {
        case TAMBOREL::BassDrum: return &bassDrum;
        case TAMBOREL::LaserGun: return &laserGun;
        case TAMBOREL::SnareDrum: return &snareDrum;
        case TAMBOREL::RimShot: return &rimShot;
        case TAMBOREL::HandClap: return &handClap;
        case TAMBOREL::LowConga: return &lowConga;
        case TAMBOREL::MidConga: return &midConga;
        case TAMBOREL::HiConga: return &hiConga;
        case TAMBOREL::LowTom: return &lowTom;
        case TAMBOREL::MidTom: return &midTom;
        case TAMBOREL::HiTom: return &hiTom;
        case TAMBOREL::ClosedHiHat: return &closedHiHat;
        case TAMBOREL::OpenHiHat: return &openHiHat;
        case TAMBOREL::Cymbal: return &cymbal;
        case TAMBOREL::Claves: return &claves;
        case TAMBOREL::Maracas: return &maracas;
        case TAMBOREL::CowBell: return &cowBell;
        default: return nullptr;
    }
}

void TamborelCore::prepare (const bool sampleRateChanged, const bool blockSizeChanged)
{
    DrumMachineCore::prepare (sampleRateChanged, blockSizeChanged);
    if (sampleRateChanged)
    {
        noise.prepare();
        metalBank.prepare();
    }
    // jmax keeps the size at least 1. Comparing against the noise capacity also resizes both
    // sources when they have fallen out of step with the plug-in's block size without a reported
    // block-size change.
    const int blockSize = juce::jmax (1, plugin.getBlockSize());
    if (blockSizeChanged || noise.getCapacity() != blockSize)
    {
        noise.setBlockSize (blockSize);
        metalBank.setBlockSize (blockSize);
    }
}

void TamborelCore::parameterChanged (Parameter* parameter)
{
    DrumMachineCore::parameterChanged (parameter);
    if (parameter == nullptr)
        return;
    const int index = parameter->getIndex();
    if (index < firstVoiceParameter || index > lastVoiceParameter)
        return;
    // Within 2..78, indexes 76, 77 and 78 are the hi-hat, conga and toms choke switches; they are
    // stored as plain booleans and never reach setVoiceParameter.
    if (index >= 76)
    {
        const bool on = parameter->getBoolValue();
        (index == 76 ? hiHatChoke : index == 77 ? congaChoke : tomsChoke) = on;
        return;
    }
    setVoiceParameter (index, (double) parameter->getNormalisedValue());
}

void TamborelCore::setVoiceParameter (const int index, const double t) noexcept
{
    TamborelConga* const congas[] = { &lowConga, &midConga, &hiConga };
    TamborelTom* const toms[] = { &lowTom, &midTom, &hiTom };
    switch (index)
    {
        case 2: bassDrum.setTone (t); return;
        case 3: bassDrum.setDecay (t); return;
        case 4: bassDrum.setSweep (t); return;
        case 7: laserGun.setDepth (t); return;
        case 8: laserGun.setDecay (t); return;
        case 9: laserGun.setSweep (t); return;
        case 12: snareDrum.setTone (t); return;
        case 13: snareDrum.setDecay (t); return;
        case 14: snareDrum.setSnappy (t); return;
        case 17: rimShot.setTune (t); return;
        case 18: rimShot.setDecay (t); return;
        case 21: handClap.setTone (t); return;
        case 22: handClap.setReverb (t); return;
        // Conga parameters repeat every 4 indexes: 29 gives (29 - 25) / 4 = 1, the mid conga.
        case 25: case 29: case 33: congas[(index - 25) / 4]->setTune (t); return;
        case 26: case 30: case 34: congas[(index - 26) / 4]->setDecay (t); return;
        // Tom parameters repeat every 5 indexes: 47 gives (47 - 37) / 5 = 2, the high tom.
        case 37: case 42: case 47: toms[(index - 37) / 5]->setTune (t); return;
        case 38: case 43: case 48: toms[(index - 38) / 5]->setDecay (t); return;
        case 39: case 44: case 49: toms[(index - 39) / 5]->setSnappy (t); return;
        case 52: closedHiHat.setTone (t); return;
        case 53: closedHiHat.setDecay (t); return;
        // A standing bank is brought up to date before the frequency changes, so the band-pass
        // hears the skipped stretch with its old setting.
        case 54: followStandingMetalBank(); closedHiHat.getBandPass().setFrequency (t); return;
        case 57: openHiHat.setTone (t); return;
        case 58: openHiHat.setDecay (t); return;
        case 59: followStandingMetalBank(); openHiHat.getBandPass().setFrequency (t); return;
        case 62: cymbal.setTone (t); return;
        case 63: cymbal.setDecay (t); return;
        case 64: followStandingMetalBank(); cymbal.getBandPass().setFrequency (t); return;
        case 67: claves.setTune (t); return;
        case 68: claves.setDecay (t); return;
        case 71: maracas.setTone (t); return;
        case 74: cowBell.setTune (t); return;
        case 75: cowBell.setDecay (t); return;
        default:
            // Solo and Mute: the engine's alone.
            return;
    }
}

bool TamborelCore::metalBankIsRead() const noexcept
{
    return closedHiHat.sounding || openHiHat.sounding || cymbal.sounding;
}

void TamborelCore::followStandingMetalBank() noexcept
{
    // A band-pass that moves while the bank stands still has not yet heard the stretch before the
    // move, which it must hear with its old setting: the bank catches up now and every metallic
    // voice's band-pass hears its lead-in. (At most what running would have cost.)
    if (! metalBank.isStandingStill())
        return;
    metalBank.resume();
    closedHiHat.followBank();
    openHiHat.followBank();
    cymbal.followBank();
}

void TamborelCore::renderBlock (int numSamples, const bool bypassed)
{
    jassert (numSamples <= noise.getCapacity() && numSamples <= metalBank.getCapacity());
    // Release builds clamp to the smaller capacity: a 600-sample chunk with capacities of 512
    // renders 512 samples.
    numSamples = juce::jmin (numSamples, noise.getCapacity(), metalBank.getCapacity());
    if (numSamples <= 0)
        return;
    // Noise is rendered every chunk because the snare, clap, toms and maracas were also given it,
    // not only metallic voices.
    noise.render (numSamples);
    // Nobody hears the bank while no metallic voice sounds: it stands still (the voices'
    // band-passes with it) and catches up when one is struck, as if it had run all along.
    if (metalBankIsRead())
        metalBank.render (numSamples);
    else
        metalBank.skip (numSamples);
    DrumMachineCore::renderBlock (numSamples, bypassed);
}

void TamborelCore::noteOn (const int instrument, const double velocity)
{
    // The struck voice starts before the chokes run, and at most one choke group applies per note.
    // The closed and open hi-hats choke each other while hiHatChoke is set, which it is by
    // default.
    DrumMachineCore::noteOn (instrument, velocity);

    if (congaChoke && instrument >= TAMBOREL::LowConga && instrument <= TAMBOREL::HiConga)
    {
        // Every conga except the struck one is choked: striking the mid conga chokes the low and
        // high congas.
        for (auto* conga : { &lowConga, &midConga, &hiConga })
            if (getInstrument (instrument) != conga)
                conga->choke();
    }
    else if (tomsChoke && instrument >= TAMBOREL::LowTom && instrument <= TAMBOREL::HiTom)
    {
        for (auto* tom : { &lowTom, &midTom, &hiTom })
            if (getInstrument (instrument) != tom)
                tom->choke();
    }
    else if (hiHatChoke && instrument == TAMBOREL::ClosedHiHat)
        openHiHat.choke();
    else if (hiHatChoke && instrument == TAMBOREL::OpenHiHat)
        closedHiHat.choke();
}
