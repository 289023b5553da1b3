// The engine's audio-thread work allocates nothing once prepared: notes, chunks of every size the
// block processing may render, the host tempo and position, and every row of the dispatch (which
// runs on the audio thread under MIDI control and host automation), latency recomputes included.

#include "engine/DrumMachineCore.h"

#include "engine/DrumMachineParameterManager.h"
#include "parameters/Parameter.h"
#include "support/AllocationCounter.h"
#include "support/EngineRender.h"
#include "support/TestVoices.h"

#include <gtest/gtest.h>

using TestSupport::AllocationCounter;
using TestSupport::EngineRender;

namespace
{
constexpr int blockSize = 256;

constexpr int firstPresetName = 327, lastPresetName = 329;

bool isDispatchedRow (int index) noexcept
{
    const int row = index % 1000;
    if (index >= 1000)
        return index < 18000 && row >= 145 && row <= 176;
    // The preset names are text the message thread sets; no automation or controller reaches them.
    return index >= 96 && index <= 332 && (index < firstPresetName || index > lastPresetName);
}

/** Every instrument a steady sine; every effect and the master bus working, instruments spread
    over both buses and their sends, the triggers on. */
std::unique_ptr<EngineRender> busyEngine()
{
    auto engine = std::make_unique<EngineRender> (48000.0, blockSize, EngineRender::testVoices ([] (const SampleRateConstants& c, int t) {
        return std::make_unique<TestSupport::SineVoice> (c, 100.0 + 50.0 * t, 0.1);
    }));
    for (int index : { 184, 196, 211, 226, 236, 249, 260, 270, 290, 310, 114, 139, 96, 102, 108 })
        engine->setBool (index, true);
    engine->setNormalised (179, 0.5f);
    for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
    {
        engine->setStripInt (t, 166, t % 3);
        engine->setStripInt (t, 171, (t + 1) % 2);
        engine->setStripNormalised (t, 176, 0.4f);
        engine->setStripBool (t, 145, true);
        engine->setStripBool (t, 159, true);
    }
    return engine;
}
} // namespace

TEST (EngineAllocation, NotesChunksAndEveryDispatchRowAllocateNothing)
{
    auto engine = busyEngine();
    auto& core = engine->core();
    auto& manager = engine->manager();

    std::vector<Parameter*> rows;
    std::vector<float> originals;
    for (int position = 0; position < manager.getNumParameters(); ++position)
    {
        auto* p = manager.getParameterAt (position);
        if (p != nullptr && isDispatchedRow (p->getIndex()))
        {
            rows.push_back (p);
            originals.push_back (p->getNormalisedValue());
        }
    }
    ASSERT_GT (rows.size(), 700u) << "every strip copy, the trigger rows and the effect table";

    for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
        engine->noteAt (t, t, 0.8);
    engine->render (4 * blockSize);
    {
        const AllocationCounter::Scope control;
        const auto allocated = std::make_unique<double> (1.0);
        ASSERT_GE (control.getCount(), 1u) << "the counter sees this thread's allocations";
    }

    OutputMixer::Sources sources;
    int rendered = 0;
    const AllocationCounter::Scope counting;
    // Each row to its ends, its middle and back, so that every switch flips, every list reaches its
    // last item and every look-ahead its longest choice; chunks of changing size in between.
    for (const float pass : { 1.0f, 0.0f, 0.5f, -1.0f })
    {
        for (size_t r = 0; r < rows.size(); ++r)
        {
            rows[r]->setNormalisedValue (pass < 0.0f ? originals[r] : pass, false);
            core.parameterChanged (rows[r]);
            if (r % 16 == 15)
            {
                core.noteOn ((int) (r / 16) % DrumMachineCore::numInstruments, 0.9);
                core.setHostTempo (90.0 + (double) (r % 60));
                core.syncToHostPosition ((double) rendered / 24000.0);
                const int n = 1 + (int) (r * 37) % blockSize;
                core.renderBlock (n, false);
                core.getSourceSignals (sources);
                rendered += n;
            }
        }
    }
    core.noteOn (-1, 1.0);
    core.noteOn (DrumMachineCore::numInstruments, 1.0);
    core.renderBlock (0, false);
    core.renderBlock (blockSize + 1, false);
    core.renderBlock (blockSize, false);
    core.parameterChanged (nullptr);
    const auto allocations = counting.getCount();

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (rendered, 40 * blockSize) << "the rows were interleaved with rendering";
}
