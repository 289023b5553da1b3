/*
 * Tests NumericDisplay, which lays its digits out against a template of 8s. It shows a bound float
 * parameter or a range taken from the element's min and max text, and it edits its value by
 * vertical drags over a digit and by the mouse wheel. The fixture adds three float parameters with
 * different ranges and display formats. unbound builds a display from min and max text alone.
 * dragBy calls the mouse handlers directly with a press, one drag and a release, and returns the
 * value seen before the release.
 */
#include "WidgetFixture.h"

#include "skin/NumericDisplay.h"

#include <cmath>

using namespace WidgetTests;

namespace
{
struct NumericDisplayTest : WidgetFixture
{
    NumericDisplayTest()
    {
        // Gain runs from -12.5 to 100 with one decimal, Plain from 0 to 100 with the default
        // format, and Fine from 0 to 99.99 with one unsigned decimal.
        auto gain = std::make_unique<FloatParameter> (20, "Gain", -12.5f, 100.0f, 0.0f);
        gain->setDisplayFormat (Parameter::formatDecimal1);
        manager.addParameter (std::move (gain));
        manager.addParameter (std::make_unique<FloatParameter> (21, "Plain", 0.0f, 100.0f, 0.0f));
        gain = std::make_unique<FloatParameter> (22, "Fine", 0.0f, 99.99f, 0.0f);
        gain->setDisplayFormat (Parameter::formatDecimalNoSign1);
        manager.addParameter (std::move (gain));
    }

    std::unique_ptr<NumericDisplay> unbound (const juce::String& min, const juce::String& max, const juce::String& extra = {})
    {
        return build<NumericDisplay> ("<NumericDisplay min=\"" + min + "\" max=\"" + max + "\" " + extra + "/>");
    }

    /** A press at x (mid-height), a drag by dy, a release; the value after the drag. */
    static double dragBy (NumericDisplay& display, float x, float dy)
    {
        // The press is at mid-height; only its x decides which digit the drag steps.
        const juce::Point<float> press (x, (float) display.getHeight() / 2.0f);
        display.mouseDown (eventAt (display, press));
        // The drag event carries the press as its start, so the vertical distance dragged is
        // exactly dy.
        display.mouseDrag (dragEventAt (display, press.translated (0.0f, dy), press));
        const auto value = display.getValue();
        display.mouseUp (dragEventAt (display, press.translated (0.0f, dy), press, {}));
        return value;
    }
};

// The thresholds accept the opaque green used as shdCol below, even after smoothing at glyph
// edges.
bool isGreen (juce::Colour c) { return c.getGreen() > 180 && c.getRed() < 90 && c.getAlpha() > 100; }
} // namespace

TEST_F (NumericDisplayTest, DigitLayoutAndValueTexts)
{
    struct Case
    {
        const char* parameter;
        float value;
        const char* templateText;
        const char* valueText;
    };
    // The templates come from each parameter's range and format: Gain needs a sign place, three
    // integer digits and one decimal, hence "8888.8". -3.25 is expected to show as "-  3.3".
    const Case cases[] = {
        { "Gain", -3.25f, "8888.8", "-  3.3" },    // the sign holds the leftmost place, blanks before the units
        { "Gain", 7.0f, "8888.8", "   7.0" },
        { "Gain", 100.0f, "8888.8", " 100.0" },
        { "Gain", 0.0f, "8888.8", "   0.0" },
        { "Plain", 5.0f, "888", "  5" },
        { "Plain", 0.0f, "888", "  0" },
        { "Plain", 100.0f, "888", "100" },
        { "Fine", 99.98f, "88.8", "100.0" },       // the first position carries what the layout has no room for
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " " + juce::String (c.value));
        auto display = build<NumericDisplay> (juce::String ("<NumericDisplay param=\"") + c.parameter + "\"/>");
        ASSERT_NE (display, nullptr);
        // setValue takes a value inside the parameter's own range, not a normalised one.
        manager.findParameterByName (c.parameter)->setValue (c.value, true);
        TestSupport::pumpMessages();
        EXPECT_EQ (display->getTemplateText(), c.templateText);
        EXPECT_EQ (display->getValueText(), c.valueText);
    }
}

TEST_F (NumericDisplayTest, SizeIsTheSumOfTheDigitGroups)
{
    // The element's w and h of 500 are overridden: the width is built from the digit groups' glyph
    // widths and the height from the font's height.
    auto display = build<NumericDisplay> ("<NumericDisplay x=\"7\" y=\"9\" w=\"500\" h=\"500\" param=\"Gain\"><font height=\"20\"/></NumericDisplay>");
    ASSERT_NE (display, nullptr);
    const auto& font = display->getFont();
    const auto width = [&] (const char* text) { return (int) std::ceil (font.getStringWidthFloat (text)); };
    EXPECT_EQ (display->getPosition(), juce::Point<int> (7, 9));
    // Each group is measured with its own ceiling, so the total is the sum of four rounded-up
    // widths.
    EXPECT_EQ (display->getWidth(), width ("-") + width ("999") + width (".") + width ("9"));
    EXPECT_EQ (display->getHeight(), 20);
    EXPECT_EQ (display->getDigitsLeft(), width ("-"));
    EXPECT_EQ (display->getIntegerRight(), width ("-") + width ("999"));

    // With no parameter and no range, the display shows a single 0 at a default height of 13.
    auto unboundDisplay = build<NumericDisplay> ("<NumericDisplay/>");
    EXPECT_EQ (unboundDisplay->getValueText(), "0") << "no range, no parameter: a single 0";
    EXPECT_EQ (unboundDisplay->getHeight(), 13);
}

TEST_F (NumericDisplayTest, RangeAndDecimalsFromTheElementWithoutAParameter)
{
    struct Case
    {
        const char* extra;
        double minimum, maximum;
        int decimals;
        const char* valueText;
    };
    // Decimals come from the min and max text, taking the larger count ("0.00" gives 2), and a
    // reversed min and max is swapped. A bool or unknown parameter leaves the element's range in
    // use, and a missing min counts as 0.
    const Case cases[] = {
        { "min=\"0.00\" max=\"1.0\"", 0.0, 1.0, 2, "0.00" },
        { "min=\"5\" max=\"-2.5\"", -2.5, 5.0, 1, "-2.5" },
        { "min=\"1\" max=\"10\" param=\"On\"", 1.0, 10.0, 0, " 1" },            // a bool is refused
        { "min=\"1\" max=\"10\" param=\"Nothing\"", 1.0, 10.0, 0, " 1" },
        { "max=\"12\"", 0.0, 12.0, 0, " 0" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.extra);
        auto display = build<NumericDisplay> (juce::String ("<NumericDisplay ") + c.extra + "/>");
        ASSERT_NE (display, nullptr);
        EXPECT_EQ (display->getMinimum(), c.minimum);
        EXPECT_EQ (display->getMaximum(), c.maximum);
        EXPECT_EQ (display->getDecimals(), c.decimals);
        EXPECT_EQ (display->getValueText(), c.valueText);
        EXPECT_EQ (display->getNumParameters(), 0);
    }
}

TEST_F (NumericDisplayTest, HugeRangesAndLongFractionsStayWithinSixtyFourBits)
{
    // 5000 decimal digits in the min text must still leave decimals at most maximumDecimals.
    const juce::String longFraction = "0." + juce::String::repeatedString ("1", 5000);
    struct Case
    {
        juce::String min, max;
        double value;
    };
    const Case cases[] = {
        { "0", "1e300", 1e300 },
        { "-1e300", "0", -1e300 },
        { longFraction, "1", 1.0 },
        { "0", "99999999999999999999", 99999999999999999999.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.min.substring (0, 20) + " " + c.max);
        auto display = unbound (c.min, c.max);
        ASSERT_NE (display, nullptr);
        EXPECT_LE (display->getDecimals(), NumericDisplay::maximumDecimals);
        // The checks below only need the text to stay short, numeric and narrow for values at the
        // ends of these ranges.
        display->setValue (c.value, false);
        const auto text = display->getValueText();
        EXPECT_FALSE (text.isEmpty());
        EXPECT_TRUE (text.containsOnly ("-0123456789. ")) << text;
        EXPECT_LT (text.length(), 40);
        EXPECT_LT (display->getWidth(), 2000);
    }
}

TEST_F (NumericDisplayTest, DragsStepTheDigitUnderThePress)
{
    struct Case
    {
        float dy;
        double expected;
    };
    // The units digit of a 0 .. 100 display starting at 50: every full 10 px up adds one.
    const Case cases[] = {
        { -9.0f, 50.0 }, { -10.0f, 51.0 }, { -19.0f, 51.0 }, { -20.0f, 52.0 },
        { 10.0f, 49.0 }, { 9.0f, 50.0 }, { -9.5f, 51.0 },    // 9.5 px is taken as 10 (ties to even)
        { -2000.0f, 100.0 }, { 2000.0f, 0.0 },                // the ends stop it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.dy);
        auto display = unbound ("0", "100");
        display->setValue (50.0, false);
        // integerRight - 1 is the last pixel of the integer part, which lies on the units digit.
        const auto units = (float) display->getIntegerRight() - 1.0f;
        EXPECT_EQ (dragBy (*display, units, c.dy), c.expected);
    }

    auto display = unbound ("0", "100");
    display->setValue (50.0, false);
    // x = 0 falls on the hundreds digit, so one 10 px step adds 100 and stops at the maximum.
    EXPECT_EQ (dragBy (*display, 0.0f, -10.0f), 100.0) << "the hundreds digit: 50 + 100 stops at the end";
    display->setValue (50.0, false);
    // Half of integerRight falls on the middle of the three integer digits, the tens, so one step
    // adds 10.
    const auto tens = (float) display->getIntegerRight() * 0.5f;
    EXPECT_EQ (dragBy (*display, tens, -10.0f), 60.0);

    // The attribute name is spelled as the code reads it; with it set, every press steps the units
    // digit.
    auto continuous = unbound ("0", "100", "continous=\"1\"");
    continuous->setValue (50.0, false);
    EXPECT_EQ (dragBy (*continuous, 0.0f, -10.0f), 51.0) << "a continuous display always drags the units";
}

TEST_F (NumericDisplayTest, APressOverThePointDragsTheFirstDecimal)
{
    auto display = unbound ("0.0", "10.00");
    display->setValue (5.0, false);
    // The midpoint between the integer part's right edge and the decimals' left edge lies on the
    // point itself, and the assert checks that.
    const auto overPoint = (float) (display->getIntegerRight() + display->getDecimalsLeft()) / 2.0f;
    ASSERT_LT (overPoint, (float) display->getDecimalsLeft());
    // A press over the point steps the first decimal, so one 10 px step adds 0.1.
    EXPECT_DOUBLE_EQ (dragBy (*display, overPoint, -10.0f), 5.1);
    display->setValue (5.0, false);
    EXPECT_DOUBLE_EQ (dragBy (*display, (float) display->getWidth() - 1.0f, -10.0f), 5.01) << "the last decimal";
}

TEST_F (NumericDisplayTest, DragsWriteTheParameterInsideOneGesture)
{
    auto display = build<NumericDisplay> ("<NumericDisplay param=\"Gain\"/>");
    auto* gain = manager.findParameterByName ("Gain");
    ParameterProbe probe (gain);
    EditorProbe editor;
    static_cast<ParameterController&> (*display).addListener (&editor);
    // The press lies on Gain's units digit, so a 30 px upward drag adds 3 to the starting value 0.
    const juce::Point<float> press ((float) display->getIntegerRight() - 1.0f, 5.0f);
    display->mouseDown (eventAt (*display, press));
    display->mouseDrag (dragEventAt (*display, press.translated (0.0f, -30.0f), press));
    display->mouseUp (dragEventAt (*display, press.translated (0.0f, -30.0f), press, {}));
    EXPECT_FLOAT_EQ (gain->getValue(), 3.0f);
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_EQ (editor.calls, 3) << "press, the change, release";

    // Following the parameter never writes back.
    probe.reset();
    // The value is written without notification and then announced once, so the probe's single
    // change is the test's own.
    gain->setValue (42.0f, false);
    gain->notifyValueChanged();
    TestSupport::pumpMessages();
    // 42 shown in Gain's "8888.8" layout gives two leading blanks: "  42.0".
    EXPECT_EQ (display->getValueText(), "  42.0");
    EXPECT_EQ (probe.changes, 1) << "only the test's own notification";

    // A disabled display takes no drag and opens no gesture.
    probe.reset();
    // The disabled display gets the same press, drag and release as before, with no effect.
    display->setEnabled (false);
    display->mouseDown (eventAt (*display, press));
    display->mouseDrag (dragEventAt (*display, press.translated (0.0f, -30.0f), press));
    display->mouseUp (eventAt (*display, press, {}));
    EXPECT_EQ (probe.begins + probe.ends + probe.changes, 0);
}

TEST_F (NumericDisplayTest, TheWheelStepsByOne)
{
    struct Case
    {
        float delta;
        juce::ModifierKeys mods;
        double start, expected;
        bool enabled = true;
    };
    // Each wheel notch moves the value by 1 in its direction, clamped to 0 to 1, so 0.25 plus 0.5
    // goes to 1.0. A zero delta, a held button or a disabled display changes nothing.
    const Case cases[] = {
        { 1.0f, {}, 0.0, 1.0 }, { -1.0f, {}, 1.0, 0.0 }, { 0.5f, {}, 0.25, 1.0 },
        { 1.0f, juce::ModifierKeys::leftButtonModifier, 0.0, 0.0 },    // not while a button is held
        { 0.0f, {}, 0.5, 0.5 },
        { 1.0f, {}, 0.0, 0.0, false }, { -1.0f, {}, 1.0, 1.0, false },    // not while disabled
    };
    for (const auto& c : cases)
    {
        auto display = unbound ("0.00", "1.00");
        display->setValue (c.start, false);
        display->setEnabled (c.enabled);
        display->mouseWheelMove (eventAt (*display, { 2.0f, 2.0f }, c.mods), wheelOf (c.delta));
        EXPECT_EQ (display->getValue(), c.expected) << c.delta << (c.enabled ? "" : " disabled");
    }
    auto display = unbound ("0.00", "1.00");
    display->mouseWheelMove (eventAt (*display, { 2.0f, 2.0f }, {}), wheelOf (1.0f));
    // The value text keeps the two decimals from the range text after the wheel moves the value.
    EXPECT_EQ (display->getValueText(), "1.00");
    display->mouseWheelMove (eventAt (*display, { 2.0f, 2.0f }, {}), wheelOf (-1.0f));
    EXPECT_EQ (display->getValueText(), "0.00");
}

TEST_F (NumericDisplayTest, GhostAndDisabledPainting)
{
    // txtCol 0 makes the digits transparent, so any pixel painted must come from the ghost that
    // shdCol adds.
    auto noGhost = unbound ("0", "100", "txtCol=\"0\"");
    EXPECT_TRUE (GuiTest::boundsOfPixels (GuiTest::render (*noGhost), GuiTest::isPainted).isEmpty())
        << "without shdCol no ghost, and the text colour is transparent";

    auto ghost = unbound ("0", "100", "txtCol=\"0\" shdCol=\"ff00ff00\"");
    EXPECT_FALSE (GuiTest::boundsOfPixels (GuiTest::render (*ghost), isGreen).isEmpty());

    auto filled = unbound ("0", "100", "txtCol=\"0\"");
    // fillColourId paints the background opaque at the centre, and disabling the display is
    // expected to paint it at about half alpha.
    filled->setColour (NumericDisplay::fillColourId, juce::Colour (0xff00ff00));
    const auto centre = filled->getLocalBounds().getCentre();
    EXPECT_EQ (GuiTest::render (*filled).getPixelAt (centre.x, centre.y).getAlpha(), 255);
    filled->setEnabled (false);
    EXPECT_NEAR (GuiTest::render (*filled).getPixelAt (centre.x, centre.y).getAlpha(), 128, 1);
}
