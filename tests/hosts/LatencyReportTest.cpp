// A latency change the host's automation makes reaches the host with nothing but blocks and the
// host's message loop, whether the editor is open (the host's thread is then the plug-in's message
// thread) or closed (on Linux the plug-in then dispatches on a message thread of its own, beside
// the host's calls): no save or preparation may be needed before the drum outputs line up with
// the host's other tracks again.
#include <gtest/gtest.h>

#include "HostEditorWindow.h"
#include "HostedPlugin.h"
#include "../support/StateDocumentEdits.h"

#include <cstdio>

using HostedPlugin::Format;
using HostedPlugin::documentOfChunk;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
// The plug-in tells its latency from its message thread's next sweep (a 10 ms timer); the host
// dispatches 1 ms between blocks. Generous: the bound only keeps a run that never hears of the
// change from hanging.
constexpr int maximumBlocks = 5000;

void renderBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

/** Turns of the host's loop, each dispatching its messages for 1 ms and rendering a block, until
    the host's latency differs from the one given; the blocks it took, or -1. */
int blocksUntilLatencyLeaves (juce::AudioPluginInstance& instance, int latency)
{
    for (int block = 1; block <= maximumBlocks; ++block)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        renderBlock (instance);
        if (instance.getLatencySamples() != latency)
            return block;
    }
    return -1;
}

/** An instance playing a project that puts the master limiter (whose look-ahead is latency) in
    the first host slot, switched off. */
class LatencyReportTest : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        juce::String error;
        instance = HostedPlugin::load (GetParam(), rate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error.toStdString();
        instance->enableAllBuses();
        instance->prepareToPlay (rate, blockSize);
        renderBlock (*instance);

        // The wrappers add parameters of their own; the plug-in's first host slot is the one
        // named "Parameter 1" while it is empty.
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (100) == "Parameter 1")
                limiterSlot = parameter;
        ASSERT_NE (limiterSlot, nullptr);

        juce::MemoryBlock state;
        instance->getStateInformation (state);
        auto document = documentOfChunk (HostedPlugin::extractPluginChunk (GetParam(), state));
        ASSERT_NE (document, nullptr);
        TestSupport::setSceneValue (*document, "Master Limiter Active", "Off");
        auto* map = document->getChildByName ("HostAutomationMap");
        ASSERT_NE (map, nullptr);
        map->deleteAllChildElements();
        auto* slot = map->createNewChildElement ("Slot");
        slot->setAttribute ("index", 1);
        slot->setAttribute ("param", "Master Limiter Active");
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        const auto project = HostedPlugin::replacePluginChunk (GetParam(), state, chunk);
        ASSERT_FALSE (project.isEmpty());
        instance->setStateInformation (project.getData(), (int) project.getSize());
        renderBlock (*instance);
    }

    void TearDown() override
    {
        if (instance == nullptr)
            return;
        instance->releaseResources();
        instance.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    /** The host's automation switches the limiter on and off again; from there the host only
        dispatches its loop and renders blocks, until it reads the latency each change made. */
    void automateTheLimiter (const char* situation)
    {
        const int latencyWithout = instance->getLatencySamples();

        limiterSlot->setValueNotifyingHost (1.0f);
        const int blocksOn = blocksUntilLatencyLeaves (*instance, latencyWithout);
        ASSERT_GT (blocksOn, 0) << "after " << maximumBlocks << " blocks the host still reads " << instance->getLatencySamples()
                                << " samples, the latency without the limiter";
        const int latencyWith = instance->getLatencySamples();
        EXPECT_GT (latencyWith, latencyWithout);

        limiterSlot->setValueNotifyingHost (0.0f);
        const int blocksOff = blocksUntilLatencyLeaves (*instance, latencyWith);
        ASSERT_GT (blocksOff, 0) << "the limiter's latency stayed with the host after it was switched off";
        EXPECT_EQ (instance->getLatencySamples(), latencyWithout);
        std::printf ("%s, %s: %d -> %d samples after %d blocks, back after %d\n", HostedPlugin::formatName (GetParam()).toRawUTF8(),
                     situation, latencyWithout, latencyWith, blocksOn, blocksOff);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioProcessorParameter* limiterSlot = nullptr;
};

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return HostedPlugin::formatName (info.param).toStdString();
}
} // namespace

TEST_P (LatencyReportTest, AnAutomatedLatencyChangeReachesTheHostWithinBlocksWithTheEditorClosed)
{
    automateTheLimiter ("editor closed");
}

TEST_P (LatencyReportTest, AnAutomatedLatencyChangeReachesTheHostWithinBlocksWithTheEditorOpen)
{
    // Needs a display: registered a second time to run under Xvfb, skipped where there is none.
    if (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_TEST_HOST_HEADLESS", {}).isNotEmpty())
        GTEST_SKIP() << "no display";

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    automateTheLimiter ("editor open");
    HostEditorWindow::close (*instance, editor);
}

INSTANTIATE_TEST_SUITE_P (Formats, LatencyReportTest, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
