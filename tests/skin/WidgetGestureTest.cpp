#include "WidgetFixture.h"

#include "support/GestureCounter.h"

#include <map>
#include <vector>

using namespace WidgetTests;

// A press a widget accepted is the user's from then on: whatever keys or buttons are held when
// the mouse comes up, whether the widget was disabled meanwhile or went away with the button
// still down (an editor closed or reskinned mid-drag), the host's change gesture ends once, the
// value is where the drag left it, and a momentary button is off again.

namespace
{
struct WidgetCase
{
    const char* name;
    const char* xml;
    juce::Point<float> press;    // where in the widget, as a share of its size
    juce::Point<int> move;       // how far the drag goes, in pixels
};

const WidgetCase widgetCases[] = {
    { "knob", R"(<ImgKnob x="10" y="10" img="knob_101.png" param="Level"/>)", { 0.5f, 0.5f }, { 0, -40 } },
    { "slider", R"(<ImgSlider x="10" y="10" thumb="thumb.png" h="100" param="Level"/>)", { 0.5f, 0.5f }, { 0, -40 } },
    { "switch", R"(<ImgSwitch x="10" y="10" img="switch_3.png" style="Vertical" param="Position"/>)", { 0.5f, 0.9f },
      { 0, -80 } },
    { "item slider", R"(<EnumDisplay x="10" y="10" img="items_3.png" mode="VerticalSlider" param="Shape"/>)",
      { 0.5f, 0.5f }, { 0, -200 } },
    { "momentary button", R"(<ImgButton x="10" y="10" img="button_2.png" param="On"/>)", { 0.5f, 0.5f }, { 0, 0 } },
    { "number", R"(<NumericDisplay x="10" y="10" param="Steps"/>)", { 0.9f, 0.5f }, { 0, -40 } },
    { "mixer",
      R"(<ImgMixer x="10" y="10" w="140" h="100" slider="bar_11.png"><parameters><param name="Bar 1"/>)"
      R"(<param name="Bar 2"/><param name="Bar 3"/></parameters></ImgMixer>)",
      { 0.03f, 0.5f }, { 130, -40 } },
};

enum class Ending
{
    plainRelease,
    shiftAtRelease,
    rightButtonAtRelease,
    disabledMidDrag,
    destroyedMidDrag,
    shiftForTheSecondHalf,
};

const char* nameOf (Ending ending)
{
    switch (ending)
    {
        case Ending::plainRelease: return "plain release";
        case Ending::shiftAtRelease: return "shift at release";
        case Ending::rightButtonAtRelease: return "right button at release";
        case Ending::disabledMidDrag: return "disabled mid-drag";
        case Ending::destroyedMidDrag: return "destroyed mid-drag";
        case Ending::shiftForTheSecondHalf: return "shift for the second half";
    }
    return "";
}

struct WidgetGestureTest : WidgetFixture
{
    WidgetGestureTest()
    {
        manager.addParameter (std::make_unique<EnumParameter> (30, "Shape", "Sine;Saw;Square", "Sine"));
        for (int i = 1; i <= 3; ++i)
            manager.addParameter (std::make_unique<FloatParameter> (40 + i, "Bar " + juce::String (i), 0.0f, 1.0f, 0.0f));
        skin.add (SkinFixtures::strip ("items_3.png", 24, 12, 3));
        skin.add (SkinFixtures::strip ("bar_11.png", 20, 100, 11));
    }

    struct Result
    {
        std::vector<float> start;     // of the widget's parameters, before the press
        std::vector<float> held;      // the same just before the ending
        std::vector<float> values;    // and after the release
        bool gesturesBalanced = false;
        int gestures = 0;
        bool anyStillInGesture = true;
    };

    /** Builds the widget afresh (its parameters at their start values), presses it, drags it
        and ends as asked; the release always comes through the window at last. */
    Result run (const WidgetCase& c, Ending ending)
    {
        auto widget = build<juce::Component> (c.xml);
        EXPECT_NE (widget, nullptr) << c.name;
        if (widget == nullptr)
            return {};
        auto* controller = dynamic_cast<ParameterController*> (widget.get());
        const auto parameters = controller->getParameters();
        EXPECT_FALSE (parameters.isEmpty()) << c.name;
        for (auto* parameter : parameters)
            parameter->setNormalisedValue (startValues.at (parameter), true);
        TestSupport::pumpMessages();
        const auto valuesNow = [&parameters]
        {
            std::vector<float> values;
            for (auto* parameter : parameters)
                values.push_back (parameter->getNormalisedValue());
            return values;
        };

        TestSupport::GestureCounter gestures (manager);
        Window window (*widget);
        const auto from = widget->getPosition()
                          + juce::Point<int> ((int) (c.press.x * (float) widget->getWidth()),
                                              (int) (c.press.y * (float) widget->getHeight()));
        const auto to = from + c.move;
        Result result;
        result.start = valuesNow();
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
        clock += 1000;    // far apart, so no two presses count as a double click

        mouse (window.top, from, left, clock);
        // The component JUCE gave the press to, and the widget part whose handlers took it.
        auto* pressed = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        auto* receiver = pressed;
        while (receiver != nullptr && receiver != widget.get() && dynamic_cast<ParameterController*> (receiver) == nullptr)
            receiver = receiver->getParentComponent();
        EXPECT_TRUE (pressed == widget.get() || widget->isParentOf (pressed)) << c.name;

        for (int i = 1; i <= 10; ++i)
        {
            const auto keys = ending == Ending::shiftForTheSecondHalf && i > 5 ? left.withFlags (shift.getRawFlags()) : left;
            mouse (window.top, from + c.move * i / 10, keys, clock + i * 10);
        }

        result.held = valuesNow();
        switch (ending)
        {
            case Ending::plainRelease:
            case Ending::shiftForTheSecondHalf:
                break;
            case Ending::shiftAtRelease:
                // Shift goes down with the button still held, then the button comes up.
                mouse (window.top, to, left.withFlags (shift.getRawFlags()), clock + 150);
                mouse (window.top, to, shift, clock + 160);
                break;
            case Ending::rightButtonAtRelease:
                // JUCE's input source keeps a second button pressed mid-drag out of its events, so
                // a release that names it comes to the handler that took the press directly.
                if (receiver != nullptr)
                    receiver->mouseUp (dragEventAt (*pressed, pressed->getLocalPoint (&window.top, to).toFloat(),
                                                    pressed->getLocalPoint (&window.top, from).toFloat(),
                                                    left.withFlags (juce::ModifierKeys::rightButtonModifier)));
                break;
            case Ending::disabledMidDrag:
                widget->setEnabled (false);
                break;
            case Ending::destroyedMidDrag:
                widget.reset();
                break;
        }
        if (ending != Ending::rightButtonAtRelease)
            mouse (window.top, to, {}, clock + 200);

        result.values = valuesNow();
        result.gesturesBalanced = true;
        for (size_t i = 0; i < gestures.begins.size(); ++i)
            result.gesturesBalanced = result.gesturesBalanced && gestures.begins[i] == gestures.ends[i];
        result.gestures = gestures.total;
        result.anyStillInGesture = false;
        for (auto* parameter : parameters)
            result.anyStillInGesture = result.anyStillInGesture || parameter->isInGesture();

        // The window lets go of the button in any case, and takes the widget out; a gesture left
        // open is closed, so the next run counts its own.
        mouse (window.top, to, {}, clock + 300);
        for (auto* parameter : parameters)
            parameter->endChangeGesture();
        if (widget != nullptr)
            window.top.removeChildComponent (widget.get());
        return result;
    }

    /** Every run starts from the values the parameters have now. */
    void rememberStartValues()
    {
        for (int i = 0; i < manager.getNumParameters(); ++i)
            if (auto* parameter = manager.getParameterAt (i))
                startValues[parameter] = parameter->getNormalisedValue();
    }

    std::map<Parameter*, float> startValues;
    juce::int64 clock = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (WidgetGestureTest, AnAcceptedPressEndsItsGestureHoweverItEnds)
{
    rememberStartValues();
    for (const auto& c : widgetCases)
    {
        const auto plain = run (c, Ending::plainRelease);
        ASSERT_FALSE (plain.values.empty()) << c.name;
        EXPECT_NE (plain.held, plain.start) << c.name << ": the drag changed something";
        EXPECT_GT (plain.gestures, 0) << c.name << ": a drag is a gesture";
        EXPECT_TRUE (plain.gesturesBalanced) << c.name;
        ASSERT_FALSE (plain.anyStillInGesture) << c.name;

        for (const auto ending : { Ending::shiftAtRelease, Ending::rightButtonAtRelease, Ending::disabledMidDrag,
                                   Ending::destroyedMidDrag })
        {
            SCOPED_TRACE (juce::String (c.name) + ", " + nameOf (ending));
            const auto result = run (c, ending);
            EXPECT_EQ (result.held, plain.held) << "the drag went as far";
            EXPECT_GT (result.gestures, 0);
            EXPECT_TRUE (result.gesturesBalanced) << "every gesture that began has ended";
            EXPECT_FALSE (result.anyStillInGesture);
            EXPECT_EQ (result.values, plain.values) << "the value stays where the drag left it (a momentary "
                                                       "button off)";
        }
    }
}

TEST_F (WidgetGestureTest, ADragGoesOnWhileShiftIsHeld)
{
    rememberStartValues();
    for (const auto& c : widgetCases)
    {
        // The mixer's stroke stops while Shift is held (its own modifiers); its release still
        // ends it, as above. A button has no way to go.
        if (juce::String (c.name) == "mixer" || c.move.isOrigin())
            continue;
        SCOPED_TRACE (c.name);
        const auto plain = run (c, Ending::plainRelease);
        const auto shifted = run (c, Ending::shiftForTheSecondHalf);
        ASSERT_FALSE (plain.values.empty());
        EXPECT_EQ (shifted.values, plain.values) << "the value follows the mouse to the end";
        EXPECT_TRUE (shifted.gesturesBalanced);
        EXPECT_FALSE (shifted.anyStillInGesture);
    }
}
