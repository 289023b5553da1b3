/*
 * Lists every drum voice as an Entry that can build it on a test rig and holds its per-setting
 * setters, so that the shared voice checks run over all voices from one table. Voices are built
 * through the rig's constants, and some also take its noise source or its bank. build() calls the
 * factory, applies every setter with one value, then prepares the voice on the rig. The position
 * of each entry in entries() is the index a parameterised test receives.
 */
#pragma once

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
#include "support/VoiceRender.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The voices of the core with their constructor arguments and setters, so that the checks every
// voice must pass run over all of them from one table.
namespace VoiceCatalogue
{
using Setter = std::function<void (DrumMachineInstrument&, double)>;

// One voice: a short name used as the test instance name, a factory taking the rig, and setters
// that each take a value t.
struct Entry
{
    std::string name;
    std::function<std::unique_ptr<DrumMachineInstrument> (TestSupport::VoiceRig&)> make;
    std::vector<Setter> setters;
};

// The Voice type is deduced from the member pointer, so a setter declared on a base class casts to
// that base. The voice passed in must really be of that type, which holds because each entry pairs
// its factory with setters of its own class. Only noexcept setters taking a double match the
// parameter type.
template <typename Voice>
Setter setter (void (Voice::*member) (double) noexcept)
{
    return [member] (DrumMachineInstrument& voice, double t) { (static_cast<Voice&> (voice).*member) (t); };
}

// Baked constructor arguments tell the three congas apart; [=] captures them by value so the
// factory outlives this call.
inline std::function<std::unique_ptr<DrumMachineInstrument> (TestSupport::VoiceRig&)> conga (double baseHz, double factor)
{
    return [=] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelConga> (rig.constants, baseHz, factor); };
}

inline std::function<std::unique_ptr<DrumMachineInstrument> (TestSupport::VoiceRig&)> tom (double baseHz, double factor)
{
    return [=] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelTom> (rig.constants, rig.noise, baseHz, factor); };
}

/** The "BP Frequency" setting of a metallic voice. */
inline Setter bandPassSetter()
{
    // The cast assumes every voice using this setter derives from TamborelMetalVoice; CH, OH and
    // CY use it.
    return [] (DrumMachineInstrument& voice, double t) { static_cast<TamborelMetalVoice&> (voice).getBandPass().setFrequency (t); };
}

template <typename Voice>
std::function<std::unique_ptr<DrumMachineInstrument> (TestSupport::VoiceRig&)> metal()
{
    return [] (TestSupport::VoiceRig& rig) { return std::make_unique<Voice> (rig.constants, rig.bank); };
}

inline const std::vector<Entry>& entries()
{
    // Built once, on the first call, by the static initialiser, so every test and the
    // instantiation see one table in one fixed order.
    static const std::vector<Entry> all = [] {
        // Shared by LC, MC and HC (and the tom list by LT, MT and HT): each Entry takes its own
        // copy of the vector.
        const std::vector<Setter> congaSetters { setter (&TamborelConga::setTune), setter (&TamborelConga::setDecay) };
        const std::vector<Setter> tomSetters { setter (&TamborelTom::setTune), setter (&TamborelTom::setDecay),
                                               setter (&TamborelTom::setSnappy) };
        return std::vector<Entry> {
            { "BD", [] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelBassDrum> (rig.constants); },
              { setter (&TamborelBassDrum::setTone), setter (&TamborelBassDrum::setDecay), setter (&TamborelBassDrum::setSweep) } },
            { "LG", [] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelLaserGun> (rig.constants); },
              { setter (&TamborelLaserGun::setDepth), setter (&TamborelLaserGun::setDecay), setter (&TamborelLaserGun::setSweep) } },
            { "SD", [] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelSnareDrum> (rig.constants, rig.noise); },
              { setter (&TamborelSnareDrum::setTone), setter (&TamborelSnareDrum::setDecay), setter (&TamborelSnareDrum::setSnappy) } },
            { "RS", [] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelRimShot> (rig.constants); },
              { setter (&TamborelRimShot::setTune), setter (&TamborelRimShot::setDecay) } },
            { "CP", [] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelHandClap> (rig.constants, rig.noise); },
              { setter (&TamborelHandClap::setTone), setter (&TamborelHandClap::setReverb) } },
            { "LC", conga (190.0, 0.023), congaSetters },
            { "MC", conga (285.0, 0.028), congaSetters },
            { "HC", conga (400.0, 0.03), congaSetters },
            { "LT", tom (86.0, 0.04), tomSetters },
            { "MT", tom (140.0, 0.045), tomSetters },
            { "HT", tom (186.0, 0.045), tomSetters },
            { "CH", metal<TamborelClosedHiHat>(),
              { setter (&TamborelHiHat::setTone), setter (&TamborelHiHat::setDecay), bandPassSetter() } },
            { "OH", metal<TamborelOpenHiHat>(), { setter (&TamborelHiHat::setTone), setter (&TamborelHiHat::setDecay), bandPassSetter() } },
            { "CY", metal<TamborelCymbal>(), { setter (&TamborelCymbal::setTone), setter (&TamborelCymbal::setDecay), bandPassSetter() } },
            { "CL", [] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelClaves> (rig.constants); },
              { setter (&TamborelClaves::setTune), setter (&TamborelClaves::setDecay) } },
            { "MA", [] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelMaracas> (rig.constants, rig.noise); },
              { setter (&TamborelMaracas::setTone) } },
            { "CB", [] (TestSupport::VoiceRig& rig) { return std::make_unique<TamborelCowBell> (rig.constants); },
              { setter (&TamborelCowBell::setTune), setter (&TamborelCowBell::setDecay) } },
        };
    }();
    return all;
}

/** A voice of the entry, built and prepared on the rig, every setting at t. */
inline std::unique_ptr<DrumMachineInstrument> build (const Entry& entry, TestSupport::VoiceRig& rig, double t = 0.0)
{
    // Settings go on before rig.prepare, so the voice is prepared with them already stored; the
    // low-rate test repeats this order by hand to set each setting to its own value.
    auto voice = entry.make (rig);
    for (const auto& set : entry.setters)
        set (*voice, t);
    rig.prepare (*voice);
    return voice;
}
} // namespace VoiceCatalogue
