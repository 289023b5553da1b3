// Skins are built on a loader thread that holds the message-manager lock: nothing a builder does
// may wait for the message thread.

#include "WidgetFixture.h"

#include "skin/Panel.h"

#include <atomic>

using namespace WidgetTests;

namespace
{
// Adds nothing to WidgetFixture; the name only groups the loader-thread test.
struct LoaderThreadTest : WidgetFixture
{
};
} // namespace

TEST_F (LoaderThreadTest, AWholeSkinBuildsOnAThreadHoldingTheMessageLock)
{
    skin.add (SkinFixtures::text ("main.orvogui", SkinFixtures::description (
        "<Panel name=\"Main\" w=\"300\" h=\"200\"><controls>"
        "<ImgKnob name=\"Knob\" img=\"knob_64.png\" param=\"Level\"><Container type=\"Frame\" border=\"2\"/></ImgKnob>"
        "<ImgSlider name=\"Slider\" thumb=\"thumb.png\" h=\"50\" param=\"Steps\"/>"
        "<ImgButton name=\"Button\" img=\"button_2.png\" param=\"On\"/>"
        "<ImgSwitch name=\"Switch\" img=\"switch_3.png\" param=\"Position\"/>"
        "<ImgAnim name=\"Anim\" img=\"lamp_4.png\" param=\"Mode\"/>"
        "<TextDisplay name=\"Text\" param=\"Level\"/>"
        "<PresetNameDisplay name=\"PresetName\" showPrevNext=\"1\" param=\"Kit Name\"/>"
        "<Include name=\"Inc\" source=\"main\"/><TextEditor name=\"TE\"/><ComboBox name=\"CB\"/>"
        "</controls></Panel>")));

    std::unique_ptr<juce::Component> built;
    // Set by the loader whether or not the lock was gained, so the wait below ends either way.
    std::atomic<bool> finished { false };
    struct Loader : juce::Thread
    {
        Loader (std::function<void()> j) : juce::Thread ("SkinLoader"), job (std::move (j)) {}
        void run() override { job(); }
        std::function<void()> job;
    } loader ([&] {
        // Gaining this lock from another thread needs the message thread to be dispatching, which
        // the pumping wait below provides.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        if (lock.lockWasGained())
            built.reset (skin.createComponent (Skin::findPanelElement (skin.loadDescription ({}))));
        finished = true;
    });
    loader.startThread();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return finished.load(); }, 20000)) << "the builders never wait for this thread";
    loader.stopThread (1000);
    ASSERT_NE (built, nullptr);
    // Lookups by element name reach components nested inside the built panel.
    EXPECT_NE (skin.findComponent<juce::Component> ("Knob"), nullptr);
    EXPECT_NE (skin.findComponent<juce::Component> ("PresetName"), nullptr);
    TestSupport::pumpMessages();    // the decorations' moves arrive here, on the message thread
    auto* knob = skin.findComponent<juce::Component> ("Knob");
    EXPECT_EQ (knob->getParentComponent()->getPosition(), juce::Point<int> (-2, -2)) << "the frame placed around the knob at 0, 0";
    built.reset();
}
