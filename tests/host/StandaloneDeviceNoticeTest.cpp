// The notice the Standalone's window shows when its search for the saved audio device gives up:
// it says what happened (the minute passed without the device, or the device was found but would
// not open), and it hides none of the editor: what a click on the editor's top row reaches is
// the editor's, while the notice shows.

#include <gtest/gtest.h>

#include "host/StandaloneWindow.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/PrivateJackServer.h"

#include <iostream>
#include <memory>

namespace
{
/** A machine with a sound card that ALSA lists but that cannot be opened (no such card): a device
    found by every look and refused at every opening. The test process has a home of its own
    (TestEnvironment), whose ALSA configuration is read when ALSA first lists. */
class UnopenableAlsaCard
{
public:
    UnopenableAlsaCard()
    {
        written = configuration.replaceWithText (R"(pcm.tamborel_card {
    type hw
    card 99
    hint {
        show on
        description "Tamborel test card"
    }
}
)");
    }

    ~UnopenableAlsaCard() { configuration.deleteFile(); }

    UnopenableAlsaCard (const UnopenableAlsaCard&) = delete;
    UnopenableAlsaCard& operator= (const UnopenableAlsaCard&) = delete;

    /** The name ALSA's device type gives it in JUCE; empty when it is not listed. */
    static juce::String listedName (juce::AudioDeviceManager& devices)
    {
        for (auto* type : devices.getAvailableDeviceTypes())
            if (type->getTypeName() == "ALSA")
            {
                type->scanForDevices();
                for (const auto& name : type->getDeviceNames (false))
                    if (name.contains ("Tamborel test card"))
                        return name;
            }
        return {};
    }

    bool written = false;

private:
    const juce::File configuration = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".asoundrc");
};

/** The notice's text, when a label of the window tells what became of the saved device. */
juce::Label* shownNotice (juce::Component& window)
{
    return TestSupport::findChild<juce::Label> (window, [] (juce::Label& label) {
        return label.isShowing() && label.getText().startsWith ("The saved audio device");
    });
}

/** How the search for the saved device ends, and what the notice must then say. */
struct GivingUp
{
    const char* name;
    /** The saved setup, with {card} standing for the ALSA name of the card that will not open. */
    const char* setup;
    const char* says;
    const char* saysNot;
};

void PrintTo (const GivingUp& row, std::ostream* out) { *out << row.name; }

const GivingUp threeFailedOpenings { "ThreeFailedOpenings", R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="{card}" audioInputDeviceName=""/>)",
                                     "could not be opened in 3 tries", "within a minute" };
const GivingUp aMinuteWithoutIt { "AMinuteWithoutIt", R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"/>)",
                                  "could not be opened within a minute", "tries" };

struct StandaloneDeviceNotice : ::testing::Test
{
    /** Opens the window on the saved setup and waits until the notice shows (the minute is timed
        by the search's own timer: a loaded machine makes it longer); false when it never did. */
    bool openUntilTheNoticeShows (const GivingUp& row)
    {
        if (! card.written)
            return false;
        juce::String setup (row.setup);
        if (setup.contains ("{card}"))
        {
            juce::AudioDeviceManager lister;
            const auto name = UnopenableAlsaCard::listedName (lister);
            if (name.isEmpty())
            {
                ADD_FAILURE() << "ALSA does not list the test card";
                return false;
            }
            setup = setup.replace ("{card}", name);
        }
        settings.setValue ("audioSetup", juce::parseXML (setup).get());
        window = std::make_unique<StandaloneWindow> ("Tamborel 2", juce::Colours::black, &settings, false);
        window->setVisible (true);
        return TestSupport::pumpMessagesUntil ([&] { return shownNotice (*window) != nullptr; }, 180000);
    }

    void TearDown() override
    {
        TestSupport::pumpMessages();
        window.reset();
        TestSupport::pumpMessages();
        // The window's plug-in marked the process as a Standalone.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
    }

    UnopenableAlsaCard card;
    // Names a JACK server of the test's own, which never runs: nothing the machine runs is found.
    TestSupport::PrivateJackServer server { TestSupport::PrivateJackServer::Start::later };
    juce::PropertySet settings;
    std::unique_ptr<StandaloneWindow> window;
};

struct StandaloneDeviceNoticeText : StandaloneDeviceNotice,
                                    ::testing::WithParamInterface<GivingUp>
{
};
} // namespace

TEST_P (StandaloneDeviceNoticeText, SaysWhatHappened)
{
    const auto& row = GetParam();
    const auto started = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (openUntilTheNoticeShows (row)) << "no notice within three minutes";
    const auto text = shownNotice (*window)->getText();
    std::cout << "after " << (juce::Time::getMillisecondCounter() - started) / 1000.0 << " s the window says: " << text << "\n";
    EXPECT_TRUE (text.contains (row.says)) << text;
    EXPECT_FALSE (text.contains (row.saysNot)) << text;
}

INSTANTIATE_TEST_SUITE_P (Endings, StandaloneDeviceNoticeText, ::testing::Values (threeFailedOpenings, aMinuteWithoutIt),
                          [] (const ::testing::TestParamInfo<GivingUp>& row) { return std::string (row.param.name); });

TEST_F (StandaloneDeviceNotice, HidesNoneOfTheEditor)
{
    ASSERT_TRUE (openUntilTheNoticeShows (threeFailedOpenings)) << "no notice within three minutes";
    TestSupport::pumpMessages();
    auto* notice = shownNotice (*window)->getParentComponent();
    auto* content = window->getContentComponent();
    auto* editor = TestSupport::findChild<juce::AudioProcessorEditor> (*window);
    ASSERT_NE (notice, nullptr);
    ASSERT_NE (content, nullptr);
    ASSERT_NE (editor, nullptr);
    const auto noticeArea = notice->getBoundsInParent();
    const auto editorArea = window->getLocalArea (editor, editor->getLocalBounds());
    std::cout << "notice " << noticeArea.toString() << ", editor " << editorArea.toString() << " in the window "
              << window->getLocalBounds().toString() << "\n";
    EXPECT_FALSE (noticeArea.intersects (editorArea)) << "the notice lies over the editor";
    EXPECT_TRUE (window->getLocalBounds().contains (noticeArea)) << "the notice is not all inside the window";

    // A click on any point of the editor's top row (the rows the notice is high, where Int Seq, the
    // settings menu and the scene names are) reaches the editor, not the notice.
    int pointsOnTheNotice = 0, points = 0;
    juce::StringArray reached;
    for (int y = 2; y < notice->getHeight(); y += 6)
        for (int x = 2; x < editor->getWidth(); x += 8)
        {
            ++points;
            const auto at = window->getLocalPoint (editor, juce::Point<int> (x, y));
            auto* hit = window->getComponentAt (at);
            if (hit == nullptr || ! (hit == editor || editor->isParentOf (hit)))
                ++pointsOnTheNotice;
            else if (hit->getName().isNotEmpty() || hit->getComponentID().isNotEmpty())
                reached.addIfNotAlreadyThere (hit->getComponentID().isNotEmpty() ? hit->getComponentID() : hit->getName());
        }
    std::cout << points << " points of the top row; outside the editor: " << pointsOnTheNotice << "; controls reached: "
              << reached.joinIntoString (", ") << "\n";
    EXPECT_EQ (pointsOnTheNotice, 0);

    // The editor keeps its size; dismissed, the notice takes its rows away with it.
    const auto editorSize = editor->getLocalBounds();
    const auto windowWithNotice = window->getLocalBounds();
    const auto noticeHeight = notice->getHeight();
    auto* dismiss = TestSupport::findChild<juce::TextButton> (*notice);
    ASSERT_NE (dismiss, nullptr);
    dismiss->triggerClick();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return shownNotice (*window) == nullptr; }, 10000));
    TestSupport::pumpMessages();
    std::cout << "window " << windowWithNotice.toString() << " with the notice, " << window->getLocalBounds().toString() << " after OK\n";
    EXPECT_EQ (editor->getLocalBounds(), editorSize);
    EXPECT_EQ (window->getHeight(), windowWithNotice.getHeight() - noticeHeight);
    EXPECT_EQ (window->getWidth(), windowWithNotice.getWidth());
}
