// The editor in a window of the test's display: the pointer and the keys travel through its peer
// as the window system delivers them, and JUCE finds the component under the pointer.

#include "DmEditorTestSupport.h"

#include "skin/ImgSwitch.h"

namespace
{
struct DmEditorOnTheDesktop : DmEditorShownTest
{
    void SetUp() override
    {
        DmEditorShownTest::SetUp();
        peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
    }

    /** A point of a component in the window's coordinates. */
    juce::Point<float> inWindow (juce::Component& c, juce::Point<float> local) const
    {
        return editor->getLocalPoint (&c, local);
    }

    void pointer (juce::Point<float> at, bool pressed)
    {
        time += 40;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at,
                                pressed ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, 0.0f, time);
        TestSupport::pumpMessages();
    }

    void press (const juce::KeyPress& key)
    {
        peer->handleKeyPress (key);
        TestSupport::pumpMessages();
    }

    juce::ComponentPeer* peer = nullptr;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (DmEditorOnTheDesktop, ADragAlongBusOnesSelectorCarriesTheEffectToTheFront)
{
    set (348, 0);
    set (177, 1234);
    set (182, 56789);
    auto* selector = editor->getBuses()[0].selector;
    ASSERT_NE (selector, nullptr);
    ASSERT_TRUE (selector->isShowing());
    // The middle of each of the five slots the switch shows side by side.
    auto slot = [&] (int k)
    {
        return inWindow (*selector, { ((float) k + 0.5f) * (float) selector->getWidth() / 5.0f, (float) selector->getHeight() / 2.0f });
    };
    ASSERT_EQ (editor->getComponentAt (slot (3).roundToInt()), selector) << "nothing covers the selector";

    pointer (slot (3), true);
    EXPECT_EQ (value (339), 3) << "the pressed slot's effect (Delay) is selected";
    EXPECT_EQ (value (177), 1234);
    for (const auto& [k, order] : { std::pair { 2, 1324 }, std::pair { 1, 3124 }, std::pair { 0, 30124 } })
    {
        pointer (slot (k), true);
        EXPECT_EQ (value (177), order) << k;
        EXPECT_EQ ((int) selector->getValue(), k) << "the selector follows the dragged effect";
    }
    pointer (slot (0), false);
    EXPECT_EQ (value (339), 3);

    // After the release a move over the selector reorders nothing; a new press only selects.
    pointer (slot (4), false);
    pointer (slot (2), true);
    pointer (slot (2), false);
    EXPECT_EQ (value (177), 30124);
    EXPECT_EQ (value (339), 1) << "the effect in slot 2 is selected";
}

TEST_F (DmEditorOnTheDesktop, EscapeAnswersTheRestoreQuestionWithCancel)
{
    auto& map = rig.plugin().getDrumMap();
    auto& keyboard = editor->getDrumMapKeyboard();
    const int factory = map.getInstrumentForNote (30);
    const int changed = factory == 5 ? 6 : 5;
    map.noteToInstrument[30].store (changed);
    ASSERT_NE (keyboard.restoreButton, nullptr);
    keyboard.restoreButton->triggerClick();
    TestSupport::pumpMessages();
    ASSERT_NE (keyboard.restoreAlert, nullptr);
    ASSERT_TRUE (keyboard.restoreAlert->isShowing());

    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (keyboard.restoreAlert, nullptr) << "Escape closed the question";
    EXPECT_EQ (map.getInstrumentForNote (30), changed) << "and restored nothing";

    // Return takes the default button, OK.
    keyboard.restoreButton->triggerClick();
    TestSupport::pumpMessages();
    ASSERT_NE (keyboard.restoreAlert, nullptr);
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (keyboard.restoreAlert, nullptr);
    EXPECT_EQ (map.getInstrumentForNote (30), factory);
}
