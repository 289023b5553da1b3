#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include <cmath>

using HostedPlugin::Format;

namespace
{
class HostedPluginTest : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> loadAt (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = HostedPlugin::load (GetParam(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};

} // namespace

namespace HostedPlugin
{
void PrintTo (Format format, std::ostream* stream)
{
    *stream << formatName (format);
}
} // namespace HostedPlugin

namespace
{
std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return HostedPlugin::formatName (info.param).toStdString();
}
} // namespace

TEST_P (HostedPluginTest, LoadsUnderTheProductName)
{
    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Tamborel 2");
    EXPECT_TRUE (plugin->getPluginDescription().isInstrument);
}

TEST_P (HostedPluginTest, TakesAndSendsMidi)
{
    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
}

TEST_P (HostedPluginTest, OffersSixteenStereoOutputsAndNoInput)
{
    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 32);
    ASSERT_EQ (plugin->getBusCount (false), 16);
    for (int bus = 0; bus < 16; ++bus)
    {
        const auto* output = plugin->getBus (false, bus);
        EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo()) << bus;
        EXPECT_TRUE (output->isEnabled()) << bus;
        EXPECT_EQ (output->getName(), "Output " + juce::String (bus + 1));
    }
}

TEST_P (HostedPluginTest, ReportsNoLatencyWithoutTheEngine)
{
    const auto plugin = loadAt (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    plugin->releaseResources();
}

TEST_P (HostedPluginTest, ProcessesBlocksOfOddSizesAtCommonRates)
{
    // Hosts hand over blocks of any size up to the prepared maximum, including single samples.
    constexpr int maximumBlock = 512;
    const int blockSizes[] = { 1, 7, 64, 127, 333, 511, 512, 13, 2, 480 };

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto plugin = loadAt (sampleRate, maximumBlock);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, maximumBlock);

        const int channels = plugin->getTotalNumOutputChannels();
        ASSERT_EQ (channels, 32);
        juce::AudioBuffer<float> buffer (channels, maximumBlock);
        juce::MidiBuffer midi;
        int note = 36;

        for (int round = 0; round < 3; ++round)
        {
            for (const int size : blockSizes)
            {
                // The host's buffer holds rubbish on entry: an instrument must write every sample.
                buffer.setSize (channels, size, false, false, true);
                for (int channel = 0; channel < channels; ++channel)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1234.0f, size);

                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) 100), size / 2);
                midi.addEvent (juce::MidiMessage::noteOff (10, note), size - 1);
                note = note >= 51 ? 36 : note + 1;

                plugin->processBlock (buffer, midi);

                float peak = 0.0f;
                bool finite = true;
                for (int channel = 0; channel < channels; ++channel)
                    for (int i = 0; i < size; ++i)
                    {
                        const float sample = buffer.getSample (channel, i);
                        finite = finite && std::isfinite (sample);
                        peak = std::max (peak, std::abs (sample));
                    }
                ASSERT_TRUE (finite) << "block of " << size;
                // Well under the rubbish value: a drum machine's peaks stay within a few units of
                // full scale even with every instrument hit at once.
                ASSERT_LT (peak, 8.0f) << "block of " << size;
            }
        }
        plugin->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPluginTest, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
