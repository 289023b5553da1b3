/*
 * Checks the core's instrument table and each voice against the same voice rendered alone. A
 * helper strikes every instrument at sample 0 with the hi-hat choke off, and most tests compare
 * two such renders that differ in one setting, one prepare call or one extra note. The parameter
 * map ties each voice parameter index to the instrument it must change. It also gives the order in
 * which a catalogue entry's setters are fed when a voice is rebuilt alone. Chokes are judged by
 * comparing a neighbour's tail with and without the choking note, by its time to fall 40 dB.
 */
#include "dsp/voices/VoiceCatalogue.h"
#include "engine/InstrumentType.h"
#include "parameters/Parameter.h"
#include "support/SignalChecks.h"
#include "support/VoiceRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
using TestSupport::CoreVoiceRender;
// The loops below treat every one of the core's instruments as voiced: each is struck and each
// one's output is compared.
constexpr int voicedInstruments = DrumMachineCore::numInstruments;

/** The voice parameters and the instrument each belongs to. */
const std::map<int, int> voiceParameters = {
    { 2, 0 },  { 3, 0 },  { 4, 0 },  { 7, 1 },  { 8, 1 },  { 9, 1 },  { 12, 2 }, { 13, 2 }, { 14, 2 }, { 17, 3 },
    { 18, 3 }, { 21, 4 }, { 22, 4 }, { 25, 5 }, { 26, 5 }, { 29, 6 }, { 30, 6 }, { 33, 7 }, { 34, 7 }, { 37, 8 },
    { 38, 8 }, { 39, 8 }, { 42, 9 }, { 43, 9 }, { 44, 9 }, { 47, 10 }, { 48, 10 }, { 49, 10 }, { 52, 11 }, { 53, 11 },
    { 54, 11 }, { 57, 12 }, { 58, 12 }, { 59, 12 }, { 62, 13 }, { 63, 13 }, { 64, 13 }, { 67, 14 }, { 68, 14 }, { 71, 15 },
    { 74, 16 }, { 75, 16 },
};

/** Where the notes fall. (A voice alone beside a running bank and the core's voice, whose bank
    stands still until a metallic voice sounds, start from the same history wherever the note
    falls; strikes after a silence are tested apart.) */
constexpr int strikeAt = 0;

/** Every instrument struck at once, the hi-hat choke off (struck together, the two hats would
    cut each other). */
std::array<std::vector<double>, DrumMachineCore::numInstruments> everyVoiceStruck (CoreVoiceRender& render, int numSamples)
{
    render.engine().setBool (76, false);
    for (int t = 0; t < voicedInstruments; ++t)
        render.noteAt (strikeAt, t, 1.0);
    // One render call from sample 0, so the returned buffers, one per instrument index, each start
    // at the shared strike.
    return render.render (numSamples);
}
} // namespace

TEST (TamborelCore, InstrumentTableHoldsTheVoicesInTypeOrder)
{
    CoreVoiceRender render (48000.0);
    auto& core = render.core();
    // Each slot is checked by its dynamic type; a null result means the slot holds some other
    // voice class.
    EXPECT_NE (dynamic_cast<TamborelBassDrum*> (core.getInstrument (TAMBOREL::BassDrum)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelLaserGun*> (core.getInstrument (TAMBOREL::LaserGun)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelSnareDrum*> (core.getInstrument (TAMBOREL::SnareDrum)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelRimShot*> (core.getInstrument (TAMBOREL::RimShot)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelHandClap*> (core.getInstrument (TAMBOREL::HandClap)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelClosedHiHat*> (core.getInstrument (TAMBOREL::ClosedHiHat)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelOpenHiHat*> (core.getInstrument (TAMBOREL::OpenHiHat)), nullptr);
    // Both hats cast to a common hi-hat class further down, so these crosswise checks make sure
    // each hat slot holds its own subclass and not the other's.
    EXPECT_EQ (dynamic_cast<TamborelOpenHiHat*> (core.getInstrument (TAMBOREL::ClosedHiHat)), nullptr);
    EXPECT_EQ (dynamic_cast<TamborelClosedHiHat*> (core.getInstrument (TAMBOREL::OpenHiHat)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelCymbal*> (core.getInstrument (TAMBOREL::Cymbal)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelClaves*> (core.getInstrument (TAMBOREL::Claves)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelMaracas*> (core.getInstrument (TAMBOREL::Maracas)), nullptr);
    EXPECT_NE (dynamic_cast<TamborelCowBell*> (core.getInstrument (TAMBOREL::CowBell)), nullptr);
    // Expected base frequencies in Hz, looked up in both loops by the instrument's offset from the
    // low conga.
    const double bases[] = { 190.0, 285.0, 400.0, 86.0, 140.0, 186.0 };
    for (int t = TAMBOREL::LowConga; t <= TAMBOREL::HiConga; ++t)
        EXPECT_EQ (dynamic_cast<TamborelConga&> (*core.getInstrument (t)).getBaseFrequencyHz(), bases[t - TAMBOREL::LowConga]);
    for (int t = TAMBOREL::LowTom; t <= TAMBOREL::HiTom; ++t)
        EXPECT_EQ (dynamic_cast<TamborelTom&> (*core.getInstrument (t)).getBaseFrequencyHz(), bases[t - TAMBOREL::LowConga]);
    // The slot accessor and the instrument accessor must return the same pointer for every valid
    // index.
    for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
        EXPECT_EQ (core.getInstrumentSlot (t), core.getInstrument (t)) << t;
    // One below and one past the valid range both give a null pointer rather than a slot.
    EXPECT_EQ (core.getInstrument (-1), nullptr);
    EXPECT_EQ (core.getInstrument (17), nullptr);
    // Every voice starts at the same output level, the instrument class's output gain.
    for (int t = 0; t < voicedInstruments; ++t)
        EXPECT_EQ (core.getInstrument (t)->outputLevel, TamborelInstrument::outputGain);
}

// For each voice parameter, two cores differ only in that parameter, normalised to 0 in one and 1
// in the other, and both strike every instrument.
TEST (TamborelCore, EachVoiceParameterChangesItsOwnVoiceOnly)
{
    for (const auto& [index, owner] : voiceParameters)
    {
        CoreVoiceRender atZero (44100.0), atOne (44100.0);
        atZero.engine().setNormalised (index, 0.0f);
        atOne.engine().setNormalised (index, 1.0f);
        const auto zero = everyVoiceStruck (atZero, 6000);
        const auto one = everyVoiceStruck (atOne, 6000);
        for (int t = 0; t < voicedInstruments; ++t)
        {
            // Inequality shows the owner reacts somewhere in its 6000 samples; exact equality for
            // every other instrument shows the parameter reaches no other voice.
            if (t == owner)
                EXPECT_NE (zero[(size_t) t], one[(size_t) t]) << "parameter " << index;
            else
                EXPECT_EQ (zero[(size_t) t], one[(size_t) t]) << "parameter " << index << " instrument " << t;
        }
    }
}

// Two cores built alike must give identical outputs; then each voice is rebuilt alone from its
// catalogue entry and compared with the first core's output.
TEST (TamborelCore, ANoteOfVelocityOneReachesTheVoiceAs1377AndTwoCoresAgree)
{
    CoreVoiceRender first (48000.0), second (48000.0);
    const auto a = everyVoiceStruck (first, 8000);
    EXPECT_EQ (a, everyVoiceStruck (second, 8000));

    for (int t = 0; t < voicedInstruments; ++t)
    {
        // The voice alone, with the settings the core holds and the same noise from the start.
        const auto& entry = VoiceCatalogue::entries()[(size_t) t];
        TestSupport::VoiceRig rig (48000.0);
        auto voice = entry.make (rig);
        int setterIndex = 0;
        // The map iterates in ascending index, so setter k takes the owner's k-th parameter: for
        // instrument 8, indices 37, 38 and 39 feed setters 0, 1 and 2.
        for (const auto& [index, owner] : voiceParameters)
            if (owner == t)
                entry.setters[(size_t) setterIndex++] (*voice, (double) first.engine().parameter (index).getNormalisedValue());
        rig.prepare (*voice);
        // 1.377 is the level a note of velocity 1 reaches the voice as, per the test's name,
        // struck at the same sample as in the core's render.
        const auto alone = rig.renderNote (*voice, 8000, 1.377, strikeAt);
        ASSERT_EQ (alone.size(), a[(size_t) t].size());
        EXPECT_GT (TestSupport::peak (alone), 0.0) << entry.name;
        // The largest sample-wise gap between the voice alone and the core's output; the bound
        // scales with the voice's peak, so quiet and loud voices are held to the same relative
        // error.
        double worst = 0.0;
        for (size_t i = 0; i < alone.size(); ++i)
            worst = std::max (worst, std::abs (alone[i] - a[(size_t) t][i]));
        // The engine scales the velocity in single precision.
        EXPECT_LT (worst, 1e-6 * TestSupport::peak (alone)) << entry.name;
    }
}

TEST (TamborelCore, APrepareWithoutAChangeLeavesASoundingNoteAlone)
{
    CoreVoiceRender plain (48000.0), prepared (48000.0);
    auto first = everyVoiceStruck (plain, 3000);
    auto second = everyVoiceStruck (prepared, 3000);
    // Only the second core is prepared, with both flags false, while every voice is 3000 samples
    // into its note.
    prepared.core().prepare (false, false);
    const auto restA = plain.render (6000);
    const auto restB = prepared.render (6000);
    for (int t = 0; t < voicedInstruments; ++t)
    {
        EXPECT_EQ (restA[(size_t) t], restB[(size_t) t]) << t;
        // The voice must still be sounding, so the equality above is not a comparison of two
        // silences.
        EXPECT_GT (TestSupport::peak (restA[(size_t) t]), 0.0) << t;
    }
}

TEST (TamborelCore, RendersNothingForZeroOrTooManySamples)
{
    CoreVoiceRender render (48000.0, 256);
    // A bass drum note is rendered first so the core has run at least once before its blocks are
    // called directly.
    render.noteAt (0, TAMBOREL::BassDrum);
    render.render (10);
    auto& core = render.core();
    // Clearing the outputs means any samples found afterwards came from the two direct calls
    // below.
    core.voiceOutputs = {};
    core.renderBlock (0, false);
    // 4096 is well past the block size of 256 given above; neither this call nor the zero-length
    // one may leave more than 256 samples of output.
    core.renderBlock (4096, false);
    EXPECT_TRUE (core.voiceOutputs[0].size() <= 256u);
    EXPECT_TRUE (TestSupport::allFinite (core.getInstrument (0)->voiceBuffer.getReadPointer (0), 256));
}

TEST (TamborelCore, CongaAndTomChokes)
{
    struct Case
    {
        int chokeIndex, struck, first;
    };
    // Switch 77 chokes congas and 78 toms, as the multiplier lookup below shows; in each case one
    // neighbour is struck at 0 and the choking instrument at 2000.
    for (const Case c : { Case { 77, TAMBOREL::HiConga, TAMBOREL::LowConga },
                          Case { 78, TAMBOREL::MidTom, TAMBOREL::HiTom } })
        for (const bool on : { false, true })
        {
            CoreVoiceRender withNote (44100.0), without (44100.0);
            for (auto* render : { &withNote, &without })
            {
                render->engine().setBool (c.chokeIndex, on);
                // Decays normalised to 1 on these six parameters keep the free neighbour ringing,
                // so a choke shows as a large ratio of decay times.
                for (const int decay : { 26, 30, 34, 38, 43, 48 })
                    render->engine().setNormalised (decay, 1.0f);
                // One neighbour sounding (two would choke each other).
                render->noteAt (0, c.first);
            }
            // Only this core gets the choking note; the other stays as the free reference.
            withNote.noteAt (2000, c.struck);
            const auto a = withNote.render (44100);
            const auto b = without.render (44100);
            for (const int neighbour : { c.first })
            {
                // With the switch off, the later note must leave the neighbour's output the same,
                // sample for sample.
                if (! on)
                {
                    EXPECT_EQ (a[(size_t) neighbour], b[(size_t) neighbour]) << neighbour;
                    continue;
                }
                const std::vector<double> choked (a[(size_t) neighbour].begin() + 2000, a[(size_t) neighbour].end());
                const std::vector<double> free (b[(size_t) neighbour].begin() + 2000, b[(size_t) neighbour].end());
                // Both tails start at the choking note; the choked one must fall by 40 dB more
                // than ten times faster than the free one.
                const double ratio = TestSupport::decayTimeSeconds (free, 44100.0, -40.0) / TestSupport::decayTimeSeconds (choked, 44100.0, -40.0);
                EXPECT_GT (ratio, 10.0) << neighbour;
                if (auto* tom = dynamic_cast<TamborelTom*> (withNote.core().getInstrument (neighbour)))
                {
                    // Ten times the normal k44 x 0.0002 (k44 is 1 at 44.1 kHz).
                    EXPECT_DOUBLE_EQ (tom->getNoiseDecayStep(), 0.002);
                    // A choked tom holds a multiplier of 30; its own later note must bring it back
                    // to 1, as checked below.
                    EXPECT_EQ (tom->getChokeMultiplier(), 30.0);
                }
            }
            if (on)
            {
                // The instance's own note undoes the choke.
                withNote.noteAt (0, c.first);
                withNote.render (10);
                auto* voice = withNote.core().getInstrument (c.first);
                // The multiplier is read through the class that matches the case: conga for switch
                // 77, tom otherwise.
                const double multiplier = c.chokeIndex == 77 ? dynamic_cast<TamborelConga&> (*voice).getChokeMultiplier()
                                                             : dynamic_cast<TamborelTom&> (*voice).getChokeMultiplier();
                EXPECT_EQ (multiplier, 1.0);
            }
        }
}

TEST (TamborelCore, HiHatChokeBothWaysAndItsSwitch)
{
    struct Case
    {
        int sounding, struck;
    };
    // Each hat is in turn the sounding one and the other the striking one, with switch 76 off and
    // then on.
    for (const Case c : { Case { TAMBOREL::OpenHiHat, TAMBOREL::ClosedHiHat }, Case { TAMBOREL::ClosedHiHat, TAMBOREL::OpenHiHat } })
        for (const bool on : { false, true })
        {
            CoreVoiceRender withNote (44100.0), without (44100.0);
            for (auto* render : { &withNote, &without })
            {
                render->engine().setBool (76, on);
                // Parameters 53 and 58 are the two hats' decays, set to 1 so the free hat is still
                // ringing when the other hat strikes.
                render->engine().setNormalised (53, 1.0f);
                render->engine().setNormalised (58, 1.0f);
                render->noteAt (0, c.sounding);
            }
            const int chokeAt = 1000;
            // Struck 1000 samples in, the choking note must leave the sounding hat's first 1000
            // samples as they were.
            withNote.noteAt (chokeAt, c.struck);
            const auto a = withNote.render (44100);
            const auto b = without.render (44100);
            const auto& choked = a[(size_t) c.sounding];
            const auto& free = b[(size_t) c.sounding];
            auto& voice = dynamic_cast<TamborelHiHat&> (*withNote.core().getInstrument (c.sounding));
            if (! on)
            {
                // With the switch off, the other hat's note changes nothing, and the sounding hat
                // is never flagged as choked.
                EXPECT_EQ (choked, free) << c.sounding;
                EXPECT_FALSE (voice.isChoked());
                continue;
            }
            EXPECT_TRUE (voice.isChoked());
            // Identical up to the other hat's note, then cut to the fast release.
            EXPECT_TRUE (std::equal (choked.begin(), choked.begin() + chokeAt, free.begin())) << c.sounding;
            const std::vector<double> tailChoked (choked.begin() + chokeAt, choked.end());
            const std::vector<double> tailFree (free.begin() + chokeAt, free.end());
            // The free tail's time to fall 40 dB after the choke must be more than five times the
            // choked tail's.
            EXPECT_GT (TestSupport::decayTimeSeconds (tailFree, 44100.0, -40.0, 1.0)
                           / TestSupport::decayTimeSeconds (tailChoked, 44100.0, -40.0, 1.0),
                       5.0)
                << c.sounding;
            // Its own note undoes the choke.
            withNote.noteAt (0, c.sounding);
            withNote.render (10);
            EXPECT_FALSE (voice.isChoked());
        }
}

TEST (TamborelCore, IndicesOutsideTheVoiceSettingsChangeNoVoice)
{
    CoreVoiceRender reference (44100.0);
    const auto expected = everyVoiceStruck (reference, 4000);
    // Solo and Mute of the first two instruments (the engine's), the first parameters after the
    // voices' range and a few beyond.
    for (const int index : { 0, 1, 5, 79, 80, 100, 114 })
        for (const float value : { 0.0f, 1.0f })
        {
            // Each index is set to 0 and then to 1 in a fresh core, and every audible instrument's
            // output is compared with the untouched reference.
            CoreVoiceRender render (44100.0);
            render.engine().setNormalised (index, value);
            const auto outputs = everyVoiceStruck (render, 4000);
            int compared = 0;
            for (int t = 0; t < voicedInstruments; ++t)
            {
                // Solo and Mute decide which instruments are struck and faded, not how they sound.
                if (! render.core().getInstrument (t)->audible)
                    continue;
                EXPECT_EQ (outputs[(size_t) t], expected[(size_t) t]) << "index " << index << " instrument " << t;
                ++compared;
            }
            // At least one instrument must stay audible, so each index is compared against
            // something; if a setting silenced every instrument, the loop would pass without
            // checking anything.
            EXPECT_GE (compared, 1) << index;
        }
}
