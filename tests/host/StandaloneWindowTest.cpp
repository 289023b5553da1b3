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

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <unistd.h>
#include <vector>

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

/** How long a user on a loaded machine waits for what a click opens before clicking again, and
    for a whole choice from a menu. */
constexpr int clickAnswerMs = 60000, menuChoiceMs = 240000;

/** The Options button of the window's title bar. */
juce::TextButton* optionsButton (juce::Component& window)
{
    return TestSupport::findChild<juce::TextButton> (window, [] (juce::TextButton& b) { return b.getButtonText() == "Options"; });
}

/** The device-type list of the settings shown, once their dialog has the keyboard focus (waited
    for): a click on the list before that opens its menu, which closes at once. */
juce::ComboBox* focusedTypeList()
{
    auto* selector = shownSelector();
    auto* list = selector != nullptr ? typeList (*selector) : nullptr;
    if (list != nullptr)
        TestSupport::settleKeyboardFocus (*list, clickAnswerMs);
    return list;
}

/** Whether the settings shown have the type chosen in their list. */
bool typeChosen (const juce::String& typeName)
{
    auto* selector = shownSelector();
    auto* list = selector != nullptr ? typeList (*selector) : nullptr;
    return list != nullptr && list->getText() == typeName;
}

/** Opens a popup menu with a click on the opener (looked up anew before each click) and clicks the
    item, as a user does on a slow machine, until the choice is done: each click is waited for, and
    made again only when it was not acted on (no menu showed the item, or the choice was not done
    after the item was clicked). False, past the bound, when the choice is not done. */
template <typename Opener, typename Done>
bool chooseFromMenu (XTestPointer& pointer, Opener&& opener, const juce::String& item, Done&& done)
{
    const auto start = juce::Time::getMillisecondCounter();
    // Each step is told as it is taken (and flushed): a run ended at its limit shows where it was.
    const auto tell = [&] (const char* step) {
        std::cout << (juce::Time::getMillisecondCounter() - start) / 1000 << " s: " << step << " (for \"" << item << "\")" << std::endl;
    };
    while (! done() && juce::Time::getMillisecondCounter() - start < (juce::uint32) menuChoiceMs)
    {
        if (TestSupport::findPopupMenuItem (item) == nullptr)
        {
            auto* component = opener();
            if (component == nullptr)
                return false;
            tell ("the menu's opener clicked");
            TestSupport::leftClickOn (pointer, *component, component->getLocalBounds().getCentre());
        }
        if (TestSupport::clickPopupMenuItem (pointer, item, clickAnswerMs))
        {
            tell ("the item clicked");
            TestSupport::pumpMessagesUntil (done, clickAnswerMs);
        }
    }
    tell (done() ? "chosen" : "not chosen");
    return done();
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
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return window->getPeer() != nullptr && window->isShowing(); }, 120000));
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

    auto& devices = window->getDeviceManager();
    juce::AudioIODeviceType* jack = nullptr;
    for (auto* type : devices.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            jack = type;
    ASSERT_NE (jack, nullptr);

    // Options > Audio/MIDI Settings..., as a user opens them. On a loaded machine the server can
    // refuse the client that looks for its devices as the settings open (the server says so): the
    // settings then list none, and are opened again, as a user would.
    juce::AudioDeviceSelectorComponent* selector = nullptr;
    for (int opening = 1;; ++opening)
    {
        ASSERT_NE (optionsButton (*window), nullptr);
        const int refusedBefore = server.getRefusedClients();
        const bool shown = chooseFromMenu (pointer, [&] { return optionsButton (*window); }, "Audio/MIDI Settings...",
                                           [] { return shownSelector() != nullptr; });
        const bool refused = server.getRefusedClients() > refusedBefore;
        ASSERT_TRUE (shown) << "no settings shown within " << menuChoiceMs / 1000 << " s";
        selector = shownSelector();
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        if (! serverBeforeSettings || ! refused || jack->getDeviceNames (false).contains (PrivateJackServer::deviceName()) || opening == 3)
            break;
        std::cout << "the JACK server refused the settings' search for its devices: the settings are opened again\n";
        selector->findParentComponentOfClass<juce::DialogWindow>()->exitModalState (0);
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([] { return shownSelector() == nullptr; }, 120000));
    }

    if (serverBeforeSettings)
    {
        // What choosing JACK will open comes from this list.
        EXPECT_TRUE (jack->getDeviceNames (false).contains (PrivateJackServer::deviceName()))
            << "the settings opened on JACK's devices as they were at start-up: "
            << jack->getDeviceNames (false).joinIntoString (", ");
    }
    else if (! startServer())
        return;

    // The device type chosen from its list. On a loaded machine the server can refuse the client
    // that looks for its devices as JACK is chosen (the server says so): nothing opens then, or
    // the dialog lists no device. ALSA and JACK are then chosen again, as a user
    // would. Opening a device, and the dialog hearing of it (a message later), are slow on a
    // loaded machine: each is waited for, up to minutes.
    ASSERT_NE (typeList (*selector), nullptr);
    const auto onTheServersDevice = [&] {
        auto* device = devices.getCurrentAudioDevice();
        return device != nullptr && device->getName() == PrivateJackServer::deviceName();
    };
    juce::ComboBox* outputs = nullptr;
    const auto showsTheServersDevice = [&] {
        selector = shownSelector();
        outputs = selector != nullptr ? outputList (*selector) : nullptr;
        return outputs != nullptr && outputs->getText() == PrivateJackServer::deviceName();
    };
    bool opened = false;
    for (int choice = 1;; ++choice)
    {
        const int refusedBefore = server.getRefusedClients();
        const auto refused = [&] { return server.getRefusedClients() > refusedBefore; };
        ASSERT_TRUE (chooseFromMenu (pointer, focusedTypeList, "JACK", [] { return typeChosen ("JACK"); }))
            << "JACK could not be chosen within " << menuChoiceMs / 1000 << " s";
        opened = TestSupport::pumpMessagesUntil ([&] { return onTheServersDevice() || refused(); }, 120000) && onTheServersDevice();
        if (opened)
            TestSupport::pumpMessagesUntil ([&] { return showsTheServersDevice() || refused(); }, 120000);
        if ((opened && showsTheServersDevice()) || ! refused() || choice == 3)
            break;
        std::cout << "the JACK server refused the search for its devices: ALSA and JACK are chosen again" << std::endl;
        ASSERT_TRUE (chooseFromMenu (pointer, focusedTypeList, "ALSA", [] { return typeChosen ("ALSA"); }))
            << "ALSA could not be chosen within " << menuChoiceMs / 1000 << " s";
    }
    auto* device = devices.getCurrentAudioDevice();
    const auto openedName = device != nullptr ? device->getTypeName() + " " + device->getName() : juce::String ("none");
    std::cout << "JACK chosen " << (serverBeforeSettings ? "after the server started" : "with the server started while the settings were open")
              << ": device " << openedName << "\n";
    EXPECT_TRUE (opened) << "opened: " << openedName << "; the JACK server: " << server.getState();
    EXPECT_EQ (devices.getCurrentAudioDeviceType(), "JACK");

    // The dialog shows the device it opened.
    showsTheServersDevice();
    ASSERT_NE (selector, nullptr);
    ASSERT_NE (outputs, nullptr);
    EXPECT_EQ (outputs->getText(), PrivateJackServer::deviceName()) << "the JACK server: " << server.getState();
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

// The Standalone's window on a machine whose settings name the JACK device it played through last
// time, started while no JACK server runs: it comes up on another device, or none, and looks for
// its own once a second for a minute.

namespace
{
/** This process's standard error diverted into a file while the object lives (or until restore):
    what would have reached the user's terminal. */
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush (stderr);
        saved = dup (STDERR_FILENO);
        const int fd = open (file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2 (fd, STDERR_FILENO);
        close (fd);
    }

    ~StandardErrorCapture() { restore(); }

    void restore()
    {
        if (saved < 0)
            return;
        std::fflush (stderr);
        dup2 (saved, STDERR_FILENO);
        close (saved);
        saved = -1;
    }

    /** The lines written so far. */
    juce::StringArray lines() const
    {
        std::fflush (stderr);
        juce::StringArray result;
        result.addLines (file.getFile().loadFileAsString());
        result.removeEmptyStrings();
        return result;
    }

private:
    juce::TemporaryFile file { ".stderr" };
    int saved = -1;
};


/** How many of the lines are libjack's own complaints that it found no server to connect to. */
int jackConnectionErrors (const juce::StringArray& lines)
{
    int count = 0;
    for (const auto& line : lines)
        if (line.contains ("Cannot connect to server") || line.contains ("jack server is not running")
            || line.contains ("JackShmReadWritePtr"))
            ++count;
    return count;
}

/** The texts shown in the window that contain the word. */
juce::StringArray shownTextsMentioning (juce::Component& window, const juce::String& word)
{
    juce::StringArray texts;
    std::function<void (juce::Component&)> collect = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isShowing()
                                                                  && label->getText().contains (word))
                texts.add (label->getText());
            collect (*child);
        }
    };
    collect (window);
    return texts;
}

/** The setup JUCE's device manager keeps for a JACK device chosen in the settings. */
constexpr const char* savedJackSetup = R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>)";

struct StandaloneWindowMissingItsSavedDevice : ::testing::Test
{
    void open (const char* setup)
    {
        ASSERT_TRUE (pointer.isAvailable());
        settings.setValue ("audioSetup", juce::parseXML (setup).get());
        window = std::make_unique<StandaloneWindow> ("Tamborel 2", juce::Colours::black, &settings, false);
        window->setVisible (true);
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return window->getPeer() != nullptr && window->isShowing(); }, 120000));
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        ASSERT_FALSE (onJackSystem()) << "no JACK server runs yet";
    }

    void TearDown() override
    {
        if (auto* selector = shownSelector())
            if (auto* dialog = selector->findParentComponentOfClass<juce::DialogWindow>())
                dialog->exitModalState (0);
        TestSupport::pumpMessages();
        window.reset();
        TestSupport::pumpMessages();
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    bool onJackSystem() const
    {
        const auto* device = window->getDeviceManager().getCurrentAudioDevice();
        return device != nullptr && device->getTypeName() == "JACK" && device->getName() == PrivateJackServer::deviceName();
    }

    juce::String currentDevice() const
    {
        const auto* device = window->getDeviceManager().getCurrentAudioDevice();
        return device != nullptr ? device->getTypeName() + " " + device->getName() : juce::String ("none");
    }

    /** Chooses a device type in the settings' list, as a user does, opening the settings with
        Options > Audio/MIDI Settings... unless they are open; true once the list shows it. */
    bool chooseTypeInTheSettings (const juce::String& typeName)
    {
        if (shownSelector() == nullptr
            && ! chooseFromMenu (pointer, [&] { return optionsButton (*window); }, "Audio/MIDI Settings...",
                                 [] { return shownSelector() != nullptr; }))
            return false;
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        if (! chooseFromMenu (pointer, focusedTypeList, typeName, [&] { return typeChosen (typeName); }))
            return false;
        return TestSupport::pumpMessagesUntil ([&] {
            return typeChosen (typeName) && window->getDeviceManager().getCurrentAudioDeviceType() == typeName;
        }, 120000);
    }

    XTestPointer pointer;
    // Names a server of the test's own, so that nothing the machine runs is found meanwhile.
    PrivateJackServer server { PrivateJackServer::Start::later };
    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
};
} // namespace

TEST_F (StandaloneWindowMissingItsSavedDevice, AMinuteWithoutItIsToldOnceInTheWindowAndKeptOffTheTerminal)
{
    open (savedJackSetup);
    if (HasFatalFailure())
        return;

    // The minute is timed by the search's own timer; a loaded machine makes it longer.
    StandardErrorCapture terminal;
    const bool told = TestSupport::pumpMessagesUntil ([&] { return ! shownTextsMentioning (*window, "system").isEmpty(); }, 180000);
    const int jackErrors = jackConnectionErrors (terminal.lines());
    terminal.restore();
    std::cout << "libjack's connection errors on the terminal while it looked: " << jackErrors << "\n";
    ASSERT_TRUE (told) << "nothing in the window tells that the saved device was not found; the window runs on " << currentDevice();
    EXPECT_EQ (jackErrors, 0);

    // Said once: it stays one text while the window goes on.
    TestSupport::pumpMessages (3000);
    const auto texts = shownTextsMentioning (*window, "system");
    ASSERT_EQ (texts.size(), 1) << texts.joinIntoString ("\n");
    std::cout << "the window says: " << texts[0] << "\n";
    EXPECT_TRUE (texts[0].contains ("JACK")) << "the saved device's type is not named";
    // What it runs on now: the device it fell back to, or no sound at all.
    const auto* device = window->getDeviceManager().getCurrentAudioDevice();
    if (device != nullptr)
        EXPECT_TRUE (texts[0].contains (device->getTypeName()) && texts[0].contains (device->getName()))
            << "the device it plays through is not named: " << currentDevice();
    else
        EXPECT_TRUE (texts[0].contains ("no sound")) << "it does not say that nothing plays";

    // Read, it is dismissed with its button.
    auto* label = TestSupport::findChild<juce::Label> (*window, [&] (juce::Label& l) { return l.getText() == texts[0]; });
    ASSERT_NE (label, nullptr);
    auto* dismiss = TestSupport::findChild<juce::TextButton> (*label->getParentComponent());
    ASSERT_NE (dismiss, nullptr) << "the notice has no button to dismiss it";
    TestSupport::leftClickOn (pointer, *dismiss, dismiss->getLocalBounds().getCentre());
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return shownTextsMentioning (*window, "system").isEmpty(); }, 120000))
        << "the notice stays after its button was clicked";

    // The search over, libjack's own messages reach the terminal as before.
    StandardErrorCapture afterwards;
    StandaloneWindow::rescanDevices (window->getDeviceManager());
    EXPECT_GT (jackConnectionErrors (afterwards.lines()), 0) << "libjack's errors stay hidden after the search";
}

TEST_F (StandaloneWindowMissingItsSavedDevice, ASetupNamingNoDeviceGetsNoNotice)
{
    // What JUCE keeps when "<< none >>" was chosen for JACK: nothing to look for, nothing to tell.
    open (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="" audioInputDeviceName=""/>)");
    if (HasFatalFailure())
        return;
    // Well past the search's minute (62 s at a load of 57 on 8 cores): a search that ran would
    // have ended by now.
    TestSupport::pumpMessages (90000);
    EXPECT_TRUE (shownTextsMentioning (*window, "JACK").isEmpty()) << shownTextsMentioning (*window, "JACK").joinIntoString ("\n");
}

namespace
{
/** Device types chosen in the settings one after the other while the window looks for its saved
    JACK device, and whether a JACK server started afterwards is then joined. */
struct ChoiceWhileLooking
{
    std::vector<juce::String> types;
    bool joinsTheServer;
};

void PrintTo (const ChoiceWhileLooking& choice, std::ostream* out)
{
    *out << juce::StringArray (choice.types.data(), (int) choice.types.size()).joinIntoString (" then ") << (choice.joinsTheServer ? ": joins" : ": stays");
}

/** A machine with a sound card, which ALSA lists: the window comes up on the ALSA type, as it
    does on a musician's computer. The card cannot be opened here (no such card), so nothing plays
    meanwhile. */
struct StandaloneWindowChoosingWhileItLooks : StandaloneWindowMissingItsSavedDevice,
                                              ::testing::WithParamInterface<ChoiceWhileLooking>
{
    void SetUp() override
    {
        ASSERT_TRUE (alsaConfiguration.replaceWithText (R"(pcm.tamborel_card {
    type hw
    card 99
    hint {
        show on
        description "Tamborel test card"
    }
}
)"));
    }

    void TearDown() override
    {
        StandaloneWindowMissingItsSavedDevice::TearDown();
        alsaConfiguration.deleteFile();
    }

    // The test process has a home of its own (TestEnvironment), read by ALSA when it first lists.
    const juce::File alsaConfiguration = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".asoundrc");
};
} // namespace

TEST_P (StandaloneWindowChoosingWhileItLooks, OnlyAnotherDeviceEndsTheSearch)
{
    const auto& choice = GetParam();
    open (savedJackSetup);
    if (HasFatalFailure())
        return;
    std::cout << "started on " << window->getDeviceManager().getCurrentAudioDeviceType() << " (device " << currentDevice() << ")\n";
    ASSERT_EQ (window->getDeviceManager().getCurrentAudioDeviceType(), "ALSA") << "the window did not come up on the sound card's type";
    for (const auto& type : choice.types)
    {
        ASSERT_TRUE (chooseTypeInTheSettings (type)) << "could not choose " << type << " in the settings";
        std::cout << type << " chosen: device " << currentDevice() << "\n";
    }

    if (! server.start())
    {
        ADD_FAILURE() << "no JACK server to open a device on (tools/dev.sh installs jackd2):\n" << server.getFailureReason();
        return;
    }
    // The search looks once a second: one that goes on joins within seconds, and one that ended
    // has not joined after ten of its seconds.
    const bool joined = TestSupport::pumpMessagesUntil ([&] { return onJackSystem(); }, choice.joinsTheServer ? 60000 : 10000);
    std::cout << "after the server started: device " << currentDevice() << "\n";
    EXPECT_EQ (joined, choice.joinsTheServer);
}

INSTANTIATE_TEST_SUITE_P (Choices, StandaloneWindowChoosingWhileItLooks,
                          ::testing::Values (ChoiceWhileLooking { { "JACK" }, true }, ChoiceWhileLooking { { "JACK", "ALSA" }, false }),
                          [] (const ::testing::TestParamInfo<ChoiceWhileLooking>& choice) {
                              return juce::StringArray (choice.param.types.data(), (int) choice.param.types.size()).joinIntoString ("Then").toStdString()
                                     + (choice.param.joinsTheServer ? "KeepsLooking" : "EndsTheSearch");
                          });
