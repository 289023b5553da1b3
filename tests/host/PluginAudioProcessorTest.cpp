#include <gtest/gtest.h>

#include "host/PluginAudioProcessor.h"

TEST (PluginAudioProcessor, OffersSixteenStereoOutputsAndNoInput)
{
    PluginAudioProcessor processor;
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 16);
    for (int i = 0; i < 16; ++i)
    {
        const auto* bus = processor.getBus (false, i);
        EXPECT_EQ (bus->getName(), "Output " + juce::String (i + 1));
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_TRUE (processor.producesMidi());
}

TEST (PluginAudioProcessor, AcceptsOneToTwentyThreeStereoOutputs)
{
    PluginAudioProcessor processor;
    for (int count : { 0, 1, 2, 16, 23, 24 })
    {
        juce::AudioProcessor::BusesLayout layout;
        for (int i = 0; i < count; ++i)
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), count >= 1 && count <= 23) << count;
    }

    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (processor.isBusesLayoutSupported (mono));

    // Hosts change the number of outputs one bus at a time, within the same limits.
    while (processor.canRemoveBus (false))
        ASSERT_TRUE (processor.removeBus (false));
    EXPECT_EQ (processor.getBusCount (false), 1);
    while (processor.canAddBus (false))
        ASSERT_TRUE (processor.addBus (false));
    EXPECT_EQ (processor.getBusCount (false), 23);
    EXPECT_FALSE (processor.canAddBus (true));
}
