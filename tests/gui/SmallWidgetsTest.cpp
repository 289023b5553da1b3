/*
 * Unit tests for small widgets built alone, without an editor: the colour text field with its
 * picker, the text button with an icon, the check box, buttons bound to a BoolParameter, the
 * recolourable icon and the horizontal line. Rendering checks draw a widget into an image and
 * compare the bounds of the pixels a predicate picks. Checks on bound widgets pump the message
 * loop so that queued parameter changes reach the widget. Each test that sets a DefaultLookAndFeel
 * clears it again before the look-and-feel goes out of scope.
 */
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "gui/CheckBox.h"
#include "gui/ColourEditor.h"
#include "gui/DefaultLookAndFeel.h"
#include "gui/GuiIcons.h"
#include "gui/HorizontalLine.h"
#include "gui/Icon.h"
#include "gui/TextButtonWithIcon.h"
#include "parameters/BoolParameter.h"
#include "support/MessagePump.h"

#include <thread>

namespace
{
/** Types text into the field as the user would (through its input filter). */
void type (juce::TextEditor& editor, const juce::String& text) { editor.insertTextAtCaret (text); }

// Counts every parameterChanged call it gets as a sync listener, so a test can tell whether a
// widget sent a value back.
struct CountingSync : Parameter::Listener
{
    void parameterChanged (Parameter*) override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (ColourEditor, ReturnReadsTheDigitsPaddedAndEscapeRestores)
{
    ColourEditor editor ("colour");
    // The 100-wide editor splits into a 79-wide input, a one-pixel gap and a 20 by 20 button at x
    // 80.
    EXPECT_EQ (editor.getWidth(), 100);
    EXPECT_EQ (editor.getInput().getBounds(), juce::Rectangle<int> (0, 0, 79, 20));
    EXPECT_EQ (editor.getButton().getBounds(), juce::Rectangle<int> (80, 0, 20, 20));
    EXPECT_EQ (editor.getInput().getTextToShowWhenEmpty(), "AARRBBGG");

    // Typed digits are padded on the right, so ff read on Return becomes 0xff000000, shown as
    // FF000000.
    type (editor.getInput(), "ff");
    editor.textEditorReturnKeyPressed (editor.getInput());
    EXPECT_EQ (editor.getCurrentColour(), 0xff000000u) << "opaque black";
    EXPECT_EQ (editor.getInput().getText(), "FF000000");

    // Text set directly is dropped by Escape, which shows the current colour again.
    editor.getInput().setText ("12");
    editor.textEditorEscapeKeyPressed (editor.getInput());
    EXPECT_EQ (editor.getInput().getText(), "FF000000") << "Escape shows the current colour again";

    // An empty field on focus loss gives colour 0, which shows as empty text with the AARRBBGG
    // placeholder.
    editor.getInput().clear();
    editor.textEditorFocusLost (editor.getInput());
    EXPECT_EQ (editor.getCurrentColour(), 0u);
    EXPECT_EQ (editor.getInput().getText(), "") << "colour 0 shows the placeholder";
}

TEST (ColourEditor, PastedTextKeepsAtMostEightDigitsInUpperCase)
{
    ColourEditor editor ("colour");
    // The input filter keeps only hex digits and upper-cases them, stopping at eight: a1, b2, c3
    // and d4 survive as A1B2C3D4 and the rest is dropped.
    type (editor.getInput(), "#a1-b2 c3zz d4E5f6 77");
    EXPECT_EQ (editor.getInput().getText(), "A1B2C3D4");
    type (editor.getInput(), "9");
    EXPECT_EQ (editor.getInput().getText(), "A1B2C3D4") << "a ninth digit is refused";
}

TEST (ColourEditor, ListenersHearRealChangesOnly)
{
    ColourEditor editor ("colour");
    struct Listener : ColourEditor::Listener
    {
        void colourEditorChanged (ColourEditor*) override { ++calls; }
        int calls = 0;
    } listener;
    editor.addListener (&listener);
    // Setting the same colour twice notifies once.
    editor.setCurrentColour (0x80ff0000);
    editor.setCurrentColour (0x80ff0000);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_EQ (editor.getColourText(), "80FF0000");
    // Colours set in code are padded on the left, so 0x12 reads as 00000012.
    editor.setCurrentColour (0x00000012);
    EXPECT_EQ (editor.getColourText(), "00000012") << "padded to eight digits";
    editor.removeListener (&listener);
}

TEST (ColourEditor, PickerStartsGreyForColourZeroAndKeepsAnAlpha)
{
    // The picker is a parentless call-out: a desktop window.
    for (const auto& [colour, start] : { std::pair { 0x00000000u, 0xff808080u }, { 0x80ff0000u, 0x80ff0000u } })
    {
        // The host window is on the desktop because the picker opens as a parentless call-out.
        juce::Component window;
        window.setBounds (100, 100, 300, 200);
        ColourEditor editor ("colour");
        window.addAndMakeVisible (editor);
        window.addToDesktop (0);
        window.setVisible (true);
        editor.setCurrentColour (colour);
        auto* picker = editor.openPicker();
        ASSERT_NE (picker, nullptr);
        EXPECT_EQ (picker->getCurrentColour().getARGB(), start);
        EXPECT_EQ (picker->getName(), "background");
        EXPECT_EQ (picker->getWidth(), 300);
        EXPECT_EQ (picker->getHeight(), 400);

        // The synchronous change message brings the picker's colour into the editor at once, alpha
        // 0x40 included.
        picker->setCurrentColour (juce::Colour (0x4000ff00));
        picker->sendSynchronousChangeMessage();
        EXPECT_EQ (editor.getCurrentColour(), 0x4000ff00u) << "the picker shows alpha, so it is kept";
        // Pumping, dismissing the CallOutBox if one is found and pumping again removes it before
        // the window and editor are destroyed at the end of the iteration.
        TestSupport::pumpMessages (30);
        if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
        TestSupport::pumpMessages (30);
    }
}

TEST (TextButtonWithIcon, IconSitsLeftOrRight)
{
    DefaultLookAndFeel lookAndFeel;
    // Side 0 puts the 15-pixel icon at x 8; side 1 puts it at 100 - 21 = 79, which leaves 6 pixels
    // to the right edge.
    for (const auto& [side, x] : { std::pair { 0, 8 }, { 1, 100 - 21 } })
    {
        TextButtonWithIcon button ("Factory");
        button.setLookAndFeel (&lookAndFeel);
        button.iconSide = side;
        // The bounds are checked after setSize, so the icon is placed for the 100 by 20 size.
        button.setIcon (*GuiIcons::goUp());
        button.setSize (100, 20);
        EXPECT_EQ (button.getIconBounds(), juce::Rectangle<int> (x, 2, 15, 15)) << side;
        ASSERT_NE (button.getCurrentIcon(), nullptr);
        EXPECT_TRUE (button.getCurrentIcon()->isVisible());
        button.setLookAndFeel (nullptr);
    }
}

TEST (TextButtonWithIcon, WidthToFitAddsFortyFour)
{
    DefaultLookAndFeel lookAndFeel;
    TextButtonWithIcon button ("Presets");
    button.setLookAndFeel (&lookAndFeel);
    button.setTopLeftPosition (7, 9);
    button.changeWidthToFitText();
    // The expected width is the text width in the look-and-feel's font for height 20, rounded up,
    // plus 44; a 50.3-pixel text gives 51 + 44 = 95, with the position kept.
    const auto text = (int) std::ceil (lookAndFeel.getTextButtonFont (button, 20).getStringWidthFloat ("Presets"));
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (7, 9, text + 44, 20));
    button.setLookAndFeel (nullptr);
}

TEST (TextButtonWithIcon, IconsFollowTheStateAndTheTextColours)
{
    DefaultLookAndFeel lookAndFeel;
    TextButtonWithIcon button ("Pinned");
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff112233));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff445566));
    button.setIcon (*GuiIcons::goUp());
    button.setSize (60, 20);
    // Off, on and disabled-on each give a different icon object, yet only one is a child at a
    // time.
    auto* off = button.getCurrentIcon();
    button.setToggleState (true, juce::dontSendNotification);
    auto* on = button.getCurrentIcon();
    EXPECT_NE (off, on);
    button.setEnabled (false);
    auto* disabledOn = button.getCurrentIcon();
    EXPECT_NE (disabledOn, on);
    EXPECT_EQ (button.getNumChildComponents(), 1) << "one icon shown at a time";

    const auto image = GuiTest::render (20, 20, [&] (juce::Graphics& g)
    {
        disabledOn->drawWithin (g, { 0.0f, 0.0f, 20.0f, 20.0f }, juce::RectanglePlacement::centred, 1.0f);
    });
    // An alpha of 120 to 130 is about half of 255, and red and blue within 3 of 0x44 and 0x66
    // match the on text colour.
    const auto halfOn = [] (juce::Colour c)
    {
        return c.getAlpha() >= 120 && c.getAlpha() <= 130 && std::abs (c.getRed() - 0x44) <= 3 && std::abs (c.getBlue() - 0x66) <= 3;
    };
    EXPECT_FALSE (GuiTest::boundsOfPixels (image, halfOn).isEmpty())
        << "the disabled on icon has the on colour at half alpha";
    button.setLookAndFeel (nullptr);
}

TEST (CheckBox, BoxAndTickAreCentred)
{
    DefaultLookAndFeel lookAndFeel;
    CheckBox box ("");
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (40, 20);
    box.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (box.getTick().isVisible());

    const auto image = GuiTest::render (box);
    // The 20 by 20 box is centred in the 40-wide check box, starting at x 10.
    EXPECT_EQ (GuiTest::boundsOfPixels (image, GuiTest::isPainted), juce::Rectangle<int> (10, 0, 20, 20)) << "the box";
    const auto tick = GuiTest::boundsOfPixels (image, GuiTest::isDark);
    // The tick stays inside a 12 by 12 square set 4 pixels in from the box's corner, and fills at
    // least 10 of its width.
    EXPECT_TRUE (juce::Rectangle<int> (14, 4, 12, 12).contains (tick)) << tick.toString();
    EXPECT_GE (tick.getWidth(), 10) << "the tick fills its 12 x 12 square";

    box.setEnabled (false);
    EXPECT_NEAR (box.getTick().getAlpha(), 0.5f, 0.005f);
    box.setToggleState (false, juce::dontSendNotification);
    EXPECT_FALSE (box.getTick().isVisible());
    box.setLookAndFeel (nullptr);
}

TEST (CheckBox, BoundItFollowsWithoutResendingAndAClickSetsWithNotification)
{
    BoolParameter parameter (1, "Switch", "false");
    CountingSync sync;
    parameter.addSyncListener (&sync);
    CheckBox box ("Switch");
    ASSERT_TRUE (box.addParameter (&parameter));

    // The set with notification reaches the sync listener once.
    parameter.setBoolValue (true, true);
    EXPECT_EQ (sync.changes, 1);
    // After pumping, the box shows the new value without setting it back, so the count stays at 1.
    TestSupport::pumpMessages();
    EXPECT_TRUE (box.getToggleState()) << "follows the parameter";
    EXPECT_EQ (sync.changes, 1) << "without sending it back";

    // A click toggles the box and writes false to the parameter with notification, which makes two
    // changes.
    box.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_FALSE (box.getToggleState());
    EXPECT_FALSE (parameter.getBoolValue());
    EXPECT_EQ (sync.changes, 2) << "the click set it with notification";
    parameter.removeSyncListener (&sync);
}

TEST (BoundButtons, AHoverBeforeTheHostChangeArrivesKeepsTheHostValue)
{
    // The host sets the parameter from another thread; the mouse passes over the widget before
    // the message loop delivers the change. Nothing but a click may write the parameter.
    BoolParameter parameter (1, "Switch", "false");
    CheckBox box ("Switch");
    TextButtonWithIcon button ("Switch");
    button.setClickingTogglesState (true);
    ASSERT_TRUE (box.addParameter (&parameter));
    ASSERT_TRUE (button.addParameter (&parameter));

    // Joining the thread means the value is set before the hover while its change message is still
    // queued.
    std::thread host ([&] { parameter.setBoolValue (true, true); });
    host.join();
    for (juce::Button* widget : { static_cast<juce::Button*> (&box), static_cast<juce::Button*> (&button) })
    {
        // Hover state changes with the stale off toggle must not write it to the parameter.
        widget->setState (juce::Button::buttonOver);
        widget->setState (juce::Button::buttonNormal);
    }
    EXPECT_TRUE (parameter.getBoolValue()) << "the stale toggle state was not written";
    TestSupport::pumpMessages();
    EXPECT_TRUE (box.getToggleState());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (parameter.getBoolValue());

    // The click on the icon button toggles its true state and so writes false.
    button.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_FALSE (parameter.getBoolValue()) << "a click on the icon button writes";
}

TEST (Icon, RecoloursFromTheColourItHas)
{
    Icon icon (GuiIcons::midi(), juce::Colour (0xff00ff00));
    icon.setSize (32, 32);
    // Renders the icon and reports whether any pixel has exactly that ARGB value.
    const auto drawnIn = [&] (juce::uint32 argb)
    {
        const auto image = GuiTest::render (icon);
        return ! GuiTest::boundsOfPixels (image, [argb] (juce::Colour c) { return c.getARGB() == argb; }).isEmpty();
    };
    EXPECT_TRUE (drawnIn (0xff00ff00));
    // After a colour change the old colour must be gone from the image.
    icon.setColour (juce::Colour (0xffff0000));
    EXPECT_TRUE (drawnIn (0xffff0000));
    EXPECT_FALSE (drawnIn (0xff00ff00));
    // A new drawable is drawn in the stored red.
    icon.setDrawable (GuiIcons::dial().get());
    EXPECT_TRUE (drawnIn (0xffff0000)) << "a new drawable takes the stored colour";
    icon.setDrawable (nullptr);
    EXPECT_EQ (icon.getDrawable(), nullptr);
}

TEST (HorizontalLine, DrawsOneLineInsideItsInsets)
{
    HorizontalLine line;
    line.setSize (100, 11);
    // In a 100 by 11 line the one-pixel line sits on row 5, the middle row, spanning x 5 to 95
    // with a 5-pixel inset on each side.
    EXPECT_EQ (GuiTest::boundsOfPixels (GuiTest::render (line), GuiTest::isPainted), juce::Rectangle<int> (5, 5, 90, 1));
}
