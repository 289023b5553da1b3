// A Reverb sounds the same at any sample rate whatever rates it was built and prepared at before:
// a host builds the instrument at 44.1 kHz, restores the project, and only then prepares at the
// session's rate, or changes the rate during a session.

#include <gtest/gtest.h>

#include "dsp/effects/Reverb.h"
#include "dsp/effects/FxTestHelpers.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

using namespace FxTest;
using TestSupport::ratesText;

namespace
{
/** The largest room: both sizes at their largest, the late tail long and audible. */
void setLargest (Reverb& reverb, double modulation)
{
    reverb.setPreDelay (0.0);
    reverb.setEarlySize (20.5);
    reverb.setEarlyDiffusion (0.5);
    reverb.setEarlyColourHz (12000.0);
    reverb.setEarlyModulation (modulation);
    reverb.setLateSize (51.1, 1.0);
    reverb.setLateDiffusion (0.5);
    reverb.setLateFeedback (0.9);
    reverb.setLateColourHz (8000.0);
    reverb.setLateModulation (modulation);
    reverb.setEarlyLateMix (0.5);
    reverb.setWet (1.0);
}

/** A noise burst and the start of its tail: long enough for the longest late unit's first echo
    through both chains to come out. */
Stereo answerToABurst (Reverb& reverb, double rate)
{
    auto signal = noiseBurst ((size_t) (0.8 * rate), (size_t) (0.01 * rate));
    renderInPlace (reverb, signal);
    return signal;
}
} // namespace

// Built at the first rate with the largest sizes, then prepared at each of the next rates in turn:
// every line takes its length at the last rate (not one held to the buffer of a rate before), so
// the Reverb gives what one built and set at that rate gives, to the bit.
TEST (Reverb, PreparedAtAnotherRateSoundsAsOneBuiltAndSetThere)
{
    struct Case
    {
        std::vector<double> rates;
        double modulation;
    };
    const Case cases[] = {
        { { 44100.0, 48000.0 }, 0.0 },
        { { 44100.0, 88200.0 }, 0.0 },
        { { 44100.0, 96000.0 }, 0.0 },
        { { 44100.0, 176400.0 }, 0.0 },
        { { 44100.0, 192000.0 }, 0.0 },
        { { 44100.0, 384000.0 }, 0.0 },
        // The rate raised, then lowered and raised again during a session.
        { { 44100.0, 192000.0, 96000.0 }, 0.0 },
        { { 44100.0, 96000.0, 384000.0 }, 0.0 },
        { { 44100.0, 384000.0, 48000.0, 192000.0 }, 0.0 },
        // The units' wander also takes its pace from the lengths at the new rate.
        { { 44100.0, 192000.0 }, 1.0 },
        { { 44100.0, 384000.0, 96000.0 }, 1.0 },
    };
    for (const auto& c : cases)
    {
        const double rate = c.rates.back();
        SCOPED_TRACE (ratesText (c.rates) + " Hz, modulations " + std::to_string (c.modulation));
        auto constants = constantsAt (c.rates.front());
        Reverb moved (constants);
        setLargest (moved, c.modulation);
        for (size_t k = 1; k < c.rates.size(); ++k)
        {
            constants.setSampleRate (c.rates[k]);
            moved.reset (true);
        }

        auto builtConstants = constantsAt (rate);
        Reverb built (builtConstants);
        setLargest (built, c.modulation);
        built.reset (true);

        for (int k = 0; k < Reverb::numEarlyUnits; ++k)
            EXPECT_EQ (moved.getEarlyUnitDelay (k), built.getEarlyUnitDelay (k)) << "early unit " << k;
        for (int k = 0; k < Reverb::numLateUnits; ++k)
            EXPECT_EQ (moved.getLateUnitDelay (k), built.getLateUnitDelay (k)) << "late unit " << k;
        for (int k = 0; k < 2; ++k)
            EXPECT_EQ (moved.getCrossFeedbackDelay (k), built.getCrossFeedbackDelay (k)) << "cross-feedback line " << k;
        EXPECT_EQ (moved.getPreDelaySamples(), built.getPreDelaySamples());

        const auto heard = answerToABurst (moved, rate);
        const auto expected = answerToABurst (built, rate);
        const double largest = maxAbsDifference (heard, expected);
        const double peak = std::max (peakOf (expected.left), peakOf (expected.right));
        std::cout << "[ reverb rates ] " << ratesText (c.rates) << " Hz, modulations " << c.modulation
                  << ": largest difference from one built at " << rate << " Hz " << largest << " on a peak of " << peak
                  << std::endl;
        ASSERT_GT (peak, 0.01) << "the burst gives no reverb";
        EXPECT_EQ (largest, 0.0) << "the Reverb does not sound as one built at the rate";
    }
}

// A user turning the sizes while the host runs, or a host that hands the project over only after it
// prepares: the settings come after the prepare. Each unit's wander takes its pace from its length
// wherever the length is given, so the Reverb sounds as one whose settings came before the prepare
// (a project reopened), to the bit, the modulations on, after any order of rates.
TEST (Reverb, SettingsGivenAfterThePrepareSoundAsGivenBeforeIt)
{
    const std::vector<double> rateOrders[] = {
        { 44100.0 },
        { 44100.0, 48000.0 },
        { 44100.0, 96000.0 },
        { 44100.0, 192000.0 },
        { 44100.0, 192000.0, 96000.0 },
        { 44100.0, 384000.0, 48000.0, 192000.0 },
    };
    constexpr double modulation = 0.3;
    for (const auto& rates : rateOrders)
    {
        const double rate = rates.back();
        SCOPED_TRACE (ratesText (rates) + " Hz");
        const auto prepareInTurn = [&rates] (SampleRateConstants& constants, Reverb& reverb) {
            reverb.reset (true);
            for (size_t k = 1; k < rates.size(); ++k)
            {
                constants.setSampleRate (rates[k]);
                reverb.reset (true);
            }
        };

        auto beforeConstants = constantsAt (rates.front());
        Reverb before (beforeConstants);
        setLargest (before, modulation);
        prepareInTurn (beforeConstants, before);

        auto afterConstants = constantsAt (rates.front());
        Reverb after (afterConstants);
        prepareInTurn (afterConstants, after);
        setLargest (after, modulation);
        // As the engine settles an effect that stood still: no glide from the old lengths.
        after.settleSmoothedValues();

        const auto heard = answerToABurst (after, rate);
        const auto expected = answerToABurst (before, rate);
        const double largest = maxAbsDifference (heard, expected);
        const double peak = std::max (peakOf (expected.left), peakOf (expected.right));
        std::cout << "[ reverb rates ] " << ratesText (rates) << " Hz, modulations " << modulation
                  << ": largest difference of the settings given after the prepare from those given before " << largest
                  << " on a peak of " << peak << std::endl;
        ASSERT_GT (peak, 0.01) << "the burst gives no reverb";
        EXPECT_EQ (largest, 0.0) << "the settings given after the prepare sound otherwise";
    }
}
