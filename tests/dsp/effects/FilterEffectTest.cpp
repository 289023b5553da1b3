#include <gtest/gtest.h>

#include "dsp/effects/FilterEffect.h"
#include "dsp/effects/FxTestHelpers.h"
#include "dsp/effects/RunningStateChecks.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

using namespace FxTest;

namespace
{
// "Filter LFO Waveform" indexes its list: "Sine", "Triangle", "Hyper Triangle", "Ramp Down",
// "Square", "Sample/Hold".
constexpr int32_t sineWaveform = 0;

void configure (FilterEffect& filter, int32_t type, double cutoffHz, double modAmount, int32_t waveform = sineWaveform)
{
    filter.setFilterType (type);
    filter.setCutoffHz (cutoffHz);
    filter.setResonance (0.0);
    filter.setModulationType (FilterEffect::oscillatorModulation);
    filter.setModulationAmount (modAmount);
    filter.setLfoRateHz (2.0);
    filter.setLfoWaveform (waveform);
    filter.setLfoRateSync (3);
    filter.setLfoStereoSpread (0.0);
    filter.prepare();
}

constexpr double noModulation = 0.5; // "Filter Mod Amount" 0 %
} // namespace

TEST (FilterEffect, OffStillPassesTheHalfBandPairFlat)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        for (double hz : { 100.0, 1000.0, 0.4 * rate })
        {
            FilterEffect filter (constants);
            configure (filter, 0, 1000.0, noModulation);
            const auto n = (size_t) rate / 2;
            const auto in = sineStereo (hz, rate, n);
            auto out = in;
            renderInPlace (filter, out);
            // The up- and down-sampler form an all-pass pair: magnitude unchanged.
            EXPECT_NEAR (gainDb (in.left, out.left, n / 2, n, hz, rate), 0.0, 0.01) << rate << " " << hz;
        }
    }
}

TEST (FilterEffect, ReportsNoLatencyAndAddsOnlyAboutASampleOfPhaseDelay)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        FilterEffect filter (constants);
        configure (filter, 0, 1000.0, noModulation);
        const auto n = (size_t) rate / 2;
        const auto in = sineStereo (200.0, rate, n);
        auto out = in;
        renderInPlace (filter, out);
        // The engine counts 0 for this effect: the half-band pair adds only its all-pass phase
        // delay, about one sample at low frequencies, not an integer latency.
        EXPECT_NEAR (phaseDelaySamples (in.left, out.left, n / 2, n, 200.0, rate), 1.0, 0.05) << rate;
    }
}

TEST (FilterEffect, LowPassPassesTheBassAndCutsTheTop)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        const auto n = (size_t) rate / 2;
        const auto run = [&] (double hz) {
            FilterEffect filter (constants);
            configure (filter, 1, 1000.0, noModulation);
            const auto in = sineStereo (hz, rate, n);
            auto out = in;
            renderInPlace (filter, out);
            return gainDb (in.left, out.left, n / 2, n, hz, rate);
        };
        EXPECT_NEAR (run (100.0), 0.0, 0.2) << rate;
        EXPECT_LT (run (8000.0), -30.0) << rate; // three octaves above, 12 dB per octave
    }
}

TEST (FilterEffect, ModAmountZeroKeepsTheCutoffWhateverTheSource)
{
    auto constants = constantsAt (48000.0);
    const auto in = noiseStereo (48000);
    const auto run = [&] (double lfoHz) {
        FilterEffect filter (constants);
        configure (filter, 1, 2000.0, noModulation);
        filter.setLfoRateHz (lfoHz);
        filter.prepare();
        auto out = in;
        renderInPlace (filter, out);
        return out;
    };
    const auto a = run (0.5);
    const auto b = run (17.0);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (FilterEffect, SpreadOfHalfACycleSweepsTheChannelsApart)
{
    auto constants = constantsAt (44100.0);
    for (double spread : { 0.0, 1.0 })
    {
        FilterEffect filter (constants);
        configure (filter, 1, 500.0, 0.75); // +4 octaves of sweep
        filter.setLfoStereoSpread (spread);
        filter.prepare();
        auto buffer = sineStereo (3000.0, 44100.0, 44100);
        renderInPlace (filter, buffer);
        double difference = 0.0;
        for (size_t i = 0; i < buffer.size(); ++i)
            difference = std::max (difference, std::abs (buffer.left[i] - buffer.right[i]));
        if (spread == 0.0)
            EXPECT_EQ (difference, 0.0);
        else
            EXPECT_GT (difference, 0.1);
    }
}

TEST (FilterEffect, WaveformIndexSweepsWithTheNamedShape)
{
    // Each index of the waveform list must open and close the filter as an oscillator of the
    // shape it names does. A 3 kHz tone through the low-pass swept from 200 Hz up 8 octaves
    // passes where the sweep lies above 0.65 of its range (cut-off 7.4 kHz and up, about -1 dB)
    // and is held back where it lies below 0.35 (1.4 kHz and down, about -15 dB).
    const double rate = 44100.0;
    auto constants = constantsAt (rate);
    const std::pair<int32_t, int32_t> cases[] { { 0, Lfo::Sine },     { 1, Lfo::Triangle }, { 2, Lfo::HyperTriangle },
                                                { 3, Lfo::RampDown }, { 4, Lfo::Square },   { 5, Lfo::SampleAndHold } };
    for (const auto& [index, shape] : cases)
    {
        FilterEffect filter (constants);
        configure (filter, 1, 200.0, 1.0, index);
        Lfo reference (constants);
        reference.setShape (shape);
        reference.setOutputSmoothing (0.02);
        reference.setFreeRate (2.0);
        reference.reset();

        const size_t n = 44100;
        Stereo buffer (n);
        std::vector<double> sweep (n);
        for (size_t i = 0; i < n; ++i)
        {
            // A cosine: loud from the first sample, so the oscillators run from the first sample on.
            buffer.left[i] = buffer.right[i] = 0.5 * std::cos (2.0 * pi * 3000.0 * (double) i / rate);
            double o = 0.0;
            reference.getNextSample (o);
            sweep[i] = 0.5 * (o + 1.0);
        }
        renderInPlace (filter, buffer);

        const size_t window = 147; // ten periods of the tone
        int decided = 0;
        for (size_t from = window; from + 2 * window <= n; from += window)
        {
            // The sweep over the window and the one before it, while the filter settles.
            const auto [low, high] = std::minmax_element (sweep.begin() + (long) (from - window), sweep.begin() + (long) (from + window));
            const double level = std::abs (phasor (buffer.left, from, from + window, 3000.0, rate)) / 0.5;
            if (*high < 0.35)
            {
                EXPECT_LT (level, 0.35) << "index " << index << " at " << from;
                ++decided;
            }
            else if (*low > 0.65)
            {
                EXPECT_GT (level, 0.6) << "index " << index << " at " << from;
                ++decided;
            }
        }
        EXPECT_GT (decided, 20) << index;
    }
}

TEST (FilterEffect, EnvelopeStartsOnlyForItsTriggerInstruments)
{
    auto constants = constantsAt (44100.0);
    const auto run = [&] (int32_t triggerIndex, int32_t instrument) {
        FilterEffect filter (constants);
        configure (filter, 1, 200.0, 1.0); // up to +8 octaves while the envelope is up
        filter.setModulationType (FilterEffect::envelopeModulation);
        filter.setEnvelopeTrigger (0, triggerIndex);
        filter.setEnvelopeAttackMs (1.0);
        filter.setEnvelopeHoldMs (200.0);
        filter.setEnvelopeReleaseMs (50.0);
        filter.prepare();
        filter.noteOn (instrument);
        auto buffer = sineStereo (5000.0, 44100.0, 4410);
        renderInPlace (filter, buffer);
        return peakOf (buffer.left, 2000, 4410);
    };
    EXPECT_GT (run (3, 2), 0.4);  // trigger index 3 is instrument 2: cut-off opened to 51 kHz
    EXPECT_LT (run (3, 5), 0.05); // another instrument: cut-off stays at 200 Hz
    EXPECT_LT (run (0, 0), 0.05); // "none" never starts
}

TEST (FilterEffect, AttackSetToZeroStaysZeroAfterARateChange)
{
    // The envelope keeps its previous time when given 0; re-applied for a new rate, that old
    // time would come back. The effect re-applies the times it was last given.
    auto constants = constantsAt (44100.0);
    const auto openingLevel = [&] (double attackMs) {
        FilterEffect filter (constants);
        configure (filter, 1, 200.0, 1.0);
        filter.setModulationType (FilterEffect::envelopeModulation);
        filter.setEnvelopeTrigger (0, 1);
        filter.setEnvelopeAttackMs (50.0);
        filter.setEnvelopeAttackMs (attackMs);
        filter.setEnvelopeHoldMs (500.0);
        constants.setSampleRate (48000.0);
        filter.prepare();
        filter.noteOn (0);
        auto buffer = sineStereo (5000.0, 48000.0, 480); // the first 10 ms
        renderInPlace (filter, buffer);
        constants.setSampleRate (44100.0);
        return peakOf (buffer.left, 240, 480);
    };
    EXPECT_GT (openingLevel (0.0), 0.4);  // open at once
    EXPECT_LT (openingLevel (50.0), 0.2); // still opening
}

namespace
{
constexpr int32_t sampleAndHoldWaveform = 5;

/** Swept by its oscillators, its envelope set up to start on instrument 0 (and started there). */
void configureWithEnvelope (FilterEffect& filter, double cutoffHz, double attackMs, double holdMs, double releaseMs)
{
    configure (filter, 1, cutoffHz, 0.8);
    filter.setEnvelopeTrigger (0, 1);
    filter.setEnvelopeAttackMs (attackMs);
    filter.setEnvelopeHoldMs (holdMs);
    filter.setEnvelopeReleaseMs (releaseMs);
    filter.prepare();
    filter.noteOn (0);
}
} // namespace

TEST (FilterEffect, AnotherFiltersOscillatorsAndEnvelopeAreAllASettingLeavesBehindAfterASilence)
{
    // Four filters hear the same sound, which starts their envelope, and the silence after it,
    // which closes their gates. One had the new settings from its start; the others take them at
    // the end of the silence. The one that also takes the first one's oscillators and envelope
    // and settles then sounds as the first; without the settle it glides from the old settings,
    // and without the running parts it sweeps elsewhere (or starts the envelope the others ran).
    struct Move
    {
        const char* name;
        std::function<void (FilterEffect&)> apply;
    };
    const Move moves[] = {
        { "faster, higher, spread", [] (FilterEffect& f) { f.setLfoRateHz (7.0); f.setCutoffHz (2000.0); f.setResonance (0.5); f.setLfoStereoSpread (0.5); } },
        { "sample and hold", [] (FilterEffect& f) { f.setLfoWaveform (sampleAndHoldWaveform); f.setLfoRateHz (11.0); f.setModulationAmount (0.9); f.setCutoffHz (400.0); } },
        { "to the envelope", [] (FilterEffect& f) { f.setModulationType (FilterEffect::envelopeModulation); f.setCutoffHz (1500.0); } },
    };
    const auto constants = constantsAt (48000.0);
    const auto first = soundThenSilence (440.0, 48000.0, 0.3, 2.5);
    const auto next = sineStereo (440.0, 48000.0, 9600);
    for (const auto& to : moves)
    {
        const auto result = takeAfterASilence<FilterEffect> (
            constants, [] (FilterEffect& filter) { configureWithEnvelope (filter, 800.0, 5.0, 100.0, 200.0); }, to.apply, first, next);
        EXPECT_EQ (result.taking, 0.0) << to.name;
        EXPECT_GT (result.notSettling, ActivityGate::threshold) << to.name;
        EXPECT_GT (result.notTaking, ActivityGate::threshold) << to.name;
    }
}

TEST (FilterEffect, TakingAnotherFiltersRunningStateLeavesItsOwnSettingsAndSmoothedValues)
{
    // Two filters with one history, one of them then moved and settled: their oscillators and
    // envelope stand where the other's do, their smoothed values, offsets, smoothed outputs and
    // envelope times differ. Two others, at settings of their own, each take one of them: they go
    // on alike to the bit, and unlike a third that took nothing. A hook that took a smoothed or
    // settled value too would part them. The envelope taken in its release falls at the taker's
    // own release time: 5 ms, gone within 0.1 s, where the givers' 400 ms would still sweep.
    struct Row
    {
        const char* name;
        std::function<void (FilterEffect&)> configureGivers, moveOneGiver, configureReceivers;
        bool releaseTaken;
    };
    const auto moveEverything = [] (FilterEffect& f) {
        f.setCutoffHz (3000.0);
        f.setResonance (0.7);
        f.setModulationAmount (0.6);
        f.setLfoStereoSpread (0.5);
        f.setLfoRateHz (5.0);
        f.setLfoWaveform (0);
        f.setEnvelopeAttackMs (20.0);
        f.setEnvelopeReleaseMs (30.0);
    };
    const Row rows[] = {
        { "oscillators and their draws",
          [] (FilterEffect& f) { configure (f, 1, 600.0, 0.8, sampleAndHoldWaveform); f.setLfoRateHz (13.0); f.setLfoStereoSpread (0.25); },
          moveEverything,
          [] (FilterEffect& f) { configure (f, 1, 400.0, 0.9, sampleAndHoldWaveform); f.setLfoRateHz (9.0); },
          false },
        { "the envelope in its release",
          [] (FilterEffect& f) { configureWithEnvelope (f, 600.0, 1.0, 50.0, 400.0); f.setModulationType (FilterEffect::envelopeModulation); },
          moveEverything,
          [] (FilterEffect& f) { configure (f, 1, 400.0, 0.9); f.setEnvelopeReleaseMs (5.0); f.setModulationType (FilterEffect::envelopeModulation); },
          true },
    };
    const auto constants = constantsAt (48000.0);
    const auto giversSound = sineStereo (330.0, 48000.0, 9600);
    const auto receiversSound = sineStereo (550.0, 48000.0, 4800);
    const auto next = sineStereo (440.0, 48000.0, 14400);
    const size_t late = 9600;
    for (const auto& row : rows)
    {
        const auto result = takeFromTwins<FilterEffect> (constants, row.configureGivers, row.moveOneGiver, row.configureReceivers,
                                                         giversSound, receiversSound, next, late);
        EXPECT_EQ (result.betweenReceivers, 0.0) << row.name;
        EXPECT_GT (result.fromUntaken, ActivityGate::threshold) << row.name;
        // Once the taken release has run out at the taker's own time, what the sweep left in the
        // filters fades within milliseconds: 0.1 s on, the filter is the one that took nothing.
        if (row.releaseTaken)
        {
            EXPECT_LE (result.lateFromUntaken, 1.0e-9) << row.name;
        }
    }
}

TEST (FilterEffect, SilenceAfterTheTailGivesZeros)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        FilterEffect filter (constants);
        configure (filter, 2, 800.0, 0.8);
        filter.setResonance (1.0);
        filter.prepare();
        auto buffer = noiseBurst ((size_t) (2.0 * rate), (size_t) (0.2 * rate));
        renderInPlace (filter, buffer);
        EXPECT_TRUE (allZeroFrom (buffer, (size_t) (1.5 * rate))) << rate;
    }
}

TEST (FilterEffect, ExtremeSettingsStayFinite)
{
    for (double rate : testRates)
    {
        for (int32_t type : { 1, 2, 3 })
        {
            auto constants = constantsAt (rate);
            FilterEffect filter (constants);
            configure (filter, type, 1.0e6, 1.0);
            filter.setResonance (1.0);
            filter.setLfoRateHz (1000.0);
            filter.prepare();
            const auto report = extremeCheck ([&] (double* l, double* r, int n) { filter.process (l, r, n); });
            EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
        }
    }
}
