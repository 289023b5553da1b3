#pragma once

#include <gtest/gtest.h>

#include "gui/GuiTestHelpers.h"
#include "parameters/BoolParameter.h"
#include "parameters/EnumParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "skin/ParameterController.h"
#include "support/MessagePump.h"
#include "support/SkinFixtures.h"

#include <memory>

namespace WidgetTests
{
/** What a parameter's synchronous listeners see: sets and gestures. */
struct ParameterProbe : Parameter::Listener
{
    explicit ParameterProbe (Parameter* p) : parameter (p) { parameter->addSyncListener (this); }
    ~ParameterProbe() override { parameter->removeSyncListener (this); }
    void parameterChanged (Parameter*) override { ++changes; }
    void parameterGestureBegan (Parameter*) override { ++begins; }
    void parameterGestureEnded (Parameter*) override { ++ends; }
    void reset() { changes = begins = ends = 0; }

    Parameter* parameter;
    int changes = 0, begins = 0, ends = 0;
};

/** The editor's side of a controller: counts user changes. */
struct EditorProbe : ParameterController::Listener
{
    void controllerValueChanged (ParameterController*) override { ++calls; }
    int calls = 0;
};

inline juce::ValueTree parse (const juce::String& xml)
{
    const auto element = juce::parseXML (xml);
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

/** A skin in memory with film strips and a manager with one parameter of each kind. */
struct WidgetFixture : ::testing::Test
{
    WidgetFixture()
    {
        manager.addParameter (std::make_unique<FloatParameter> (1, "Level", 0.0f, 1.0f, 0.5f));
        manager.addParameter (std::make_unique<IntParameter> (2, "Steps", 1, 16, 4));
        manager.addParameter (std::make_unique<BoolParameter> (3, "On", "Off"));
        manager.addParameter (std::make_unique<StringParameter> (4, "Kit Name", "Init"));
        manager.addParameter (std::make_unique<IntParameter> (5, "Mode", 0, 3, 0));
        manager.addParameter (std::make_unique<IntParameter> (6, "Position", 0, 2, 0));
        manager.addParameter (std::make_unique<IntParameter> (7, "Ten", 0, 10, 0));
        manager.addParameter (std::make_unique<IntParameter> (8, "Four", 0, 4, 0));
        level = manager.findParameterByName ("Level");
        steps = manager.findParameterByName ("Steps");
        on = manager.findParameterByName ("On");
        presetName = manager.findParameterByName ("Kit Name");
        mode = manager.findParameterByName ("Mode");
        position = manager.findParameterByName ("Position");
    }

    template <typename Widget>
    std::unique_ptr<Widget> build (const juce::String& xml)
    {
        auto* component = skin.createComponent (parse (xml));
        auto* widget = dynamic_cast<Widget*> (component);
        if (widget == nullptr)
            delete component;
        return std::unique_ptr<Widget> (widget);
    }

    /** A desktop window holding the widget, so real mouse events reach it through the peer. */
    struct Window
    {
        explicit Window (juce::Component& widget)
        {
            top.setBounds (0, 0, juce::jmax (10, widget.getRight() + 10), juce::jmax (10, widget.getBottom() + 10));
            top.addAndMakeVisible (widget);
            top.addToDesktop (0);
            top.setVisible (true);
            // The mouse source remembers the component under it from earlier windows: a move
            // makes it look again, so the test's first event finds this window's widget.
            if (auto* peer = top.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        { (float) top.getWidth() - 1.0f, (float) top.getHeight() - 1.0f }, {},
                                        juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        }
        ~Window() { top.removeAllChildren(); }
        juce::Component top;
    };

    ParameterManager manager;
    SkinFixtures::MemorySkin skin { &manager, {
        SkinFixtures::strip ("knob_101.png", 40, 40, 101), SkinFixtures::strip ("knob_51.png", 40, 40, 51),
        SkinFixtures::strip ("knob_64.png", 40, 40, 64), SkinFixtures::strip ("one_1.png", 20, 20, 1),
        SkinFixtures::strip ("button_2.png", 30, 20, 2), SkinFixtures::strip ("button_4.png", 30, 20, 4),
        SkinFixtures::strip ("button_6.png", 30, 20, 6), SkinFixtures::strip ("lamp_5.png", 10, 10, 5),
        SkinFixtures::strip ("lamp_4.png", 10, 10, 4), SkinFixtures::strip ("lamp_2.png", 10, 10, 2),
        SkinFixtures::strip ("switch_3.png", 30, 100, 3), SkinFixtures::strip ("switch_4.png", 30, 100, 4),
        SkinFixtures::strip ("rotary_11.png", 40, 40, 11), SkinFixtures::strip ("thumb.png", 20, 10, 1),
        SkinFixtures::strip ("hthumb.png", 10, 20, 1),
    } };
    Parameter* level = nullptr;
    Parameter* steps = nullptr;
    Parameter* on = nullptr;
    Parameter* presetName = nullptr;
    Parameter* mode = nullptr;
    Parameter* position = nullptr;
};

/** Mouse events through the peer of a top-level component, in its coordinates. Keys (Shift)
    reach the event through JUCE's current modifiers, as the native layer would set them. */
inline void mouse (juce::Component& top, juce::Point<int> at, juce::ModifierKeys mods, juce::int64 time)
{
    auto* peer = top.getPeer();
    if (peer == nullptr)
        return;
    // Hover tests ask the X server where the pointer is.
    juce::Desktop::setMousePosition (top.localPointToGlobal (at));
    const auto send = [&] (juce::ModifierKeys m, juce::int64 t)
    {
        juce::ModifierKeys::currentModifiers = m;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), m,
                                juce::MouseInputSource::defaultPressure, 0.0f, t);
    };
    // A press arrives after the pointer got there, as with a real mouse, so JUCE has found the
    // component under it.
    static bool buttonsHeld = false;
    if (mods.isAnyMouseButtonDown() && ! buttonsHeld)
        send (mods.withoutMouseButtons(), time - 1);
    send (mods, time);
    buttonsHeld = mods.isAnyMouseButtonDown();
    juce::ModifierKeys::currentModifiers = {};
}

/** A press at from, a drag in steps to to, and a release there, with extra modifiers. */
inline void drag (juce::Component& top, juce::Point<int> from, juce::Point<int> to,
                  juce::ModifierKeys extra = {}, juce::ModifierKeys button = juce::ModifierKeys::leftButtonModifier)
{
    static juce::int64 clock = juce::Time::currentTimeMillis();
    clock += 1000;    // far apart, so no two gestures count as a double click
    const auto held = extra.withFlags (button.getRawFlags());
    mouse (top, from, held, clock);
    for (int i = 1; i <= 10; ++i)
        mouse (top, from + (to - from) * i / 10, held, clock + i * 10);
    mouse (top, to, extra, clock + 200);
}
} // namespace WidgetTests

namespace WidgetTests
{
/** A mouse event for calling a widget's handler directly: at a point of the component, pressed at
    another, with these modifiers (buttons included). */
inline juce::MouseEvent dragEventAt (juce::Component& component, juce::Point<float> at, juce::Point<float> pressedAt,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, pressedAt, now, 1,
                             at != pressedAt);
}

inline juce::MouseEvent eventAt (juce::Component& component, juce::Point<float> at,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    return dragEventAt (component, at, at, mods);
}

/** One wheel notch up (positive) or down (negative). */
inline juce::MouseWheelDetails wheelOf (float deltaY)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    return wheel;
}
} // namespace WidgetTests
