/*
 * Drives the editor base class through TestEditor and EditorFixture. It covers the default
 * look-and-feel kept while editors exist, the start size and tooltip window, and which parameter
 * changes make the editor send the host a display update. It also covers the About window, and how
 * mouse gestures on parameter-bound widgets become reverts, value tooltips and the parameter
 * popup. Gestures are sent straight to the editor's mouseDown and mouseDoubleClick, with events
 * aimed at a widget, and asynchronous results are awaited by pumping messages. The fixture counts
 * display updates and checks their flags; because tests change the shared ScaledGUI scale, its
 * destructor sets it back to 1.
 */
#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "gui/AboutWindow.h"
#include "gui/DefaultLookAndFeel.h"
#include "gui/ParameterInfo.h"
#include "gui/ParameterTooltip.h"
#include "gui/ScaledGUI.h"
#include "parameters/FloatParameter.h"
#include "parameters/StringParameter.h"

using namespace EditorTests;

namespace
{
struct EditorBaseTest : ::testing::Test, EditorFixture
{
    EditorBaseTest()
    {
        // Every display update the editor sends must report only a non-parameter state change,
        // never changed parameter info, latency or program.
        editor.onHostDisplayChange = [this] (const juce::AudioProcessorListener::ChangeDetails& details)
        {
            ++displayUpdates;
            EXPECT_TRUE (details.nonParameterStateChanged);
            EXPECT_FALSE (details.parameterInfoChanged || details.latencyChanged || details.programChanged);
        };
    }
    // The scale is a single process-wide value that several tests raise, so it is reset here for
    // the tests that follow.
    ~EditorBaseTest() override { ScaledGUI::getInstance().scale = 1.0f; }

    /** A float parameter of the definitions that the popup and tooltip are offered for. */
    Parameter* floatParameter (int skip = 0)
    {
        auto& manager = plugin.getParameterManager();
        // Indices from 100000 up are left out, and a candidate must also be MIDI-controllable and
        // show a value tooltip. Because && stops early, skip is decremented only when all of these
        // hold, so skip 1 returns the second matching parameter, not the second float parameter.
        for (int i = 0; i < manager.getNumParameters(); ++i)
            if (auto* p = dynamic_cast<FloatParameter*> (manager.getParameterAt (i)))
                if (p->getIndex() < 100000 && manager.canBeMidiControlled (p) && manager.showsValueTooltip (p) && skip-- == 0)
                    return p;
        // Null when fewer than skip + 1 parameters match.
        return nullptr;
    }

    TestEditor editor { plugin };
    int displayUpdates = 0;
};
} // namespace

TEST_F (EditorBaseTest, ItsLookAndFeelIsJucesDefaultWhileAnEditorExists)
{
    EXPECT_EQ (&editor.getLookAndFeel(), &editor.getDefaultLookAndFeel());
    EXPECT_NE (dynamic_cast<DefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    {
        TestEditor second (plugin);
        EXPECT_NE (dynamic_cast<DefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
    // Destroying the second editor must not take the default away while the first still lives. The
    // next test shows that destroying the last one does.
    EXPECT_NE (dynamic_cast<DefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr)
        << "another editor still exists";
}

TEST (EditorLookAndFeel, JucesDefaultIsGivenBackWhenTheLastEditorGoes)
{
    EditorFixture fixture;
    {
        TestEditor editor (fixture.plugin);
        EXPECT_NE (dynamic_cast<DefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
    // With no editor left, JUCE's default is no longer a DefaultLookAndFeel.
    EXPECT_EQ (dynamic_cast<DefaultLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (EditorBaseTest, StartsHiddenAtEightHundredBySixHundredWithItsTooltipWindow)
{
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    EXPECT_FALSE (editor.getTooltipWindow().isOpaque());
    EXPECT_EQ (editor.getTooltipWindow().getParentComponent(), &editor);
}

TEST_F (EditorBaseTest, HostDisplayUpdatesFollowThePresetKindsAndTheQualities)
{
    using R = juce::Range<int>;
    // Kind 0 covers indices 0 to 9 and 20 to 29, kind 29 covers 5 to 7, and kind 30 covers 25
    // alone; each range's end is excluded.
    plugin.setPresetKind ({ R (0, 10), R (20, 30) }, -1, 0, "1");
    plugin.setPresetKind ({ R (5, 8) }, -1, 29, "1");
    plugin.setPresetKind ({ R (25, 26) }, -1, 30, "1");

    struct Case
    {
        int index;
        int updates;
    };
    // Each expected count is the number of kinds whose ranges contain the index, or one for the
    // two quality parameters. For example, index 6 lies in kind 0's 0 to 10 and kind 29's 5 to 8,
    // giving 2.
    const Case cases[] = {
        { 2, 1 },       // kind 0
        { 6, 2 },       // kinds 0 and 29
        { 25, 2 },      // kinds 0 and 30
        { 12, 0 },      // between the ranges of kind 0
        { 30, 0 },      // the end of a range is outside
        { 100009, 1 },  // real-time quality
        { 100010, 1 },  // offline quality
    };
    for (const auto& c : cases)
    {
        auto* parameter = parameterAt (c.index);
        ASSERT_NE (parameter, nullptr) << c.index;
        displayUpdates = 0;
        editor.handleParameterChange (*parameter);
        EXPECT_EQ (displayUpdates, c.updates) << c.index;
    }

    // Under any of the three Ableton Live host types, the same changes must send no update at all.
    for (const auto live : { juce::PluginHostType::AbletonLive6, juce::PluginHostType::AbletonLive11,
                             juce::PluginHostType::AbletonLiveGeneric })
    {
        editor.setHostType (live);
        displayUpdates = 0;
        for (const auto& c : cases)
            editor.handleParameterChange (*parameterAt (c.index));
        EXPECT_EQ (displayUpdates, 0) << "Live gets no display update";
    }
}

TEST_F (EditorBaseTest, AParameterChangeReachesTheEditorOnTheMessageThread)
{
    plugin.setPresetKind ({ juce::Range<int> (0, 10) }, -1, 0, "1");
    auto* parameter = parameterAt (2);
    // The value is moved to the far side of 0.5 so that it changes whatever it started at.
    parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.1f : 0.9f, true);
    // Nothing is counted until the message loop runs. Index 2 lies in kind 0, so exactly one
    // update follows.
    EXPECT_EQ (displayUpdates, 0) << "asynchronous";
    TestSupport::pumpMessages();
    EXPECT_EQ (displayUpdates, 1);
}

TEST_F (EditorBaseTest, TheAboutParameterOpensTheAboutWindowAndGoesBackOff)
{
    // Large enough for the 950 by 320 window to be centred inside.
    editor.setSize (1200, 800);
    auto* about = parameterAt (100002);
    ASSERT_NE (about, nullptr);
    // Turning the parameter on is the whole request. The window appears, and the parameter is
    // switched off again, only after the message queue is pumped.
    about->setBoolValue (true, true);
    TestSupport::pumpMessages();

    EXPECT_FALSE (about->getBoolValue()) << "the editor switches it off again";
    auto* window = editor.getAboutWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (editor.contains (window));
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getParentComponent(), &editor);
    EXPECT_EQ (window->getWidth(), 950);
    EXPECT_EQ (window->getHeight(), 320);
    EXPECT_EQ (window->getBounds().getCentre(), editor.getLocalBounds().getCentre()) << "centred";

    window->setVisible (false); // its close button does this
    TestSupport::pumpMessages();
    EXPECT_EQ (editor.getAboutWindow(), nullptr) << "the editor deletes it once the stack closed it";
}

TEST_F (EditorBaseTest, TheAboutWindowAreaIsScaledOntoTheSkin)
{
    // At scale 1.5 the window is laid out in skin units and enlarged by its transform, so its own
    // width is the on-screen 950 divided by the scale.
    ScaledGUI::getInstance().scale = 1.5f;
    editor.setSize (1800, 900);
    editor.showAboutWindow();
    auto* window = editor.getAboutWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getWidth(), 634) << "950 / 1.5, rounded outward";
    EXPECT_FLOAT_EQ (window->getTransform().mat00, 1.5f);
}

//==================================================================================================
// Gestures on widgets

TEST_F (EditorBaseTest, WithoutAPanelGesturesOnWidgetsAreIgnored)
{
    // The widget is added straight to the editor with no panel installed, so shift-click,
    // right-click and double-click must all change nothing.
    BoundWidget widget (floatParameter());
    widget.setBounds (10, 10, 50, 50);
    editor.addAndMakeVisible (widget);
    editor.mouseDown (eventFor (widget, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    editor.mouseDown (eventFor (widget, juce::ModifierKeys::rightButtonModifier));
    editor.mouseDoubleClick (eventFor (widget, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_TRUE (editor.reverted.empty());
    EXPECT_EQ (editor.getParameterInfo(), nullptr);
}

TEST_F (EditorBaseTest, ShiftClickRevertsEvenWhereDoubleClickMayNot)
{
    // The revert rules: a double-click reverts only when the widget allows it, a shift-click
    // reverts always, and a plain press never does.
    auto& panel = editor.installPanel (800, 600);
    auto* parameter = floatParameter();
    BoundWidget widget (parameter);
    widget.setBounds (100, 100, 40, 40);
    panel.addAndMakeVisible (widget);

    struct Case
    {
        bool allowsRevert;
        bool shift;
        bool doubleClick;
        bool reverted;
    };
    // The columns are allowsRevert, shift, doubleClick and the expected revert. The fourth row
    // shows a shift-click reverting a widget that forbids double-click reverts.
    const Case cases[] = {
        { true, false, true, true },
        { false, false, true, false },
        { true, true, false, true },
        { false, true, false, true },
        { true, false, false, false }, // a plain press shows the value instead
    };
    for (const auto& c : cases)
    {
        widget.allowsRevert = c.allowsRevert;
        editor.reverted.clear();
        const auto mods = juce::ModifierKeys::leftButtonModifier | (c.shift ? juce::ModifierKeys::shiftModifier : 0);
        if (c.doubleClick)
            editor.mouseDoubleClick (eventFor (widget, mods, 2));
        else
            editor.mouseDown (eventFor (widget, mods));
        EXPECT_EQ (! editor.reverted.empty(), c.reverted) << c.allowsRevert << c.shift << c.doubleClick;
        if (! editor.reverted.empty())
        {
            // The revert must name the widget's own parameter.
            EXPECT_EQ (editor.reverted.front(), parameter->getIndex());
        }
    }
}

TEST_F (EditorBaseTest, APressOnAFloatWidgetPreparesItsValueTooltip)
{
    auto& panel = editor.installPanel (800, 600);
    auto* parameter = floatParameter();
    BoundWidget widget (parameter);
    widget.setBounds (100, 100, 40, 40);
    panel.addAndMakeVisible (widget);

    // A plain left press on a float widget creates the value tooltip for that widget's parameter.
    editor.mouseDown (eventFor (widget, juce::ModifierKeys::leftButtonModifier));
    auto* tooltip = editor.getValueTooltip();
    ASSERT_NE (tooltip, nullptr);
    EXPECT_EQ (tooltip->getFirstParameter(), parameter);

    // The gesture's end closes it and the editor lets it go.
    parameter->beginChangeGesture();
    // Each step is followed by pumping, because parameter changes reach the editor through the
    // message queue, as the asynchronous test shows.
    parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.2f : 0.8f, true);
    TestSupport::pumpMessages();
    parameter->endChangeGesture();
    TestSupport::pumpMessages();
    EXPECT_EQ (editor.getValueTooltip(), nullptr);

    // A string parameter of its own, bound to a second widget, gets no value tooltip from the same
    // press.
    StringParameter text (5001, "Info", "x");
    BoundWidget textWidget (&text);
    textWidget.setBounds (200, 100, 40, 40);
    panel.addAndMakeVisible (textWidget);
    editor.mouseDown (eventFor (textWidget, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (editor.getValueTooltip(), nullptr) << "a text parameter shows no value tooltip";
}

TEST_F (EditorBaseTest, RightClickOpensThePopupBesideTheWidgetUnlessItShowsNothingNew)
{
    auto& panel = editor.installPanel (800, 600);
    // Two different candidates, so the popup for the second widget has to replace the first's.
    auto* first = floatParameter (0);
    auto* second = floatParameter (1);
    ASSERT_NE (second, nullptr);
    BoundWidget left (first), nearEdge (second);
    left.setBounds (100, 200, 40, 40);
    // Spanning 700 to 740 in the 800 wide panel, this widget leaves no room for the popup on its
    // right.
    nearEdge.setBounds (700, 200, 40, 40);
    panel.addAndMakeVisible (left);
    panel.addAndMakeVisible (nearEdge);
    StringParameter text (5001, "Info", "x");
    BoundWidget textWidget (&text);
    textWidget.setBounds (300, 300, 40, 40);
    panel.addAndMakeVisible (textWidget);

    editor.mouseDown (eventFor (textWidget, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (editor.getParameterInfo(), nullptr) << "a text parameter has no popup";

    editor.mouseDown (eventFor (left, juce::ModifierKeys::rightButtonModifier));
    auto* popup = editor.getParameterInfo();
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (editor.contains (popup));
    EXPECT_EQ (popup->getFirstParameter(), first);
    // The popup opens 5 px right of the widget, at 140 + 5 = 145, and is centred vertically on it.
    EXPECT_EQ (popup->getX(), left.getRight() + 5) << "to the widget's right";
    EXPECT_EQ (popup->getBounds().getCentreY(), left.getBounds().getCentreY());

    editor.mouseDown (eventFor (left, juce::ModifierKeys::rightButtonModifier));
    // Right-clicking the same widget again keeps the very same popup object rather than making a
    // new one.
    EXPECT_EQ (editor.getParameterInfo(), popup) << "the popup already shows that parameter";

    editor.mouseDown (eventFor (nearEdge, juce::ModifierKeys::rightButtonModifier));
    popup = editor.getParameterInfo();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getFirstParameter(), second);
    // Flipped to the left, the popup's right edge sits at 700 − 5 = 695.
    EXPECT_EQ (popup->getRight(), nearEdge.getX() - 5) << "at the panel's right edge it flips to the left";

    // Once told that the popup closed, the editor drops it.
    editor.parameterInfoClosed (popup);
    EXPECT_EQ (editor.getParameterInfo(), nullptr);
}

TEST_F (EditorBaseTest, ThePopupIsScaledAndAPendingLearnIsCancelled)
{
    // Scale 2 must reach the popup as its transform.
    ScaledGUI::getInstance().scale = 2.0f;
    auto& panel = editor.installPanel (800, 600);
    BoundWidget widget (floatParameter());
    widget.setBounds (100, 200, 40, 40);
    panel.addAndMakeVisible (widget);
    // With no widget to place it beside, showParameterInfo shows nothing.
    editor.showParameterInfo (*floatParameter (1), nullptr);
    EXPECT_EQ (editor.getParameterInfo(), nullptr) << "no widget, no popup";

    // A MIDI learn started for a third parameter must be cancelled when a popup opens.
    plugin.getMidiControlMap().startLearn (floatParameter (2));
    editor.showParameterInfo (*floatParameter(), &widget);
    ASSERT_NE (editor.getParameterInfo(), nullptr);
    EXPECT_FLOAT_EQ (editor.getParameterInfo()->getTransform().mat00, 2.0f);
    EXPECT_EQ (plugin.getMidiControlMap().getLearnTarget(), nullptr);
}

TEST_F (EditorBaseTest, DestroyingTheEditorWithItsWindowsOpenIsOrderly)
{
    // Held in a unique_ptr so it can be destroyed mid-test while its About window and popup are
    // open and after a settings-menu result has been handled.
    auto editorToGo = std::make_unique<TestEditor> (plugin);
    auto& panel = editorToGo->installPanel (800, 600);
    BoundWidget widget (floatParameter());
    widget.setBounds (100, 200, 40, 40);
    panel.addAndMakeVisible (widget);
    editorToGo->showAboutWindow();
    editorToGo->showParameterInfo (*floatParameter(), &widget);
    editorToGo->handleSettingsMenuResult (210);
    // Taken out of the panel before the editor and its panel go, because the widget outlives them
    // on the test's stack.
    panel.removeChildComponent (&widget);
    editorToGo.reset();
    auto* parameter = floatParameter();
    // A change made after destruction, then pumped: any listener the editor left registered would
    // be reached here.
    parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.1f : 0.9f, true);
    TestSupport::pumpMessages(); // no listener of a deleted editor is called
    SUCCEED();
}
