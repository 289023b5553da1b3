/*
 * Runs the same checks on every catalogue voice as one parameterised suite, one instance per entry
 * named after it. Each test builds the voice on fresh VoiceRig instances and renders notes through
 * them. It checks exact zeros around a note, bit-identical output across rigs, repeated prepares
 * and rate changes, finite bounded output at low and high rates, and that rendering allocates
 * nothing.
 */
#include "VoiceCatalogue.h"

#include "dsp/blocks/RandomGenerator.h"
#include "dsp/blocks/SilenceWatch.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TestSupport::VoiceNote;
using TestSupport::VoiceRig;

constexpr double threshold = SilenceWatch::threshold;

/** Samples from the last sample above the threshold to the first sample the closed detector
    writes as zero. */
long silenceDelay (const double rate)
{
    // Any rate other than 44100 or 48000 gets the last value; the callers ask only for those two
    // and 96000.
    return rate == 44100.0 ? 27721 : rate == 48000.0 ? 30173 : 60349;
}

class EveryVoice : public ::testing::TestWithParam<size_t>
{
protected:
    // The test parameter is an index into entries(), so it must stay below the table size that the
    // instantiation passes.
    const VoiceCatalogue::Entry& entry() const { return VoiceCatalogue::entries()[GetParam()]; }
};

std::string nameOf (const ::testing::TestParamInfo<size_t>& info)
{
    return VoiceCatalogue::entries()[info.param].name;
}
} // namespace

TEST_P (EveryVoice, ExactZerosBeforeItsNoteAndAfterItsDetectorCloses)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        VoiceRig rig (rate);
        auto voice = VoiceCatalogue::build (entry(), rig, 0.5);
        const long noteAt = 1000;
        // The note starts at sample 1000 of a 6 s render, so samples 0 to 999 must be exactly
        // zero.
        const auto out = rig.renderNote (*voice, (long) (6.0 * rate), TestSupport::voiceVelocityScale, noteAt);
        ASSERT_TRUE (TestSupport::allFinite (out));
        for (long i = 0; i < noteAt; ++i)
            ASSERT_EQ (out[(size_t) i], 0.0) << rate << " " << i;
        const int last = TestSupport::lastAbove (out.data(), (int) out.size(), threshold);
        ASSERT_GT (last, noteAt) << rate;
        // E.g. at 48000 with last = 20000, the detector closes at 50173, which must fall inside
        // the 288000 samples rendered.
        const long closed = last + silenceDelay (rate);
        ASSERT_LT (closed, (long) out.size()) << rate;
        for (long i = closed; i < (long) out.size(); ++i)
            ASSERT_EQ (out[(size_t) i], 0.0) << rate << " " << i;
        // Just before the detector closes the tail is still written.
        bool tailWritten = false;
        // At least one nonzero sample between last and closed shows the zeros after closed come
        // from the detector closing, not from a tail already silent.
        for (long i = last + 1; i < closed; ++i)
            tailWritten = tailWritten || out[(size_t) i] != 0.0;
        EXPECT_TRUE (tailWritten) << rate;
        EXPECT_FALSE (voice->sounding) << rate;
    }
}

TEST_P (EveryVoice, TwoRigsRenderIdenticalSamples)
{
    VoiceRig rigA (48000.0), rigB (48000.0);
    auto a = VoiceCatalogue::build (entry(), rigA, 0.3);
    auto b = VoiceCatalogue::build (entry(), rigB, 0.3);
    // Velocities differ, including 1.377; vectors compare exactly, so output must depend only on
    // the rig's rate and the settings.
    const std::vector<VoiceNote> notes { { 10, 1.0 }, { 7000, 0.4 }, { 9000, 1.377 } };
    EXPECT_EQ (rigA.render (*a, 30000, notes), rigB.render (*b, 30000, notes));
}

TEST_P (EveryVoice, PreparedTwiceSoundsAsPreparedOnce)
{
    VoiceRig rigA (48000.0), rigB (48000.0);
    auto once = VoiceCatalogue::build (entry(), rigA, 0.7);
    auto twice = VoiceCatalogue::build (entry(), rigB, 0.7);
    // Only the second voice gets an extra prepare, which must leave its output unchanged.
    twice->prepare();
    EXPECT_EQ (rigA.renderNote (*once, 20000), rigB.renderNote (*twice, 20000));
}

TEST_P (EveryVoice, SettingsStoredAtOneRateAreRederivedAtTheNext)
{
    VoiceRig moved (48000.0), fresh (96000.0);
    auto voice = VoiceCatalogue::build (entry(), moved, 0.8);
    // Settings stored at 0.8 at 48 kHz must sound, after the move, exactly like a voice built at
    // 96 kHz with the same settings.
    moved.changeRate (*voice, 96000.0);
    auto reference = VoiceCatalogue::build (entry(), fresh, 0.8);
    EXPECT_EQ (moved.renderNote (*voice, 40000), fresh.renderNote (*reference, 40000));
}

TEST_P (EveryVoice, VelocityZeroWritesExactZerosAndStopsAfterTheDetectorDecay)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        VoiceRig rig (rate);
        auto voice = VoiceCatalogue::build (entry(), rig, 0.5);
        // The detector starts open at the note and, with nothing above its threshold, closes on
        // the sample where its decay falls below it: about 0.63 s later.
        voice->trigger (0.0);
        // One sample short of the delay the voice is still sounding; the very next sample turns it
        // off. E.g. at 44100 that is 27720 samples, then 1.
        const auto during = rig.render (*voice, silenceDelay (rate) - 1, {});
        EXPECT_TRUE (voice->sounding) << rate;
        const auto after = rig.render (*voice, 1, {});
        EXPECT_FALSE (voice->sounding) << rate;
        EXPECT_EQ (TestSupport::peak (during), 0.0) << rate;
        EXPECT_EQ (TestSupport::peak (after), 0.0) << rate;
    }
}

TEST_P (EveryVoice, StableAtLowHostRatesWithEverySettingAtItsEnds)
{
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 24000.0, 32000.0 })
        for (const double t : { 0.0, 1.0 })
            for (size_t only = 0; only <= entry().setters.size(); ++only)
            {
                // All settings at t, then each one alone at t with the others at the opposite end.
                VoiceRig rig (rate);
                auto voice = entry().make (rig);
                for (size_t s = 0; s < entry().setters.size(); ++s)
                    entry().setters[s] (*voice, only == entry().setters.size() || s == only ? t : 1.0 - t);
                rig.prepare (*voice);
                voice->trigger (TestSupport::voiceVelocityScale);
                double worst = 0.0;
                bool finite = true;
                long rendered = 0;
                // Renders block by block until the voice stops sounding, capped at 20 s of
                // samples, so a voice that never stops fails the last check below.
                while (voice->sounding && rendered < (long) (20.0 * rate))
                {
                    const auto block = rig.render (*voice, rig.blockSize, {});
                    finite = finite && TestSupport::allFinite (block);
                    worst = std::max (worst, TestSupport::peak (block));
                    rendered += rig.blockSize;
                }
                EXPECT_TRUE (finite) << rate << " t " << t << " only " << only;
                EXPECT_LT (worst, 4.0) << rate << " t " << t << " only " << only;
                EXPECT_FALSE (voice->sounding) << rate << " t " << t << " only " << only;
            }
}

TEST_P (EveryVoice, SoundsFiniteAndBoundedAtHighHostRates)
{
    for (const double rate : { 88200.0, 176400.0, 192000.0 })
        for (const double t : { 0.0, 1.0 })
        {
            VoiceRig rig (rate);
            auto voice = VoiceCatalogue::build (entry(), rig, t);
            const auto out = rig.renderNote (*voice, (long) (0.5 * rate));
            EXPECT_TRUE (TestSupport::allFinite (out)) << rate << " t " << t;
            // The lower bound shows the voice actually sounded at that rate.
            EXPECT_GT (TestSupport::peak (out), 1e-3) << rate << " t " << t;
            EXPECT_LT (TestSupport::peak (out), 4.0) << rate << " t " << t;
        }
}

TEST_P (EveryVoice, RendersNothingForZeroAndNeverPastItsBuffer)
{
    VoiceRig rig (48000.0, 64);
    auto voice = VoiceCatalogue::build (entry(), rig, 0.5);
    voice->trigger (1.0);
    // A zero-length render must leave the voice sounding.
    voice->render (0);
    EXPECT_TRUE (voice->sounding);
#if ! JUCE_DEBUG
    rig.noise.render (64);
    // Asks for far more samples than the 64-sample buffer holds; the buffer must keep its size and
    // hold finite samples. Debug builds skip this call.
    voice->render (4096);
#endif
    EXPECT_EQ (voice->voiceBuffer.getNumSamples(), 64);
    EXPECT_TRUE (TestSupport::allFinite (voice->voiceBuffer.getReadPointer (0), 64));
}

TEST_P (EveryVoice, RandomSettingsEveryBlockWhileNotesPlayStayFiniteAndBounded)
{
    VoiceRig rig (44100.0, 128);
    auto voice = VoiceCatalogue::build (entry(), rig, 0.5);
    RandomGenerator random (12345u, 678u);
    std::vector<VoiceNote> notes;
    // 40 notes, one every 2205 samples from 0 to 85995, each velocity scaled from 1.377 by a
    // random factor.
    for (long at = 0; at < 88200; at += 2205)
        notes.push_back ({ at, 1.377 * (0.5 + 0.5 * random.nextDouble()) });
    rig.countAllocations = true;
    // Before each block every setting gets a new random value, while the allocation counter covers
    // the whole render.
    const auto out = rig.render (*voice, 88200, notes, [&] (long) {
        for (const auto& set : entry().setters)
            set (*voice, 0.5 + 0.5 * random.nextDouble());
    });
    EXPECT_TRUE (TestSupport::allFinite (out));
    EXPECT_LT (TestSupport::peak (out), 4.0);
    // Notes, setters, sources and the voice's render allocate nothing.
    EXPECT_EQ (rig.allocationsWhileRendering, 0u);
}

// One instance per catalogue entry, indices 0 to size - 1.
INSTANTIATE_TEST_SUITE_P (Voices, EveryVoice, ::testing::Range<size_t> (0, VoiceCatalogue::entries().size()), nameOf);
