// A bounce renders in blocks as long as the host likes, playback in the audio device's short ones:
// the two must sound the same. A gated stage decides per sample whether it runs, so what it does
// (its oscillators and glides move only while it runs) may not depend on where the blocks fall,
// however far the close or the reopen lies inside one.

#include "FxTestHelpers.h"

#include "dsp/effects/BitCrusher.h"
#include "dsp/effects/Chorus.h"
#include "dsp/effects/Delay.h"
#include "dsp/effects/Equalizer.h"
#include "dsp/effects/FilterEffect.h"
#include "dsp/effects/MasterBusProcessor.h"
#include "dsp/effects/Reverb.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

using namespace FxTest;

namespace GatedStageBlockSize
{
/** One stage as the engine runs it, prepared for the host's block size. */
struct Stage
{
    std::shared_ptr<void> owner;
    std::function<void (double*, double*, int)> process;
    /** Whether its gate is open now (always true for a stage without one). */
    std::function<bool()> isOpen;
    /** A setting the host changes between two blocks at laterSeconds (its blocks start there
        anew, as a host splits them at an automation point), or none. */
    std::function<void()> later = {};
    double laterSeconds = 0.0;
};

struct StageCase
{
    const char* name;
    /** The second hit's time: after the gate closed behind the first at every block size. */
    double secondHitSeconds;
    std::function<Stage (const SampleRateConstants&, int blockSize)> make;
    /** The first hit's level against the second's. */
    double firstHitGain = 1.0;
};

/** An effect configured, with the query that tells whether its gate is open. */
template <typename Effect, typename Configure>
Stage effectStage (const SampleRateConstants& constants, Configure&& configure, bool (Effect::*isOpen)() const noexcept)
{
    auto effect = std::make_shared<Effect> (constants);
    configure (*effect);
    Effect* const e = effect.get();
    return { effect, [e] (double* l, double* r, int n) { e->process (l, r, n); }, [e, isOpen] { return (e->*isOpen)(); } };
}

template <typename Effect, typename Configure>
Stage gatedEffect (const SampleRateConstants& constants, Configure&& configure)
{
    return effectStage<Effect> (constants, configure, &Effect::isGateOpen);
}

template <typename Effect, typename Configure>
Stage ringingEffect (const SampleRateConstants& constants, Configure&& configure)
{
    return effectStage<Effect> (constants, configure, static_cast<bool (Effect::*)() const noexcept> (&Effect::isRinging));
}

/** The Chorus as a new instrument has it (Depth 20 %, Rate 20 %, Fatness 100 %, Feedback 50 %,
    Stereo Spatial 50 %, 20 Hz to 20 kHz, 0 dB, FX 50 %), or at another depth. */
void defaultChorus (Chorus& chorus, double depth = 0.2)
{
    chorus.setOffset (0.0);
    chorus.setDepth (depth);
    chorus.setRate (0.2);
    chorus.setFatness (1.0);
    chorus.setFeedback (0.5);
    chorus.setStereoSpatial (0.5);
    chorus.setLowCutHz (20.0);
    chorus.setHighCutHz (20000.0);
    chorus.setGainDb (0.0);
    chorus.setMix (0.5);
    chorus.prepare();
}

/** What a glide of the Reverb starts from or goes to. */
struct ReverbSettings
{
    double preDelay, earlySize, lateSize, modulation;
};

void applyReverbSettings (Reverb& reverb, const ReverbSettings& s)
{
    reverb.setPreDelay (s.preDelay);
    reverb.setEarlySize (s.earlySize);
    reverb.setLateSize (s.lateSize, (s.lateSize - 1.1) / 50.0);
    reverb.setEarlyModulation (s.modulation);
    reverb.setLateModulation (s.modulation);
}

/** The Reverb settled at `from`, then given `to` at the first hit: its lengths and wander depths
    glide while it rings, and its memory with them, still falling where its gate may close. */
Stage glidingReverb (const SampleRateConstants& c, const ReverbSettings& from, const ReverbSettings& to)
{
    return ringingEffect<Reverb> (c, [&from, &to] (Reverb& e) {
        e.setEarlyDiffusion (0.5);
        e.setEarlyColourHz (12000.0);
        e.setLateDiffusion (0.5);
        e.setLateFeedback (0.3);
        e.setLateColourHz (8000.0);
        e.setEarlyLateMix (0.5);
        e.setWet (0.5);
        applyReverbSettings (e, from);
        e.reset (true);
        applyReverbSettings (e, to);
    });
}

std::vector<StageCase> stageCases()
{
    return {
        { "Chorus", 1.315, [] (const SampleRateConstants& c, int) { return gatedEffect<Chorus> (c, [] (Chorus& e) { defaultChorus (e); }); } },
        { "Chorus at Depth 100 %", 1.315,
          [] (const SampleRateConstants& c, int) { return gatedEffect<Chorus> (c, [] (Chorus& e) { defaultChorus (e, 1.0); }); } },
        { "Reverb, its modulations at 30 %", 6.0,
          [] (const SampleRateConstants& c, int) {
              return ringingEffect<Reverb> (c, [] (Reverb& e) {
                  e.setPreDelay (0.0);
                  e.setEarlySize (2.1);
                  e.setEarlyDiffusion (0.5);
                  e.setEarlyColourHz (12000.0);
                  e.setEarlyModulation (0.3);
                  e.setLateSize (5.1, 0.5);
                  e.setLateDiffusion (0.5);
                  e.setLateFeedback (0.3);
                  e.setLateColourHz (8000.0);
                  e.setLateModulation (0.3);
                  e.setEarlyLateMix (0.5);
                  e.setWet (0.5);
                  e.reset (true);
              });
          } },
        { "Reverb, Late Size gliding 40 m to 1.1 m across the close, modulations 30 %", 6.0,
          [] (const SampleRateConstants& c, int) {
              return glidingReverb (c, { 0.0, 2.1, 40.0, 0.3 }, { 0.0, 2.1, 1.1, 0.3 });
          } },
        { "Reverb, Pre Delay gliding 1 s to 0 across the close, modulations 30 %", 6.0,
          [] (const SampleRateConstants& c, int) {
              return glidingReverb (c, { 1.0, 2.1, 5.1, 0.3 }, { 0.0, 2.1, 5.1, 0.3 });
          } },
        { "Reverb, Late Size 40 m to 1.1 m, Early Size 15 m to 0.5 m, Pre Delay 0.3 s to 0 and modulations 100 % to "
          "30 % gliding across the close",
          6.0,
          [] (const SampleRateConstants& c, int) {
              return glidingReverb (c, { 0.3, 15.0, 40.0, 1.0 }, { 0.0, 0.5, 1.1, 0.3 });
          } },
        // At a slow enough tempo an echo lies beyond the Delay's hold, and its memory with it. A
        // first hit too faint for its echo to keep the gate open, then the tempo turned up while
        // the gate waits for that echo: the echo time glides down, and the memory with it, still
        // falling where the gate closes.
        { "Delay, 1/4 dotted at 8 BPM, Stereo Spread 100 %, a faint hit, the tempo turned to 120 BPM at 12 s", 20.0,
          [] (const SampleRateConstants& c, int) {
              auto stage = ringingEffect<Delay> (c, [] (Delay& e) {
                  e.setFilterType (0);
                  e.setFeedback (0.0);
                  e.setStereoSpread (1.0);
                  e.setRateSync (1);
                  e.setRateDuration (0);
                  e.setTempo (8.0);
                  e.setMix (0.2);
                  e.reset();
              });
              auto* const delay = static_cast<Delay*> (stage.owner.get());
              stage.later = [delay] { delay->setTempo (120.0); };
              stage.laterSeconds = 12.0;
              return stage;
          },
          5.0e-5 },
        { "Delay, 100 ms fed back 30 %", 12.3,
          [] (const SampleRateConstants& c, int) {
              return ringingEffect<Delay> (c, [] (Delay& e) {
                  e.setFilterType (0);
                  e.setFeedback (0.3);
                  e.setStereoSpread (0.5);
                  e.setRateSync (3);
                  e.setTimeMs (100.0);
                  e.setMix (0.5);
                  e.reset();
              });
          } },
        { "Bit Crusher", 1.315,
          [] (const SampleRateConstants& c, int) {
              return gatedEffect<BitCrusher> (c, [] (BitCrusher& e) {
                  e.setBits (4);
                  e.setDithering (0.3);
                  e.setAntiAliasActive (true);
                  e.setAntiAliasDeviation (0.5);
                  e.setFrequency (0.6);
                  e.setJitter (0.3);
                  e.setInterpolationActive (true);
                  e.setInterpolationShift (0.3);
                  e.setMix (0.5);
                  e.prepare (true);
              });
          } },
        { "Filter, its LFO at 2 Hz", 1.315,
          [] (const SampleRateConstants& c, int) {
              return gatedEffect<FilterEffect> (c, [] (FilterEffect& e) {
                  e.setFilterType (1);
                  e.setCutoffHz (1200.0);
                  e.setResonance (0.5);
                  e.setModulationType (FilterEffect::oscillatorModulation);
                  e.setModulationAmount (0.9);
                  e.setLfoRateHz (2.0);
                  e.setLfoWaveform (0);
                  e.setLfoRateSync (3);
                  e.setLfoStereoSpread (0.5);
                  e.prepare();
              });
          } },
        { "EQ, a bell raised 12 dB", 1.315,
          [] (const SampleRateConstants& c, int) {
              return gatedEffect<Equalizer> (c, [] (Equalizer& e) {
                  const double freqs[] = { 100.0, 1000.0, 3000.0, 10000.0 };
                  for (int b = 0; b < 4; ++b)
                  {
                      e.setBandGain (b, b == Equalizer::bell1Band ? 12.0 : 0.0);
                      e.setBandFrequency (b, freqs[b]);
                      e.setBandWidth (b, 1.0);
                  }
                  e.prepare();
                  e.reset();
              });
          } },
        { "Master bus, bands and limiter", 1.315,
          [] (const SampleRateConstants& c, int blockSize) {
              auto bus = std::make_shared<MasterBusProcessor> (c);
              bus->setMultibandActive (true);
              bus->setLimiterActive (true);
              for (int band = 0; band < 3; ++band)
              {
                  bus->setBandEnabled (band, true);
                  bus->setBandAttack (band, 5.0);
                  bus->setBandRelease (band, 200.0);
                  bus->setBandThreshold (band, -30.0);
                  bus->setBandRatio (band, 4.0);
                  bus->setBandMakeUp (band, 6.0);
              }
              bus->setCrossoverFrequency (0, 200.0);
              bus->setCrossoverFrequency (1, 2000.0);
              bus->setLimiterThreshold (-6.0);
              bus->setLimiterAttack (0.08);
              bus->setLimiterRelease (100.0);
              bus->setOutputVolume (0.5);
              bus->prepare (blockSize);
              MasterBusProcessor* const b = bus.get();
              return Stage { bus, [b] (double* l, double* r, int n) { b->process (l, r, n); }, [] { return true; } };
          } },
    };
}

/** Two short noise hits, one at 0 and one at secondHitSeconds, in a signal running on a second
    past the second. */
Stereo twoHits (double rate, double secondHitSeconds, double firstHitGain)
{
    const auto hitLength = (size_t) (0.02 * rate);
    const auto second = (size_t) (secondHitSeconds * rate);
    Stereo s (second + (size_t) rate);
    const auto noise = noiseStereo (hitLength, 3, 0.6);
    for (size_t at : { (size_t) 0, second })
        for (size_t i = 0; i < hitLength; ++i)
        {
            const double fall = std::exp (-(double) i / (0.004 * rate)) * (at == 0 ? firstHitGain : 1.0);
            s.left[at + i] = noise.left[i] * fall;
            s.right[at + i] = noise.right[i] * fall;
        }
    return s;
}

struct Rendered
{
    Stereo out;
    /** Whether the gate was found closed at a block's end between the hits. */
    bool closedBetween = false;
};

/** The block size of a render in one block, however long. */
constexpr int wholeSignal = 0;

Rendered renderInBlocks (const StageCase& c, double rate, int blockSize)
{
    auto constants = constantsAt (rate);
    Rendered r { twoHits (rate, c.secondHitSeconds, c.firstHitGain) };
    const auto second = (size_t) (c.secondHitSeconds * rate);
    const auto block = blockSize == wholeSignal ? r.out.size() : (size_t) blockSize;
    auto stage = c.make (constants, (int) block);
    const auto later = stage.later ? (size_t) (stage.laterSeconds * rate) : r.out.size();
    const auto renderPart = [&] (size_t from, size_t to) {
        for (size_t start = from; start < to; start += block)
        {
            const auto n = std::min (block, to - start);
            stage.process (r.out.left.data() + start, r.out.right.data() + start, (int) n);
            if (start + n < second && ! stage.isOpen())
                r.closedBetween = true;
        }
    };
    renderPart (0, later);
    if (later < r.out.size())
    {
        stage.later();
        renderPart (later, r.out.size());
    }
    return r;
}

constexpr int blockSizes[] = { 1, 64, 256, 4096, 65536, 98304, wholeSignal };
constexpr int referenceBlock = 256;

/** The largest difference of each stage's output at each block size from its output in blocks of
    256, at a rate; fails where it exceeds 1e-6. */
void expectEveryBlockSizeAlike (double rate, const std::vector<StageCase>& cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) rate) + " Hz");
        const auto reference = renderInBlocks (c, rate, referenceBlock);
        if (c.name != std::string ("Master bus, bands and limiter"))
        {
            ASSERT_TRUE (reference.closedBetween) << "the gate stays open from one hit to the other: the case shows nothing";
        }
        const double heard = std::max (peakOf (reference.out.left), peakOf (reference.out.right));
        ASSERT_GT (heard, 0.01);
        std::ostringstream row;
        row << "[ block sizes ] " << c.name << " at " << rate << " Hz, peak " << heard << ":";
        for (const int blockSize : blockSizes)
        {
            const double largest = maxAbsDifference (renderInBlocks (c, rate, blockSize).out, reference.out);
            const std::string blocks = blockSize == wholeSignal ? std::string ("whole") : std::to_string (blockSize);
            row << "  " << blocks << ": " << largest;
            EXPECT_LE (largest, 1.0e-6) << "in blocks of " << blocks;
        }
        std::cout << row.str() << std::endl;
    }
}
} // namespace GatedStageBlockSize

TEST (GatedStageBlockSize, EveryStageSoundsTheSameInBlocksOfAnySizeAt48kHz)
{
    GatedStageBlockSize::expectEveryBlockSizeAlike (48000.0, GatedStageBlockSize::stageCases());
}

// The stages whose oscillators or modulation stand still while their gate is closed.
TEST (GatedStageBlockSize, TheChorusAndTheReverbSoundTheSameInBlocksOfAnySizeAtEveryRate)
{
    using namespace GatedStageBlockSize;
    std::vector<StageCase> choruses;
    for (auto& c : stageCases())
    {
        if (std::string (c.name).rfind ("Chorus", 0) == 0 || std::string (c.name).rfind ("Reverb", 0) == 0)
            choruses.push_back (c);
    }
    choruses.push_back ({ "Chorus at Depth 0", 1.315,
                          [] (const SampleRateConstants& c, int) { return gatedEffect<Chorus> (c, [] (Chorus& e) { defaultChorus (e, 0.0); }); } });
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        expectEveryBlockSizeAlike (rate, choruses);
}
