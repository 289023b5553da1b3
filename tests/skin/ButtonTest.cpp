#include "WidgetFixture.h"

#include "skin/ImgButton.h"

#include <vector>

using namespace WidgetTests;

namespace
{
struct ButtonTest : WidgetFixture
{
    std::unique_ptr<ImgButton> button (const juce::String& attributes)
    {
        return build<ImgButton> ("<ImgButton x=\"10\" y=\"10\" " + attributes + "/>");
    }
};

/** Counts the times the parameter goes from off to on. */
struct RecordingSwitch : Parameter::Listener
{
    RecordingSwitch (Parameter& p, int& countToUse) : parameter (p), count (countToUse), wasOn (p.getBoolValue())
    {
        parameter.addSyncListener (this);
    }
    ~RecordingSwitch() override { parameter.removeSyncListener (this); }
    void parameterChanged (Parameter* changed) override
    {
        count += changed->getBoolValue() && ! wasOn ? 1 : 0;
        wasOn = changed->getBoolValue();
    }

    Parameter& parameter;
    int& count;
    bool wasOn;
};
} // namespace

TEST_F (ButtonTest, ATwoFrameToggle)
{
    auto toggle = button ("img=\"button_2.png\" toggle=\"1\" param=\"On\"");
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getBounds(), juce::Rectangle<int> (10, 10, 30, 20));
    EXPECT_EQ (toggle->getFrame(), 0);
    EditorProbe editor;
    static_cast<ParameterController&> (*toggle).addListener (&editor);
    ParameterProbe probe (on);
    Window window (*toggle);

    GuiTest::click (window.top, { 20, 15 });
    EXPECT_TRUE (on->getBoolValue());
    EXPECT_EQ (probe.changes, 1);
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_EQ (editor.calls, 1);
    EXPECT_EQ (toggle->getFrame(), 1);

    for (const auto mods : { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier,
                             (int) juce::ModifierKeys::rightButtonModifier })
    {
        probe.reset();
        drag (window.top, { 20, 15 }, { 20, 15 }, juce::ModifierKeys (mods & juce::ModifierKeys::shiftModifier),
              juce::ModifierKeys (mods & ~juce::ModifierKeys::shiftModifier));
        EXPECT_TRUE (toggle->getToggleState()) << "Shift- and right-clicks are the editor's";
        EXPECT_EQ (probe.changes + probe.begins, 0);
    }

    on->setBoolValue (false, true);
    probe.reset();
    TestSupport::pumpMessages();
    EXPECT_FALSE (toggle->getToggleState());
    EXPECT_EQ (toggle->getFrame(), 0);
    EXPECT_EQ (probe.changes, 0) << "no write back";
}

TEST_F (ButtonTest, AFourFrameToggleShowsThePressWhilePressed)
{
    auto toggle = button ("img=\"button_4.png\" toggle=\"true\" param=\"On\"");
    Window window (*toggle);
    mouse (window.top, { 20, 15 }, juce::ModifierKeys::leftButtonModifier, juce::Time::currentTimeMillis());
    EXPECT_EQ (toggle->getFrame(), 1);
    mouse (window.top, { 20, 15 }, {}, juce::Time::currentTimeMillis() + 20);
    EXPECT_EQ (toggle->getFrame(), 2);
    EXPECT_TRUE (on->getBoolValue());
}

TEST_F (ButtonTest, AMomentaryButtonHoldsItsParameter)
{
    auto momentary = button ("img=\"button_2.png\" param=\"On\"");
    EditorProbe editor;
    static_cast<ParameterController&> (*momentary).addListener (&editor);
    ParameterProbe probe (on);
    Window window (*momentary);
    const auto t = juce::Time::currentTimeMillis() + 5000;
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

    mouse (window.top, { 20, 15 }, held, t);
    EXPECT_TRUE (on->getBoolValue());
    EXPECT_EQ (momentary->getFrame(), 1);
    // Painted down, as a real press is: JUCE flashes a release that was never painted pressed.
    GuiTest::render (*momentary);
    mouse (window.top, { 100, 100 }, held, t + 10);    // dragged out
    EXPECT_FALSE (on->getBoolValue());
    EXPECT_EQ (momentary->getFrame(), 0);
    mouse (window.top, { 21, 15 }, held, t + 20);      // and back in
    EXPECT_FALSE (on->getBoolValue()) << "coming back is no second press";
    mouse (window.top, { 21, 15 }, {}, t + 30);
    EXPECT_FALSE (on->getBoolValue());
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_EQ (probe.changes, 2);
    EXPECT_EQ (editor.calls, 2);

    probe.reset();
    editor.calls = 0;
    on->setBoolValue (true, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (momentary->getFrame(), 1) << "a host press shows the pressed frame";
    EXPECT_EQ (editor.calls, 1) << "and tells the editor";
    EXPECT_EQ (probe.changes, 1) << "setting the value it already has changes nothing";
}

TEST_F (ButtonTest, OnePressSwitchesAMomentaryButtonOnOnce)
{
    // However late its events are handled: a release handled before the press was painted
    // (JUCE then flashes the button down), the pointer leaving the held button and coming back.
    struct Case
    {
        const char* name;
        bool paintedBeforeRelease;
        std::vector<juce::Point<int>> heldAt; // where the held pointer goes before the release
    };
    const Case cases[] = {
        { "painted, still", true, {} },
        { "released before a paint, still", false, {} },
        { "painted, out and back in", true, { { 100, 100 }, { 22, 16 } } },
        { "released before a paint, out and back in", false, { { 100, 100 }, { 22, 16 } } },
        { "out and back in twice", true, { { 100, 100 }, { 22, 16 }, { 5, 5 }, { 18, 14 } } },
    };
    auto t = juce::Time::currentTimeMillis() + 60000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto momentary = button ("img=\"button_2.png\" param=\"On\"");
        EditorProbe editor;
        static_cast<ParameterController&> (*momentary).addListener (&editor);
        int switchOns = 0;
        RecordingSwitch record (*on, switchOns);
        Window window (*momentary);
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);

        mouse (window.top, { 20, 15 }, held, t += 100);
        if (c.paintedBeforeRelease)
            GuiTest::render (*momentary);
        for (const auto at : c.heldAt)
            mouse (window.top, at, held, t += 10);
        mouse (window.top, c.heldAt.empty() ? juce::Point<int> { 20, 15 } : c.heldAt.back(), {}, t += 10);

        EXPECT_EQ (switchOns, 1);
        EXPECT_FALSE (on->getBoolValue()) << "released";
        EXPECT_EQ (editor.calls, 2) << "one press and one release told";
    }
}

TEST_F (ButtonTest, FrameOffsets)
{
    auto momentary = button ("img=\"button_6.png\"");
    const std::tuple<int, int, int> cases[] = { { 0, 0, 1 }, { 2, 2, 3 }, { 4, 4, 5 }, { 6, 5, 5 } };
    for (const auto& [offset, up, down] : cases)
    {
        momentary->frameOffset = offset;
        momentary->setState (juce::Button::buttonNormal);
        momentary->updateFrame();
        EXPECT_EQ (momentary->getFrame(), up) << offset;
        momentary->setState (juce::Button::buttonDown);
        EXPECT_EQ (momentary->getFrame(), down) << offset;
    }
    momentary->setState (juce::Button::buttonNormal);
    momentary->setEnabled (false);
    EXPECT_EQ (momentary->getFrame(), 0) << "disabled";
}

TEST_F (ButtonTest, MouseStateFrames)
{
    auto command = button ("img=\"button_4.png\" clickOnPress=\"1\"");
    command->useMouseStateFrames();
    EXPECT_FALSE (command->getTriggeredOnMouseDown());
    int clicks = 0;
    command->onClick = [&] { ++clicks; };
    Window window (*command);
    const auto t = juce::Time::currentTimeMillis() + 9000;
    EXPECT_EQ (command->getFrame(), 0);
    mouse (window.top, { 20, 15 }, {}, t);
    EXPECT_EQ (command->getFrame(), 1) << "hovered";
    mouse (window.top, { 20, 15 }, juce::ModifierKeys::leftButtonModifier, t + 10);
    EXPECT_EQ (command->getFrame(), 3);
    EXPECT_EQ (clicks, 0) << "clicks on release";
    mouse (window.top, { 20, 15 }, {}, t + 20);
    EXPECT_EQ (clicks, 1);
    command->setEnabled (false);
    EXPECT_EQ (command->getFrame(), 2);

    auto small = button ("img=\"button_2.png\"");
    small->useMouseStateFrames();
    small->setEnabled (false);
    EXPECT_EQ (small->getFrame(), 1) << "disabled, limited to the strip";
}

TEST_F (ButtonTest, UnboundButtonsStillWork)
{
    auto unbound = button ("img=\"button_2.png\" param=\"Level\"");
    EXPECT_EQ (unbound->getNumParameters(), 0);
    EditorProbe editor;
    static_cast<ParameterController&> (*unbound).addListener (&editor);
    Window window (*unbound);
    const auto t = juce::Time::currentTimeMillis() + 40000;
    mouse (window.top, { 20, 15 }, juce::ModifierKeys::leftButtonModifier, t);
    GuiTest::render (*unbound);
    mouse (window.top, { 20, 15 }, {}, t + 10);
    EXPECT_EQ (editor.calls, 2) << "press and release are told";

    auto placeholder = button ("");
    EXPECT_EQ (placeholder->getBounds(), juce::Rectangle<int> (10, 10, 60, 60));
    EXPECT_NE (placeholder->placeholder, nullptr);
}
