// "Start Stop" of the product skin under a user's hand on the test display (XTest): each click
// starts or stops the sequencer, once, whatever the pointer does while the button is held and
// however late JUCE handles the click. The button is momentary: each time its parameter is
// switched on, the audio thread starts or stops the sequencer at its next sample. A host's audio
// may run between any two changes made by one click, so here a block of audio runs before each
// change: a second switch-on in one click then starts or stops the sequencer a second time.

#include "ProductEditorFixture.h"
#include "support/XTestPointer.h"

#include "skin/ImgButton.h"

#include <functional>
#include <iostream>
#include <string>

namespace
{
constexpr int startStopIndex = 355;

/** Counts the switch-ons of the parameter and renders a block of audio before each change
    reaches the sequencer (listeners are told the last added first), which takes the request of
    the change before. */
struct AudioBetweenChanges : Parameter::Listener
{
    AudioBetweenChanges (TestSupport::InstrumentRig& rigToUse, Parameter& parameterToWatch)
        : rig (rigToUse), parameter (parameterToWatch), wasOn (parameter.getBoolValue())
    {
        parameter.addSyncListener (this);
    }

    ~AudioBetweenChanges() override { parameter.removeSyncListener (this); }

    void parameterChanged (Parameter* changed) override
    {
        rig.render (rig.getBlockSize());
        const auto on = changed->getBoolValue();
        if (on && ! wasOn)
            ++switchOns;
        wasOn = on;
    }

    void parameterGestureBegan (Parameter*) override {}
    void parameterGestureEnded (Parameter*) override {}

    TestSupport::InstrumentRig& rig;
    Parameter& parameter;
    bool wasOn;
    int switchOns = 0;
};

/** The points a click uses, on the screen: inside the button and just outside it. */
struct ClickPoints
{
    juce::Point<int> inside;
    juce::Point<int> insideElsewhere;
    juce::Point<int> outside;
    juce::Point<int> outsideElsewhere;
};

/** What the hand does for one click; handled() lets JUCE handle what the server sent so far. */
struct Gesture
{
    const char* name;
    std::function<void (XTestPointer&, const ClickPoints&, const std::function<void()>& handled)> click;
};

void moveTo (XTestPointer& pointer, juce::Point<int> at)
{
    pointer.moveTo (at.x, at.y);
}

const std::vector<Gesture>& gestures()
{
    static const std::vector<Gesture> table {
        { "held, out of the button and back in, each step handled on its own",
          [] (XTestPointer& p, const ClickPoints& at, const std::function<void()>& handled) {
              p.pressLeft();
              handled();
              moveTo (p, at.outside);
              handled();
              moveTo (p, at.insideElsewhere);
              handled();
              p.releaseLeft();
              handled();
          } },
        { "held, out of the button and back in, handled together",
          [] (XTestPointer& p, const ClickPoints& at, const std::function<void()>&) {
              p.pressLeft();
              moveTo (p, at.outside);
              moveTo (p, at.insideElsewhere);
              p.releaseLeft();
          } },
        { "quick, the pointer coming from outside and moving on before it is handled",
          [] (XTestPointer& p, const ClickPoints& at, const std::function<void()>&) {
              moveTo (p, at.outside);
              moveTo (p, at.inside);
              p.pressLeft();
              p.releaseLeft();
              moveTo (p, at.outsideElsewhere);
          } },
        { "quick, the pointer still",
          [] (XTestPointer& p, const ClickPoints&, const std::function<void()>&) {
              p.pressLeft();
              p.releaseLeft();
          } },
    };
    return table;
}
} // namespace

TEST (StartStopOnTheDesktop, EachClickStartsOrStopsTheSequencerOnceWhateverThePointerDoes)
{
    ProductSkinTests::ProductEditor product;
    ASSERT_TRUE (product.installed);
    XTestPointer pointer;
    ASSERT_TRUE (pointer.isAvailable());
    auto* button = product.find<ImgButton> ("Start Stop");
    ASSERT_NE (button, nullptr);
    ASSERT_TRUE (button->isShowing());

    auto& rig = product.rig;
    auto& sequencer = rig.plugin().getSequencer();
    rig.render (rig.getBlockSize()); // Int Seq, switched on by the fixture, reaches the sequencer
    ASSERT_FALSE (sequencer.isRunning());
    AudioBetweenChanges audio (rig, *product.manager().getParameter (startStopIndex));

    const auto handled = [] {
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
    };
    constexpr int clicksPerGesture = 10;
    for (const auto& gesture : gestures())
    {
        int toggled = 0;
        int pressedOnce = 0;
        for (int click = 0; click < clicksPerGesture; ++click)
        {
            SCOPED_TRACE (std::string (gesture.name) + ", click " + std::to_string (click + 1));
            // Each click lands somewhere else on the button and the pointer leaves it on
            // another side, as a hand's clicks do.
            const auto bounds = button->getScreenBounds();
            const auto step = click % 5;
            const ClickPoints at { { bounds.getX() + 8 + step * (bounds.getWidth() - 16) / 4, bounds.getCentreY() },
                                   { bounds.getCentreX(), bounds.getY() + 4 + step % 3 * (bounds.getHeight() - 8) / 2 },
                                   { bounds.getX() + step * bounds.getWidth() / 4, bounds.getY() - 12 },
                                   { bounds.getRight() + 15, bounds.getBottom() + 5 * step } };
            TestSupport::settlePointerAt (pointer, at.inside.x, at.inside.y);
            rig.render (rig.getBlockSize());
            const auto wasRunning = sequencer.isRunning();
            const auto switchOnsBefore = audio.switchOns;

            gesture.click (pointer, at, handled);
            handled();
            rig.render (rig.getBlockSize());

            EXPECT_EQ (audio.switchOns - switchOnsBefore, 1) << "switch-ons of Start/Stop in one click";
            EXPECT_NE (sequencer.isRunning(), wasRunning)
                << "the click " << (wasRunning ? "stops" : "starts") << " the sequencer";
            EXPECT_FALSE (product.manager().getBoolValue (startStopIndex)) << "released";
            toggled += sequencer.isRunning() != wasRunning ? 1 : 0;
            pressedOnce += audio.switchOns - switchOnsBefore == 1 ? 1 : 0;
        }
        // The figures of each gesture, kept in the test's log.
        std::cout << "[ figures  ] " << gesture.name << ": " << toggled << " of " << clicksPerGesture
                  << " clicks started or stopped the sequencer, " << pressedOnce << " switched Start/Stop on once\n";
        EXPECT_EQ (toggled, clicksPerGesture) << gesture.name;
    }
}
