// JUCE's Audio/MIDI settings panel, the Standalone's device dialog, drawn through our default
// look-and-feel (the editor installs it as JUCE's default, so the dialog gets it too), on a real
// audio device: a private JACK server with the dummy backend.

#include <gtest/gtest.h>

#include "gui/DefaultLookAndFeel.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/PrivateJackServer.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdlib>

namespace
{
using TestSupport::PrivateJackServer;

/** Our look-and-feel as JUCE's default while it lives, as the editor installs it. */
struct DefaultLookAndFeelInstalled
{
    explicit DefaultLookAndFeelInstalled (juce::LookAndFeel& lookAndFeel) { juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel); }
    ~DefaultLookAndFeelInstalled() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

} // namespace

TEST (DefaultLookAndFeel, DeviceDialogLabelsShowTheirWholeTextAtAReadableHeight)
{
    // A device with sample rates and buffer sizes needs a running server.
    PrivateJackServer server;
    ASSERT_TRUE (server.isRunning()) << "no JACK server to open a device on (tools/dev.sh installs jackd2):\n"
                                     << server.getFailureReason();

    // The device the Standalone opens once JACK is chosen: the server's playback.
    juce::AudioDeviceManager devices;
    const auto setup = juce::parseXML (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>)");
    ASSERT_EQ (devices.initialise (0, 2, setup.get(), false), juce::String());
    ASSERT_NE (devices.getCurrentAudioDevice(), nullptr);

    DefaultLookAndFeel lookAndFeel;
    const DefaultLookAndFeelInstalled installed (lookAndFeel);
    {
        // As the Standalone makes it: stereo outputs, MIDI inputs and output, 500 wide.
        juce::AudioDeviceSelectorComponent selector (devices, 0, 0, 0, 2, true, true, true, false);
        selector.setSize (500, 550);
        TestSupport::pumpMessages();

        // Readable: the 14 px of our own dialogs' labels and JUCE's own 15 px lie between.
        constexpr float smallestReadable = 12.0f, largestReadable = 16.0f;
        for (const juce::String text : { "Audio device type:", "Output:", "Sample rate:", "Audio buffer size:",
                                         "Active output channels:", "Active MIDI inputs:", "MIDI Output:" })
        {
            SCOPED_TRACE (text.toStdString());
            auto* label = TestSupport::findChild<juce::Label> (selector, [&] (juce::Label& l) { return l.getText() == text; });
            ASSERT_NE (label, nullptr);
            EXPECT_TRUE (label->isVisible());
            const auto font = label->getLookAndFeel().getLabelFont (*label);
            EXPECT_GE (font.getHeight(), smallestReadable);
            EXPECT_LE (font.getHeight(), largestReadable);
            // The whole text on one line, not cut to an ellipsis.
            const auto area = label->getLookAndFeel().getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
            EXPECT_LE (font.getStringWidthFloat (text), (float) area.getWidth()) << "label " << label->getBounds().toString();
            EXPECT_LE (font.getHeight(), (float) area.getHeight()) << "label " << label->getBounds().toString();
        }
    }

    // The product's own labels keep a font that follows their height.
    juce::Component panel;
    juce::Label label ({}, "Active MIDI inputs:");
    panel.addAndMakeVisible (label);
    for (const int height : { 20, 60 })
    {
        label.setSize (200, height);
        EXPECT_FLOAT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 0.8f * (float) (height - 2)) << "height " << height;
    }
}
