/*
 * Tests the parameter popup (ParameterInfo), the value tooltip and the host automation list
 * against a real product whose data folders are under a temporary root. PluginFixture sets the
 * product up and picks up to three automatable parameters, which the tests assign to MIDI
 * controllers and host slots. The first popup tests call buttonClicked or onClick directly.
 * PopupOnTheDesktop shows the editor in a real window and drives it with XTest pointer and key
 * events, syncing with the X server and pumping messages after each step so every event has been
 * handled before anything is checked. Tooltip and host list tests change values or assignments,
 * pump messages, and then check placement, size and entry order.
 */
#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "GuiTestHelpers.h"
#include "core/BasePlugin.h"
#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"
#include "gui/HostAutomationWindow.h"
#include "gui/ParameterInfo.h"
#include "gui/ParameterTooltip.h"
#include "parameters/BoolParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"
#include "support/MessagePump.h"
#include "support/XEventDelivery.h"
#include "support/XTestGestures.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

#include <functional>
#include <initializer_list>
#include <thread>
#include <typeinfo>
#include <vector>

namespace
{
/** The product with its data folders under a temporary root, set up so its host slots exist. */
struct PluginFixture : ::testing::Test
{
    // The data roots are set before setUp so that everything setUp writes lands under the
    // temporary folder.
    PluginFixture()
    {
        plugin.setUserDataRoot (root);
        plugin.setCommonDataRoot (root.getChildFile ("common"));
        plugin.setUp();
        // Collects at most three automatable parameters in manager order. Tests that index
        // automatable[1] or [2] rely on the product having at least three.
        for (int i = 0; i < manager().getNumParameters() && automatable.size() < 3; ++i)
            if (auto* parameter = manager().getParameterAt (i); parameter != nullptr && parameter->isAutomatable())
                automatable.push_back (parameter);
    }
    // Deletes the temporary root with everything the product wrote below it.
    ~PluginFixture() override { root.deleteRecursively(); }
    ParameterManager& manager() { return plugin.getParameterManager(); }

    // getNonexistentChildFile picks a name not yet present under the temporary directory, so each
    // fixture gets its own folder.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tamborel-gui", {}, false);
    Tamborel plugin;
    std::vector<Parameter*> automatable;
};

// Counts resize and close notifications, so tests can check how often the popup reported each.
struct PopupListener : ParameterInfo::Listener
{
    void parameterInfoResized (ParameterInfo*) override { ++resized; }
    void parameterInfoClosed (ParameterInfo*) override { ++closed; }
    int resized = 0, closed = 0;
};

// handleController runs on a thread of its own, as controllers arrive from the audio thread. join
// waits for it, so the map has taken the controller before the test goes on.
void sendController (MidiControlMap& map, int controller)
{
    std::thread audio ([&] { map.handleController (juce::MidiMessage::controllerEvent (1, controller, 64)); });
    audio.join();
}

/** Turns the message loop until the label reads the text (the 50 ms learn timer refreshes it),
    as long as a loaded machine needs. */
bool waitForLabel (const juce::Label& label, const juce::String& text)
{
    // Returns whether the label reached the text before pumpMessagesUntil gave up.
    return TestSupport::pumpMessagesUntil ([&] { return label.getText() == text; });
}
} // namespace

using ParameterInfoTest = PluginFixture;

// Clear removes the controller from the map at once and swaps Learn for OK and Cancel. Cancel puts
// controller 7 back and keeps the popup open. Clear followed by OK keeps the removal and closes
// the popup.
TEST_F (ParameterInfoTest, ClearCancelAndOkOnAController)
{
    auto& map = plugin.getMidiControlMap();
    auto* parameter = automatable[0];
    map.assign (parameter, 7);
    ParameterInfo popup (plugin, *parameter, true);
    PopupListener listener;
    popup.addListener (&listener);
    // The duplicate add is expected to be ignored: one close notification, not two.
    popup.addListener (&listener);
    EXPECT_EQ (popup.getControllerLabel().getText(), "#7");
    EXPECT_EQ (popup.getWidth(), 214);

    popup.buttonClicked (&popup.getClearButton());
    EXPECT_EQ (popup.getControllerLabel().getText(), "# ---");
    EXPECT_EQ (map.findController (parameter), -1);
    EXPECT_TRUE (popup.getOkButton().isVisible());
    EXPECT_TRUE (popup.getCancelButton().isVisible());
    EXPECT_FALSE (popup.getLearnButton().isVisible());
    EXPECT_FALSE (popup.getExpandButton().isEnabled());

    popup.buttonClicked (&popup.getCancelButton());
    EXPECT_EQ (map.findController (parameter), 7);
    EXPECT_EQ (popup.getControllerLabel().getText(), "#7");
    EXPECT_EQ (listener.closed, 0) << "Cancel keeps the popup open";

    popup.buttonClicked (&popup.getClearButton());
    popup.buttonClicked (&popup.getOkButton());
    EXPECT_EQ (map.findController (parameter), -1);
    EXPECT_EQ (listener.closed, 1) << "told once although added twice";
    EXPECT_EQ (popup.getClearButton().getX(), 103);
}

// Learning starts once, targets the shown parameter and colours the MIDI icon with palette entry
// 4. Controllers sent from another thread show up after the timer refreshes the label. OK keeps
// the last one, 22, and leaves 21 unassigned. The icon returns to 0xff000000, which is light
// palette entry 0.
TEST_F (ParameterInfoTest, LearnFollowsControllersFromTheAudioThread)
{
    auto& map = plugin.getMidiControlMap();
    auto* parameter = automatable[0];
    int started = 0, ended = 0;
    map.onLearnStarted = [&] { ++started; };
    map.onLearnEnded = [&] { ++ended; };
    ParameterInfo popup (plugin, *parameter, true);
    PopupListener listener;
    popup.addListener (&listener);

    popup.buttonClicked (&popup.getLearnButton());
    EXPECT_EQ (started, 1);
    EXPECT_EQ (map.getLearnTarget(), parameter);
    EXPECT_EQ (popup.getMidiIcon().getColour(), juce::SharedResourcePointer<GlobalGuiTheme>()->colours[4]);

    sendController (map, 21);
    // Each wait checks that the label followed the newest controller; the current text is printed
    // on failure.
    EXPECT_TRUE (waitForLabel (popup.getControllerLabel(), "#21")) << popup.getControllerLabel().getText();
    sendController (map, 22);
    EXPECT_TRUE (waitForLabel (popup.getControllerLabel(), "#22")) << popup.getControllerLabel().getText();

    popup.buttonClicked (&popup.getOkButton());
    EXPECT_EQ (map.findController (parameter), 22);
    // Only the last learned controller stays: 21 was let go when 22 came in.
    EXPECT_EQ (map.getParameterForController (21), nullptr);
    EXPECT_FALSE (map.isLearning());
    EXPECT_EQ (ended, 1);
    EXPECT_EQ (popup.getMidiIcon().getColour(), juce::Colour (0xff000000));
    EXPECT_EQ (listener.closed, 1);
}

// Collapsed, the controller label sits beside the MIDI icon and Learn is hidden. Expanding adds 62
// to the height, tells listeners once so the popup can be placed again, and moves the label to x
// 8, across both columns.
TEST_F (ParameterInfoTest, ExpandingAddsSixtyTwoAndAsksToBePlacedAgain)
{
    ParameterInfo popup (plugin, *automatable[0], false);
    PopupListener listener;
    popup.addListener (&listener);
    EXPECT_FALSE (popup.isExpanded());
    EXPECT_FALSE (popup.getLearnButton().isShowing());
    EXPECT_EQ (popup.getControllerLabel().getY(), popup.getMidiIcon().getY()) << "beside the MIDI icon";
    EXPECT_GT (popup.getControllerLabel().getX(), popup.getMidiIcon().getRight());
    const auto collapsed = popup.getHeight();

    // buttonClicked is called directly, so the toggle state that a real click would flip is set
    // first without a notification.
    popup.getExpandButton().setToggleState (true, juce::dontSendNotification);
    popup.buttonClicked (&popup.getExpandButton());
    EXPECT_EQ (popup.getHeight(), collapsed + 62);
    EXPECT_EQ (listener.resized, 1);
    EXPECT_TRUE (popup.getLearnButton().isVisible());
    EXPECT_TRUE (popup.isExpanded());
    EXPECT_EQ (popup.getControllerLabel().getX(), 8) << "over both columns";
}

// With slots 0 and 1 taken, the switch takes slot 2, which the label shows as 3 (shown numbers
// start at 1). The slot row adds 18 plus 6 to the height. Switching off frees the slot and empties
// the label.
TEST_F (ParameterInfoTest, HostSwitchTakesTheFirstFreeSlot)
{
    plugin.assignHostSlot (0, automatable[1], false);
    plugin.assignHostSlot (1, automatable[2], false);
    ParameterInfo popup (plugin, *automatable[0], false);
    ASSERT_TRUE (popup.isHostAutomationAvailable());
    auto* hostSwitch = popup.getHostAutomationSwitch();
    ASSERT_NE (hostSwitch, nullptr);
    EXPECT_FALSE (hostSwitch->getToggleState());
    const auto before = popup.getHeight();

    hostSwitch->setToggleState (true, juce::dontSendNotification);
    hostSwitch->onClick();
    EXPECT_EQ (plugin.findHostSlot (automatable[0]), 2);
    EXPECT_EQ (popup.getSlotLabel().getText(), "Host Parameter Slot: 3");
    EXPECT_EQ (popup.getHeight(), before + 18 + 6);

    hostSwitch->setToggleState (false, juce::dontSendNotification);
    hostSwitch->onClick();
    EXPECT_EQ (plugin.findHostSlot (automatable[0]), -1);
    EXPECT_EQ (popup.getSlotLabel().getText(), "");
}

TEST_F (ParameterInfoTest, WithAllSlotsTakenTheSwitchGoesBackOff)
{
    // Fill all 512 slots with automatable parameters other than the one shown (extra switches
    // where the product has fewer).
    for (int i = 0; i < BasePlugin::numHostSlots; ++i)
    {
        auto extra = std::make_unique<BoolParameter> (200000 + i, "Extra " + juce::String (i), "false");
        extra->setAutomatable (true);
        manager().addParameter (std::move (extra));
    }
    int slot = 0;
    // Fills slots 0 to numHostSlots-1 in manager order and skips the parameter the popup shows, so
    // that one cannot be in a slot.
    for (int i = 0; i < manager().getNumParameters() && slot < BasePlugin::numHostSlots; ++i)
        if (auto* parameter = manager().getParameterAt (i); parameter != automatable[0] && parameter->isAutomatable())
            plugin.assignHostSlot (slot++, parameter, false);
    ASSERT_EQ (slot, BasePlugin::numHostSlots) << "the product has enough automatable parameters";

    ParameterInfo popup (plugin, *automatable[0], false);
    auto* hostSwitch = popup.getHostAutomationSwitch();
    ASSERT_NE (hostSwitch, nullptr);
    hostSwitch->setToggleState (true, juce::dontSendNotification);
    // onClick runs with no slot free: the switch is expected to clear itself and the label to stay
    // empty.
    hostSwitch->onClick();
    EXPECT_EQ (plugin.findHostSlot (automatable[0]), -1);
    EXPECT_FALSE (hostSwitch->getToggleState()) << "no slot was free: the switch does not claim one";
    EXPECT_EQ (popup.getSlotLabel().getText(), "");
}

// The parameter at presetPreviousIndex is a momentary action, so its popup has neither a value row
// nor a host part. A string parameter's value row shows its lines joined by commas and changes
// when the value does.
TEST_F (ParameterInfoTest, ValueRowAndItsText)
{
    BoolParameter previous (ParameterManager::presetPreviousIndex, "Previous Preset", "false");
    ParameterInfo action (plugin, previous, false);
    EXPECT_FALSE (action.getValueLabel().isVisible()) << "a momentary action has no value row";
    EXPECT_EQ (action.getHostAutomationSwitch(), nullptr) << "not automatable: no host part";

    // Both "\n" and "\r\n" are line breaks here: the text is expected as "first,second,third".
    StringParameter text (5000, "Notes", "first\nsecond\r\nthird");
    ParameterInfo shown (plugin, text, false);
    EXPECT_TRUE (shown.getValueLabel().isVisible());
    EXPECT_EQ (shown.getValueLabel().getText(), "first,second,third");
    // The two popups differ only by the value row and the host part. The value row's 25 plus 6 is
    // the whole difference, since a StringParameter with a fresh id has no host part either.
    EXPECT_EQ (action.getHeight() + 25 + 6, shown.getHeight()) << "the value row";

    // The label updates through the message loop, so the pump must run before the check.
    text.setFromText ("new\nvalue", true);
    TestSupport::pumpMessages();
    EXPECT_EQ (shown.getValueLabel().getText(), "new,value");
}

//==============================================================================
namespace
{
/** The framework's editor alone in its window on the test display, as a plug-in host shows it
    (nothing in the window wants the keys of its own), with one widget bound to an automatable
    parameter whose popup a right-click opens. Pointer and keys are the display's own (XTest). */
struct PopupOnTheDesktop : PluginFixture
{
    // Takes the first parameter that is automatable, can be MIDI controlled and is its own
    // assignable parameter. The widget bound to it sits at 100,200 in an 800 by 600 panel, and the
    // editor goes on the desktop as a host window.
    PopupOnTheDesktop()
    {
        for (int i = 0; i < manager().getNumParameters() && shown == nullptr; ++i)
            if (auto* parameter = manager().getParameterAt (i); parameter != nullptr && parameter->isAutomatable()
                                                                && manager().canBeMidiControlled (parameter)
                                                                && manager().getAssignableParameter (parameter) == parameter)
                shown = parameter;
        auto& panel = editor.installPanel (800, 600);
        widget = std::make_unique<EditorTests::BoundWidget> (shown);
        widget->setBounds (100, 200, 60, 60);
        panel.addAndMakeVisible (*widget);
        editor.addToDesktop (0);
        editor.setVisible (true);
        TestSupport::pumpMessages();
    }

    // The widget goes first, then the window leaves the desktop. The pump lets any messages still
    // queued for it run before the members are destroyed.
    ~PopupOnTheDesktop() override
    {
        widget.reset();
        editor.removeFromDesktop();
        TestSupport::pumpMessages();
    }

    /** A right-click on the widget, as a user asks for its popup; the popup once it shows. */
    ParameterInfo* openPopup()
    {
        // A real right-click at the widget's centre through the display's pointer.
        TestSupport::rightClickOn (pointer, *widget, widget->getLocalBounds().getCentre());
        // Waits until the editor holds a popup that is showing, with a limit of 10000.
        TestSupport::pumpMessagesUntil ([this] { return editor.getParameterInfo() != nullptr && editor.getParameterInfo()->isShowing(); },
                                        10000);
        // The window takes the display's focus from the click: that arrives after the popup opened.
        TestSupport::pumpMessagesUntil ([this] { return editor.getPeer() != nullptr && editor.getPeer()->isFocused(); }, 10000);
        // The sync makes sure every X event has reached the process, and the pump lets JUCE handle
        // all of them.
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        return editor.getParameterInfo();
    }

    /** A key of the display's keyboard, handled when this returns. */
    void press (const char* keyName, bool withShift = false)
    {
        EXPECT_TRUE (keyboard.press (keyName, false, withShift)) << keyName;
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
    }

    /** Who holds the keys, for a failure's message. */
    static juce::String focusedName()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr)
            return "nothing";
        // Falls back to the type name for components that have no name.
        return focused->getName().isNotEmpty() ? focused->getName() : juce::String (typeid (*focused).name());
    }

    void leftClickOn (juce::Component& component)
    {
        TestSupport::leftClickOn (pointer, component, component.getLocalBounds().getCentre());
        TestSupport::pumpMessages();
    }

    // -1 while the shown parameter is in no host slot.
    int slot() { return plugin.findHostSlot (shown); }

    /** A left click on an empty spot of the editor, as a user who worked in the window before;
        true once the window holds the display's keys. */
    bool clickIntoTheWindow()
    {
        // A click on the editor's centre, which is taken to be an empty spot of the panel.
        leftClickOn (editor);
        const auto focused = TestSupport::pumpMessagesUntil ([this] { return editor.getPeer() != nullptr && editor.getPeer()->isFocused(); },
                                                             10000);
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        return focused;
    }

    EditorTests::TestEditor editor { plugin };
    Parameter* shown = nullptr;
    std::unique_ptr<EditorTests::BoundWidget> widget;
    XTestPointer pointer;
    XTestKeyboard keyboard;
};
} // namespace

// Return and Space pressed right after the popup opens never take a host slot, however the window
// or the popup got the keys. A parameter already in slot 4 is not taken out by them either.
TEST_F (PopupOnTheDesktop, KeysPressedRightAfterOpeningNeverSwitchHostAutomation)
{
    ASSERT_NE (shown, nullptr);
    ASSERT_TRUE (pointer.isAvailable() && keyboard.isAvailable());
    ASSERT_EQ (slot(), -1);
    // The window starts without the keys. The cases marked windowHadTheKeys click into it first,
    // and the others get the keys from the right-click.
    ASSERT_FALSE (editor.getPeer()->isFocused()) << "the window starts without the keys: the first click gives them";

    // Whatever gave the window or the popup the keys, Return and Space that follow assign nothing.
    struct Case
    {
        const char* what;
        std::function<void (ParameterInfo&)> then;
        bool windowHadTheKeys = false; // a click into the window before the popup opened
    };
    const Case cases[] = {
        { "the popup just opened", nullptr },
        { "a click on the popup's name", [this] (ParameterInfo& popup) { leftClickOn (popup.getNameText()); } },
        { "a click on the popup's controller row", [this] (ParameterInfo& popup) { leftClickOn (popup.getControllerLabel()); } },
        { "the popup just opened in a window that had the keys", nullptr, true },
        { "a click on the popup's caret", [this] (ParameterInfo& popup) { leftClickOn (popup.getExpandButton()); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (c.windowHadTheKeys)
        {
            ASSERT_TRUE (clickIntoTheWindow());
        }
        auto* popup = openPopup();
        ASSERT_NE (popup, nullptr);
        ASSERT_NE (popup->getHostAutomationSwitch(), nullptr);
        if (c.then)
            c.then (*popup);
        // Three presses, each followed by a check, so the failure message names the key that took
        // a slot.
        for (const auto* key : { "Return", "space", "Return" })
        {
            press (key);
            EXPECT_EQ (slot(), -1) << "a host slot is taken after " << key;
        }
        ASSERT_EQ (editor.getParameterInfo(), popup) << "the popup stays open";
        EXPECT_FALSE (popup->getHostAutomationSwitch()->getToggleState());
        EXPECT_EQ (popup->getSlotLabel().getText(), "");
        // Closes through the editor's listener method, and the pump finishes the close before the
        // next case opens a new popup.
        editor.parameterInfoClosed (popup);
        TestSupport::pumpMessages();
    }

    // A parameter already in a slot is not taken out by them either.
    plugin.assignHostSlot (4, shown, false);
    auto* popup = openPopup();
    ASSERT_NE (popup, nullptr);
    leftClickOn (popup->getNameText());
    for (const auto* key : { "Return", "space" })
    {
        press (key);
        EXPECT_EQ (slot(), 4) << "the host slot changed after " << key;
    }
    EXPECT_TRUE (popup->getHostAutomationSwitch()->getToggleState());
}

// A pointer click on the switch toggles it. After Tab has moved the keys there, Return toggles it
// the same way.
TEST_F (PopupOnTheDesktop, TheSwitchActsWhenClickedOrWhenTheKeysAreMovedToIt)
{
    ASSERT_NE (shown, nullptr);
    ASSERT_TRUE (pointer.isAvailable() && keyboard.isAvailable());
    auto* popup = openPopup();
    ASSERT_NE (popup, nullptr);
    auto* hostSwitch = popup->getHostAutomationSwitch();
    ASSERT_NE (hostSwitch, nullptr);

    leftClickOn (*hostSwitch);
    // Slot 0, because the fixture starts with every slot free.
    EXPECT_EQ (slot(), 0) << "a click takes the first free slot";
    EXPECT_TRUE (hostSwitch->getToggleState());
    leftClickOn (*hostSwitch);
    EXPECT_EQ (slot(), -1) << "a second click frees it";
    EXPECT_FALSE (hostSwitch->getToggleState());
    editor.parameterInfoClosed (popup);
    TestSupport::pumpMessages();

    // With the keys in the popup, Tab moves them to the switch; Return then presses it, as it
    // presses any button that has the keys.
    popup = openPopup();
    ASSERT_NE (popup, nullptr);
    hostSwitch = popup->getHostAutomationSwitch();
    leftClickOn (popup->getNameText());
    press ("Tab");
    EXPECT_TRUE (hostSwitch->hasKeyboardFocus (false)) << "Tab reaches the switch";
    press ("Return");
    EXPECT_EQ (slot(), 0);
    EXPECT_TRUE (hostSwitch->getToggleState());
    press ("Return");
    EXPECT_EQ (slot(), -1);
    EXPECT_FALSE (hostSwitch->getToggleState());
}

namespace
{
/** Pixels of the control, painted as it is now, within 40 of the colour on each channel. */
int pixelsOfColour (juce::Component& control, juce::Colour colour)
{
    // A snapshot of the control with its children. A pixel counts when its alpha is above 0xc0 and
    // each channel is within 40 of the colour's. For a colour of (200,100,50), (230,80,90) counts
    // but (245,100,50) does not.
    const auto image = control.createComponentSnapshot (control.getLocalBounds(), true, 1.0f);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (c.getAlpha() > 0xc0 && std::abs (c.getRed() - colour.getRed()) <= 40
                && std::abs (c.getGreen() - colour.getGreen()) <= 40 && std::abs (c.getBlue() - colour.getBlue()) <= 40)
                ++count;
        }
    return count;
}
} // namespace

// Across twelve cases, Tab or Shift+Tab lands the keys on the switch and draws an accent ring.
// Return then takes slot 0, shown as 1, and the keys stay on the switch. Space does nothing and a
// second Return frees the slot. A click toggles the switch without moving the keys.
TEST_F (PopupOnTheDesktop, TabReachesTheSwitchVisiblyAndReturnSwitchesItOnce)
{
    ASSERT_NE (shown, nullptr);
    ASSERT_TRUE (pointer.isAvailable() && keyboard.isAvailable());
    // The accent is entry 5 of the shared palette, in whatever scheme it currently holds.
    const auto accent = juce::SharedResourcePointer<GlobalGuiTheme>()->colours[5];

    struct Case
    {
        bool windowHadTheKeys; // a click into the window before the popup opened
        bool expanded;
        int tabs;
        bool backwards; // Shift+Tab
    };
    // The switch is the one control Tab reaches, whichever way and however often it goes round,
    // whether the MIDI buttons show or not.
    std::vector<Case> cases;
    // Two window states times two expand states times three Tab patterns: one forward, three
    // forward or two backward. Each pattern is expected to end on the switch.
    for (const auto windowHadTheKeys : { false, true })
        for (const auto expanded : { false, true })
            for (const auto& [tabs, backwards] : { std::pair (1, false), std::pair (3, false), std::pair (2, true) })
                cases.push_back ({ windowHadTheKeys, expanded, tabs, backwards });

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.expanded ? juce::String ("expanded, ") : juce::String ("collapsed, "))
                      + (c.backwards ? "Shift+Tab x" : "Tab x") + juce::String (c.tabs)
                      + (c.windowHadTheKeys ? ", the window had the keys" : ", the right-click gave the window the keys"));
        ASSERT_EQ (slot(), -1);
        if (c.windowHadTheKeys)
        {
            ASSERT_TRUE (clickIntoTheWindow());
        }
        auto* popup = openPopup();
        ASSERT_NE (popup, nullptr);
        // The caret is clicked only when the popup opens in the other expand state than the case
        // needs.
        if (popup->isExpanded() != c.expanded)
        {
            leftClickOn (popup->getExpandButton());
            ASSERT_EQ (popup->isExpanded(), c.expanded);
        }
        auto* hostSwitch = popup->getHostAutomationSwitch();
        ASSERT_NE (hostSwitch, nullptr);
        // A baseline count before Tab. The focus mark is judged by at least 20 more accent pixels
        // after it.
        const auto accentBefore = pixelsOfColour (*hostSwitch, accent);

        // The presses are queued first, then one sync and one pump handle them all before the
        // focus is checked.
        for (int i = 0; i < c.tabs; ++i)
            EXPECT_TRUE (keyboard.press ("Tab", false, c.backwards));
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        EXPECT_TRUE (hostSwitch->hasKeyboardFocus (false)) << "focused: " << focusedName();
        // The mark: a ring in the scheme's accent colour that the switch does not show unfocused.
        const auto accentAfter = pixelsOfColour (*hostSwitch, accent);
        EXPECT_GE (accentAfter - accentBefore, 20) << "focus mark pixels: " << accentBefore << " before, " << accentAfter << " after";

        press ("Return");
        EXPECT_EQ (slot(), 0) << "Return switched host automation on";
        EXPECT_TRUE (hostSwitch->getToggleState());
        EXPECT_EQ (popup->getSlotLabel().getText(), "Host Parameter Slot: 1");
        ASSERT_EQ (editor.getParameterInfo(), popup) << "the popup stays open";
        EXPECT_TRUE (hostSwitch->hasKeyboardFocus (false)) << "the keys stay on the switch";

        // Once: Space does nothing, the next Return switches it off again.
        press ("space");
        EXPECT_EQ (slot(), 0) << "after Space";
        press ("Return");
        EXPECT_EQ (slot(), -1) << "a second Return switched it off";
        EXPECT_FALSE (hostSwitch->getToggleState());

        editor.parameterInfoClosed (popup);
        TestSupport::pumpMessages();
        // Frees the slot, so the next case starts from -1 as its first assertion requires.
        plugin.removeFromHostSlot (shown);
    }

    // A click presses the switch but leaves the keys where they were: Return after it presses
    // nothing, until Tab brings the keys to the switch.
    auto* popup = openPopup();
    ASSERT_NE (popup, nullptr);
    auto* hostSwitch = popup->getHostAutomationSwitch();
    leftClickOn (*hostSwitch);
    EXPECT_EQ (slot(), 0);
    // The click toggled the switch but left the keys elsewhere, so the next Return presses
    // nothing.
    EXPECT_FALSE (hostSwitch->hasKeyboardFocus (false));
    press ("Return");
    EXPECT_EQ (slot(), 0) << "Return after the click";
    press ("Tab");
    press ("Return");
    EXPECT_EQ (slot(), -1) << "Return once Tab reached the switch";
}

// In the expanded, learning and collapsed states, Tab and Shift+Tab only ever reach the host
// switch. A popup without a switch keeps the keys itself and never passes them to a button of the
// window behind.
TEST_F (PopupOnTheDesktop, TabNeverGivesTheKeysToTheTextButtonsOrTheCaret)
{
    ASSERT_NE (shown, nullptr);
    ASSERT_TRUE (pointer.isAvailable() && keyboard.isAvailable());
    ASSERT_TRUE (clickIntoTheWindow());
    auto* popup = openPopup();
    ASSERT_NE (popup, nullptr);
    ASSERT_NE (popup->getHostAutomationSwitch(), nullptr);
    if (! popup->isExpanded())
        leftClickOn (popup->getExpandButton());
    ASSERT_TRUE (popup->isExpanded());

    // True when any of the four text buttons or the caret holds the keys.
    const auto aTextButtonOrTheCaretHasTheKeys = [popup] {
        for (auto* control : std::initializer_list<juce::Component*> { &popup->getLearnButton(), &popup->getClearButton(),
                                                                       &popup->getOkButton(), &popup->getCancelButton(),
                                                                       &popup->getExpandButton() })
            if (control->hasKeyboardFocus (false))
                return true;
        return false;
    };
    // Learn and Clear showing, then OK and Cancel (learning, the caret disabled), then collapsed.
    const std::pair<const char*, std::function<void()>> states[] = {
        { "expanded", nullptr },
        { "learning", [&] { leftClickOn (popup->getLearnButton()); ASSERT_TRUE (plugin.getMidiControlMap().isLearning()); } },
        { "collapsed", [&] {
              leftClickOn (popup->getCancelButton());
              ASSERT_FALSE (plugin.getMidiControlMap().isLearning());
              leftClickOn (popup->getExpandButton());
              ASSERT_FALSE (popup->isExpanded());
          } },
    };
    // The states are entered cumulatively in order: learning starts from the expanded popup, and
    // collapsed first cancels learning and then clicks the caret.
    for (const auto& [what, enter] : states)
    {
        SCOPED_TRACE (what);
        if (enter)
            enter();
        // Five Tab presses forward and five backward, each checked separately.
        for (const auto backwards : { false, true })
            for (int i = 1; i <= 5; ++i)
            {
                press ("Tab", backwards);
                EXPECT_FALSE (aTextButtonOrTheCaretHasTheKeys()) << (backwards ? "Shift+Tab x" : "Tab x") << i << ", focused: " << focusedName();
                EXPECT_TRUE (popup->getHostAutomationSwitch()->hasKeyboardFocus (false))
                    << (backwards ? "Shift+Tab x" : "Tab x") << i << ", focused: " << focusedName();
            }
    }
    EXPECT_EQ (slot(), -1) << "Tab alone switched nothing";
    editor.parameterInfoClosed (popup);
    TestSupport::pumpMessages();

    // A popup without the switch has nothing for Tab: the keys stay on the popup, whichever way,
    // and never go on to a control of the window behind it.
    juce::TextButton behind ("Behind");
    behind.setBounds (500, 450, 80, 25);
    widget->getParentComponent()->addAndMakeVisible (behind);
    BoolParameter action (ParameterManager::presetPreviousIndex, "Previous Preset", "false");
    // Opened through the editor directly for a parameter that has no host part, and anchored to
    // the widget.
    editor.showParameterInfo (action, widget.get());
    TestSupport::pumpMessages();
    auto* plain = editor.getParameterInfo();
    ASSERT_NE (plain, nullptr);
    ASSERT_EQ (plain->getHostAutomationSwitch(), nullptr);
    ASSERT_TRUE (plain->hasKeyboardFocus (false)) << "focused: " << focusedName();
    for (const auto backwards : { false, true })
        for (int i = 1; i <= 2; ++i)
        {
            press ("Tab", backwards);
            EXPECT_TRUE (plain->hasKeyboardFocus (false)) << (backwards ? "Shift+Tab x" : "Tab x") << i << ", focused: " << focusedName();
        }
    EXPECT_FALSE (behind.hasKeyboardFocus (false));
    editor.parameterInfoClosed (plain);
    TestSupport::pumpMessages();
}

//==============================================================================
namespace
{
// The editor is neither on the desktop nor painted. The widget sits at 300,200, away from every
// edge of the 800 by 600 editor.
struct TooltipFixture : PluginFixture
{
    TooltipFixture()
    {
        editor.setBounds (0, 0, 800, 600);
        widget.setBounds (300, 200, 60, 60);
        editor.addAndMakeVisible (widget);
    }
    BasePluginEditor editor { plugin };
    juce::Component widget;
};
} // namespace

using ParameterTooltipTest = TooltipFixture;

// A press alone shows nothing. The first value change inside the gesture adds the tooltip to the
// editor, its bottom on the widget's top and centred on it horizontally, showing the display text.
// Ending the gesture removes it and calls onClose once.
TEST_F (ParameterTooltipTest, ShowsFromTheFirstChangeAboveTheWidgetAndGoesOnRelease)
{
    auto* parameter = automatable[0];
    ParameterTooltip tooltip (editor, *parameter, widget);
    int closes = 0;
    tooltip.onClose = [&] { ++closes; };
    EXPECT_FALSE (editor.contains (&tooltip)) << "a press without a change shows nothing";

    parameter->beginChangeGesture();
    // The new value is chosen on the other side of 0.5, so the value surely changes: from 0.7, for
    // example, it goes to 0.2.
    parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.2f : 0.8f, true);
    TestSupport::pumpMessages();
    ASSERT_TRUE (editor.contains (&tooltip));
    EXPECT_EQ (tooltip.getBottom(), widget.getY()) << "above the widget";
    EXPECT_EQ (tooltip.getX() + tooltip.getWidth() / 2, widget.getX() + widget.getWidth() / 2);
    EXPECT_EQ (tooltip.getText().getText(), parameter->getDisplayText());

    parameter->endChangeGesture();
    TestSupport::pumpMessages();
    EXPECT_FALSE (editor.contains (&tooltip));
    EXPECT_EQ (closes, 1);
}

// Destroying the widget takes the tooltip out of the editor and calls onClose once. Later value
// changes do not bring it back.
TEST_F (ParameterTooltipTest, GoesWithItsWidget)
{
    auto* parameter = automatable[0];
    auto own = std::make_unique<juce::Component>();
    own->setBounds (100, 200, 40, 40);
    editor.addAndMakeVisible (*own);
    ParameterTooltip tooltip (editor, *parameter, *own);
    int closes = 0;
    tooltip.onClose = [&] { ++closes; };
    parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.2f : 0.8f, true);
    TestSupport::pumpMessages();
    ASSERT_TRUE (editor.contains (&tooltip));

    own.reset();    // another skin or size
    ASSERT_FALSE (editor.contains (&tooltip)) << "it left with its widget";
    EXPECT_EQ (closes, 1);
    parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.2f : 0.8f, true);
    TestSupport::pumpMessages();
    EXPECT_FALSE (editor.contains (&tooltip)) << "a later change shows nothing";
    EXPECT_EQ (closes, 1);
}

// The width is the widest line rounded up plus 31: ceil of the width of "a much longer second
// line", plus 31. Three lines make the height exceed two font heights. Empty text shrinks the
// tooltip to zero by zero.
TEST_F (ParameterTooltipTest, IsTheWidestLinePlusThirtyOneWide)
{
    StringParameter text (5001, "Info", "short\na much longer second line\nmid");
    ParameterTooltip tooltip (editor, text, widget);
    const auto& label = tooltip.getText();
    // The font the label is drawn with, at the label's own height. getLabelFont takes a non-const
    // Label, hence the const_cast.
    const auto font = tooltip.getLookAndFeel().getLabelFont (const_cast<MultiLineText&> (label)).withHeight (label.getFont().getHeight());
    EXPECT_EQ (tooltip.getWidth(), (int) std::ceil (font.getStringWidthFloat ("a much longer second line")) + 31);
    EXPECT_GT (tooltip.getHeight(), 2 * (int) font.getHeight());

    text.setFromText ({}, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (tooltip.getBounds().getWidth(), 0);
    EXPECT_EQ (tooltip.getBounds().getHeight(), 0);
}

// With the widget at y 4 there is no room above it, so the tooltip is expected at y 0, inside the
// editor and over the widget.
TEST_F (ParameterTooltipTest, NearTheTopItIsPushedDown)
{
    widget.setTopLeftPosition (300, 4);
    auto* parameter = automatable[0];
    ParameterTooltip tooltip (editor, *parameter, widget);
    parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.1f : 0.9f, true);
    TestSupport::pumpMessages();
    ASSERT_TRUE (editor.contains (&tooltip));
    EXPECT_EQ (tooltip.getY(), 0) << "inside the editor, over the widget";
    // Taken out of the editor before the tooltip goes out of scope.
    editor.removeWindow (&tooltip);
}

// mirrored swaps top with bottom and left with right, so topRight becomes bottomLeft, and it
// leaves centred unchanged.
TEST (ParameterTooltipPlacement, MirroredJustificationSwapsSides)
{
    using J = juce::Justification;
    EXPECT_EQ (ParameterTooltip::mirrored (J::centredTop).getFlags(), J::centredBottom);
    EXPECT_EQ (ParameterTooltip::mirrored (J::centredLeft).getFlags(), J::centredRight);
    EXPECT_EQ (ParameterTooltip::mirrored (J::topRight).getFlags(), J::bottomLeft);
    EXPECT_EQ (ParameterTooltip::mirrored (J::centred).getFlags(), J::centred);
}

//==============================================================================
using HostAutomationWindowTest = PluginFixture;

// Entries in host slots come first, ordered by slot: c in slot 0 is shown as 1, and a in slot 1 is
// shown as 2 with its controller 7. Controller-only entries such as b follow, with slot -1.
TEST_F (HostAutomationWindowTest, SlotsFirstByNumberThenControllers)
{
    auto* a = automatable[0];
    auto* b = automatable[1];
    auto* c = automatable[2];
    plugin.assignHostSlot (1, a, false);
    plugin.getMidiControlMap().assign (a, 7);
    plugin.getMidiControlMap().assign (b, 1);
    plugin.assignHostSlot (0, c, false);
    HostAutomationWindow window (plugin);
    const auto& entries = window.getEntries();
    ASSERT_EQ (entries.size(), 3);
    EXPECT_EQ (entries[0].name, c->getName());
    EXPECT_EQ (entries[0].slot, 1);
    EXPECT_EQ (entries[0].controller, -1);
    EXPECT_EQ (entries[1].name, a->getName());
    EXPECT_EQ (entries[1].slot, 2);
    EXPECT_EQ (entries[1].controller, 7);
    EXPECT_EQ (entries[2].name, b->getName());
    EXPECT_EQ (entries[2].slot, -1);
    EXPECT_EQ (entries[2].controller, 1);
}

// Controllers 0 to 44 go to the first 45 parameters, and the entries are expected in controller
// order. A 400-high viewport holds 20 rows per column, so 45 entries need 3 columns of 300, which
// is 900. At a height of 20 the row count falls to 1, giving 45 columns.
TEST_F (HostAutomationWindowTest, ColumnsOfTwentyRowsScrollSideways)
{
    int controller = 0;
    for (int i = 0; i < manager().getNumParameters() && controller < 45; ++i)
        if (auto* parameter = manager().getParameterAt (i))
            plugin.getMidiControlMap().assign (parameter, controller++);
    HostAutomationWindow window (plugin);
    EXPECT_EQ (window.getEntries().size(), 45);
    EXPECT_EQ (window.getEntries()[0].controller, 0);
    EXPECT_EQ (window.getEntries()[44].controller, 44);

    auto& container = window.getContainer();
    // Judging by the expected heights, the container keeps 5 of its 405 pixels outside the
    // viewport.
    container.setSize (500, 405); // a viewport 400 high
    EXPECT_EQ (container.getViewport().getHeight(), 400);
    EXPECT_EQ (container.getList().getWidth(), 900) << "20 rows per column, 3 columns";
    EXPECT_EQ (container.getList().getHeight(), 400);

    // Very small editors: at least one row per column, never a division by zero.
    container.setSize (500, 20);
    EXPECT_EQ (HostAutomationWindow::rowsPerColumn (container.getViewport().getHeight()), 1);
    EXPECT_EQ (container.getList().getWidth(), 45 * 300);
    // Paints the list at a height of 15 to check that a one-row layout still draws something.
    const auto image = GuiTest::render (container.getList().getWidth(), 15, [&] (juce::Graphics& g) { container.getList().paint (g); });
    EXPECT_FALSE (GuiTest::boundsOfPixels (image, GuiTest::isPainted).isEmpty());
}

// The editor less 50 on each side leaves the window 50 high, and the viewport under 20, so there
// is one row per column. The two entries then take 2 columns of 300.
TEST_F (HostAutomationWindowTest, AnEditorOfOneHundredFiftyPixelsStillListsItsEntries)
{
    plugin.getMidiControlMap().assign (automatable[0], 3);
    plugin.getMidiControlMap().assign (automatable[1], 4);
    BasePluginEditor editor (plugin);
    editor.setSize (400, 150);
    HostAutomationWindow window (plugin);
    window.setBounds (editor.getLocalBounds().reduced (50)); // the editor less 50 px on each side
    editor.addAndMakeVisible (window);
    EXPECT_LT (window.getContainer().getViewport().getHeight(), 20);
    EXPECT_EQ (window.getContainer().getList().getWidth(), 2 * 300);
    const auto image = GuiTest::render (window);
    EXPECT_FALSE (image.isNull());
}

// With no assignment there are no entries and the list is 0 wide.
TEST_F (HostAutomationWindowTest, NoAssignmentsGiveAnEmptyList)
{
    HostAutomationWindow window (plugin);
    window.setSize (400, 300);
    EXPECT_EQ (window.getEntries().size(), 0);
    EXPECT_EQ (window.getContainer().getList().getWidth(), 0);
}

// Without a host map there are no slot entries. The controllers are listed by number, 2 before 9,
// although 9 was assigned first.
TEST_F (HostAutomationWindowTest, WithoutAHostMapOnlyControllersAreListed)
{
    struct NoMap : Tamborel
    {
        bool usesHostAutomationMap() override { return false; }
    };
    NoMap other;
    other.getMidiControlMap().assign (other.getParameterManager().getParameterAt (5), 9);
    other.getMidiControlMap().assign (other.getParameterManager().getParameterAt (3), 2);
    HostAutomationWindow window (other);
    ASSERT_EQ (window.getEntries().size(), 2);
    EXPECT_EQ (window.getEntries()[0].controller, 2);
    EXPECT_EQ (window.getEntries()[1].controller, 9);
    EXPECT_EQ (window.getEntries()[0].slot, -1);
}
