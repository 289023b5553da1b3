/*
 * Tests two skin widgets built from XML through WidgetFixture: ImgPictureDisplay, which shows one
 * of a list of packed pictures per frame, and RoomVisualizer, which draws a room with microphones
 * and speakers placed by float parameters. picture() packs a solid 20 x 20 PNG, so one rendered
 * pixel shows which frame is on screen. RoomTest adds the room's parameters with a 10 by 5 room,
 * builds a visualizer whose room pane is sized from those values, and drives it with synthetic
 * wheel, move, press, drag and release events. The checks cover frame clamping, the pixel mapping
 * of positions and zoom, writes on release, picking, labels, colours and cursors.
 */
#include "WidgetFixture.h"

#include "skin/ImgPictureDisplay.h"
#include "skin/RoomVisualizer.h"

#include <cmath>

using namespace WidgetTests;

namespace
{
SkinPacker::Entry picture (const juce::String& name, juce::Colour colour)
{
    // A solid fill makes every pixel the same colour, so any sampled pixel identifies the frame.
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    image.clear (image.getBounds(), colour);
    return { name, SkinFixtures::pngOf (image) };
}

struct PictureDisplayTest : WidgetFixture
{
    PictureDisplayTest()
    {
        skin.add (picture ("red.png", juce::Colour (0xffff0000)));
        skin.add (picture ("green.png", juce::Colour (0xff00ff00)));
        skin.add (picture ("blue.png", juce::Colour (0xff0000ff)));
        skin.add (picture ("white.png", juce::Colour (0xffffffff)));
    }

    // Renders the display and samples a pixel near the middle of its 10 x 10 area.
    static juce::Colour shown (ImgPictureDisplay& display) { return GuiTest::render (display).getPixelAt (5, 5); }
};
} // namespace

TEST_F (PictureDisplayTest, FramesChooseAmongThePicturesFound)
{
    auto display = build<ImgPictureDisplay> (
        "<ImgPictureDisplay name=\"P\" x=\"3\" y=\"4\" w=\"10\" h=\"10\"><pictures><a file=\"red.png\"/>"
        "<b file=\"missing.png\"/><c file=\"blue.png\"/></pictures></ImgPictureDisplay>");
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (3, 4, 10, 10));
    EXPECT_EQ (display->getName(), "") << "the element's name is not the component's";
    // b points at missing.png, so only red and blue become frames 0 and 1, and frame 0 is shown
    // first.
    EXPECT_EQ (display->getNumFrames(), 2) << "the missing entry is skipped";
    EXPECT_EQ (shown (*display), juce::Colour (0xffff0000));

    struct Case
    {
        int frame, current;
        juce::Colour colour;
    };
    // setFrame clamps to the frames that exist: 7 lands on 1 (blue) and -3 on 0 (red), and it
    // still returns true.
    const Case cases[] = { { 1, 1, juce::Colour (0xff0000ff) }, { 7, 1, juce::Colour (0xff0000ff) },
                           { -3, 0, juce::Colour (0xffff0000) }, { 0, 0, juce::Colour (0xffff0000) } };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (display->setFrame (c.frame));
        EXPECT_EQ (display->getFrame(), c.current) << c.frame;
        EXPECT_EQ (shown (*display), c.colour) << c.frame;
    }
}

TEST_F (PictureDisplayTest, NoPicturesShowAGreyBox)
{
    // Both an element without pictures and one whose only picture is missing leave zero frames.
    for (const auto* xml : { "<ImgPictureDisplay w=\"10\" h=\"10\"/>",
                             "<ImgPictureDisplay w=\"10\" h=\"10\"><pictures><p file=\"gone.png\"/></pictures></ImgPictureDisplay>" })
    {
        auto display = build<ImgPictureDisplay> (xml);
        ASSERT_NE (display, nullptr);
        // With no frames, setFrame returns false and the display paints a grey fill with a black
        // edge.
        EXPECT_FALSE (display->setFrame (0));
        const auto image = GuiTest::render (*display);
        EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff808080));
        EXPECT_EQ (image.getPixelAt (0, 5), juce::Colour (0xff000000)) << "outlined";
    }
}

TEST_F (PictureDisplayTest, AProportionOfOneAsksForOneFramePastTheLast)
{
    auto display = build<ImgPictureDisplay> ("<ImgPictureDisplay w=\"10\" h=\"10\"><pictures><a file=\"red.png\"/>"
                                             "<a file=\"green.png\"/><a file=\"blue.png\"/><a file=\"white.png\"/></pictures></ImgPictureDisplay>");
    // With four frames, 1.0 x 4 asks for frame 4, one past the last, and the display clamps it to
    // 3, the white picture.
    display->setFrameFromProportion (1.0f);
    EXPECT_EQ (display->getFrame(), 3);
    EXPECT_EQ (shown (*display), juce::Colour (0xffffffff));
}

//==================================================================================================
namespace
{
struct RoomTest : WidgetFixture
{
    RoomTest()
    {
        // The position and size parameters range 0 to 50, with ids counted from 60; index keeps
        // counting so the two angle parameters get unique ids.
        for (const auto* name : { "Room Width", "Room Length", "Mic X", "Mic Y", "Mic2 X", "Mic2 Y", "Spk X", "Spk Y" })
            manager.addParameter (std::make_unique<FloatParameter> (60 + index++, name, 0.0f, 50.0f, 0.0f));
        manager.addParameter (std::make_unique<FloatParameter> (60 + index++, "Spk Angle", -180.0f, 180.0f, 0.0f));
        // Mic Angle defaults to 90, which the mic's label later reports.
        manager.addParameter (std::make_unique<FloatParameter> (60 + index++, "Mic Angle", -180.0f, 180.0f, 90.0f));
        // The room is 10 by 5 unless a test changes these values before building.
        set ("Room Width", 10.0f);
        set ("Room Length", 5.0f);
    }

    void set (const char* name, float value) { manager.findParameterByName (name)->setValue (value, true); }
    float get (const char* name) { return manager.findParameterByName (name)->getValue(); }

    std::unique_ptr<RoomVisualizer> visualizer()
    {
        // spk2XParam names no parameter, which leaves object 3 without an x parameter.
        auto made = build<RoomVisualizer> (
            "<RoomVisualizer name=\"Room\" x=\"5\" y=\"6\" w=\"300\" h=\"200\" roomWidthParam=\"Room Width\" "
            "roomLengthParam=\"Room Length\" mic1XParam=\"Mic X\" mic1YParam=\"Mic Y\" mic1AngleParam=\"Mic Angle\" "
            "mic2XParam=\"Mic2 X\" mic2YParam=\"Mic2 Y\" spk1XParam=\"Spk X\" spk1YParam=\"Spk Y\" "
            "spk1AngleParam=\"Spk Angle\" spk2XParam=\"Nobody\"/>");
        if (made != nullptr)
        {
            // Sets an 8-pixel scroll bar, then calls resized() to lay out again; the 292 base size
            // checked below is the 300-pixel width less these 8.
            made->getRoom().viewport.setScrollBarThickness (8);
            made->resized();
        }
        return made;
    }

    /** A wheel notch at a point of the room, each with a time of its own. */
    void wheel (RoomVisualizer::Room& room, juce::Point<int> at, float delta)
    {
        // Each notch advances the clock by 10 ms, so no two events share a timestamp.
        clock += 10;
        const auto time = juce::Time (clock);
        room.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at.toFloat(), {},
                                               1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &room, &room, time, at.toFloat(), time, 1, false),
                             wheelOf (delta));
    }

    /** Picks the object under from, drags it to to and releases. */
    static void dragObject (RoomVisualizer::Room& room, juce::Point<float> from, juce::Point<float> to)
    {
        // The move makes the object under from active; the press and drag then act on it, and the
        // release writes the parameters.
        room.mouseMove (eventAt (room, from, {}));
        room.mouseDown (eventAt (room, from));
        room.mouseDrag (dragEventAt (room, to, from));
        room.mouseUp (dragEventAt (room, to, from, {}));
    }

    int index = 0;
    juce::int64 clock = 1000000;
};
} // namespace

TEST_F (RoomTest, SizesFromTheRoomAndTheWheelZoomsInPowersOfTwo)
{
    auto v = visualizer();
    ASSERT_NE (v, nullptr);
    auto& room = v->getRoom();
    EXPECT_EQ (v->getBounds(), juce::Rectangle<int> (5, 6, 300, 200));
    // Pixel sizes are round(baseSize x 0.01 x size x zoom): 2.92 x 10 = 29.2 gives 29, and 2.92 x
    // 5 = 14.6 gives 15.
    EXPECT_EQ (room.getBaseSize(), 292);
    EXPECT_EQ (room.getBounds().getWidth(), 29);
    EXPECT_EQ (room.getBounds().getHeight(), 15);

    // One notch up doubles the zoom: 58.4 rounds to 58 and 29.2 to 29.
    wheel (room, { 10, 7 }, 1.0f);
    EXPECT_EQ (room.getZoom(), 2.0f);
    EXPECT_EQ (room.getWidth(), 58);
    EXPECT_EQ (room.getHeight(), 29);

    struct Case
    {
        float zoomBefore, delta, zoomAfter;
    };
    // Zoom stays within 1 and 512: a notch down at 1 or up at 512 changes nothing, while 4 halves
    // to 2 and 256 doubles to 512.
    const Case cases[] = { { 1.0f, -1.0f, 1.0f }, { 512.0f, 1.0f, 512.0f }, { 4.0f, -1.0f, 2.0f }, { 256.0f, 1.0f, 512.0f } };
    for (const auto& c : cases)
    {
        room.setZoom (c.zoomBefore, { 0, 0 });
        wheel (room, { 3, 3 }, c.delta);
        EXPECT_EQ (room.getZoom(), c.zoomAfter) << c.zoomBefore << " " << c.delta;
    }
}

TEST_F (RoomTest, ObjectsSitAtTheEdgesOfTheirRanges)
{
    struct Case
    {
        float x, y;
        float posX, posY;
    };
    // The room is 29 x 15 pixels for 10 x 5: x runs left to right, y bottom to top.
    const Case cases[] = { { 10.0f, 0.0f, 28.0f, 14.0f }, { 0.0f, 5.0f, 0.0f, 0.0f }, { 5.0f, 2.5f, 14.0f, 7.0f },
                           { 50.0f, 50.0f, 28.0f, 0.0f } };
    // Positions map as value / size x (pixels - 1), with y inverted: x 10 gives 28, y 0 gives 14,
    // 5 and 2.5 give 14 and 7, and 50 is clamped to the far edge.
    for (const auto& c : cases)
    {
        set ("Mic X", c.x);
        set ("Mic Y", c.y);
        auto v = visualizer();
        auto& mic = v->getRoom().getObject (0);
        EXPECT_FLOAT_EQ (mic.posX, c.posX) << c.x;
        EXPECT_FLOAT_EQ (mic.posY, c.posY) << c.y;
    }
}

TEST_F (RoomTest, DraggingAnObjectWritesItsPositionOnRelease)
{
    set ("Mic X", 5.0f);
    set ("Mic Y", 2.5f);
    auto v = visualizer();
    auto& room = v->getRoom();
    auto& mic = room.getObject (0);
    const juce::Point<float> dot (mic.posX, mic.posY);

    // The move makes the mic the active object, so the press and drag that follow can only move
    // the mic.
    room.mouseMove (eventAt (room, dot, {}));
    ASSERT_EQ (room.getActiveObject(), &mic);
    room.mouseDown (eventAt (room, dot));
    room.mouseDrag (dragEventAt (room, dot + juce::Point<float> (500.0f, 500.0f), dot));
    EXPECT_FLOAT_EQ (mic.posX, 28.0f) << "the dot stops at the edge";
    EXPECT_FLOAT_EQ (mic.posY, 14.0f);
    EXPECT_FLOAT_EQ (get ("Mic X"), 5.0f) << "nothing is written during the drag";
    room.mouseUp (dragEventAt (room, dot + juce::Point<float> (500.0f, 500.0f), dot, {}));
    // On release the clamped dot at 28, 14 becomes 28 / 28 x 10 = 10 across and a y of 0, the
    // bottom.
    EXPECT_FLOAT_EQ (get ("Mic X"), 10.0f);
    EXPECT_FLOAT_EQ (get ("Mic Y"), 0.0f);

    // Dragging back to the middle pixel writes 14 / 28 x 10 = 5 and 2.5.
    dragObject (room, { mic.posX, mic.posY }, { 14.0f, 7.0f });
    EXPECT_FLOAT_EQ (get ("Mic X"), 5.0f);
    EXPECT_FLOAT_EQ (get ("Mic Y"), 2.5f);
}

TEST_F (RoomTest, TheFirstObjectOnASpotIsPicked)
{
    // All three share x 5 and y 0, so objects 0 to 2 overlap at 14, 14 and the first one wins the
    // pick.
    for (const auto* name : { "Mic X", "Mic2 X", "Spk X" })
        set (name, 5.0f);
    auto v = visualizer();
    auto& room = v->getRoom();
    room.mouseMove (eventAt (room, { room.getObject (0).posX, room.getObject (0).posY }, {}));
    EXPECT_EQ (room.getActiveObject(), &room.getObject (0));
    room.mouseMove (eventAt (room, { 0.0f, 0.0f }, {}));
    EXPECT_EQ (room.getActiveObject(), nullptr) << "mic1 sits in the middle";
}

TEST_F (RoomTest, SpeakersPointAwayFromTheirAngle)
{
    set ("Spk X", 5.0f);
    set ("Spk Y", 2.5f);
    set ("Mic X", 0.0f);
    set ("Mic Y", 5.0f);
    auto v = visualizer();
    auto& room = v->getRoom();
    // Zoom 8 makes the room 234 by 117 pixels, so points 20 pixels from the centred speaker lie
    // inside it.
    room.setZoom (8.0f, { 0, 0 });
    auto& speaker = room.getObject (2);
    // Spk Angle is 0, yet the object's angle is 180: the speaker faces opposite its parameter,
    // while the label still reports the parameter's 0.
    EXPECT_FLOAT_EQ (speaker.angle, 180.0f);
    EXPECT_TRUE (speaker.labelText().endsWith ("\n0" + juce::String::charToString (0xb0)));
    EXPECT_TRUE (speaker.labelText().startsWith ("S1\n5.00" + juce::String::charToString (0xd7) + "2.50"));
    EXPECT_TRUE (room.getObject (0).labelText().endsWith ("\n90" + juce::String::charToString (0xb0)));

    const auto image = GuiTest::render (room);
    const auto x = juce::roundToInt (speaker.posX), y = juce::roundToInt (speaker.posY);
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 120; };
    // At 180 the red line is drawn below the centre, not above it.
    EXPECT_TRUE (isRed (image.getPixelAt (x, y + 20))) << "the line points down";
    EXPECT_FALSE (isRed (image.getPixelAt (x, y - 20)));
    EXPECT_EQ (image.getPixelAt (room.getWidth() - 1, 1), juce::Colour (0xffffffff)) << "white room";
}

TEST_F (RoomTest, ARoomOnePixelWideWritesNoPositionAcrossIt)
{
    set ("Mic X", 0.2f);
    set ("Mic Y", 2.5f);
    set ("Room Width", 0.34f);    // 292 * 0.01 * 0.34 rounds to 1 pixel
    auto v = visualizer();
    auto& room = v->getRoom();
    ASSERT_EQ (room.getWidth(), 1);
    auto& mic = room.getObject (0);
    // The one-pixel span leaves pixels - 1 at 0, so no x value is derived from it; y still maps,
    // and dragging to the top writes 5.
    dragObject (room, { mic.posX, mic.posY }, { mic.posX, 0.0f });
    EXPECT_FLOAT_EQ (get ("Mic X"), 0.2f) << "not written";
    EXPECT_FLOAT_EQ (get ("Mic Y"), 5.0f) << "the other axis is";

    // Zoom 4 gives 0.9928 x 4 = 3.97, which rounds to 4 pixels; the view position and every object
    // position must stay finite numbers.
    room.setZoom (4.0f, { 0, 7 });
    EXPECT_TRUE (std::isfinite ((float) room.viewport.getViewPositionX()));
    EXPECT_EQ (room.getWidth(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (std::isfinite (room.getObject (i).posX));
        EXPECT_TRUE (std::isfinite (room.getObject (i).posY));
    }
}

TEST_F (RoomTest, ARoomWithoutAreaDrawsAndPicksNothing)
{
    // A width of 0 gives a zero-pixel room: nothing can be picked, a release writes nothing, and
    // rendering must still complete.
    set ("Room Width", 0.0f);
    auto v = visualizer();
    auto& room = v->getRoom();
    EXPECT_EQ (room.getWidth(), 0);
    room.mouseMove (eventAt (room, { 0.0f, 0.0f }, {}));
    EXPECT_EQ (room.getActiveObject(), nullptr);
    room.mouseUp (eventAt (room, { 0.0f, 0.0f }, {}));
    EXPECT_FLOAT_EQ (get ("Mic X"), 0.0f);
    GuiTest::render (*v);
}

TEST_F (RoomTest, DefaultColoursAndMissingParameters)
{
    auto v = visualizer();
    auto& room = v->getRoom();
    EXPECT_EQ (room.getObject (0).colour, juce::Colour (0xff008000));
    EXPECT_EQ (room.getObject (1).colour, juce::Colour (0xff48a448));
    EXPECT_EQ (room.getObject (2).colour, juce::Colour (0xffff0000));
    EXPECT_EQ (room.getObject (3).colour, juce::Colour (0xffff4848));
    EXPECT_EQ (room.getObject (3).xParameter, nullptr) << "a name no parameter has";

    // mic1Col overrides the first object's colour with an ARGB hex string; with no size parameters
    // bound, the room has zero width.
    auto coloured = build<RoomVisualizer> ("<RoomVisualizer w=\"50\" h=\"50\" mic1Col=\"ff123456\"/>");
    EXPECT_EQ (coloured->getRoom().getObject (0).colour, juce::Colour (0xff123456));
    EXPECT_EQ (coloured->getRoom().getWidth(), 0) << "no room parameters: no room";
}

TEST_F (RoomTest, CursorsOverObjectsAndTheRoom)
{
    set ("Mic X", 5.0f);
    set ("Mic Y", 2.5f);
    auto v = visualizer();
    auto& room = v->getRoom();
    // Before mouseEnter the cursor is the normal one; over empty room it becomes a dragging hand,
    // over an object a crosshair, and leaving restores the normal cursor.
    EXPECT_EQ (room.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor)) << "outside";
    room.mouseEnter (eventAt (room, { 1.0f, 1.0f }, {}));
    room.mouseMove (eventAt (room, { 1.0f, 1.0f }, {}));
    EXPECT_EQ (room.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    room.mouseMove (eventAt (room, { room.getObject (0).posX, room.getObject (0).posY }, {}));
    EXPECT_EQ (room.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    room.mouseExit (eventAt (room, { 1.0f, 1.0f }, {}));
    EXPECT_EQ (room.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
