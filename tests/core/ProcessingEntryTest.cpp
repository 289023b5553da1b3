/*
 * Drives a TestPlugin through its host entry points with a RecordingProcessor attached. It covers
 * preparation and its change flags, the context handed to each block, the floating-point control
 * state around a block, the real-time and offline quality copies, and latency reports.
 * ProcessingRig attaches the processor before setUp and feeds a 2-channel, 64-sample buffer with
 * an empty MIDI buffer to every block. Latency changes made off the message thread reach the
 * processor only through the message loop, which the threaded test runs in short slices until a
 * report appears.
 */
#include <gtest/gtest.h>

#include "support/PluginTestFixtures.h"
#include "parameters/EnumParameter.h"
#include "support/MessagePump.h"

#include <thread>

#if defined(__x86_64__) || defined(_M_X64)
 #include <xmmintrin.h>
#endif

using PluginTests::RecordingProcessor;
using PluginTests::TemporaryRoot;
using PluginTests::TestPlugin;

namespace
{
struct ProcessingRig
{
    ProcessingRig() : plugin (root.folder)
    {
        plugin.setProcessor (&processor);
        plugin.setUp();
    }

    void block (bool bypassed = false)
    {
        plugin.processFromHost (buffer, midi, bypassed);
    }

    juce::String quality() const { return plugin.getProcessingQuality()->getText(); }

    TemporaryRoot root;
    RecordingProcessor processor;
    TestPlugin plugin;
    juce::AudioBuffer<float> buffer { 2, 64 };
    juce::MidiBuffer midi;
};
} // namespace

TEST (ProcessingEntry, PreparationFlagsRateAndBlockSizeChanges)
{
    ProcessingRig rig;
    struct Step
    {
        double rate;
        int block;
        bool rateFlag;
        bool blockFlag;
    };
    // The first preparation counts as a rate change even at the 44.1 kHz set at construction.
    const Step steps[] = {
        { 44100.0, 512, true, true },
        { 44100.0, 512, false, false },
        { 44100.0, 256, false, true },
        { 96000.0, 256, true, false },
        { 96000.0, 256, false, false },
    };
    // Trace: the first step raises both flags, and repeating 44100/512 raises none. Going to 256
    // raises only the block flag; going to 96000 at 256 raises only the rate flag.
    for (const auto& step : steps)
    {
        rig.plugin.prepareFromHost (step.rate, step.block);
        EXPECT_EQ (rig.plugin.lastRateFlag, step.rateFlag) << step.rate << " " << step.block;
        EXPECT_EQ (rig.plugin.lastBlockFlag, step.blockFlag) << step.rate << " " << step.block;
        EXPECT_EQ (rig.plugin.getSampleRateConstants().sampleRate, step.rate);
        EXPECT_EQ (rig.plugin.getBlockSize(), step.block);
    }

    // A release changes nothing the next preparation compares with.
    rig.plugin.releaseFromHost();
    // After the release the plug-in still compares with 96000 and 256, so preparing with them
    // again raises neither flag.
    rig.plugin.prepareFromHost (96000.0, 256);
    EXPECT_FALSE (rig.plugin.lastRateFlag);
    EXPECT_FALSE (rig.plugin.lastBlockFlag);
}

TEST (ProcessingEntry, TheContextCarriesTheBlock)
{
    ProcessingRig rig;
    // Starts as a non-null dummy, so a null seen afterwards proves the callback ran and stored the
    // play head it was given.
    juce::AudioPlayHead* headSeen = reinterpret_cast<juce::AudioPlayHead*> (1);
    rig.plugin.onProcess = [&headSeen] (ProcessContext& context) { headSeen = context.playHead; };

    rig.block (false);
    EXPECT_EQ (rig.plugin.lastContext.audio, &rig.buffer);
    EXPECT_EQ (rig.plugin.lastContext.midi, &rig.midi);
    // With no inputs, the context reports 0 input channels and the buffer's 2 channels as outputs.
    EXPECT_EQ (rig.plugin.lastContext.numInputChannels, 0);
    EXPECT_EQ (rig.plugin.lastContext.numOutputChannels, 2);
    EXPECT_FALSE (rig.plugin.lastContext.bypassed);
    EXPECT_EQ (headSeen, nullptr) << "a missing play head is passed on as null";

    rig.block (true);
    EXPECT_TRUE (rig.plugin.lastContext.bypassed);
    // Both blocks reached the product, the bypassed one included.
    EXPECT_EQ (rig.plugin.blocks, 2);
}

#if defined(__x86_64__) || defined(_M_X64)
TEST (ProcessingEntry, FlushToZeroHoldsOnlyDuringTheProductsBlock)
{
    ProcessingRig rig;
    unsigned int inside = 0;
    // Starts at 1, so a zero can only come from the product inside the block.
    float denormalSum = 1.0f;
    rig.plugin.onProcess = [&] (ProcessContext&)
    {
        inside = _mm_getcsr();
        // 1.0e-39 is below the smallest normal float, about 1.18e-38, so half of it, 5e-40, stays
        // a nonzero subnormal unless the block flushes it. volatile keeps the compiler from
        // folding the product.
        volatile float tiny = 1.0e-39f;
        denormalSum = tiny * 0.5f;
        // A product that changes the register itself must not leak its change to the host.
        _mm_setcsr (_mm_getcsr() | 0x6000);
    };

    // The test's own register state is saved here and restored right after the block, so later
    // tests run unchanged.
    const unsigned int hostState = _mm_getcsr();
    // The host runs with its own rounding mode and without the denormal flags.
    const unsigned int hostMode = (hostState & ~0x8040u & ~0x6000u) | 0x2000u;
    _mm_setcsr (hostMode);
    rig.block();
    const unsigned int after = _mm_getcsr();
    _mm_setcsr (hostState);

    // Inside the block the 0x8040 bits are set. Apart from them and the low six bits, the register
    // equals what the host set.
    EXPECT_EQ (inside & 0x8040u, 0x8040u);
    EXPECT_EQ (inside & ~0x8040u & ~0x3fu, hostMode & ~0x3fu) << "only the two modes were added";
    EXPECT_EQ (denormalSum, 0.0f) << "a denormal result is flushed to zero inside the block";
    // The 0x6000 the callback wrote is gone after the block.
    EXPECT_EQ (after & ~0x3fu, hostMode & ~0x3fu) << "the host's control state is back exactly";
}
#endif

TEST (ProcessingEntry, QualityFollowsTheHostsRealtimeState)
{
    ProcessingRig rig;
    auto& manager = rig.plugin.getParameterManager();
    manager.setText (100009, "High");
    EXPECT_EQ (rig.quality(), "High") << "a real-time quality change takes effect at once";
    manager.setText (100010, "Ultra");
    EXPECT_EQ (rig.quality(), "High") << "the offline quality waits for offline processing";

    // The switch to offline takes effect at the next unbypassed block, which copies in the offline
    // quality.
    rig.processor.setNonRealtime (true);
    rig.block (true);
    EXPECT_EQ (rig.quality(), "High") << "a bypassed block never switches";
    rig.block();
    EXPECT_EQ (rig.quality(), "Ultra");
    EXPECT_TRUE (rig.plugin.isNonRealtime());

    manager.setText (100009, "Draft");
    EXPECT_EQ (rig.quality(), "Ultra") << "while offline a real-time change is kept for later";

    rig.processor.setNonRealtime (false);
    rig.block();
    EXPECT_EQ (rig.quality(), "Draft");

    // A preparation makes the copy whatever changed.
    manager.setText (332, "Normal");
    // Preparing while real-time copies the real-time "Draft"; preparing while offline copies the
    // offline "Ultra".
    rig.plugin.prepareFromHost (48000.0, 128);
    EXPECT_EQ (rig.quality(), "Draft");
    rig.processor.setNonRealtime (true);
    rig.plugin.prepareFromHost (48000.0, 128);
    EXPECT_EQ (rig.quality(), "Ultra");
}

TEST (ProcessingEntry, LatencyIsReportedOncePerChange)
{
    ProcessingRig rig;
    // A report is made only when the latency differs from the last one reported, so reporting 0 at
    // the start sends nothing.
    rig.plugin.latency = 0;
    rig.plugin.reportLatency();
    EXPECT_EQ (rig.processor.latencyReports, 0);

    rig.plugin.latency = 37;
    // Preparation reads the new 37 and reports it once.
    rig.plugin.prepareFromHost (44100.0, 64);
    EXPECT_EQ (rig.processor.getLatencySamples(), 37);
    EXPECT_EQ (rig.processor.latencyReports, 1);

    // The quality parameter re-reads the latency; an unchanged value tells the host nothing.
    rig.plugin.getParameterManager().setText (332, "Ultra");
    EXPECT_EQ (rig.processor.latencyReports, 1);
    rig.plugin.latency = 80;
    // 80 differs from 37, so this quality change makes the second report.
    rig.plugin.getParameterManager().setText (332, "Draft");
    EXPECT_EQ (rig.processor.getLatencySamples(), 80);
    EXPECT_EQ (rig.processor.latencyReports, 2);
}

TEST (ProcessingEntry, LatencyChangedOffTheMessageThreadIsReportedOnceByTheMessageThread)
{
    ProcessingRig rig;
    rig.plugin.postInitialise();
    rig.plugin.latency = 512;

    auto* route = rig.plugin.getParameterManager().getParameter (97);
    ASSERT_NE (route, nullptr);
    ASSERT_TRUE (route->affectsLatency());

    // Host automation of a latency parameter, twenty moves on the host's thread.
    std::thread ([route] { for (int i = 0; i < 20; ++i) route->setIntValue (i % 3, true); }).join();
    EXPECT_EQ (rig.processor.latencyReports, 0) << "nothing is reported on the automation thread";
    EXPECT_EQ (rig.processor.getLatencySamples(), 0);

    // Runs the message loop in 10 ms slices, at most 100 of them, until the first report arrives.
    // The 30 ms after that would let a second report show.
    for (int waited = 0; waited < 100 && rig.processor.latencyReports == 0; ++waited)
        TestSupport::runMessageLoopFor (10);
    TestSupport::runMessageLoopFor (30);
    EXPECT_EQ (rig.processor.latencyReports, 1) << "the sweeper reports once";
    EXPECT_EQ (rig.processor.getLatencySamples(), 512);

    // A switch to offline processing met by the audio thread re-reads the latency the same way.
    rig.plugin.getOfflineQuality()->setFromText ("Ultra", true);
    rig.plugin.latency = 1024;
    rig.processor.setNonRealtime (true);
    // The block runs on its own thread, like an audio callback. It switches to the offline "Ultra"
    // there, while the report of 1024 waits for the message loop.
    std::thread ([&rig] { rig.block(); }).join();
    EXPECT_EQ (rig.quality(), "Ultra");
    EXPECT_EQ (rig.processor.latencyReports, 1);
    for (int waited = 0; waited < 100 && rig.processor.latencyReports == 1; ++waited)
        TestSupport::runMessageLoopFor (10);
    EXPECT_EQ (rig.processor.latencyReports, 2);
    EXPECT_EQ (rig.processor.getLatencySamples(), 1024);
}
