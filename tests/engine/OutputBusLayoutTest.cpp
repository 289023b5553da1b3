/*
 * Checks the bus description the plugin gives its host: createOutputBusLayout must offer sixteen
 * stereo outputs named "Output 1" to "Output 16", all active by default, and no input, and
 * OutputBusLayout::isSupported must accept only layouts made of one to twenty-three stereo outputs
 * with no input bus. stereoOutputs builds the plain layout that the last two tests feed to
 * isSupported, sometimes altered.
 */
#include <gtest/gtest.h>

#include "engine/OutputBusLayout.h"

namespace
{
juce::AudioProcessor::BusesLayout stereoOutputs (int count)
{
    juce::AudioProcessor::BusesLayout layout;
    for (int i = 0; i < count; ++i)
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
    return layout;
}
} // namespace

TEST (OutputBusLayout, DescribesSixteenNamedStereoOutputsAndNoInput)
{
    const auto properties = createOutputBusLayout();
    EXPECT_TRUE (properties.inputLayouts.isEmpty());
    ASSERT_EQ (properties.outputLayouts.size(), 16);
    for (int bus = 0; bus < 16; ++bus)
    {
        const auto& output = properties.outputLayouts.getReference (bus);
        EXPECT_EQ (output.busName, "Output " + juce::String (bus + 1));
        EXPECT_EQ (output.defaultLayout, juce::AudioChannelSet::stereo());
        EXPECT_TRUE (output.isActivatedByDefault);
    }
}

TEST (OutputBusLayout, AcceptsOneToTwentyThreeStereoOutputsOnly)
{
    // Counts 0 and 24 sit one step outside each end of the accepted range, so both bounds are
    // checked.
    for (int count = 0; count <= 24; ++count)
        EXPECT_EQ (OutputBusLayout::isSupported (stereoOutputs (count)), count >= 1 && count <= 23) << count;
}

TEST (OutputBusLayout, RefusesInputsAndOutputsThatAreNotStereo)
{
    auto withInput = stereoOutputs (16);
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (OutputBusLayout::isSupported (withInput));

    const juce::AudioChannelSet others[] = { juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled(),
                                             juce::AudioChannelSet::create5point1() };
    for (const auto& other : others)
    {
        auto layout = stereoOutputs (16);
        // Bus 9 lies inside the sixteen, so the count stays valid and only that bus's channel set
        // decides the answer.
        layout.outputBuses.set (9, other);
        EXPECT_FALSE (OutputBusLayout::isSupported (layout)) << other.getDescription();
    }
}
