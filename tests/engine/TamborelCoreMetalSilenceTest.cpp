#include "dsp/voices/VoiceCatalogue.h"
#include "engine/InstrumentType.h"
#include "parameters/Parameter.h"
#include "support/SignalChecks.h"
#include "support/VoiceRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The core lets the metallic bank stand still while no hat or cymbal sounds. A metallic voice
// struck after such a silence must sound as it does beside a bank (and band-passes) that never
// stopped: the sound of the voice alone in a rig whose bank runs all along.
namespace
{
using TestSupport::CoreVoiceRender;
using TestSupport::VoiceNote;
using TestSupport::VoiceRig;

struct MetalVoice
{
    int instrument;
    const char* name;
    int tone, decay, bandPass; // parameter indices
};

const MetalVoice metalVoices[] = {
    { TAMBOREL::ClosedHiHat, "CH", 52, 53, 54 },
    { TAMBOREL::OpenHiHat, "OH", 57, 58, 59 },
    { TAMBOREL::Cymbal, "CY", 62, 63, 64 },
};

/** What a note of velocity 1 reaches a voice as (the engine scales it in single precision). */
const double coreVelocity = (double) DrumMachineCore::velocityScale;

/** Settings away from the defaults (short decays keep the renders short). */
void setUp (CoreVoiceRender& core, const MetalVoice& v, const float bandPass)
{
    core.engine().setNormalised (v.tone, 0.3f);
    core.engine().setNormalised (v.decay, 0.0f);
    core.engine().setNormalised (v.bandPass, bandPass);
}

/** A move of a voice's "BP Frequency" at a sample. */
struct BandPassMove
{
    long at = -1;
    double to = 0.0;
};

/** The core's voice alone, set as the core held it before any move, beside a bank that never
    stands still; the move lands where a chunk starts, as a parameter change between the core's
    renders does. */
std::vector<double> besideARunningBank (CoreVoiceRender& core, const MetalVoice& v, const long numSamples,
                                        const std::vector<long>& strikes, const double bandPass, const BandPassMove move = {})
{
    const auto& entry = VoiceCatalogue::entries()[(size_t) v.instrument];
    VoiceRig rig (core.engine().getSampleRate(), core.engine().getBlockSize());
    auto voice = entry.make (rig);
    entry.setters[0] (*voice, (double) core.engine().parameter (v.tone).getNormalisedValue());
    entry.setters[1] (*voice, (double) core.engine().parameter (v.decay).getNormalisedValue());
    entry.setters[2] (*voice, bandPass);
    rig.prepare (*voice);
    std::vector<VoiceNote> notes;
    for (const long at : strikes)
        notes.push_back ({ at, coreVelocity });
    EXPECT_TRUE (rig.bankRunning);
    bool moved = move.at < 0;
    const auto out = rig.render (*voice, numSamples, notes, [&] (const long position) {
        if (position == move.at)
        {
            entry.setters[2] (*voice, move.to);
            moved = true;
        }
    });
    EXPECT_TRUE (moved) << "the move must fall on a chunk's start";
    return out;
}

double largestDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    EXPECT_EQ (a.size(), b.size());
    double worst = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

/** Past a silence longer than the band-passes remember, the bank's closed-form catch-up and the
    resonant band-passes' rounding differ from running in the last bits: what reaches the output
    differs by 1e-15 to a few 1e-12 (the cymbal's lower junction amplifies most). The bound tested,
    -200 dBFS, is far below what any listener or meter could tell (-120 dBFS). */
constexpr double catchUpBound = 1e-10;
} // namespace

TEST (TamborelCoreMetalSilence, AStrikeAfterASilenceSoundsAsBesideABankThatNeverStopped)
{
    // Silences in samples before the strike, which falls inside a host block: none (the bank never
    // stood still), shorter than any band-pass's memory (replayed sample for sample), several
    // blocks and many blocks. The band-passes ring longest at the ends of their range (at the
    // lowest rates the upper end is where the centres meet the Nyquist limit).
    const long silences[] = { 0, 211, 6 * 512 + 301, 40 * 512 + 77 };
    for (const double rate : { 22050.0, 44100.0, 96000.0 })
        for (const float bandPass : { 0.0f, 1.0f })
            for (const long silence : silences)
            {
                // The three struck together, the hi-hat choke off (the hats would cut each other).
                CoreVoiceRender core (rate);
                core.engine().setBool (76, false);
                for (const auto& v : metalVoices)
                {
                    setUp (core, v, bandPass);
                    core.noteAt ((int) silence, v.instrument, 1.0);
                }
                const long length = silence + (long) (0.05 * rate);
                const auto played = core.render ((int) length);
                for (const auto& v : metalVoices)
                {
                    const auto reference = besideARunningBank (core, v, length, { silence }, (double) bandPass);
                    ASSERT_GT (TestSupport::peak (reference), 0.01) << v.name;
                    const double worst = largestDifference (played[(size_t) v.instrument], reference);
                    if (silence < 256)
                        EXPECT_EQ (worst, 0.0) << v.name << " at " << rate << " after " << silence;
                    else
                        EXPECT_LT (worst, catchUpBound) << v.name << " at " << rate << " after " << silence;
                }
            }
}

TEST (TamborelCoreMetalSilence, ANoteAfterTheLastDiedAwaySoundsAsBesideABankThatNeverStopped)
{
    // The second strike follows a stand of the bank; its band-pass moves a little before it, while
    // the bank still stands, so the filters hear the old setting up to the move and the new after.
    for (const double rate : { 44100.0, 96000.0 })
        for (const auto& v : metalVoices)
        {
            CoreVoiceRender core (rate);
            setUp (core, v, 0.0f);
            const int blockSize = core.engine().getBlockSize();
            std::vector<double> played;
            const auto play = [&] (const int n) {
                const auto out = core.render (n)[(size_t) v.instrument];
                played.insert (played.end(), out.begin(), out.end());
            };

            const long first = 2 * blockSize + 100;
            core.noteAt ((int) first, v.instrument, 1.0);
            play ((int) first + blockSize);
            const auto& voice = *core.core().getInstrument (v.instrument);
            while (voice.sounding && (double) played.size() < 10.0 * rate)
                play (blockSize);
            ASSERT_FALSE (voice.sounding) << v.name;
            play (7 * blockSize);
            EXPECT_TRUE (core.core().getMetalBank().isStandingStill()) << v.name << ": nothing sounds, the bank stands still";

            core.engine().setNormalised (v.bandPass, 0.6f);
            const BandPassMove move { (long) played.size(), (double) core.engine().parameter (v.bandPass).getNormalisedValue() };
            const int strikeInBlock = 41;
            const long second = move.at + strikeInBlock;
            core.noteAt (strikeInBlock, v.instrument, 1.0);
            play (strikeInBlock + (int) (0.05 * rate));

            const auto reference = besideARunningBank (core, v, (long) played.size(), { first, second }, 0.0, move);
            const std::vector<double> secondNote (reference.begin() + second, reference.end());
            ASSERT_GT (TestSupport::peak (secondNote), 0.01) << v.name;
            EXPECT_LT (largestDifference (played, reference), catchUpBound) << v.name << " at " << rate;
        }
}
