/*
 * Tests for the rotary knob and the frame animation, plus the bases they build on:
 * AnimatedComponent, ImageStripComponent, ImageStrip and ImageStrippable. Widgets are built from
 * XML through the fixture and bound by name to fixture parameters ("Level", "Steps", "On", "Mode",
 * reached here as level, steps, on and mode). Strips such as knob_101.png take their frame count
 * from the number after the last underscore. Knob tests check the frame mapping, updates from
 * another thread that arrive only through the message loop, gesture bracketing and editor
 * notification. Animation tests check parameter following and the flash and blink timers. Strip
 * tests check counting, cutting, clamping and change reporting.
 */
#include "WidgetFixture.h"

#include "skin/ImgAnim.h"
#include "skin/ImgKnob.h"

#include <thread>

using namespace WidgetTests;

namespace
{
struct KnobTest : WidgetFixture
{
};
} // namespace

TEST_F (KnobTest, TheFrameFollowsTheNormalisedValue)
{
    // knob_101 has 101 frames of 40 × 40, so the frame is the normalised value × 100 rounded.
    // Level starts at 0.5, which gives frame 50.
    auto knob = build<ImgKnob> ("<ImgKnob name=\"k\" x=\"5\" y=\"6\" img=\"knob_101.png\" param=\"Level\"/>");
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (5, 6, 40, 40)) << "the size of one frame";
    EXPECT_EQ (knob->getFrame(), 50) << "bound at 0.5";
    EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_FALSE (knob->getWantsKeyboardFocus());

    // 0.254 × 100 = 25.4 rounds to frame 25.
    const std::pair<float, int> cases[] = { { 1.0f, 100 }, { 0.0f, 0 }, { 0.5f, 50 }, { 0.254f, 25 } };
    for (const auto& [value, frame] : cases)
    {
        // The parameter change reaches the knob only after pumpMessages runs the message loop.
        level->setNormalisedValue (value, true);
        TestSupport::pumpMessages();
        EXPECT_EQ (knob->getFrame(), frame) << value;
        const auto image = GuiTest::render (*knob);
        // (20, 20) is the middle of a 40 × 40 frame, so the check shows which frame is drawn.
        EXPECT_EQ (image.getPixelAt (20, 20), SkinFixtures::frameColour (frame)) << "draws that frame";
    }
}

TEST_F (KnobTest, HostChangesReachTheKnobWithoutWritingBack)
{
    auto knob = build<ImgKnob> ("<ImgKnob img=\"knob_101.png\" param=\"Level\"/>");
    EditorProbe editor;
    // The cast picks ParameterController's addListener, so the editor probe receives that
    // interface's callbacks.
    static_cast<ParameterController&> (*knob).addListener (&editor);
    ParameterProbe probe (level);

    // Every setNormalisedValue here runs on a second thread, and the probe counts all 101 of them.
    std::thread host ([this] {
        for (int i = 0; i <= 100; ++i)
            level->setNormalisedValue ((float) i / 100.0f, true);
    });
    // The thread is joined before any check, so all 101 writes have finished but none has reached
    // the knob yet.
    host.join();
    EXPECT_EQ (probe.changes, 101);
    EXPECT_EQ (knob->getFrame(), 50) << "nothing from the changing thread";
    TestSupport::pumpMessages();
    // Pumping delivers only the final value, 1.0, to the knob, which reaches frame 100 without
    // writing back or opening a gesture.
    EXPECT_EQ (knob->getFrame(), 100);
    EXPECT_DOUBLE_EQ (knob->getValue(), 1.0);
    EXPECT_EQ (probe.changes, 101) << "the knob never writes back";
    EXPECT_EQ (probe.begins, 0);
    EXPECT_EQ (editor.calls, 0);
}

TEST_F (KnobTest, ADragIsOneGestureAndTellsTheEditorPerChange)
{
    auto knob = build<ImgKnob> ("<ImgKnob x=\"10\" y=\"10\" img=\"knob_101.png\" param=\"Level\"/>");
    EditorProbe editor;
    static_cast<ParameterController&> (*knob).addListener (&editor);
    ParameterProbe probe (level);
    Window window (*knob);

    // An upward drag from the knob's centre is expected to be bracketed as exactly one begin and
    // one end.
    drag (window.top, { 30, 30 }, { 30, 0 });
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_GT (level->getNormalisedValue(), 0.5f) << "upwards increases";
    EXPECT_GT (probe.changes, 0);
    // Each parameter change during the drag must produce exactly one editor callback.
    EXPECT_EQ (editor.calls, probe.changes) << "one controllerValueChanged per change";
    EXPECT_EQ (knob->getFrame(), juce::roundToInt (level->getNormalisedValue() * 100.0f));

    // The two passes are a Shift drag with the left button and a plain drag with the right button.
    // Neither may change the value or open a gesture.
    for (const auto& extra : { juce::ModifierKeys (juce::ModifierKeys::shiftModifier), juce::ModifierKeys() })
    {
        const auto before = level->getNormalisedValue();
        probe.reset();
        const auto button = extra.isShiftDown() ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                                : juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
        drag (window.top, { 30, 30 }, { 30, 60 }, extra, button);
        EXPECT_EQ (level->getNormalisedValue(), before) << "Shift- and right-drags belong to the editor";
        EXPECT_EQ (probe.begins, 0);
        EXPECT_EQ (probe.changes, 0);
    }
}

TEST_F (KnobTest, AnUnboundKnobTurnsWithoutAGesture)
{
    // Steps is an integer parameter, and the test expects the knob to refuse it and stay unbound.
    auto knob = build<ImgKnob> ("<ImgKnob x=\"10\" y=\"10\" img=\"knob_101.png\" param=\"Steps\"/>");
    EXPECT_EQ (knob->getNumParameters(), 0) << "an integer parameter is refused";
    ParameterProbe probe (steps);
    Window window (*knob);
    // The unbound knob still turns its own value when dragged, but the parameter sees no begin and
    // no change.
    drag (window.top, { 30, 30 }, { 30, 0 });
    EXPECT_GT (knob->getValue(), 0.0);
    EXPECT_EQ (probe.begins + probe.changes, 0);
}

TEST_F (KnobTest, FramesSetByCodeMoveTheParameterOnALaterTurn)
{
    // knob_51 has 51 frames, so frame 25 corresponds to 25 / 50 = 0.5.
    auto knob = build<ImgKnob> ("<ImgKnob img=\"knob_51.png\" param=\"Level\"/>");
    level->setNormalisedValue (0.0f, true);
    TestSupport::pumpMessages();
    // setFrame returns true at once, but the parameter moves only when the next message-loop turn
    // runs.
    EXPECT_TRUE (knob->setFrame (25));
    EXPECT_FLOAT_EQ (level->getNormalisedValue(), 0.0f) << "not yet";
    TestSupport::pumpMessages();
    EXPECT_DOUBLE_EQ (knob->getValue(), 0.5);
    EXPECT_FLOAT_EQ (level->getNormalisedValue(), 0.5f);

    auto single = build<ImgKnob> ("<ImgKnob img=\"one_1.png\"/>");
    // A single-frame strip has only frame 0, and setting it after setValue (0.7) is expected to
    // bring the value to 0.
    single->setValue (0.7);
    single->setFrame (0);
    TestSupport::pumpMessages();
    EXPECT_EQ (single->getValue(), 0.0) << "one frame gives the value 0";
}

TEST_F (KnobTest, StepsAreATenthOfTheFrames)
{
    auto knob = build<ImgKnob> ("<ImgKnob img=\"knob_64.png\"/>");
    // The qualified call runs ImageStripComponent's setFrame directly, which places the knob on a
    // frame without going through ImgKnob's override.
    knob->ImageStripComponent::setFrame (60);
    // With 64 frames, a step is expected to be 6 frames. From 60, a step up clamps to the last
    // frame 63 and a step down gives 54.
    EXPECT_EQ (knob->getStepUpFrame(), 63);
    EXPECT_EQ (knob->getStepDownFrame(), 54);
    EXPECT_EQ (knob->getNextFrame(), 61);
    knob->ImageStripComponent::setFrame (3);
    // From frame 3, a full step down clamps at frame 0.
    EXPECT_EQ (knob->getStepDownFrame(), 0);
    EXPECT_EQ (knob->getPreviousFrame(), 2);
}

TEST_F (KnobTest, WithoutAnImageItShowsItsPlaceholder)
{
    // Without an img attribute, the knob is expected to take 60 × 60 and show a placeholder child,
    // yet stay bound to Level.
    auto knob = build<ImgKnob> ("<ImgKnob x=\"7\" y=\"8\" param=\"Level\"/>");
    EXPECT_EQ (knob->getBounds(), juce::Rectangle<int> (7, 8, 60, 60));
    ASSERT_NE (knob->placeholder, nullptr);
    EXPECT_EQ (knob->placeholder->getParentComponent(), knob.get());
    EXPECT_EQ (knob->getNumParameters(), 1) << "still bound";
    const auto image = GuiTest::render (*knob);
    EXPECT_FALSE (GuiTest::boundsOfPixels (image, GuiTest::isPainted).isEmpty()) << "the icon is drawn";

    // An image name that the skin lacks gives the same 60 × 60 placeholder size.
    auto missing = build<ImgKnob> ("<ImgKnob img=\"nothing_64.png\"/>");
    EXPECT_EQ (missing->getBounds(), juce::Rectangle<int> (0, 0, 60, 60));
}

//==================================================================================================
namespace
{
struct AnimTest : WidgetFixture
{
};
} // namespace

TEST_F (AnimTest, TheFrameFollowsAnyKindOfParameter)
{
    // lamp_5 has 5 frames, so a bool parameter set to true is expected to show the last frame, 4.
    auto lamp = build<ImgAnim> ("<ImgAnim img=\"lamp_5.png\" param=\"On\"/>");
    ASSERT_NE (lamp, nullptr);
    EXPECT_EQ (lamp->getFrame(), 0);
    on->setBoolValue (true, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (lamp->getFrame(), 4);

    // With a 4-frame strip and Mode taking values 0 to 3, each value maps straight to that frame.
    auto meter = build<ImgAnim> ("<ImgAnim img=\"lamp_4.png\" param=\"Mode\"/>");
    ParameterProbe probe (mode);
    for (int v = 0; v <= 3; ++v)
    {
        mode->setIntValue (v, true);
        TestSupport::pumpMessages();
        EXPECT_EQ (meter->getFrame(), v);
    }
    // The probe counts only the test's own writes: three, because writing the current value 0 is
    // not counted.
    EXPECT_EQ (probe.changes, 3) << "the host's three changes (0 was the value already): it never writes";

    // A frame set by code lasts only until the parameter's next change overrides it.
    meter->setFrame (1);
    EXPECT_EQ (meter->getFrame(), 1) << "code may set a frame";
    mode->setIntValue (2, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (meter->getFrame(), 2) << "and the parameter overrides it again";
}

TEST_F (AnimTest, AFlashShowsItsFrameForOnePeriodThenTheEarlierOne)
{
    auto lamp = build<ImgAnim> ("<ImgAnim img=\"lamp_2.png\"/>");
    // The flash shows frame 1 for 175 and then goes back to the frame saved when the flash
    // started.
    lamp->flashFrame (1, 175);
    EXPECT_EQ (lamp->getFrame(), 1);
    EXPECT_EQ (lamp->mode, AnimatedComponent::flash);
    // A second flash during the first keeps flashRestoreFrame at 0 instead of saving the flashed
    // frame 1.
    lamp->flashFrame (1, 175);    // a second flash keeps the frame saved first
    EXPECT_EQ (lamp->flashRestoreFrame, 0);
    // When the flash ends, the mode must return to none, the saved frame must show again and the
    // timer must stop.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return lamp->mode == AnimatedComponent::none; }));
    EXPECT_EQ (lamp->getFrame(), 0);
    EXPECT_FALSE (lamp->isTimerRunning());
}

TEST_F (AnimTest, ABlinkAlternatesAndEndsOnTheCurrentFrame)
{
    auto lamp = build<ImgAnim> ("<ImgAnim img=\"lamp_5.png\"/>");
    lamp->setFrame (3);
    // Blinking alternates between the current frame 3 and the blink frame 0 every 10. Each wait
    // below holds until blinkOn flips.
    lamp->startBlinking (0, 10);
    const auto drawn = [&] { return GuiTest::render (*lamp).getPixelAt (5, 5); };
    EXPECT_EQ (drawn(), SkinFixtures::frameColour (3));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return lamp->blinkOn; }));
    EXPECT_EQ (drawn(), SkinFixtures::frameColour (0));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! lamp->blinkOn; }));
    EXPECT_EQ (drawn(), SkinFixtures::frameColour (3));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return lamp->blinkOn; }));
    // Stopping while the blink frame is showing must still leave frame 3 drawn.
    lamp->stopBlinking();
    EXPECT_EQ (lamp->mode, AnimatedComponent::none);
    EXPECT_EQ (drawn(), SkinFixtures::frameColour (3)) << "the blink frame only shows in blink mode";
    lamp->stopAnimation();    // stopping what does not run changes nothing
    EXPECT_EQ (lamp->getFrame(), 3);
}

TEST_F (AnimTest, ANameOnlyAnimationTakesAStripLater)
{
    // A widget created by name alone has no size and no placeholder until setImageStrip gives it
    // the 4-frame, 10 × 10 lamp strip.
    ImgAnim bar ("bar");
    EXPECT_EQ (bar.getWidth(), 0);
    EXPECT_EQ (bar.placeholder, nullptr);
    bar.setImageStrip (ImageStrip (skin, parse ("<X img=\"lamp_4.png\"/>"), "img"));
    EXPECT_EQ (bar.getNumFrames(), 4);
    EXPECT_EQ (bar.getWidth(), 10);
    EXPECT_EQ (bar.getHeight(), 10);
}

TEST_F (AnimTest, AClickChangesNothing)
{
    auto lamp = build<ImgAnim> ("<ImgAnim x=\"2\" y=\"2\" img=\"lamp_5.png\" param=\"On\"/>");
    ParameterProbe probe (on);
    Window window (*lamp);
    // The click lands inside the lamp at (2, 2), but it must change neither the frame nor the
    // parameter.
    GuiTest::click (window.top, { 5, 5 });
    EXPECT_EQ (lamp->getFrame(), 0);
    EXPECT_EQ (probe.changes, 0);
}

//==================================================================================================
TEST (AnimatedComponentBase, ProportionsAndNeighbours)
{
    // A minimal AnimatedComponent keeps whatever frame it is given and does no clamping, so the
    // cases show the raw result of setFrameFromProportion over 10 frames.
    struct Frames : AnimatedComponent
    {
        bool setFrame (int f) override { frame = f; return true; }
        int getFrame() const override { return frame; }
        int getNumFrames() const override { return frames; }
        int frame = 0, frames = 10;
    } base;
    // The expected results are the proportion × 10, rounded, with 0.25 giving 3. NaN gives 0, 1.0
    // gives 10 (not clamped to 9), and 1e30 stops at 2000000000.
    const std::pair<float, int> cases[] = { { 0.2f, 2 }, { 0.25f, 3 }, { 1.0f, 10 }, { 0.0f, 0 },
                                            { std::numeric_limits<float>::quiet_NaN(), 0 }, { 1.0e30f, 2000000000 } };
    for (const auto& [proportion, frame] : cases)
    {
        base.setFrameFromProportion (proportion);
        EXPECT_EQ (base.frame, frame) << proportion;
    }
    // Previous, next and step moves stay inside 0 to 9. With 10 frames, a step is one frame, so a
    // step down from 5 gives 4.
    base.frame = 0;
    EXPECT_EQ (base.getPreviousFrame(), 0);
    base.frame = 9;
    EXPECT_EQ (base.getNextFrame(), 9);
    EXPECT_EQ (base.getStepUpFrame(), 9);
    base.frame = 5;
    EXPECT_EQ (base.getStepDownFrame(), 4);
}

//==================================================================================================
namespace
{
struct StripTest : WidgetFixture
{
    // The widget counts imageStripChanged and frameChanged calls so tests can check when a load or
    // a frame change reports itself.
    struct Widget : ImageStripComponent
    {
        void imageStripChanged() override { ++stripChanges; }
        void frameChanged() override { ++frameChanges; }
        int stripChanges = 0, frameChanges = 0;
    };
};
} // namespace

TEST_F (StripTest, FrameCountsFromNames)
{
    // The count comes from the last underscore's digits before the extension. Names with no
    // underscore, with 0 or with an empty string give 1. Trailing non-digits after the leading
    // digits are dropped, leading zeros are read, and an overflowing number stops at
    // maximumFrameCount.
    const std::pair<const char*, int> cases[] = {
        { "knob_64.png", 64 }, { "img\\knob_64.png", 64 }, { "knob.png", 1 }, { "knob64.png", 1 },
        { "knob_64", 64 }, { "knob_0.png", 1 }, { "a_2_16.png", 16 }, { "", 1 }, { "dir/knob_8.png", 8 },
        { "k_99999999999.png", ImageStrip::maximumFrameCount }, { "x_12ab3.png", 12 }, { "x_0012.png", 12 },
    };
    for (const auto& [name, count] : cases)
        EXPECT_EQ (ImageStrip::getFrameCountFromName (name), count) << name;
}

TEST_F (StripTest, FramesAreCutFromTheImage)
{
    ImageStrip strip;
    juce::Image image (juce::Image::ARGB, 50, 6400, true);
    // A 6400 px tall image cut into 64 frames gives frames of 50 × 100.
    EXPECT_TRUE (strip.setImage (image, 64));
    EXPECT_EQ (strip.getFrameWidth(), 50);
    EXPECT_EQ (strip.getFrameHeight(), 100);
    EXPECT_FALSE (strip.setImage (image, 64)) << "the same image and count change nothing";
    juce::Image taller (juce::Image::ARGB, 50, 6401, true);
    // A new image counts as a change. 6401 / 64 still gives 100 px frames, so the odd last pixel
    // row is left out.
    EXPECT_TRUE (strip.setImage (taller, 64));
    EXPECT_EQ (strip.getFrameHeight(), 100);
    // A frame count of 0 is a change that leaves the strip with no image and no frames.
    EXPECT_TRUE (strip.setImage (taller, 0));
    EXPECT_FALSE (strip.hasImage());
    EXPECT_EQ (strip.getFrameCount(), 0);
}

TEST_F (StripTest, ChoosingFrames)
{
    Widget widget;
    // The first load reports a change and calls imageStripChanged once. Loading the same strip
    // again changes nothing and calls nothing.
    ASSERT_TRUE (widget.loadImageStrip (parse ("<X img=\"knob_64.png\"/>"), skin));
    EXPECT_EQ (widget.stripChanges, 1);
    EXPECT_FALSE (widget.loadImageStrip (parse ("<X img=\"knob_64.png\"/>"), skin)) << "nothing changed";
    EXPECT_EQ (widget.stripChanges, 1);
    // An element without the img attribute returns false and keeps the 64-frame strip.
    EXPECT_FALSE (widget.loadImageStrip (parse ("<X/>"), skin));
    EXPECT_EQ (widget.getNumFrames(), 64) << "no attribute leaves the strip alone";

    // Unlike the base class, this widget clamps to frames 0 to 63. 0.5 gives 0.5 × 64 = 32, and
    // 1.7 and -0.2 clamp to the ends.
    const std::pair<float, int> proportions[] = { { 0.0f, 0 }, { 1.0f, 63 }, { 0.5f, 32 }, { 1.7f, 63 }, { -0.2f, 0 },
                                                  { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& [p, frame] : proportions)
    {
        widget.setFrameFromProportion (p);
        EXPECT_EQ (widget.getFrame(), frame) << p;
    }
    // Out-of-range frames are clamped; setFrame returns true because the frame moved, and false
    // when it is already 63.
    EXPECT_TRUE (widget.setFrame (200));
    EXPECT_EQ (widget.getFrame(), 63);
    EXPECT_FALSE (widget.setFrame (63));
    widget.setFrame (-5);
    EXPECT_EQ (widget.getFrame(), 0);

    // A widget whose strip failed to load has no frames, so any frame it is given is expected to
    // read back as 0.
    Widget empty;
    EXPECT_FALSE (empty.loadImageStrip (parse ("<X img=\"missing.png\"/>"), skin));
    empty.setFrame (7);
    EXPECT_EQ (empty.getFrame(), 0);
}

TEST_F (StripTest, DrawingStaysInsideTheStrip)
{
    Widget widget;
    widget.loadImageStrip (parse ("<X img=\"lamp_4.png\"/>"), skin);
    const auto drawn = [&] { return GuiTest::render (10, 10, [&] (juce::Graphics& g) { widget.drawFrame (g); }).getPixelAt (5, 5); };
    widget.setFrame (2);
    EXPECT_EQ (drawn(), SkinFixtures::frameColour (2));
    // Blink state is set by hand to check that drawFrame clamps a blink frame outside the 4-frame
    // strip to frame 3 or frame 0.
    widget.mode = AnimatedComponent::blink;
    widget.blinkOn = true;
    widget.blinkFrame = 99;
    EXPECT_EQ (drawn(), SkinFixtures::frameColour (3)) << "a blink frame past the strip shows its last frame";
    widget.blinkFrame = -4;
    EXPECT_EQ (drawn(), SkinFixtures::frameColour (0));
    widget.mode = AnimatedComponent::none;
}

TEST_F (StripTest, SeveralNamedStrips)
{
    // Each loadImageStrip call whose attribute exists reports its strip under that attribute's
    // name. A missing file still reports 0 frames, and an absent attribute reports nothing.
    struct Bars : ImageStrippable
    {
        void setImageStrip (const juce::String& name, const ImageStrip& strip) override { names.add (name + ":" + juce::String (strip.getFrameCount())); }
        juce::StringArray names;
    } bars;
    const auto element = parse ("<X bar=\"lamp_4.png\" peak=\"missing_3.png\"/>");
    bars.loadImageStrip (skin, element, "bar");
    bars.loadImageStrip (skin, element, "peak");
    bars.loadImageStrip (skin, element, "absent");
    EXPECT_EQ (bars.names, juce::StringArray ({ "bar:4", "peak:0" }));
}
