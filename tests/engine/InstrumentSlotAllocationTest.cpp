/*
 * Checks that the audio paths allocate nothing on the heap. One test renders a strip voice and a
 * drum machine trigger for fifty blocks while triggering, setting every strip row, muting and
 * unmuting. The other drives parameters of the manager from a second thread. Each test wraps its
 * work in an AllocationCounter::Scope and expects a count of zero. Closing checks confirm the work
 * really ran, so a zero cannot come from skipped code.
 */
#include <gtest/gtest.h>

#include "engine/DrumMachineTrigger.h"
#include "engine/TamborelParameterManager.h"
#include "parameters/StateParameter.h"
#include "support/AllocationCounter.h"
#include "support/SignalChecks.h"
#include "support/StripRender.h"

#include <thread>

using namespace TestSupport;

namespace
{
/** Every row of the strip, with the values a busy session would send (switches on, the longest
    look-ahead, spread, pan, levels). */
std::vector<std::unique_ptr<Parameter>> everyRow()
{
    std::vector<std::unique_ptr<Parameter>> rows;
    for (int row = ChannelStrip::firstRow; row <= ChannelStrip::lastRow; ++row)
    {
        // Rows that need a particular value get it: zero look-ahead, a threshold of -30, a spread
        // of 2.5 on both spread rows and a gain of 9 on the first peak. Every other row gets 1.
        const float value = row == ChannelStrip::compressorLookAheadRow ? 0.0f
                            : row == ChannelStrip::compressorThresholdRow ? -30.0f
                            : row == ChannelStrip::stereoSpreadRow || row == ChannelStrip::sendStereoSpreadRow ? 2.5f
                            : row == ChannelStrip::peak1GainRow ? 9.0f
                            : 1.0f;
        // The min and max widen the range so it always holds the value: -30 gives -30..1, 2.5
        // gives 0..2.5, 9 gives 0..9, and 0 or 1 give 0..1.
        rows.push_back (std::make_unique<FloatParameter> (row, "row", std::min (0.0f, value), std::max (1.0f, value), value));
    }
    return rows;
}
} // namespace

TEST (InstrumentSlotAllocation, RenderTriggerGateAndEveryStripRowAllocateNothing)
{
    StripRender render (48000.0);
    const auto constants = constantsAt (48000.0);
    DrumMachineTrigger trigger (constants);
    trigger.setBlockSize (StripRender::blockSize);
    trigger.prepare();
    // The rows and the sine are built before the counting scope opens, so their own allocations
    // are not counted.
    const auto rows = everyRow();
    render.voice.signal = sineDouble (440.0, 48000.0, 48000, 0.5);
    render.voice.sideChainSource = true;
    {
        // A control allocation inside its own scope proves the counter sees this thread; without
        // it, a zero below could mean nothing was counted.
        const AllocationCounter::Scope control;
        const auto allocated = std::make_unique<double> (1.0);
        ASSERT_GE (control.getCount(), 1u) << "the counter sees this thread's allocations";
    }

    const AllocationCounter::Scope counting;
    for (int block = 0; block < 50; ++block)
    {
        // Blocks 0, 10, 20, 30 and 40 retrigger both the voice and the trigger.
        if (block % 10 == 0)
        {
            render.voice.trigger (1.0);
            trigger.trigger (0.0);
        }
        // Every row is applied once, mid-render, inside the counted scope.
        if (block == 5)
            for (const auto& row : rows)
                render.strip().setParameter (row->getIndex(), *row);
        if (block == 20)
            render.voice.setAudible (false);
        if (block == 30)
            render.voice.setAudible (true);
        if (block == 40)
        {
            // The smoothed values are settled before the trigger is silenced, so both happen in
            // the same block.
            render.strip().settleSmoothedValues();
            trigger.setAudible (false);
        }
        render.voice.render (StripRender::blockSize);
        trigger.render (StripRender::blockSize);
    }
    EXPECT_EQ (counting.getCount(), 0u);
    EXPECT_TRUE (render.strip().filterEqActive) << "the rows were taken";
    EXPECT_GT (render.strip().getMainMeter(), 0.0) << "the strip ran";
}

TEST (InstrumentSlotAllocation, StripMirroringFromAnotherThreadAllocatesNothing)
{
    auto manager = std::make_unique<TamborelParameterManager> (nullptr);
    manager->loadDefinitions (manager->getDefinitionData(), manager->getDefinitionSize());
    manager->createStripParameters();
    manager->getParameter (341)->setIntValue (2, true); // SD

    auto* sdLevel = manager->getParameter (3170);
    auto* bdLevel = manager->getParameter (1170);
    auto* templateLevel = manager->getParameter (170);
    auto* templateRoute = manager->getParameter (166);
    auto* sdFilter = manager->getParameter (3145);
    // Starts at 1, not 0, so a passing zero can only come from the thread writing its count.
    std::size_t allocations = 1;
    std::thread audio ([&]
    {
        // A MIDI-learned knob and host automation: copies and templates changed off the message
        // thread mirror through the manager's tables.
        const AllocationCounter::Scope counting;
        // The levels only rise: i/200 reaches 0.5, i/300 reaches about 0.33 and i/150 about 0.67.
        // The route cycles through 0, 1, 2 and the switch alternates.
        for (int i = 1; i <= 100; ++i)
        {
            sdLevel->setNormalisedValue ((float) i / 200.0f, true);
            bdLevel->setNormalisedValue ((float) i / 300.0f, true);
            templateLevel->setNormalisedValue ((float) i / 150.0f, true);
            templateRoute->setIntValue (i % 3, true);
            sdFilter->setBoolValue (i % 2 == 0, true);
        }
        // The count is read inside the thread, while its scope is still open.
        allocations = counting.getCount();
    });
    // Joining before reading allocations keeps the two threads from touching it at once.
    audio.join();
    EXPECT_EQ (allocations, 0u);
    // In the last pass templateLevel is written after sdLevel, so these match only if the
    // template's value reaches sdLevel too.
    EXPECT_EQ (sdLevel->getValue(), templateLevel->getValue());
    // The last route written is 100 % 3 = 1, and 100 is even, so the last switch value written is
    // true.
    EXPECT_EQ (manager->getParameter (3166)->getIntValue(), 100 % 3);
    EXPECT_EQ (manager->getParameter (145)->getBoolValue(), true);
}
