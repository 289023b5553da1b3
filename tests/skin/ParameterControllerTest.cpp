/*
 * Tests the ParameterController binding rules through RecordingController, which counts updates
 * and logs every parameter it accepts or refuses. The fixture's ParameterManager holds two float
 * parameters and one int parameter, each looked up by name. element() builds the skin elements
 * that the binding calls read. The tests cover refusal through acceptsParameter, duplicate
 * binding, host changes from another thread that reach the widget only when messages are pumped,
 * binding a list of names, the order listeners are told in, and removal of the parameter listener
 * when the widget is destroyed.
 */
#include <gtest/gtest.h>

#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "skin/ParameterController.h"
#include "support/MessagePump.h"

#include <thread>
#include <vector>

namespace
{
/** A widget's controller that records what the binding tells it. */
struct RecordingController : ParameterController
{
    bool acceptsParameter (Parameter* parameter) override
    {
        // When floatsOnly is false every parameter is accepted; when true only FloatParameter
        // instances pass, so the IntParameter Steps is refused.
        return ! floatsOnly || dynamic_cast<FloatParameter*> (parameter) != nullptr;
    }
    void updateFromParameter (Parameter* parameter) override
    {
        ++updates;
        // Reads the value at delivery time, so after a coalesced burst it holds the newest value
        // rather than every step.
        lastValue = parameter->getValue();
    }
    void parameterAdded (Parameter* parameter) override { added.push_back (parameter); }
    void parameterRejected (Parameter* parameter) override { rejected.push_back (parameter); }

    bool floatsOnly = false;
    int updates = 0;
    float lastValue = -1.0f;
    std::vector<Parameter*> added, rejected;
};

struct ControllerFixture : ::testing::Test
{
    ControllerFixture()
    {
        // A ranges 0 to 1 with default 0.5, which the first binding must show; B ranges 0 to 10;
        // Steps is the only non-float, used to exercise refusal.
        manager.addParameter (std::make_unique<FloatParameter> (1, "A", 0.0f, 1.0f, 0.5f));
        manager.addParameter (std::make_unique<FloatParameter> (2, "B", 0.0f, 10.0f, 1.0f));
        manager.addParameter (std::make_unique<IntParameter> (3, "Steps", 0, 16, 4));
        a = manager.findParameterByName ("A");
        b = manager.findParameterByName ("B");
        steps = manager.findParameterByName ("Steps");
    }
    // A null param leaves the "param" property out entirely, which is the case where no binding is
    // attempted.
    static juce::ValueTree element (const char* type, const char* param)
    {
        juce::ValueTree tree (type);
        if (param != nullptr)
            tree.setProperty ("param", param, nullptr);
        return tree;
    }

    ParameterManager manager;
    Parameter* a = nullptr;
    Parameter* b = nullptr;
    Parameter* steps = nullptr;
};
} // namespace

TEST_F (ControllerFixture, AKindTheWidgetRefusesBindsNothing)
{
    RecordingController knob;
    knob.floatsOnly = true;
    // Steps exists but is an IntParameter, so acceptsParameter refuses it: bind returns false,
    // parameterRejected gets the pointer and nothing is bound.
    EXPECT_FALSE (knob.bindParamAttribute (element ("ImgKnob", "Steps"), manager));
    EXPECT_EQ (knob.rejected, (std::vector<Parameter*> { steps }));
    EXPECT_EQ (knob.getNumParameters(), 0);

    // An unknown name also returns false and still reaches parameterRejected, this time with a
    // null pointer.
    EXPECT_FALSE (knob.bindParamAttribute (element ("ImgKnob", "Nothing By That Name"), manager));
    EXPECT_EQ (knob.rejected.size(), 2u);
    EXPECT_EQ (knob.rejected[1], nullptr) << "a missing parameter is a rejected null";

    EXPECT_FALSE (knob.bindParamAttribute (element ("ImgKnob", nullptr), manager));
    EXPECT_EQ (knob.rejected.size(), 2u) << "without a \"param\" nothing is called";
}

TEST_F (ControllerFixture, BindingTwiceIsRefusedAndTheFirstBindingShowsTheValue)
{
    RecordingController widget;
    EXPECT_TRUE (widget.addParameter (a));
    EXPECT_EQ (widget.updates, 1);
    EXPECT_FLOAT_EQ (widget.lastValue, 0.5f);
    EXPECT_FALSE (widget.addParameter (a));
    EXPECT_EQ (widget.getNumParameters(), 1);
    EXPECT_EQ (widget.added, (std::vector<Parameter*> { a }));
    EXPECT_EQ (widget.getFirstParameter(), a);
    EXPECT_TRUE (widget.allowsRevert);
}

TEST_F (ControllerFixture, ABurstOfHostChangesArrivesCoalesced)
{
    RecordingController widget;
    widget.addParameter (a);
    // addParameter already delivered one update for the initial value, so the count is reset to
    // measure only the burst.
    widget.updates = 0;
    std::thread host ([this]
    {
        // Writes 0.01 to 1.00 in 100 steps; the last, 100 / 100 = 1.0, is what the coalesced
        // delivery must show.
        for (int i = 1; i <= 100; ++i)
            a->setValue ((float) i / 100.0f, true);
    });
    host.join();
    // join has returned, so all 100 changes are already made while the widget has seen none of
    // them.
    EXPECT_EQ (widget.updates, 0) << "never from the changing thread";
    TestSupport::pumpMessages();
    // Pumping delivers at least one update, but fewer than ten for the 100 changes.
    EXPECT_GE (widget.updates, 1);
    EXPECT_LT (widget.updates, 10);
    EXPECT_FLOAT_EQ (widget.lastValue, 1.0f);
}

TEST_F (ControllerFixture, AParametersElementBindsItsNamesInOrder)
{
    juce::ValueTree list ("parameters");
    // X names no parameter, so it reaches parameterRejected as null and is skipped without
    // disturbing the order A, B.
    for (const char* name : { "A", "X", "B" })
    {
        juce::ValueTree child ("param");
        child.setProperty ("name", name, nullptr);
        list.appendChild (child, nullptr);
    }
    // A child of type value rather than param is ignored, so Steps is never bound even though its
    // name exists.
    juce::ValueTree other ("value");
    other.setProperty ("name", "Steps", nullptr);
    list.appendChild (other, nullptr);

    RecordingController mixer;
    mixer.bindParametersChild (list, manager);
    EXPECT_EQ (mixer.getParameters(), (juce::Array<Parameter*> { a, b }));
    EXPECT_EQ (mixer.rejected, (std::vector<Parameter*> { nullptr }));

    RecordingController wrongType;
    // The element type must match parameters exactly: the capitalised Parameters and the type
    // params both bind nothing.
    wrongType.bindParametersChild (element ("Parameters", nullptr), manager);
    wrongType.bindParametersChild (juce::ValueTree ("params"), manager);
    EXPECT_EQ (wrongType.getNumParameters(), 0);
}

TEST_F (ControllerFixture, ListenersAreToldLastAddedFirstAndOnlyOnce)
{
    std::vector<int> order;
    struct Listener : ParameterController::Listener
    {
        Listener (std::vector<int>& o, int i) : order (o), id (i) {}
        void controllerValueChanged (ParameterController*) override { order.push_back (id); }
        std::vector<int>& order;
        int id;
    } first (order, 1), second (order, 2);
    RecordingController widget;
    widget.addListener (&first);
    widget.addListener (&second);
    // The repeat of first and the null are both ignored, so two listeners remain and each is told
    // once, newest first.
    widget.addListener (&first);
    widget.addListener (nullptr);
    widget.notifyListeners();
    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
}

TEST_F (ControllerFixture, ADestroyedWidgetIsNoLongerAListener)
{
    const auto before = a->getNumAsyncListeners();
    {
        RecordingController widget;
        // Binding a and b adds exactly one async listener to a; only a's count is checked.
        widget.addParameter (a);
        widget.addParameter (b);
        EXPECT_EQ (a->getNumAsyncListeners(), before + 1);
        a->setValue (0.9f, true); // pending when the widget goes
    }
    // Destruction removes the widget from a's async listeners, so the queued change to 0.9 has
    // nobody to reach.
    EXPECT_EQ (a->getNumAsyncListeners(), before);
    TestSupport::pumpMessages(); // delivers to nobody freed
    RecordingController widget;
    widget.addParameter (a);
    // removeAllParameters detaches from a as well, bringing its listener count back to the
    // starting value.
    widget.removeAllParameters();
    EXPECT_EQ (widget.getNumParameters(), 0);
    EXPECT_EQ (a->getNumAsyncListeners(), before);
}
