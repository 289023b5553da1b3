// The whole kit at 48 kHz in blocks of 512: the two shared sources and all seventeen voices in the
// core's order (noise, bank or its skip, then each voice's render with its strip), notes
// staggered over every 250 ms; and idle after every voice fell silent, with the sources' and the
// voices' shares apart. Also the base render alone (the strip of one instrument), so that the
// voices' own share shows. And the return of the metallic sources from a silence.

#include "BenchSupport.h"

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

#include <array>

namespace
{
using BenchSupport::blockSize;

struct Kit
{
    Kit()
    {
        noise.setBlockSize (blockSize);
        bank.setBlockSize (blockSize);
        for (auto* voice : voices)
        {
            voice->setBlockSize (blockSize);
            voice->prepare();
        }
    }

    bool bankIsRead() const noexcept { return closedHiHat.sounding || openHiHat.sounding || cymbal.sounding; }

    void renderSources() noexcept
    {
        noise.render (blockSize);
        if (bankIsRead())
            bank.render (blockSize);
        else
            bank.skip (blockSize);
    }

    void renderVoices() noexcept
    {
        for (auto* voice : voices)
            voice->render (blockSize);
    }

    bool anySounding() const noexcept
    {
        for (const auto* voice : voices)
            if (voice->sounding)
                return true;
        return false;
    }

    const SampleRateConstants& c = BenchSupport::rateConstants();
    NoiseSource noise { c };
    MetalOscillatorBank bank { c };
    TamborelBassDrum bassDrum { c };
    TamborelLaserGun laserGun { c };
    TamborelSnareDrum snareDrum { c, noise };
    TamborelRimShot rimShot { c };
    TamborelHandClap handClap { c, noise };
    TamborelConga lowConga { c, 190.0, 0.023 }, midConga { c, 285.0, 0.028 }, hiConga { c, 400.0, 0.03 };
    TamborelTom lowTom { c, noise, 86.0, 0.04 }, midTom { c, noise, 140.0, 0.045 }, hiTom { c, noise, 186.0, 0.045 };
    TamborelClosedHiHat closedHiHat { c, bank };
    TamborelOpenHiHat openHiHat { c, bank };
    TamborelCymbal cymbal { c, bank };
    TamborelClaves claves { c };
    TamborelMaracas maracas { c, noise };
    TamborelCowBell cowBell { c };
    const std::array<DrumMachineInstrument*, 17> voices { &bassDrum, &laserGun, &snareDrum, &rimShot, &handClap,
                                                          &lowConga, &midConga, &hiConga,   &lowTom,  &midTom,
                                                          &hiTom,    &closedHiHat, &openHiHat, &cymbal, &claves,
                                                          &maracas,  &cowBell };
};

/** Argument 0: every voice struck every 250 ms, staggered by one block per voice. */
void BM_KitSounding (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Kit kit;
    const long period = (long) (0.25 * BenchSupport::benchRate) / blockSize;
    long block = 0;
    for (auto _ : state)
    {
        for (size_t v = 0; v < kit.voices.size(); ++v)
            if ((block + (long) v) % period == 0)
                kit.voices[v]->trigger (1.377);
        kit.renderSources();
        kit.renderVoices();
        ++block;
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (BM_KitSounding);

/** After every voice fell silent. Argument 0: sources and voices; 1: the sources alone; 2: the
    voices alone. */
void BM_KitIdle (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Kit kit;
    for (auto* voice : kit.voices)
        voice->trigger (1.377);
    while (kit.anySounding())
    {
        kit.renderSources();
        kit.renderVoices();
    }
    const auto part = state.range (0);
    for (auto _ : state)
    {
        if (part != 2)
            kit.renderSources();
        if (part != 1)
            kit.renderVoices();
        benchmark::DoNotOptimize (kit.cowBell.voiceBuffer.getReadPointer (0));
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (BM_KitIdle)->Arg (0)->Arg (1)->Arg (2);

/** The metallic sources' block on which a hat or cymbal is struck after a quarter second of
    silence: the bank's return from standing still and the three band-passes on that block (the
    voices themselves are left unstruck, so every iteration finds the same silence). Time per
    return; with the silence's blocks skipped as the core skips them. */
void BM_KitMetalReturnAfterSilence (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Kit kit;
    const long silentBlocks = (long) (0.25 * BenchSupport::benchRate) / blockSize;
    for (auto _ : state)
    {
        for (long b = 0; b < silentBlocks; ++b)
        {
            kit.bank.skip (blockSize);
            for (auto* voice : { (DrumMachineInstrument*) &kit.closedHiHat, (DrumMachineInstrument*) &kit.openHiHat, (DrumMachineInstrument*) &kit.cymbal })
                voice->render (blockSize);
        }
        kit.bank.render (blockSize);
        for (auto* voice : { (DrumMachineInstrument*) &kit.closedHiHat, (DrumMachineInstrument*) &kit.openHiHat, (DrumMachineInstrument*) &kit.cymbal })
            voice->render (blockSize);
        benchmark::DoNotOptimize (kit.cymbal.voiceBuffer.getReadPointer (0));
    }
}
BENCHMARK (BM_KitMetalReturnAfterSilence)->Unit (benchmark::kMicrosecond);

/** The base render of one instrument (side chain off, its strip) on a written block. */
void BM_InstrumentBaseRender (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    DrumMachineInstrument instrument (BenchSupport::rateConstants());
    instrument.setBlockSize (blockSize);
    instrument.prepare();
    instrument.setAudible (true);
    const auto input = BenchSupport::noiseBlock (7u, 0.25);
    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), instrument.voiceBuffer.getWritePointer (0));
        instrument.render (blockSize);
    }
    BenchSupport::countFrames (state);
}
BENCHMARK (BM_InstrumentBaseRender);
} // namespace
