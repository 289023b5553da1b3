/*
 * Checks how skin panels, frames and frame containers are built from XML and how they lay out,
 * paint and pass on listeners. A Panel comes from MemorySkin::createComponent and takes its size
 * from its background image or its w and h attributes. It builds its child controls in order and
 * passes a listener to the controllers nested under it. A FrameComponent turns its border and
 * header attributes into insets and paints bands, background and header text inside them. A
 * FrameContainer waits until its control is added to a parent, then takes the control's place
 * there and moves and sizes itself around the control. ContainedComponent builds a container only
 * from the first Container child, and only for exact type names.
 */
#include <gtest/gtest.h>

#include "gui/GuiTestHelpers.h"
#include "parameters/ParameterManager.h"
#include "skin/FrameContainer.h"
#include "skin/Panel.h"
#include "support/MessagePump.h"
#include "support/SkinFixtures.h"

using namespace SkinFixtures;

namespace
{
// Text that does not parse gives an invalid tree, which the tests pass on as it is.
juce::ValueTree parse (const juce::String& xml)
{
    const auto element = juce::parseXML (xml);
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

struct PanelFixture : ::testing::Test
{
    ParameterManager manager;
    // back.png is one frame of 1290 x 800; broken.png holds bytes that decode to no image.
    MemorySkin skin { &manager, { strip ("back.png", 1290, 800, 1), text ("broken.png", "xx") } };

    std::unique_ptr<Panel> build (const juce::String& xml)
    {
        // createComponent returns a raw pointer that the unique_ptr takes over. dynamic_cast gives
        // null when the built component is not a Panel, which the callers assert against.
        return std::unique_ptr<Panel> (dynamic_cast<Panel*> (skin.createComponent (parse (xml))));
    }
};

/** A plain control that is told of listeners, standing in for a bound widget. */
struct Controlled : juce::Component, ParameterController
{
};
} // namespace

TEST_F (PanelFixture, Sizes)
{
    // A loaded background image sets the size, and w is ignored. Otherwise w and h are used only
    // when both are above zero, else the size falls back to 200 x 200. The x and y attributes are
    // kept either way.
    const std::pair<const char*, juce::Rectangle<int>> cases[] = {
        { "<Panel x=\"5\" y=\"6\" background=\"back.png\" w=\"100\"/>", { 5, 6, 1290, 800 } },
        { "<Panel/>", { 0, 0, 200, 200 } },
        { "<Panel w=\"300\" h=\"0\"/>", { 0, 0, 200, 200 } },
        { "<Panel w=\"300\" h=\"40\"/>", { 0, 0, 300, 40 } },
        { "<Panel background=\"missing.png\" w=\"30\" h=\"20\"/>", { 0, 0, 30, 20 } },
        { "<Panel background=\"broken.png\"/>", { 0, 0, 200, 200 } },
    };
    for (const auto& [xml, bounds] : cases)
    {
        auto panel = build (xml);
        ASSERT_NE (panel, nullptr) << xml;
        EXPECT_EQ (panel->getBounds(), bounds) << xml;
    }
    // A panel with an image leaves the background fill to the image.
    EXPECT_FALSE (build ("<Panel background=\"back.png\"/>")->fillsBackground);
    EXPECT_TRUE (build ("<Panel/>")->fillsBackground);
}

TEST_F (PanelFixture, ControlsAreBuiltInOrderAndTheLaterIsOnTop)
{
    // The Unknown element builds no control, so only two are listed and b is child 1. The two
    // labels overlap from (25, 25) to (50, 50).
    auto panel = build ("<Panel w=\"100\" h=\"100\"><controls>"
                        "<Label name=\"a\" x=\"0\" y=\"0\" w=\"50\" h=\"50\"/><Unknown name=\"u\"/>"
                        "<Label name=\"b\" x=\"25\" y=\"25\" w=\"50\" h=\"50\"/></controls></Panel>");
    ASSERT_EQ (panel->getControls().size(), 2);
    EXPECT_EQ (panel->getControls()[0]->getName(), "a");
    EXPECT_EQ (panel->getChildComponent (1)->getName(), "b");
    // getComponentAt finds nothing in an invisible component, so the panel is shown before the hit
    // test.
    panel->setVisible (true);
    auto* hit = panel->getComponentAt (30, 30);
    ASSERT_NE (hit, nullptr);
    EXPECT_EQ (hit->getName(), "b") << "the later one gets the mouse first";
    EXPECT_TRUE (panel->getControls()[0]->isVisible());
}

TEST_F (PanelFixture, PaintsItsImageOrItsBackgroundColourUnderTheFrame)
{
    // frameColour(0) is the fixture's colour for the first strip frame. (500, 400) lies inside the
    // image, while (0, 0) lies in the 2-pixel border.
    auto withImage = build ("<Panel background=\"back.png\" bkgCol=\"ff0000ff\" border=\"2\" borderCol=\"ff00ff00\"/>");
    const auto image = GuiTest::render (*withImage);
    EXPECT_EQ (image.getPixelAt (500, 400), frameColour (0)) << "the image, not the background colour";
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff00ff00));

    auto plain = build ("<Panel w=\"20\" h=\"20\" bkgCol=\"ff0000ff\"/>");
    EXPECT_EQ (GuiTest::render (*plain).getPixelAt (10, 10), juce::Colour (0xff0000ff));
}

TEST_F (PanelFixture, ListenersReachNestedAndDecoratedControllersButNotIncludes)
{
    // A nested Panel is entered, a frame-decorated control is found through its frame, and a plain
    // Component is not entered; so direct, nested and decorated count, and hidden does not.
    Panel outer (parse ("<Panel w=\"100\" h=\"100\"/>"), skin);
    Panel inner (parse ("<Panel w=\"50\" h=\"50\"/>"), skin);
    Controlled direct, nested, decorated, hidden;
    outer.addAndMakeVisible (direct);
    outer.addAndMakeVisible (inner);
    inner.addAndMakeVisible (nested);

    FrameContainer frame (parse ("<Container type=\"Frame\"/>"), decorated);
    outer.addAndMakeVisible (decorated);    // the frame takes its place
    ASSERT_EQ (decorated.getParentComponent(), &frame);

    juce::Component include;               // any other component is not entered
    include.addAndMakeVisible (hidden);
    outer.addAndMakeVisible (include);

    // A null listener is passed first; the count below shows it adds nothing that is called.
    outer.addListenerToControllers (nullptr);
    struct Probe : ParameterController::Listener
    {
        int calls = 0;
        void controllerValueChanged (ParameterController*) override { ++calls; }
    } probe;
    outer.addListenerToControllers (&probe);
    outer.addListenerToControllers (&probe);    // a second time adds nothing
    direct.notifyListeners();
    nested.notifyListeners();
    decorated.notifyListeners();
    hidden.notifyListeners();
    EXPECT_EQ (probe.calls, 3);
    // The nested and decorated controls are taken off their parents before the locals are
    // destroyed.
    inner.removeChildComponent (&nested);
    frame.removeChildComponent (&decorated);
}

//==================================================================================================
TEST (FrameComponentTest, InsetsFromBorderAndHeader)
{
    struct Case
    {
        const char* xml;
        juce::BorderSize<int> insets;
        bool hasHeader;
    };
    // border takes one value for all sides, or up to four in the order top, left, bottom, right,
    // with the missing ones 0. A header raises its side to at least 20: 2 becomes 20, while 30
    // stays 30. Without hdrPos the header goes on top, and centred or an empty position adds no
    // band.
    const Case cases[] = {
        { "<Frame/>", { 0, 0, 0, 0 }, false },
        { "<Frame border=\"3\"/>", { 3, 3, 3, 3 }, false },
        { "<Frame border=\"2;4\"/>", { 2, 4, 0, 0 }, false },
        { "<Frame border=\"2\" header=\"H\" hdrPos=\"top\"/>", { 20, 2, 2, 2 }, true },
        { "<Frame border=\"30;2;2;2\" header=\"H\"/>", { 30, 2, 2, 2 }, true },
        { "<Frame border=\"2\" header=\"H\" hdrPos=\"left\"/>", { 2, 20, 2, 2 }, true },
        { "<Frame border=\"2\" header=\"H\" hdrPos=\"right\"/>", { 2, 2, 2, 20 }, true },
        { "<Frame border=\"2\" header=\"H\" hdrPos=\"bottom\"/>", { 2, 2, 20, 2 }, true },
        { "<Frame border=\"2\" header=\"H\" hdrPos=\"centred\"/>", { 2, 2, 2, 2 }, true },
        { "<Frame border=\"2\" header=\"H\" hdrPos=\"\"/>", { 2, 2, 2, 2 }, true },
    };
    for (const auto& c : cases)
    {
        const FrameComponent frame (parse (c.xml));
        EXPECT_EQ (frame.insets, c.insets) << c.xml;
        EXPECT_EQ (frame.hasHeader(), c.hasHeader) << c.xml;
    }
    const FrameComponent defaults (parse ("<Frame name=\"f\"/>"));
    EXPECT_EQ (defaults.hdrPos, 8);
    EXPECT_EQ (defaults.hdrJust, 1);
    EXPECT_TRUE (defaults.fillsBackground);
    EXPECT_EQ (defaults.getName(), "f");
}

TEST (FrameComponentTest, PaintsBackgroundBandsAndHeader)
{
    // On 200 x 100 with a 2-pixel border and a 20-pixel top band, (100, 60) is inside, while (0,
    // 60) and (199, 99) lie on the border.
    FrameComponent frame (parse ("<Frame border=\"2\" header=\"HEADER\" hdrPos=\"top\" bkgCol=\"ff0000ff\" "
                                 "borderCol=\"ff00ff00\" textCol=\"ffff0000\"/>"));
    frame.setSize (200, 100);
    const auto image = GuiTest::render (frame);
    EXPECT_EQ (image.getPixelAt (100, 60), juce::Colour (0xff0000ff));
    EXPECT_EQ (image.getPixelAt (0, 60), juce::Colour (0xff00ff00));
    EXPECT_EQ (image.getPixelAt (199, 99), juce::Colour (0xff00ff00));
    const auto red = GuiTest::boundsOfPixels (image, [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80; });
    ASSERT_FALSE (red.isEmpty()) << "the header text is drawn";
    EXPECT_GE (red.getY(), 2);
    EXPECT_LE (red.getBottom(), 20) << "inside the 20-pixel band";
    // The header text starts at least 4 pixels in from the left edge.
    EXPECT_GE (red.getX(), 4);

    // The colour's first byte is its alpha, here zero.
    FrameComponent transparent (parse ("<Frame bkgCol=\"000000ff\"/>"));
    transparent.setSize (10, 10);
    EXPECT_EQ (GuiTest::render (transparent).getPixelAt (5, 5).getAlpha(), 0) << "alpha zero fills nothing";

    FrameComponent noFill (parse ("<Frame bkgCol=\"ff0000ff\"/>"));
    noFill.setSize (10, 10);
    // With fillsBackground off, even an opaque colour paints nothing.
    noFill.fillsBackground = false;
    EXPECT_EQ (GuiTest::render (noFill).getPixelAt (5, 5).getAlpha(), 0);
}

TEST (FrameComponentTest, SideHeadersNeedRoomAndLongOnesEndInAnEllipsis)
{
    // Renders a frame and returns the bounds of its red pixels, which only the header text uses.
    // borderCol of 0 keeps the border out of the count.
    const auto textPixels = [] (const char* xml, int w, int h)
    {
        FrameComponent frame (parse (xml));
        frame.setSize (w, h);
        return GuiTest::boundsOfPixels (GuiTest::render (frame), [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80; });
    };
    const auto left = textPixels ("<Frame header=\"Left\" hdrPos=\"left\" textCol=\"ffff0000\" borderCol=\"0\"/>", 100, 200);
    ASSERT_FALSE (left.isEmpty());
    // A left header stays in the 20-pixel band on the left; a right one on a 100-pixel width
    // starts at 80 or later.
    EXPECT_LE (left.getRight(), 20);
    EXPECT_GT (left.getHeight(), left.getWidth()) << "turned a quarter";
    const auto right = textPixels ("<Frame header=\"Right\" hdrPos=\"right\" textCol=\"ffff0000\" borderCol=\"0\"/>", 100, 200);
    ASSERT_FALSE (right.isEmpty());
    EXPECT_GE (right.getX(), 80);

    // The frame is 20 tall with 10 at top and bottom, so no height is left for a side header and
    // none is drawn. The same holds for a 60-wide frame with 30 at left and right.
    EXPECT_TRUE (textPixels ("<Frame header=\"Left\" hdrPos=\"left\" border=\"10\" textCol=\"ffff0000\" borderCol=\"0\"/>", 100, 20).isEmpty())
        << "not taller than its top and bottom insets";
    EXPECT_TRUE (textPixels ("<Frame header=\"Top\" border=\"0;30;0;30\" textCol=\"ffff0000\" borderCol=\"0\"/>", 60, 100).isEmpty())
        << "not wider than its left and right insets";
    // A centred header gets no band, and no text is drawn.
    EXPECT_TRUE (textPixels ("<Frame header=\"Top\" hdrPos=\"centred\" textCol=\"ffff0000\" borderCol=\"0\"/>", 100, 100).isEmpty());

    // Thirty W's do not fit in 80 pixels; the cut text ends at 76, inside the same 4-pixel margin
    // the top header keeps on its left.
    const auto full = textPixels ("<Frame header=\"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\" textCol=\"ffff0000\" borderCol=\"0\"/>", 80, 40);
    EXPECT_LE (full.getRight(), 80 - 4) << "cut with an ellipsis inside its box";
}

//==================================================================================================
namespace
{
struct ContainerFixture : ::testing::Test
{
    juce::Component parent;
    juce::Component control;
    // The border reads top 4, left 3, bottom 2, right 1, so the container is 3 + 1 wider and 4 + 2
    // taller than the control.
    FrameContainer container { parse ("<Container type=\"Frame\" border=\"4;3;2;1\"/>"), control };

    ContainerFixture()
    {
        parent.setSize (400, 400);
        control.setBounds (50, 60, 30, 20);
    }
};
} // namespace

TEST_F (ContainerFixture, UntilTheControlHasAParentTheContainerHoldsNothing)
{
    EXPECT_FALSE (container.isVisible());
    EXPECT_EQ (container.getParentComponent(), nullptr);
    EXPECT_EQ (container.getWidth(), 0);
    EXPECT_EQ (control.getParentComponent(), nullptr);
}

TEST_F (ContainerFixture, InsertionTakesTheControlsPlace)
{
    parent.addAndMakeVisible (control);
    EXPECT_EQ (control.getParentComponent(), &container);
    EXPECT_EQ (container.getParentComponent(), &parent);
    EXPECT_TRUE (container.isVisible());
    // The control sits at (left, top) inside the container, and the container is 30 + 4 wide and
    // 20 + 6 tall.
    EXPECT_EQ (control.getPosition(), juce::Point<int> (3, 4));
    EXPECT_EQ (container.getWidth(), 30 + 3 + 1);
    EXPECT_EQ (container.getHeight(), 20 + 4 + 2);
    EXPECT_EQ (container.frame.getBounds(), container.getLocalBounds());

    TestSupport::pumpMessages();
    // The container moves only once messages are pumped, to (50 - 3, 60 - 4), so that the control
    // shows at its own position.
    EXPECT_EQ (container.getPosition(), juce::Point<int> (47, 56));
    EXPECT_EQ (control.getScreenPosition() - parent.getScreenPosition(), juce::Point<int> (50, 60))
        << "the control sits where its position says";
    parent.removeChildComponent (&container);
    container.removeChildComponent (&control);
}

TEST_F (ContainerFixture, TheFirstOfTwoMovesWinsAndAResizeKeepsThePosition)
{
    parent.addAndMakeVisible (control);
    TestSupport::pumpMessages();

    // Each move puts the control back at (3, 4) inside the container. The container then follows
    // the first move, (100 - 3, 100 - 4), and drops the second.
    control.setTopLeftPosition (100, 100);
    control.setTopLeftPosition (200, 200);
    EXPECT_EQ (control.getPosition(), juce::Point<int> (3, 4)) << "put back inside each time";
    TestSupport::pumpMessages();
    EXPECT_EQ (container.getPosition(), juce::Point<int> (97, 96));

    // A resize grows the container to 60 + 4 by 40 + 6 without moving it.
    control.setSize (60, 40);
    EXPECT_EQ (container.getPosition(), juce::Point<int> (97, 96));
    EXPECT_EQ (container.getWidth(), 64);
    EXPECT_EQ (container.getHeight(), 46);
    EXPECT_EQ (control.getPosition(), juce::Point<int> (3, 4));

    // The container's visibility follows the control's.
    control.setVisible (false);
    EXPECT_FALSE (container.isVisible());
    control.setVisible (true);
    EXPECT_TRUE (container.isVisible());
    parent.removeChildComponent (&container);
    container.removeChildComponent (&control);
}

TEST (ContainedComponentTest, OnlyTheExactTypesOfTheFirstContainerBuild)
{
    // The widget releases its container in its own destructor, which runs before its Component
    // base is destroyed.
    struct Widget : juce::Component, ContainedComponent
    {
        ~Widget() override { container.reset(); }
    };
    // Only the first Container child is read, and its type must match exactly, case included:
    // Frame, Label, LinearScale and CircularScale build, while Glow, a missing type, or a
    // lower-case name build nothing.
    const std::pair<const char*, bool> cases[] = {
        { "<W><Container type=\"Frame\"/></W>", true },
        { "<W/>", false },
        { "<W><Container/></W>", false },
        { "<W><Container type=\"frame\"/></W>", false },
        { "<W><Container type=\"Glow\"/></W>", false },
        { "<W><Container type=\"Label\"/></W>", true },
        { "<W><Container type=\"LinearScale\"/></W>", true },
        { "<W><Container type=\"CircularScale\"/></W>", true },
        { "<W><Container type=\"label\"/></W>", false },
        { "<W><Container type=\"Glow\"/><Container type=\"Frame\"/></W>", false },
        { "<W><Container type=\"Frame\"/><Container type=\"Glow\"/></W>", true },
    };
    for (const auto& [xml, builds] : cases)
    {
        Widget widget;
        widget.createContainer (parse (xml), widget);
        EXPECT_EQ (widget.container != nullptr, builds) << xml;
    }

    // A later call whose type builds nothing keeps the container already built.
    Widget kept;
    kept.createContainer (parse ("<W><Container type=\"Frame\"/></W>"), kept);
    auto* first = kept.container.get();
    kept.createContainer (parse ("<W><Container type=\"Glow\"/></W>"), kept);
    EXPECT_EQ (kept.container.get(), first) << "another type leaves the one held";
}

TEST (ContainedComponentTest, DeletingTheWidgetTakesItsDecorationAway)
{
    struct Widget : juce::Component, ContainedComponent
    {
        ~Widget() override { container.reset(); }
    };
    juce::Component parent;
    auto widget = std::make_unique<Widget>();
    widget->createContainer (parse ("<W><Container type=\"Frame\"/></W>"), *widget);
    parent.addAndMakeVisible (*widget);
    // The one child is the container, which took the widget's place in the parent.
    ASSERT_EQ (parent.getNumChildComponents(), 1);
    widget.reset();
    EXPECT_EQ (parent.getNumChildComponents(), 0);
    // Queued messages run after the widget and its container are gone.
    TestSupport::pumpMessages();
}
