// The caption and scale decorations: their insets, the places of caption, ticks and texts, and
// what they draw, around a text display of a chosen size.

#include "WidgetFixture.h"

#include "skin/CircularScaleContainer.h"
#include "skin/LabelContainer.h"
#include "skin/LinearScaleContainer.h"
#include "skin/SkinValues.h"
#include "skin/TextDisplay.h"

using namespace WidgetTests;

namespace
{
struct DecorationTest : WidgetFixture
{
    /** A control of that size with the decoration, inside a parent, placed. */
    std::unique_ptr<TextDisplay> decorated (int w, int h, const juce::String& container)
    {
        auto control = build<TextDisplay> ("<TextDisplay x=\"200\" y=\"150\" w=\"" + juce::String (w) + "\" h=\""
                                           + juce::String (h) + "\" txtCol=\"0\" shadow=\"\">" + container + "</TextDisplay>");
        if (control != nullptr)
        {
            parent.addAndMakeVisible (*control);
            TestSupport::pumpMessages();
        }
        return control;
    }

    juce::Component parent;
};

bool isRed (juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 90 && c.getAlpha() > 100; }

juce::BorderSize<int> insetsOf (const TextDisplay& control)
{
    return control.container != nullptr ? control.container->getInsets() : juce::BorderSize<int>();
}
} // namespace

TEST_F (DecorationTest, LabelPlacesItsCaptionBesideTheControl)
{
    struct Case
    {
        int w, h;
        const char* attributes;
        juce::BorderSize<int> insets;
        juce::Rectangle<int> label;
    };
    const Case cases[] = {
        { 50, 50, "label=\"Cutoff\"", { 0, 35, 20, 35 }, { 0, 54, 120, 16 } },
        { 50, 50, "label=\"Cutoff\" justification=\"centredLeft\"", { 0, 124, 0, 0 }, { 0, 0, 120, 50 } },
        { 50, 50, "label=\"Cutoff\" justification=\"centredRight\"", { 0, 0, 0, 124 }, { 54, 0, 120, 50 } },
        { 50, 50, "label=\"Cutoff\" justification=\"centredTop\"", { 20, 35, 0, 35 }, { 0, 0, 120, 16 } },
        { 100, 20, "label=\"a;b;c\" justification=\"centredLeft\"", { 14, 124, 14, 0 }, { 0, 0, 120, 48 } },
        { 200, 30, "label=\"a\" justification=\"centredTop\" offset=\"-1000\"", { 0, 0, 0, 0 }, { 0, 0, 200, 16 } },
        { 200, 30, "label=\"a\" offset=\"10\"", { 0, 0, 30, 0 }, { 0, 44, 200, 16 } },
        { 50, 50, "label=\"a\" justification=\"topLeft\"", { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        { 50, 50, "label=\"\"", { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto control = decorated (c.w, c.h, juce::String ("<Container type=\"Label\" ") + c.attributes + "/>");
        ASSERT_NE (control, nullptr);
        auto* container = dynamic_cast<LabelContainer*> (control->container.get());
        ASSERT_NE (container, nullptr);
        EXPECT_EQ (container->getInsets(), c.insets);
        EXPECT_EQ (container->getLabel().getBounds(), c.label);
        EXPECT_EQ (container->getLabel().isVisible(), juce::String (c.attributes) != "label=\"\"");
        EXPECT_EQ (container->getBounds(), juce::Rectangle<int> (200 - c.insets.getLeft(), 150 - c.insets.getTop(),
                                                                 c.w + c.insets.getLeftAndRight(), c.h + c.insets.getTopAndBottom()));
        EXPECT_EQ (control->getPosition(), juce::Point<int> (c.insets.getLeft(), c.insets.getTop()));
    }

    auto control = decorated (50, 50, "<Container type=\"Label\" label=\"Cutoff\"/>");
    EXPECT_EQ (control->container->getWidth(), 120);
    EXPECT_EQ (control->container->getHeight(), 70);
}

TEST_F (DecorationTest, LabelFontAndCaptionTexts)
{
    auto control = decorated (50, 50, "<Container type=\"Label\" label=\"One;Two\" txtCol=\"ffff0000\"/>");
    auto& label = dynamic_cast<LabelContainer&> (*control->container).getLabel();
    EXPECT_EQ (label.getText(), "One\nTwo");
    EXPECT_EQ (label.getJustificationType().getFlags(), juce::Justification::centredTop) << "the text lies against the control";
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xffff0000));
    const auto font = label.getLookAndFeel().getLabelFont (label);
    EXPECT_EQ (font.getHeight(), 16.0f);
    EXPECT_TRUE (font.isBold());
    EXPECT_FLOAT_EQ (font.getHorizontalScale(), 0.935f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), -0.06f);
    EXPECT_FALSE (GuiTest::boundsOfPixels (GuiTest::render (*control->container), isRed).isEmpty());
}

TEST_F (DecorationTest, OnlyTheFourTypesInTheirExactCaseBuildADecoration)
{
    struct Case
    {
        const char* container;
        bool built;
    };
    const Case cases[] = {
        { "<Container type=\"Label\" label=\"a\"/>", true },    { "<Container type=\"LinearScale\"/>", true },
        { "<Container type=\"CircularScale\"/>", true },        { "<Container type=\"Frame\"/>", true },
        { "<Container type=\"label\" label=\"a\"/>", false },   { "<Container type=\"linearscale\"/>", false },
        { "<Container label=\"a\"/>", false },                  { "", false },
    };
    for (const auto& c : cases)
    {
        auto control = decorated (50, 50, c.container);
        EXPECT_EQ (control->container != nullptr, c.built) << c.container;
    }
}

TEST_F (DecorationTest, LinearScaleAtTheLeft)
{
    auto control = decorated (40, 100, "<Container type=\"LinearScale\" position=\"left\" scale=\"-.-.-\" "
                                       "values=\"0;25;50;75;100\" txtCol=\"ffff0000\"/>");
    auto* scale = dynamic_cast<LinearScaleContainer*> (control->container.get());
    ASSERT_NE (scale, nullptr);
    const auto ticks = scale->getTicksArea();
    const auto values = scale->getValuesArea();
    const auto insets = scale->getInsets();
    EXPECT_NEAR (ticks.getRight(), (float) insets.getLeft(), 1.0f) << "the ticks touch the control";
    EXPECT_EQ (ticks.getWidth(), 12.0f);
    EXPECT_EQ (ticks.getY(), 0.0f);
    EXPECT_EQ (ticks.getHeight(), 100.0f);
    EXPECT_FLOAT_EQ (values.getRight(), ticks.getX() - 1.0f) << "the values end 1 px left of the ticks";
    EXPECT_EQ (values.getX(), 0.0f);
    EXPECT_EQ (insets.getLeft(), (int) (12.0f + 1.0f + values.getWidth()));
    EXPECT_EQ (insets.getRight(), 0);

    const auto image = GuiTest::render (*scale);
    const auto left = (int) ticks.getX(), right = (int) ticks.getRight() - 1;
    struct Tick
    {
        int y;
        bool major;
    };
    for (const auto& tick : { Tick { 25, false }, Tick { 50, true }, Tick { 75, false } })
    {
        SCOPED_TRACE (tick.y);
        EXPECT_TRUE (isRed (image.getPixelAt (right, tick.y))) << "every tick reaches the control";
        EXPECT_EQ (isRed (image.getPixelAt (left + 1, tick.y)), tick.major) << "minor ticks are 3 px shorter";
        EXPECT_FALSE (isRed (image.getPixelAt (right, tick.y + 6)));
    }
}

TEST_F (DecorationTest, LinearScaleInsetsForEachSide)
{
    struct Case
    {
        const char* attributes;
        bool top, left, bottom, right;    // which insets are not zero
    };
    const Case cases[] = {
        { "position=\"bottom\" scale=\"-....-\" values=\"0;5\"", false, false, true, false },
        { "position=\"top\" scale=\"...\"", true, false, false, false },
        { "position=\"right\" scale=\"-.-\"", false, false, false, true },
        { "position=\"left\" values=\"a;b\"", false, true, false, false },
        { "position=\"centred\" scale=\"-.-\" values=\"1;2\"", false, false, false, false },    // no side: nothing
        { "position=\"centred\" scale=\"-\" label=\"Hi\"", false, false, true, false },         // only the caption below
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto control = decorated (200, 100, juce::String ("<Container type=\"LinearScale\" ") + c.attributes + "/>");
        const auto insets = insetsOf (*control);
        EXPECT_EQ (insets.getTop() > 0, c.top);
        EXPECT_EQ (insets.getLeft() > 0, c.left);
        EXPECT_EQ (insets.getBottom() > 0, c.bottom);
        EXPECT_EQ (insets.getRight() > 0, c.right);
    }

    // Below the control: ticks of 9 px without majors, the values a text height under them.
    auto control = decorated (200, 100, "<Container type=\"LinearScale\" scale=\"...\" values=\"a;b;c\" padding=\"3\"/>");
    auto& scale = dynamic_cast<LinearScaleContainer&> (*control->container);
    EXPECT_EQ (scale.getTicksArea().getHeight(), 9.0f);
    EXPECT_EQ (scale.getTicksArea().getY(), 103.0f) << "the padding of the near side is the gap";
    EXPECT_EQ (scale.getValuesArea().getY(), scale.getTicksArea().getBottom() + 1.0f);
}

TEST_F (DecorationTest, LinearScalePlate)
{
    struct Case
    {
        const char* attributes;
        juce::Colour plate;
    };
    const Case cases[] = {
        { "bkgState=\"1\" txtCol=\"ff000000\"", juce::Colour (85, 85, 85) },    // a third of the way to white
        { "bkgState=\"1\" txtCol=\"80ff0000\"", juce::Colour ((juce::uint8) 255, 85, 85, (juce::uint8) 0x80) },
        { "bkgState=\"1\" bkgCol=\"ff00ff00\"", juce::Colour (0xff00ff00) },
    };
    for (const auto& c : cases)
    {
        auto control = decorated (40, 40, juce::String ("<Container type=\"LinearScale\" position=\"x\" ") + c.attributes + "/>");
        auto& scale = dynamic_cast<LinearScaleContainer&> (*control->container);
        EXPECT_EQ (scale.getPlateColour(), c.plate) << c.attributes;
        const auto image = GuiTest::render (scale);
        EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), c.plate.getAlpha()) << c.attributes;
    }
}

TEST_F (DecorationTest, CircularScaleSpokes)
{
    struct Case
    {
        const char* attributes;
        std::vector<float> angles;
        std::vector<bool> major;
    };
    const Case cases[] = {
        { "", { -150, -120, -90, -60, -30, 0, 30, 60, 90, 120, 150 }, { true, false, false, false, false, true, false, false, false, false, true } },
        { "angle=\"30\" scale=\"-.-\"", { 0, 0, 0 }, { true, false, true } },
        { "angle=\"-200\" scale=\"-.\"", { -180, 180 }, { true, false } },
        { "angle=\"-90\" scale=\"-\"", { -90 }, { true } },    // one position: the spoke at the arc's start
        { "scale=\"\"", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        auto control = decorated (50, 50, juce::String ("<Container type=\"CircularScale\" ") + c.attributes + "/>");
        auto& scale = dynamic_cast<CircularScaleContainer&> (*control->container);
        const auto angles = scale.getSpokeAngles();
        ASSERT_EQ ((size_t) angles.size(), c.angles.size());
        for (int i = 0; i < angles.size(); ++i)
        {
            EXPECT_NEAR (angles[i], c.angles[(size_t) i], 1.0e-4f) << i;
            EXPECT_EQ (scale.isMajor (i), (bool) c.major[(size_t) i]) << i;
        }
        GuiTest::render (scale);    // draws without dividing by zero
    }

    // A one-position scale draws its spoke straight left for -90 degrees.
    auto control = decorated (50, 50, "<Container type=\"CircularScale\" angle=\"-90\" scale=\"-\" txtCol=\"ffff0000\"/>");
    auto& scale = dynamic_cast<CircularScaleContainer&> (*control->container);
    const auto image = GuiTest::render (scale);
    const auto centre = scale.getCentre().toInt();
    EXPECT_TRUE (isRed (image.getPixelAt (centre.x - 30, centre.y)));
    EXPECT_FALSE (isRed (image.getPixelAt (centre.x + 30, centre.y)));
}

TEST_F (DecorationTest, CircularScaleTextsAndCaption)
{
    auto control = decorated (50, 50, "<Container type=\"CircularScale\" min=\"0\" mid=\"5\" max=\"10\" label=\"Rate;Hz\"/>");
    auto& scale = dynamic_cast<CircularScaleContainer&> (*control->container);
    const auto insets = scale.getInsets();
    EXPECT_EQ (scale.getLabel().getHeight(), 32) << "two lines of 16";
    EXPECT_GE (scale.getLabel().getWidth(), 120);
    EXPECT_EQ (scale.getMidArea().getBottom(), (float) insets.getTop() - 8.0f) << "above the spokes' square";
    EXPECT_EQ (scale.getMinArea().getY(), scale.getMaxArea().getY());
    EXPECT_LT (scale.getMinArea().getRight(), scale.getCentre().x);
    EXPECT_GT (scale.getMaxArea().getX(), scale.getCentre().x);
    EXPECT_NEAR (scale.getCentre().x, (float) insets.getLeft() + 25.0f, 1.0f);
    EXPECT_NEAR (scale.getCentre().y, (float) insets.getTop() + 25.0f, 1.0f);
    EXPECT_EQ ((float) scale.getLabel().getY(), std::round (scale.getMinArea().getBottom() + 2.0f));

    auto plain = decorated (50, 50, "<Container type=\"CircularScale\"/>");
    EXPECT_EQ (insetsOf (*plain), juce::BorderSize<int> (8)) << "only the spokes' square";
    auto captioned = decorated (50, 50, "<Container type=\"CircularScale\" label=\"x\"/>");
    EXPECT_EQ (captioned->container->getWidth(), 120) << "a circular caption is at least 120 wide";
}

TEST_F (DecorationTest, LinearCaptionWidth)
{
    struct Case
    {
        const char* label;
        int minimumWidth, maximumWidth;
    };
    const Case cases[] = {
        { "Hi", 40, 40 },                                      // narrower than the control: the control's width
        { "A very long caption for a narrow control", 120, 120 },    // at most 120 by its own width
    };
    for (const auto& c : cases)
    {
        auto control = decorated (40, 40, juce::String ("<Container type=\"LinearScale\" position=\"x\" label=\"") + c.label + "\"/>");
        auto& scale = dynamic_cast<LinearScaleContainer&> (*control->container);
        EXPECT_GE (scale.getLabel().getWidth(), c.minimumWidth) << c.label;
        EXPECT_LE (scale.getLabel().getWidth(), c.maximumWidth) << c.label;
        EXPECT_EQ (scale.getLabel().getHeight(), 16);
    }
}

TEST_F (DecorationTest, HugeNumbersInDecorationsStayWithinSkinSizes)
{
    const auto manyLines = juce::String::repeatedString ("x;", 3000);
    const juce::String containers[] = {
        "<Container type=\"Label\" label=\"" + manyLines + "\" offset=\"2147483647\"/>",
        "<Container type=\"Label\" label=\"a\" offset=\"-99999999999\" justification=\"centredLeft\"/>",
        "<Container type=\"LinearScale\" padding=\"99999999999;-99999999999\" values=\"" + manyLines + "\" label=\"" + manyLines + "\"/>",
        "<Container type=\"LinearScale\" position=\"left\" scale=\"" + juce::String::repeatedString ("-", 5000) + "\"/>",
        "<Container type=\"CircularScale\" angle=\"nan\" label=\"" + manyLines + "\" min=\"a\"/>",
    };
    for (const auto& container : containers)
    {
        auto control = decorated (30, 30, container);
        ASSERT_NE (control->container, nullptr);
        const auto insets = control->container->getInsets();
        for (auto side : { insets.getTop(), insets.getLeft(), insets.getBottom(), insets.getRight() })
        {
            EXPECT_GE (side, 0);
            EXPECT_LE (side, SkinValues::maximumPixels);
        }
        GuiTest::render (64, 64, [&] (juce::Graphics& g) { control->container->paintEntireComponent (g, true); });
    }
}
