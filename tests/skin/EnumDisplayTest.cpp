/*
 * Tests EnumDisplay, a skin widget that shows an enumerated parameter as text or as a frame of an
 * image strip, and changes it by click, mouse wheel, a tile picker or a front slider. The fixture
 * registers three enumerations (three items, no items, five items) and two strips of 24 x 12
 * frames, and each test builds a display from an XML element and drives it with synthetic mouse
 * events. Picker tests first add the display to an Owner, which is both a component and a
 * front-window stack, because an open picker becomes the owner's child and one of its windows.
 * ParameterProbe counts a parameter's gestures and changes, and EditorProbe counts listener calls.
 */
#include "WidgetFixture.h"

#include "gui/FrontWindow.h"
#include "skin/EnumDisplay.h"
#include "skin/Picker.h"

#include <cmath>

using namespace WidgetTests;

namespace
{
/** An editor-like owner with a front-window stack, so pickers have somewhere to open. */
struct Owner : juce::Component, FrontWindow
{
    // The FrontWindow base is handed this same object as its component, so the stack and the
    // parent of any picker are one object; the fixed 600 x 400 size gives the owner known bounds.
    Owner() : FrontWindow (static_cast<juce::Component&> (*this)) { setSize (600, 400); }
};

// Each test gets a fresh manager and skin, so parameter values set in one test do not leak into
// another.
struct EnumDisplayTest : WidgetFixture
{
    EnumDisplayTest()
    {
        // Ids 30 to 32 only need to be distinct; "Empty" has an empty item list and an empty
        // default, which the empty-enumeration tests rely on.
        manager.addParameter (std::make_unique<EnumParameter> (30, "Shape", "Sine;Saw;Square", "Sine"));
        manager.addParameter (std::make_unique<EnumParameter> (31, "Empty", "", ""));
        manager.addParameter (std::make_unique<EnumParameter> (32, "Five", "One;Two;Three;Four;Five", "One"));
        shape = manager.findParameterByName ("Shape");
        // The digit in each file name matches the frame count passed here, and an image display
        // built on either strip takes its 24 x 12 frame size as its bounds.
        skin.add (SkinFixtures::strip ("items_3.png", 24, 12, 3));
        skin.add (SkinFixtures::strip ("items_5.png", 24, 12, 5));
    }

    std::unique_ptr<EnumDisplay> display (const juce::String& attributes)
    {
        // Every display sits at 50, 40, so bounds checks can compare against fixed numbers; the
        // attributes are spliced into the element as raw text.
        return build<EnumDisplay> ("<EnumDisplay x=\"50\" y=\"40\" " + attributes + "/>");
    }

    static void click (EnumDisplay& d, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Only mouseDown is sent, at 2, 2 inside the display, so each check sees what a press
        // alone does; the left button is the default.
        d.mouseDown (eventAt (d, { 2.0f, 2.0f }, mods));
    }

    // Looked up once in the constructor and shared by all tests that drive the "Shape" parameter.
    Parameter* shape = nullptr;
};
} // namespace

TEST_F (EnumDisplayTest, CyclicButtonStepsAndWraps)
{
    struct Case
    {
        int start;
        juce::ModifierKeys mods;
        int expected;
    };
    // A left click steps forward and wraps from the last item (2) to the first (0), while a shift
    // click or a right click leaves the value at 1.
    const Case cases[] = {
        { 0, juce::ModifierKeys::leftButtonModifier, 1 },
        { 2, juce::ModifierKeys::leftButtonModifier, 0 },    // after the last, the first
        { 1, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier, 1 },
        { 1, juce::ModifierKeys::rightButtonModifier, 1 },
    };
    for (const auto& c : cases)
    {
        auto d = display ("mode=\"CyclicButton\" param=\"Shape\"");
        // The start value is set before the probe exists, so the probe counts only what the click
        // does.
        shape->setIntValue (c.start, true);
        ParameterProbe probe (shape);
        click (*d, c.mods);
        EXPECT_EQ (shape->getIntValue(), c.expected) << c.start;
        // Whatever gestures a click opens are closed again; when nothing changes, both counts stay
        // at zero.
        EXPECT_EQ (probe.begins, probe.ends);
    }
}

TEST_F (EnumDisplayTest, CyclicButtonOnAnEnumerationWithoutItemsDoesNothing)
{
    auto d = display ("mode=\"CyclicButton\" param=\"Empty\"");
    ASSERT_NE (d, nullptr);
    // The display still binds its one parameter; only the list of items is empty.
    ASSERT_EQ (d->getNumParameters(), 1);
    EditorProbe editor;
    static_cast<ParameterController&> (*d).addListener (&editor);
    ParameterProbe probe (d->getFirstParameter());
    click (*d);
    // No gesture begins and no value changes, since there is no item to step to.
    EXPECT_EQ (probe.changes + probe.begins, 0);
    EXPECT_EQ (editor.calls, 0);
}

TEST_F (EnumDisplayTest, TheWheelStepsWithoutWrapping)
{
    struct Case
    {
        int start;
        float delta;
        int expected;
    };
    // A positive delta moves towards index 0 and a negative one towards the last index, with no
    // wrap: 0 with +1 stays 0, 2 with -1 stays 2, and a zero delta leaves 1 alone.
    const Case cases[] = { { 0, 1.0f, 0 }, { 1, 1.0f, 0 }, { 1, -1.0f, 2 }, { 2, -1.0f, 2 }, { 1, 0.0f, 1 } };
    // Both modes share the same wheel behaviour, so each case is run in each mode.
    for (const auto* modeName : { "ComboBox", "CyclicButton" })
        for (const auto& c : cases)
        {
            auto d = display (juce::String ("param=\"Shape\" mode=\"") + modeName + "\"");
            shape->setIntValue (c.start, true);
            d->mouseWheelMove (eventAt (*d, { 1.0f, 1.0f }, {}), wheelOf (c.delta));
            EXPECT_EQ (shape->getIntValue(), c.expected) << modeName << " " << c.start << " " << c.delta;
        }
}

TEST_F (EnumDisplayTest, ModeNamesAreExact)
{
    struct Case
    {
        const char* text;
        EnumDisplay::Mode mode;
    };
    // Mode names are matched exactly, case included: lowercase spellings and an empty name all
    // fall back to comboBox.
    const Case cases[] = {
        { "ComboBox", EnumDisplay::Mode::comboBox },       { "CyclicButton", EnumDisplay::Mode::cyclicButton },
        { "VerticalSlider", EnumDisplay::Mode::verticalSlider }, { "cyclicbutton", EnumDisplay::Mode::comboBox },
        { "verticalslider", EnumDisplay::Mode::comboBox }, { "", EnumDisplay::Mode::comboBox },
    };
    for (const auto& c : cases)
    {
        auto d = display (juce::String ("param=\"Shape\" mode=\"") + c.text + "\"");
        EXPECT_EQ (d->getMode(), c.mode) << c.text;
        // A front slider exists exactly when the mode is verticalSlider.
        EXPECT_EQ (d->getFrontSlider() != nullptr, c.mode == EnumDisplay::Mode::verticalSlider) << c.text;
    }
}

TEST_F (EnumDisplayTest, ATextDisplaySizesToItsItemsAndDrawsItsPickerStrip)
{
    // A text display: with no image, the display measures its items in a 13-pixel font.
    auto d = build<EnumDisplay> ("<EnumDisplay x=\"50\" y=\"40\" param=\"Shape\"><font height=\"13\"/></EnumDisplay>");
    ASSERT_NE (d, nullptr);
    float widest = 0.0f;
    for (const auto* item : { "Sine", "Saw", "Square" })
        widest = juce::jmax (widest, std::ceil (d->font.getStringWidthFloat (item)));
    // Width is the widest item and height the font height, at the element's own position.
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (50, 40, (int) widest, 13));
    const auto& strip = d->getPickerStrip();
    EXPECT_EQ (strip.getFrameCount(), 3);
    EXPECT_EQ (strip.getFrameHeight(), 13);
    // Each picker frame is one item line: the widest text plus 13 pixels, for a frame of 13 pixels
    // in height, with one frame per item.
    EXPECT_EQ (strip.getFrameWidth(), (int) widest + 13);

    // Built without x and y, since only the picker strip is checked here.
    auto hidden = build<EnumDisplay> ("<EnumDisplay param=\"Shape\" mode=\"CyclicButton\"/>");
    EXPECT_FALSE (hidden->getPickerStrip().hasImage()) << "only a combo box has a picker";
}

TEST_F (EnumDisplayTest, AnImageDisplayShowsTheFrameOfTheValue)
{
    auto d = display ("img=\"items_3.png\" param=\"Shape\"");
    EXPECT_EQ (d->getBounds(), juce::Rectangle<int> (50, 40, 24, 12));
    // The frame is read only after pumping messages, so an update made through the message loop
    // has arrived.
    shape->setIntValue (2, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (d->currentFrame, 2);
    // The centre pixel of the 24 x 12 frame must carry the fixture colour of frame 2.
    EXPECT_EQ (GuiTest::render (*d).getPixelAt (12, 6), SkinFixtures::frameColour (2));
    EXPECT_FALSE (d->getPickerStrip().hasImage()) << "the picker takes the display's own strip";

    auto placeholder = display ("");
    // With no image and no parameter, the display falls back to a 60 x 60 placeholder at its
    // position.
    EXPECT_EQ (placeholder->getBounds(), juce::Rectangle<int> (50, 40, 60, 60));
    EXPECT_NE (placeholder->placeholder, nullptr);
}

TEST_F (EnumDisplayTest, AClickOpensAPickerOverTheDisplay)
{
    Owner owner;
    // Five frames laid two to a row give a picker of three rows, the last holding one tile.
    auto d = display ("img=\"items_5.png\" param=\"Five\" tilesInRow=\"2\"");
    owner.addAndMakeVisible (*d);
    manager.findParameterByName ("Five")->setIntValue (3, true);
    click (*d);
    auto* picker = d->getPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_EQ (picker->getParentComponent(), &owner);
    EXPECT_EQ (picker->getNumTiles(), 5);

    // A tile is its frame plus 2 pixels on each axis.
    const auto tileWidth = 24 + 2, tileHeight = 12 + 2;
    // Tiles start 5 pixels in and step by a tile plus 4: tile i sits in column i % 2 and row i /
    // 2, so tile 4 is at 5, 5 + 2 * 18 = 41.
    const juce::Point<int> expected[] = { { 5, 5 }, { 5 + tileWidth + 4, 5 }, { 5, 5 + tileHeight + 4 },
                                          { 5 + tileWidth + 4, 5 + tileHeight + 4 }, { 5, 5 + 2 * (tileHeight + 4) } };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (picker->getTile (i)->getPosition(), expected[i]) << i;
    // Two columns of 30 plus 6 give 66; three rows of 18 plus 6, plus 24 for the value label, give
    // 84.
    EXPECT_EQ (picker->getWidth(), 2 * (tileWidth + 4) + 6);
    EXPECT_EQ (picker->getHeight(), 3 * (tileHeight + 4) + 6 + 24);
    // The value set before the click was 3, so tile 3 is marked as selected.
    EXPECT_EQ (picker->getSelectedBounds(), picker->getTile (3)->getBounds());
    EXPECT_EQ (picker->getBounds().getCentre().x, d->getBounds().getCentre().x) << "centred on the display";

    // A wheel while the picker is open changes nothing.
    d->mouseWheelMove (eventAt (*d, { 1.0f, 1.0f }, {}), wheelOf (1.0f));
    EXPECT_EQ (manager.findParameterByName ("Five")->getIntValue(), 3);

    // A click on a tile's picture chooses it, inside one gesture, and closes the picker.
    ParameterProbe probe (manager.findParameterByName ("Five"));
    auto& button = picker->getTile (1)->getButton();
    // The event is positioned on the tile's button but delivered to the picker, which must resolve
    // it to tile 1.
    picker->mouseDown (eventAt (button, { 3.0f, 3.0f }));
    EXPECT_EQ (d->getPicker(), nullptr);
    EXPECT_EQ (manager.findParameterByName ("Five")->getIntValue(), 1);
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    // Closing the picker also takes it off the owner's front-window stack.
    EXPECT_EQ (owner.getNumWindows(), 0);
}

TEST_F (EnumDisplayTest, PickerHoverLabel)
{
    Owner owner;
    auto d = display ("img=\"items_5.png\" param=\"Five\" tilesInRow=\"2\"");
    owner.addAndMakeVisible (*d);
    click (*d);
    auto* picker = d->getPicker();
    ASSERT_NE (picker, nullptr);
    // No label box exists before any tile is hovered.
    EXPECT_TRUE (picker->getValueLabelBox().isEmpty());

    picker->mouseEnter (eventAt (*picker->getTile (0), { 1.0f, 1.0f }, {}));
    EXPECT_EQ (picker->getHoverIndex(), 0);
    const auto tile = picker->getTile (0)->getBounds();
    // The hover point is the tile's bottom centre: x is its left plus half its width.
    EXPECT_EQ (picker->getHoverPoint(), juce::Point<int> (tile.getX() + tile.getWidth() / 2, tile.getBottom()));
    const auto box = picker->getValueLabelBox();
    // The label box sits 6 pixels under the hovered tile, is 18 high, and stays at least 5 pixels
    // inside both picker edges.
    EXPECT_EQ (box.getY(), tile.getBottom() + 6);
    EXPECT_EQ (box.getHeight(), 18);
    EXPECT_GE (box.getX(), 5);
    EXPECT_LE (box.getRight(), picker->getWidth() - 5);

    picker->mouseExit (eventAt (picker->getTile (0)->getButton(), { 1.0f, 1.0f }, {}));
    EXPECT_EQ (picker->getHoverIndex(), -1);

    // With hideValues: no label and no room for one. Opening the second picker closes the first
    // (one front window at a time), so its height is read before.
    const int heightWithLabel = picker->getHeight();
    auto quiet = display ("img=\"items_5.png\" param=\"Five\" tilesInRow=\"2\" hideValues=\"1\"");
    owner.addAndMakeVisible (*quiet);
    click (*quiet);
    ASSERT_NE (quiet->getPicker(), nullptr);
    EXPECT_EQ (d->getPicker(), nullptr);
    // hideValues removes exactly the 24 pixels reserved for the label.
    EXPECT_EQ (quiet->getPicker()->getHeight(), heightWithLabel - 24);
    quiet->getPicker()->mouseEnter (eventAt (*quiet->getPicker()->getTile (0), { 1.0f, 1.0f }, {}));
    EXPECT_TRUE (quiet->getPicker()->getValueLabelBox().isEmpty());
}

TEST_F (EnumDisplayTest, PickerRowsAndOutOfRangeSelection)
{
    struct Case
    {
        const char* attributes;
        int tiles, width, selectedTile;
    };
    // One column is a 24-pixel frame plus 2 for the tile plus 4 of spacing, 30 pixels in all.
    const int column = 24 + 2 + 4;
    // The width follows tilesInRow even past the tile count (8 columns give 246); a default or
    // negative count puts all tiles in one row of 96; a huge count is clamped to
    // maximumTilesInRow.
    const Case cases[] = {
        { "img=\"items_3.png\" tilesInRow=\"8\" param=\"Shape\"", 3, 8 * column + 6, 0 },    // empty columns stay
        { "img=\"items_3.png\" param=\"Shape\"", 3, 3 * column + 6, 0 },                    // one row
        { "img=\"items_3.png\" tilesInRow=\"-4\" param=\"Five\"", 3, 3 * column + 6, -1 },    // value 4: no tile
        { "img=\"items_3.png\" tilesInRow=\"99999999999\"", 3, EnumDisplay::maximumTilesInRow * column + 6, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        Owner owner;
        // Values are set before the display exists: "Five" at 4, beyond the three tiles of
        // items_3.png, so no tile is selected.
        manager.findParameterByName ("Five")->setIntValue (4, true);
        manager.findParameterByName ("Shape")->setIntValue (0, true);
        auto d = display (c.attributes);
        owner.addAndMakeVisible (*d);
        click (*d);
        auto* picker = d->getPicker();
        ASSERT_NE (picker, nullptr);
        EXPECT_EQ (picker->getNumTiles(), c.tiles);
        EXPECT_EQ (picker->getWidth(), c.width);
        if (c.selectedTile < 0)
            EXPECT_TRUE (picker->getSelectedBounds().isEmpty());
        else
            EXPECT_EQ (picker->getSelectedBounds(), picker->getTile (c.selectedTile)->getBounds());
    }
}

TEST_F (EnumDisplayTest, AStripWithoutFramesOpensNoPicker)
{
    Owner owner;
    // A placeholder display, an enumeration without items and an image not in the skin all leave
    // the display with no frames to show.
    for (const auto* attributes : { "", "param=\"Empty\"", "img=\"missing_4.png\"" })
    {
        auto d = display (attributes);
        owner.addAndMakeVisible (*d);
        click (*d);
        EXPECT_EQ (d->getPicker(), nullptr) << attributes;
        // A refused click must not leave a window on the owner's stack either.
        EXPECT_EQ (owner.getNumWindows(), 0);
    }
}

TEST_F (EnumDisplayTest, ThePickerOfAnUnboundDisplayOnlyNotifies)
{
    Owner owner;
    // No param attribute, so a pick has no value to write.
    auto d = display ("img=\"items_3.png\"");
    owner.addAndMakeVisible (*d);
    EditorProbe editor;
    static_cast<ParameterController&> (*d).addListener (&editor);
    click (*d);
    ASSERT_NE (d->getPicker(), nullptr);
    // Here the event lands on the tile itself rather than its button; the pick still counts.
    d->getPicker()->mouseDown (eventAt (*d->getPicker()->getTile (2), { 1.0f, 1.0f }));
    EXPECT_EQ (d->getPicker(), nullptr);
    // The listener is told once, and the picker closes as a bound one does.
    EXPECT_EQ (editor.calls, 1);
}

TEST_F (EnumDisplayTest, TheFrontSliderCoversTheDisplayAndDragsThroughTheItems)
{
    Owner owner;
    auto d = display ("img=\"items_3.png\" param=\"Shape\" mode=\"VerticalSlider\"");
    owner.addAndMakeVisible (*d);
    auto* slider = d->getFrontSlider();
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->getBounds(), d->getLocalBounds());
    EXPECT_EQ (slider->getMinimum(), 0.0);
    // The slider's range runs over item indices, 0 to 2 for three items.
    EXPECT_EQ (slider->getMaximum(), 2.0);

    // The drags are driven through the owner, which goes on the desktop and is shown for them and
    // is taken off at the end of the test.
    owner.addToDesktop (0);
    owner.setVisible (true);
    ParameterProbe probe (shape);
    EditorProbe editor;
    static_cast<ParameterController&> (*d).addListener (&editor);
    const auto centre = d->getBounds().getCentre();
    // Dragging 200 pixels up from the centre takes the value to the top index, 2, inside a single
    // gesture.
    drag (owner, centre, centre.translated (0, -200));
    EXPECT_EQ (shape->getIntValue(), 2);
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_GE (editor.calls, 1);

    probe.reset();
    drag (owner, centre, centre.translated (0, 200), juce::ModifierKeys::shiftModifier);
    // A shift drag, down this time, neither changes the value nor opens a gesture.
    EXPECT_EQ (shape->getIntValue(), 2) << "a shift drag belongs to the editor";
    EXPECT_EQ (probe.begins, 0);
    owner.removeFromDesktop();
}

TEST_F (EnumDisplayTest, AnOutsideClickClosesThePicker)
{
    Owner owner;
    auto d = display ("img=\"items_3.png\" param=\"Shape\"");
    owner.addAndMakeVisible (*d);
    click (*d);
    ASSERT_NE (d->getPicker(), nullptr);
    EXPECT_EQ (owner.getNumWindows(), 1);
    // Closing the owner's transient windows, as an outside click would, closes the picker without
    // touching the value.
    owner.closeTransientWindows (&owner);
    EXPECT_EQ (d->getPicker(), nullptr) << "the stack told the display, which deleted it";
    EXPECT_EQ (owner.getNumWindows(), 0);
    EXPECT_EQ (shape->getIntValue(), 0);

    // A second click replaces an open picker.
    click (*d);
    // The first picker is only held; it is not read after the second click replaces it.
    auto* first = d->getPicker();
    click (*d);
    EXPECT_NE (d->getPicker(), nullptr);
    // Replacement keeps a single window on the stack rather than adding a second.
    EXPECT_EQ (owner.getNumWindows(), 1);
    juce::ignoreUnused (first);
}
