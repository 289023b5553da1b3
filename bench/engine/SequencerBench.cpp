// The sequencer's cost per sample on the audio thread: stopped, an empty pattern, a typical
// groove and the densest pattern, and one clock alone. Budget: the groove under 0.1 % of one
// core at 48 kHz, about 21 ns per sample.

#include "BenchSupport.h"

#include "core/FileChooserFolders.h"
#include "engine/Clock.h"
#include "engine/DrumMap.h"
#include "engine/Sequencer.h"
#include "parameters/ParameterManager.h"

namespace
{
// This owner supplies the key count, the application name and the folders that DrumMap reads
// through its Owner interface.
struct BenchDrumMapOwner : DrumMap::Owner
{
    int getDrumMapKeyCount() const override { return 49; }
    juce::String getDrumMapApplicationName() const override { return "Tamborel 2"; }
    FileChooserFolders& getDrumMapFolders() override { return folders; }

    FileChooserFolders folders;
};

enum class Load { stopped, empty, groove, densest };

void fill (Pattern& p, int track, const char* text)
{
    // One step is set per character until the terminating null, so a 16-character string sets
    // steps 0 to 15 and leaves the rest as they were.
    for (int i = 0; text[i] != 0; ++i)
        p.getTrack (track)->setStep (i, Track::stepWordForCharacter ((juce::juce_wchar) text[i]));
}

void runSequencer (benchmark::State& state, const Load load, const double sampleRate)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    ParameterManager manager;
    BenchDrumMapOwner owner;
    DrumMap map (owner, manager);
    // The map is rebuilt before the Sequencer that reads it is constructed.
    map.rebuild();
    Sequencer sequencer (map);
    sequencer.setSampleRate (sampleRate);

    auto& p = sequencer.getBank().getPattern (0);
    double tempo = 120.0;
    if (load == Load::groove)
    {
        fill (p, 0, "o...o..xo...o.o.");
        fill (p, 2, "....O.......O..2");
        fill (p, 11, "o.o.o.o.o.o.o.o.");
        fill (p, 12, "..o...o...o...o.");
        fill (p, 17, "o...o...o...o...");
        // A shuffle of 20 is set, so the groove also exercises the shuffle setting.
        p.setShuffle (20);
    }
    else if (load == Load::densest)
    {
        // 18 tracks on every step, flam and 4 sub-steps alternating, "1/64" at 300 BPM.
        p.setLength (64);
        p.setRate (0);
        tempo = 300.0;
        for (int t = 0; t < 18; ++t)
            for (int i = 0; i < 64; ++i)
                p.getTrack (t)->setStep (i, StepOn | StepAccent | (i % 2 == 0 ? StepFlam : StepSubStep4));
    }
    // The two flags are false only when stopped; the empty load still runs the transport, just
    // with nothing to play.
    sequencer.syncToHost (tempo, 0.0, load != Load::stopped, load != Load::stopped);

    int messages = 0;
    for (auto _ : state)
    {
        // The sequencer advances one sample per call, and a block of 512 calls makes one
        // iteration.
        for (int i = 0; i < BenchSupport::blockSize; ++i)
            if (sequencer.processSample())
                messages += sequencer.getNumMidiOut();
        benchmark::DoNotOptimize (messages);
    }
    BenchSupport::countFrames (state);
}

void clockAlone (benchmark::State& state)
{
    BENCH_LIKE_THE_AUDIO_THREAD;
    Clock clock;
    clock.setSampleRate (BenchSupport::benchRate);
    // The clock starts at position 0.0 at the bench rate, with no sequencer on top of it.
    clock.startAt (0.0);
    int events = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < BenchSupport::blockSize; ++i)
            events += clock.advance() ? clock.getNumEvents() : 0;
        benchmark::DoNotOptimize (events);
    }
    BenchSupport::countFrames (state);
}
} // namespace

// Each capture passes a load and a sample rate to runSequencer, and the second name becomes the
// benchmark's suffix.
BENCHMARK_CAPTURE (runSequencer, Stopped48k, Load::stopped, 48000.0);
BENCHMARK_CAPTURE (runSequencer, EmptyPattern48k, Load::empty, 48000.0);
BENCHMARK_CAPTURE (runSequencer, Groove48k, Load::groove, 48000.0);
BENCHMARK_CAPTURE (runSequencer, Densest48k, Load::densest, 48000.0);
BENCHMARK_CAPTURE (runSequencer, Groove96k, Load::groove, 96000.0);
BENCHMARK_CAPTURE (runSequencer, Densest96k, Load::densest, 96000.0);
BENCHMARK (clockAlone);
