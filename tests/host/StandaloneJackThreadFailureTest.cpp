// The Standalone's window on a machine that can start no more threads while it looks for its
// saved JACK device and opens it (libjack: "JackMessageBuffer::Create cannot start thread",
// "Cannot create message buffer", "Cannot start Jack client listener"): it must stay alive, join
// the device by itself once threads start again, and tell the user when libjack's never do.

#include <gtest/gtest.h>

#include "host/StandaloneWindow.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/PrivateJackServer.h"
#include "support/ScopedJackThreadStartFailure.h"
#include "support/ScopedThreadStartFailure.h"

#include <cstdlib>
#include <iostream>
#include <memory>

namespace
{
/** Exit codes of the child process that runs a case. */
namespace OutOfThreads
{
constexpr int asExpected = 0, noServer = 2, noThreadFailure = 3, notAsExpected = 4;
}

/** How long libjack's threads stay refused, and what the window must then do. */
struct ThreadShortage
{
    const char* name;
    /** libjack's threads stay refused after the window is made (JUCE's start again). */
    bool jackThreadsStayRefused;
    /** The window joins the saved device by itself; else it tells that the device did not open. */
    bool joinsTheDevice;
};

void PrintTo (const ThreadShortage& shortage, std::ostream* out) { *out << shortage.name; }

/** The whole case, in a process of its own: a crash ends it by a signal. */
int openTheWindowWhileNoThreadStarts (const ThreadShortage& shortage)
{
    TestSupport::PrivateJackServer server;
    if (! server.isRunning())
    {
        std::cerr << "no JACK server (tools/dev.sh installs jackd2):\n" << server.getFailureReason() << std::endl;
        return OutOfThreads::noServer;
    }
    juce::PropertySet settings;
    settings.setValue ("audioSetup", juce::parseXML (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>)").get());

    // JUCE's window looks for the devices and opens the saved one as it is made, as the
    // Standalone's start does before its message loop runs.
    auto jackThreads = std::make_unique<TestSupport::ScopedJackThreadStartFailure>();
    std::unique_ptr<StandaloneWindow> window;
    {
        const TestSupport::ScopedThreadStartFailure noThreads;
        if (! noThreads.active || ! jackThreads->active)
            return OutOfThreads::noThreadFailure;
        window = std::make_unique<StandaloneWindow> ("Tamborel 2", juce::Colours::black, &settings, false);
        window->setVisible (true);
    }
    if (! shortage.jackThreadsStayRefused)
        jackThreads.reset();

    // The window looks again once a second and tells when it gives up (the minute is timed by its
    // own timer: a loaded machine makes it longer).
    const auto notice = [&] {
        return TestSupport::findChild<juce::Label> (*window, [] (juce::Label& label) {
            return label.isShowing() && label.getText().startsWith ("The saved audio device");
        });
    };
    const auto onTheDevice = [&] {
        const auto* device = window->getDeviceManager().getCurrentAudioDevice();
        return device != nullptr && device->getTypeName() == "JACK" && device->getName() == TestSupport::PrivateJackServer::deviceName();
    };
    TestSupport::pumpMessagesUntil ([&] { return notice() != nullptr || onTheDevice(); }, 180000);
    const auto* device = window->getDeviceManager().getCurrentAudioDevice();
    std::cerr << "device: " << (device != nullptr ? device->getTypeName() + " " + device->getName() : juce::String ("none"))
              << "; the window says: " << (notice() != nullptr ? notice()->getText() : juce::String ("nothing")) << std::endl;
    const bool expected = shortage.joinsTheDevice ? onTheDevice() : notice() != nullptr && ! onTheDevice();
    window.reset();
    return expected ? OutOfThreads::asExpected : OutOfThreads::notAsExpected;
}

struct StandaloneWindowOutOfThreads : ::testing::TestWithParam<ThreadShortage>
{
};
} // namespace

TEST_P (StandaloneWindowOutOfThreads, StaysAliveAndJoinsOrTells)
{
    const auto shortage = GetParam();
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::_Exit (openTheWindowWhileNoThreadStarts (shortage)), ::testing::ExitedWithCode (OutOfThreads::asExpected), "")
        << "exit code 2: no JACK server; 3: threads could not be refused; 4: the window neither "
        << (shortage.joinsTheDevice ? "joined the device" : "told that the device did not open") << "; a signal: it crashed";
}

INSTANTIATE_TEST_SUITE_P (Shortages, StandaloneWindowOutOfThreads,
                          ::testing::Values (ThreadShortage { "OnlyWhileTheWindowIsMade", false, true },
                                             ThreadShortage { "LibjacksForGood", true, false }),
                          [] (const ::testing::TestParamInfo<ThreadShortage>& shortage) { return std::string (shortage.param.name); });
