// The Standalone's window on a machine whose JACK server starts after the Standalone: its device
// setup was made while no server ran (JUCE's device manager looked for devices then). Settings
// opened after the server started know its device, and JACK, chosen in the Audio/MIDI Settings
// with the real pointer of the test's display, opens it, whether the server came up before the
// settings opened or while they were open.

#include <gtest/gtest.h>

#include "host/StandaloneWindow.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/PrivateJackServer.h"
#include "support/XEventDelivery.h"
#include "support/XTestGestures.h"
#include "support/XTestPointer.h"

#include <iostream>

namespace
{
using TestSupport::PrivateJackServer;

/** The settings dialog's device selector, once one is on the desktop. */
juce::AudioDeviceSelectorComponent* shownSelector()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->isShowing())
            if (auto* selector = TestSupport::findChild<juce::AudioDeviceSelectorComponent> (*window))
                return selector;
    return nullptr;
}

/** The selector's list of device types: the list that offers JACK. */
juce::ComboBox* typeList (juce::AudioDeviceSelectorComponent& selector)
{
    return TestSupport::findChild<juce::ComboBox> (selector, [] (juce::ComboBox& box) {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == "JACK")
                return true;
        return false;
    });
}

/** The list of output devices of the selector's device panel, labelled "Output:". */
juce::ComboBox* outputList (juce::AudioDeviceSelectorComponent& selector)
{
    auto* label = TestSupport::findChild<juce::Label> (selector, [] (juce::Label& l) { return l.getText() == "Output:"; });
    return label != nullptr ? dynamic_cast<juce::ComboBox*> (label->getAttachedComponent()) : nullptr;
}

struct StandaloneWindowOnALateJackServer : ::testing::TestWithParam<bool>
{
    void SetUp() override
    {
        ASSERT_TRUE (pointer.isAvailable());
        // What the Standalone keeps after playing through ALSA; no JACK server runs yet.
        settings.setValue ("audioSetup", juce::parseXML (R"(<DEVICESETUP deviceType="ALSA"/>)").get());
        window = std::make_unique<StandaloneWindow> ("Tamborel 2", juce::Colours::black, &settings, false);
        window->setVisible (true);
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return window->getPeer() != nullptr && window->isShowing(); }, 10000));
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        ASSERT_NE (window->getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    }

    void TearDown() override
    {
        if (auto* selector = shownSelector())
            if (auto* dialog = selector->findParentComponentOfClass<juce::DialogWindow>())
                dialog->exitModalState (0);
        TestSupport::pumpMessages();
        window.reset();
        TestSupport::pumpMessages();
        // The window's plug-in marked the process as a Standalone.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    /** A machine without a JACK server to start is a broken environment (tools/dev.sh installs
        jackd2): the test fails with the reason. */
    bool startServer()
    {
        if (server.start())
            return true;
        ADD_FAILURE() << "no JACK server to open a device on (tools/dev.sh installs jackd2):\n" << server.getFailureReason();
        return false;
    }

    XTestPointer pointer;
    PrivateJackServer server { PrivateJackServer::Start::later };
    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace

TEST_P (StandaloneWindowOnALateJackServer, ChoosingJackInTheSettingsOpensTheServersDevice)
{
    const bool serverBeforeSettings = GetParam();
    if (serverBeforeSettings && ! startServer())
        return;

    // Options > Audio/MIDI Settings..., as a user opens them.
    auto* options = TestSupport::findChild<juce::TextButton> (*window, [] (juce::TextButton& b) { return b.getButtonText() == "Options"; });
    ASSERT_NE (options, nullptr);
    TestSupport::leftClickOn (pointer, *options, options->getLocalBounds().getCentre());
    ASSERT_TRUE (TestSupport::clickPopupMenuItem (pointer, "Audio/MIDI Settings...")) << "no Options menu";
    juce::AudioDeviceSelectorComponent* selector = nullptr;
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return (selector = shownSelector()) != nullptr; }, 10000)) << "no settings shown";
    TestSupport::syncWithXServer();
    TestSupport::pumpMessages();

    auto& devices = window->getDeviceManager();
    if (serverBeforeSettings)
    {
        // What choosing JACK will open comes from this list.
        juce::AudioIODeviceType* jack = nullptr;
        for (auto* type : devices.getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                jack = type;
        ASSERT_NE (jack, nullptr);
        EXPECT_TRUE (jack->getDeviceNames (false).contains (PrivateJackServer::deviceName()))
            << "the settings opened on JACK's devices as they were at start-up: "
            << jack->getDeviceNames (false).joinIntoString (", ");
    }
    else if (! startServer())
        return;

    // The device type chosen from its list.
    auto* types = typeList (*selector);
    ASSERT_NE (types, nullptr);
    TestSupport::leftClickOn (pointer, *types, types->getLocalBounds().getCentre());
    ASSERT_TRUE (TestSupport::clickPopupMenuItem (pointer, "JACK")) << "JACK is not offered";

    const bool opened = TestSupport::pumpMessagesUntil ([&] {
        auto* device = devices.getCurrentAudioDevice();
        return device != nullptr && device->getName() == PrivateJackServer::deviceName();
    }, 10000);
    auto* device = devices.getCurrentAudioDevice();
    const auto openedName = device != nullptr ? device->getTypeName() + " " + device->getName() : juce::String ("none");
    std::cout << "JACK chosen " << (serverBeforeSettings ? "after the server started" : "with the server started while the settings were open")
              << ": device " << openedName << "\n";
    EXPECT_TRUE (opened) << "opened: " << openedName;
    EXPECT_EQ (devices.getCurrentAudioDeviceType(), "JACK");

    // The dialog shows the device it opened.
    selector = shownSelector();
    ASSERT_NE (selector, nullptr);
    auto* outputs = outputList (*selector);
    ASSERT_NE (outputs, nullptr);
    EXPECT_EQ (outputs->getText(), PrivateJackServer::deviceName());
    juce::StringArray offered;
    for (int i = 0; i < outputs->getNumItems(); ++i)
        offered.add (outputs->getItemText (i));
    std::cout << "outputs offered: " << offered.joinIntoString (", ") << "\n";
    EXPECT_TRUE (offered.contains (PrivateJackServer::deviceName()));
}

INSTANTIATE_TEST_SUITE_P (ServerStart, StandaloneWindowOnALateJackServer, ::testing::Bool(),
                          [] (const ::testing::TestParamInfo<bool>& serverStart) {
                              return serverStart.param ? std::string ("BeforeTheSettingsOpen") : std::string ("WhileTheSettingsAreOpen");
                          });
