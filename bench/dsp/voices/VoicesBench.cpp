// The voices at 48 kHz in blocks of 512, each with the shared noise rendered before it as the
// core does: with a note every 250 ms, and idle after it fell silent. The metallic voices read a
// bank block rendered once (the bank's own cost is in SourcesBench), so their figures are the
// voices' own.

#include "BenchSupport.h"

#include "dsp/voices/NoiseSource.h"
#include "dsp/voices/MetalOscillatorBank.h"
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

#include <memory>
#include <type_traits>

namespace
{
using BenchSupport::blockSize;

/** The voice's shared sources and the voice, rendered in the core's order. */
struct VoiceBench
{
    // Both sources are built with the same rate constants that the voices get, so all of them
    // share one sample rate.
    VoiceBench()
        : noise (BenchSupport::rateConstants()),
          bank (BenchSupport::rateConstants())
    {
        noise.setBlockSize (blockSize);
        bank.setBlockSize (blockSize);
        // The bank is rendered once here and never again, so the metallic voices read this same
        // block on every iteration.
        bank.render (blockSize);
    }

    template <typename Voice>
    void run (benchmark::State& state, Voice& voice, const bool idle)
    {
        BENCH_LIKE_THE_AUDIO_THREAD;
        voice.setBlockSize (blockSize);
        // setBlockSize comes before prepare, both outside the timed loop.
        voice.prepare();
        // At 48 kHz this is 12000 samples between notes.
        const long noteEvery = (long) (0.25 * BenchSupport::benchRate);
        long position = 0;
        if (idle)
        {
            voice.trigger (1.0);
            // This warm-up is untimed and ends only once the voice clears sounding, with the noise
            // rendered before the voice as in the timed loop.
            while (voice.sounding)
            {
                noise.render (blockSize);
                voice.render (blockSize);
            }
        }
        for (auto _ : state)
        {
            // A note fires in the block whose range contains a multiple of noteEvery: position 0
            // fires, 11776 does not, and 12288 fires because 12288 % 12000 = 288 < 512.
            if (! idle && position % noteEvery < blockSize)
                voice.trigger (1.377);
            // The noise is rendered before the voice in every block, so voices that read it see
            // the current block.
            noise.render (blockSize);
            voice.render (blockSize);
            benchmark::DoNotOptimize (voice.voiceBuffer.getReadPointer (0));
            position += blockSize;
        }
        BenchSupport::countFrames (state);
    }

    NoiseSource noise;
    MetalOscillatorBank bank;
};

// readsNoise decides whether the noise source is passed to the constructor, and any extra
// arguments follow the rate constants (and the noise, if it is passed).
template <typename Voice, bool readsNoise, typename... Extra>
void voiceBench (benchmark::State& state, Extra... extra)
{
    VoiceBench bench;
    std::unique_ptr<Voice> voice;
    // The metallic case is checked first, so for those voices readsNoise and any extra arguments
    // are ignored and the bank is passed instead.
    if constexpr (std::is_base_of_v<TamborelMetalVoice, Voice>)
        voice = std::make_unique<Voice> (BenchSupport::rateConstants(), bench.bank);
    else if constexpr (readsNoise)
        voice = std::make_unique<Voice> (BenchSupport::rateConstants(), bench.noise, extra...);
    else
        voice = std::make_unique<Voice> (BenchSupport::rateConstants(), extra...);
    // A nonzero first argument selects the idle run, and zero selects a note every 250 ms.
    bench.run (state, *voice, state.range (0) != 0);
}

void BM_BassDrum (benchmark::State& s) { voiceBench<TamborelBassDrum, false> (s); }
void BM_LaserGun (benchmark::State& s) { voiceBench<TamborelLaserGun, false> (s); }
void BM_SnareDrum (benchmark::State& s) { voiceBench<TamborelSnareDrum, true> (s); }
void BM_RimShot (benchmark::State& s) { voiceBench<TamborelRimShot, false> (s); }
void BM_HandClap (benchmark::State& s) { voiceBench<TamborelHandClap, true> (s); }
// Conga and Tom are the only voices that take extra constructor arguments here, two numbers each.
void BM_Conga (benchmark::State& s) { voiceBench<TamborelConga, false> (s, 285.0, 0.028); }
void BM_Tom (benchmark::State& s) { voiceBench<TamborelTom, true> (s, 140.0, 0.045); }
void BM_ClosedHiHat (benchmark::State& s) { voiceBench<TamborelClosedHiHat, false> (s); }
void BM_OpenHiHat (benchmark::State& s) { voiceBench<TamborelOpenHiHat, false> (s); }
void BM_Cymbal (benchmark::State& s) { voiceBench<TamborelCymbal, false> (s); }
void BM_Claves (benchmark::State& s) { voiceBench<TamborelClaves, false> (s); }
void BM_Maracas (benchmark::State& s) { voiceBench<TamborelMaracas, true> (s); }
void BM_CowBell (benchmark::State& s) { voiceBench<TamborelCowBell, false> (s); }

// Argument 0: a note every 250 ms; 1: idle after the voice fell silent.
BENCHMARK (BM_BassDrum)->Arg (0)->Arg (1);
BENCHMARK (BM_LaserGun)->Arg (0)->Arg (1);
BENCHMARK (BM_SnareDrum)->Arg (0)->Arg (1);
BENCHMARK (BM_RimShot)->Arg (0)->Arg (1);
BENCHMARK (BM_HandClap)->Arg (0)->Arg (1);
BENCHMARK (BM_Conga)->Arg (0)->Arg (1);
BENCHMARK (BM_Tom)->Arg (0)->Arg (1);
BENCHMARK (BM_ClosedHiHat)->Arg (0)->Arg (1);
BENCHMARK (BM_OpenHiHat)->Arg (0)->Arg (1);
BENCHMARK (BM_Cymbal)->Arg (0)->Arg (1);
BENCHMARK (BM_Claves)->Arg (0)->Arg (1);
BENCHMARK (BM_Maracas)->Arg (0)->Arg (1);
BENCHMARK (BM_CowBell)->Arg (0)->Arg (1);

} // namespace
