/*
 * Tests ImgSlider and ImgSwitch built from XML through WidgetFixture, which supplies the skin
 * images and the parameters named in the elements. Each test either writes a parameter, pumps
 * messages and checks the frame, bounds or rendered thumb, or sends presses and drags through a
 * Window and checks what reached the parameter. ParameterProbe counts changes and gesture begins
 * and ends, which separates user edits from host changes. Both widgets map values to frames, clamp
 * bad frame ranges, and fall back to placeholder sizes when an image is missing.
 */
#include "WidgetFixture.h"

#include "skin/ImgSlider.h"
#include "skin/ImgSwitch.h"

using namespace WidgetTests;

namespace
{
struct SliderTest : WidgetFixture
{
    /** The rows of the image where the thumb (opaque) was drawn. */
    static juce::Rectangle<int> thumbArea (juce::Component& slider)
    {
        // Opaque pixels belong to the thumb, so the bounding box of alpha-255 pixels is where it
        // was drawn.
        return GuiTest::boundsOfPixels (GuiTest::render (slider), [] (juce::Colour c) { return c.getAlpha() == 255; });
    }
};
} // namespace

TEST_F (SliderTest, AVerticalThumbTravelsInsideTheSlider)
{
    auto slider = build<ImgSlider> ("<ImgSlider x=\"4\" y=\"5\" thumb=\"thumb.png\" h=\"110\" param=\"Level\"/>");
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (4, 5, 20, 110));
    // A 10-pixel thumb in 110 pixels travels 100: value 0 puts its top at 100, 1 at 0 and 0.5 at
    // 50.
    const std::pair<float, int> cases[] = { { 0.0f, 100 }, { 1.0f, 0 }, { 0.5f, 50 } };
    for (const auto& [value, y] : cases)
    {
        level->setNormalisedValue (value, true);
        TestSupport::pumpMessages();
        EXPECT_EQ (thumbArea (*slider), juce::Rectangle<int> (0, y, 20, 10)) << value;
    }
    // The frame count equals the slider's height in pixels.
    EXPECT_EQ (slider->getNumFrames(), 110);
}

TEST_F (SliderTest, StylesAndSizes)
{
    auto lower = build<ImgSlider> ("<ImgSlider style=\"horizontal\" thumb=\"thumb.png\" w=\"80\" h=\"50\"/>");
    // style is read case-sensitively; lowercase falls back to vertical, whose width comes from the
    // thumb (20) while h is kept.
    EXPECT_EQ (lower->style, 0) << "only \"Horizontal\" exactly";
    EXPECT_EQ (lower->getBounds(), juce::Rectangle<int> (0, 0, 20, 50));

    auto horizontal = build<ImgSlider> ("<ImgSlider style=\"Horizontal\" thumb=\"hthumb.png\" w=\"80\"/>");
    EXPECT_EQ (horizontal->getSliderStyle(), juce::Slider::LinearHorizontal);
    // A horizontal slider takes w and the thumb's height; value 1 puts the thumb's left edge at
    // 70, which is 80 less a 10-pixel thumb.
    EXPECT_EQ (horizontal->getBounds(), juce::Rectangle<int> (0, 0, 80, 20));
    horizontal->setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (thumbArea (*horizontal).getX(), 70);

    // Without h the height defaults to 60 and a placeholder is made; without a thumb the width is
    // 60.
    auto noHeight = build<ImgSlider> ("<ImgSlider thumb=\"thumb.png\"/>");
    EXPECT_EQ (noHeight->getBounds(), juce::Rectangle<int> (0, 0, 20, 60)) << "30 x 60 for a 30-pixel thumb; 20 here";
    EXPECT_NE (noHeight->placeholder, nullptr);
    auto noThumb = build<ImgSlider> ("<ImgSlider h=\"100\"/>");
    EXPECT_EQ (noThumb->getBounds(), juce::Rectangle<int> (0, 0, 60, 100));
    EXPECT_TRUE (thumbArea (*noThumb).isEmpty() || noThumb->placeholder != nullptr);
}

TEST_F (SliderTest, IntegerAndBoolParameters)
{
    auto slider = build<ImgSlider> ("<ImgSlider x=\"0\" y=\"0\" thumb=\"thumb.png\" h=\"160\" param=\"Steps\"/>");
    // An integer parameter switches the slider to integer mode: step 1, range from the parameter,
    // and one frame per value.
    EXPECT_TRUE (slider->integerMode);
    EXPECT_EQ (slider->getInterval(), 1.0);
    EXPECT_EQ (slider->getMinimum(), 1.0);
    EXPECT_EQ (slider->getMaximum(), 16.0);
    EXPECT_EQ (slider->getNumFrames(), 16);
    EXPECT_EQ (slider->getValue(), 4.0);
    ParameterProbe probe (steps);
    // A synchronous change writes 9 to Steps exactly once.
    slider->setValue (9.0, juce::sendNotificationSync);
    EXPECT_EQ (steps->getIntValue(), 9);
    EXPECT_EQ (probe.changes, 1);

    auto toggle = build<ImgSlider> ("<ImgSlider thumb=\"thumb.png\" h=\"60\" param=\"On\"/>");
    EXPECT_TRUE (toggle->integerMode);
    EXPECT_EQ (toggle->getMaximum(), 1.0);
    EXPECT_EQ (toggle->getInterval(), 1.0);

    // A text parameter is refused, leaving the slider unbound on its default range with a maximum
    // of 1.
    auto text = build<ImgSlider> ("<ImgSlider thumb=\"thumb.png\" h=\"60\" param=\"Kit Name\"/>");
    EXPECT_EQ (text->getNumParameters(), 0);
    EXPECT_EQ (text->getMaximum(), 1.0);
}

TEST_F (SliderTest, PressesDragsAndHostChanges)
{
    auto slider = build<ImgSlider> ("<ImgSlider x=\"10\" y=\"10\" thumb=\"thumb.png\" h=\"110\" param=\"Level\"/>");
    EditorProbe editor;
    static_cast<ParameterController&> (*slider).addListener (&editor);
    ParameterProbe probe (level);
    Window window (*slider);

    // Window coordinate 20 is local 10; the thumb centre runs from 105 at value 0 to 5 at value 1,
    // so 10 gives (105 - 10) / 100 = 0.95, in one gesture.
    drag (window.top, { 20, 20 }, { 20, 20 });    // a press at 10 px from the top: snaps there
    EXPECT_NEAR (level->getNormalisedValue(), 0.95f, 0.011f);
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    // The editor listener hears once for every change the parameter recorded.
    EXPECT_EQ (editor.calls, probe.changes);

    probe.reset();
    level->setNormalisedValue (0.25f, true);
    TestSupport::pumpMessages();
    EXPECT_DOUBLE_EQ (slider->getValue(), 0.25);
    // The host change is the only one counted: the slider follows it without writing it back.
    EXPECT_EQ (probe.changes, 1) << "no write back";

    auto dragOnly = build<ImgSlider> ("<ImgSlider x=\"10\" y=\"10\" thumb=\"thumb.png\" h=\"110\" dragOnly=\"1\"/>");
    Window second (*dragOnly);
    // Event times far ahead of now and 10 ms apart are used for the press, drag and release.
    const auto t = juce::Time::currentTimeMillis() + 50000;
    mouse (second.top, { 20, 20 }, juce::ModifierKeys::leftButtonModifier, t);
    // With dragOnly and value 0 the thumb sits at the bottom, so a press at local y 10 leaves the
    // value where it was.
    EXPECT_EQ (dragOnly->getValue(), 0.0) << "a press away from the thumb does not jump";
    mouse (second.top, { 20, 10 }, juce::ModifierKeys::leftButtonModifier, t + 10);
    EXPECT_GT (dragOnly->getValue(), 0.0) << "the drag moves it";
    mouse (second.top, { 20, 10 }, {}, t + 20);

    const auto before = dragOnly->getValue();
    drag (second.top, { 20, 60 }, { 20, 20 }, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (dragOnly->getValue(), before) << "Shift-drags are the editor's";
}

TEST_F (SliderTest, Frames)
{
    // 101 pixels give frames 0 to 100, so 0.5 is frame 50 and frame 25 means 0.25.
    auto slider = build<ImgSlider> ("<ImgSlider thumb=\"thumb.png\" h=\"101\" param=\"Level\"/>");
    level->setNormalisedValue (0.5f, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (slider->getFrame(), 50);
    // setFrame moves the picture at once, but the parameter write waits until messages are pumped.
    slider->setFrame (25);
    EXPECT_FLOAT_EQ (level->getNormalisedValue(), 0.5f) << "the parameter follows later";
    TestSupport::pumpMessages();
    EXPECT_FLOAT_EQ (level->getNormalisedValue(), 0.25f);
}

//==================================================================================================
namespace
{
struct SwitchTest : WidgetFixture
{
};
} // namespace

TEST_F (SwitchTest, RotaryFramesFollowTheValue)
{
    // The switch shows frames 0 to 10 as Ten goes from 0 to 10.
    auto rotary = build<ImgSwitch> ("<ImgSwitch img=\"rotary_11.png\" param=\"Ten\"/>");
    ASSERT_NE (rotary, nullptr);
    auto* ten = manager.findParameterByName ("Ten");
    for (int v = 0; v <= 10; ++v)
    {
        ten->setIntValue (v, true);
        TestSupport::pumpMessages();
        EXPECT_EQ (rotary->getFrame(), v);
    }

    auto* four = manager.findParameterByName ("Four");
    for (const auto* frames : { "2;6", "6;2" })
    {
        // imgFrames lists two one-based frames in either order; 2;6 and 6;2 both give zero-based 1
        // to 5, so Four's 0 to 4 shows frames 1 to 5.
        auto part = build<ImgSwitch> (juce::String ("<ImgSwitch img=\"rotary_11.png\" imgFrames=\"") + frames + "\" param=\"Four\"/>");
        EXPECT_EQ (part->firstFrame, 1);
        EXPECT_EQ (part->lastFrame, 5);
        for (int v = 0; v <= 4; ++v)
        {
            four->setIntValue (v, true);
            TestSupport::pumpMessages();
            EXPECT_EQ (part->getFrame(), v + 1) << frames;
        }
        // Stepping up from the last used frame stays on 5.
        EXPECT_EQ (part->getStepUpFrame(), 5);
        EXPECT_EQ (part->getNextFrame(), 5) << "kept within the used frames";
    }
    // A single number leaves all frames in use; a last frame past the image's frames is clamped to
    // 10.
    auto all = build<ImgSwitch> ("<ImgSwitch img=\"rotary_11.png\" imgFrames=\"4\"/>");
    EXPECT_EQ (all->firstFrame, 0);
    EXPECT_EQ (all->lastFrame, 10);
    auto beyond = build<ImgSwitch> ("<ImgSwitch img=\"rotary_11.png\" imgFrames=\"3;40\"/>");
    EXPECT_EQ (beyond->lastFrame, 10);
    // style is case-sensitive: lowercase vertical falls back to rotary, the same style that rotary
    // itself gives.
    auto lower = build<ImgSwitch> ("<ImgSwitch img=\"rotary_11.png\" style=\"vertical\"/>");
    EXPECT_EQ (lower->style, ImgSwitch::rotary);
    auto lowerRotary = build<ImgSwitch> ("<ImgSwitch img=\"rotary_11.png\" style=\"rotary\"/>");
    EXPECT_EQ (lowerRotary->style, ImgSwitch::rotary);
}

TEST_F (SwitchTest, LeverTrackMappingAndPresses)
{
    auto lever = build<ImgSwitch> ("<ImgSwitch x=\"10\" y=\"10\" img=\"switch_3.png\" style=\"Vertical\" border=\"20;20\" thumb=\"10\" param=\"Position\"/>");
    // The numbers fit offset = (border 20 + thumb 10 / 2) / height 100 = 0.25 and scale = 100 /
    // (100 - 20 - 20 - 10) = 2.
    EXPECT_DOUBLE_EQ (lever->trackOffset, 0.25);
    EXPECT_DOUBLE_EQ (lever->trackScale, 2.0);
    EXPECT_EQ (lever->getBounds(), juce::Rectangle<int> (10, 10, 30, 100));
    ParameterProbe probe (position);
    Window window (*lever);

    // Pixels above the bottom, p, map to (p / 100 - 0.25) x 2 x 2 positions: 25 gives 0, 50 gives
    // 1 and 75 gives 2, while 10 and 90 fall outside and clamp to 0 and 2.
    const std::pair<int, int> presses[] = { { 25, 0 }, { 50, 1 }, { 75, 2 }, { 10, 0 }, { 90, 2 } };
    for (const auto& [above, value] : presses)
    {
        drag (window.top, { 25, 10 + 100 - above }, { 25, 10 + 100 - above });
        EXPECT_EQ (position->getIntValue(), value) << above << " px above the bottom";
        EXPECT_EQ (lever->getFrame(), value);
    }
    // Each press counts as one gesture, with one begin and one end.
    EXPECT_EQ (probe.begins, 5);
    EXPECT_EQ (probe.ends, 5);

    auto horizontal = build<ImgSwitch> ("<ImgSwitch img=\"switch_3.png\" style=\"Horizontal\" border=\"10;30\"/>");
    EXPECT_EQ (horizontal->borderStart, 10);
    EXPECT_EQ (horizontal->borderEnd, 30);
    auto vertical = build<ImgSwitch> ("<ImgSwitch img=\"switch_3.png\" style=\"Vertical\" border=\"10;30\"/>");
    // A vertical switch swaps the two border values, so 10;30 gives start 30 and end 10.
    EXPECT_EQ (vertical->borderStart, 30);
    EXPECT_EQ (vertical->borderEnd, 10);
}

TEST_F (SwitchTest, NoDragAndTheDisabledFrame)
{
    // With imgHasExtraFrame, switch_4 uses frames 0 to 2 for the positions and frame 3 for the
    // disabled state.
    auto lever = build<ImgSwitch> ("<ImgSwitch x=\"10\" y=\"10\" img=\"switch_4.png\" style=\"Vertical\" imgHasExtraFrame=\"1\" noDrag=\"true\" param=\"Position\"/>");
    for (int v = 0; v <= 2; ++v)
    {
        position->setIntValue (v, true);
        TestSupport::pumpMessages();
        EXPECT_EQ (lever->getFrame(), v);
    }
    lever->setEnabled (false);
    EXPECT_EQ (lever->getFrame(), 3) << "the extra frame when disabled";
    lever->setEnabled (true);
    EXPECT_EQ (lever->getFrame(), 2);

    Window window (*lever);
    const auto t = juce::Time::currentTimeMillis() + 60000;
    // Window y 100 is local 90, near the bottom, which selects position 0; noDrag makes the move
    // that follows change nothing.
    mouse (window.top, { 25, 100 }, juce::ModifierKeys::leftButtonModifier, t);    // near the bottom
    EXPECT_EQ (position->getIntValue(), 0) << "a press selects";
    mouse (window.top, { 25, 20 }, juce::ModifierKeys::leftButtonModifier, t + 10);
    EXPECT_EQ (position->getIntValue(), 0) << "dragging does nothing";
    mouse (window.top, { 25, 20 }, {}, t + 20);

    auto plain = build<ImgSwitch> ("<ImgSwitch img=\"switch_4.png\" style=\"Vertical\" param=\"Position\"/>");
    position->setIntValue (1, true);
    TestSupport::pumpMessages();
    const auto shown = plain->getFrame();
    plain->setEnabled (false);
    EXPECT_EQ (plain->getFrame(), shown) << "without the flag a disabled switch keeps its position";
}

TEST_F (SwitchTest, SetFrameChangesOnlyThePicture)
{
    auto rotary = build<ImgSwitch> ("<ImgSwitch img=\"rotary_11.png\" param=\"Ten\"/>");
    auto* ten = manager.findParameterByName ("Ten");
    ParameterProbe probe (ten);
    // setFrame only changes the picture; Ten stays 0 and no change is counted.
    rotary->setFrame (7);
    TestSupport::pumpMessages();
    EXPECT_EQ (rotary->getFrame(), 7);
    EXPECT_EQ (ten->getIntValue(), 0);
    EXPECT_EQ (probe.changes, 0);

    // ImgSwitch refuses the float Level, so it stays unbound on its default range.
    auto refused = build<ImgSwitch> ("<ImgSwitch img=\"rotary_11.png\" param=\"Level\"/>");
    EXPECT_EQ (refused->getNumParameters(), 0);
    EXPECT_EQ (refused->getMaximum(), 1.0);
    auto placeholder = build<ImgSwitch> ("<ImgSwitch/>");
    // Without an image the switch is a 60 by 60 placeholder with an unscaled track.
    EXPECT_EQ (placeholder->getBounds(), juce::Rectangle<int> (0, 0, 60, 60));
    EXPECT_DOUBLE_EQ (placeholder->trackScale, 1.0);
}
