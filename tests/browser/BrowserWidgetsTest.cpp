/*
 * Checks the browser's small widgets one at a time: the clickable label, the pane and activity
 * headers, the search box, the themed icon buttons and the tag button widths. Each test gives its
 * widget bounds so its layout runs, then drives it with synthetic mouse events from eventFor, with
 * triggerClick or with key presses. It pumps the message loop before checking callback counters,
 * so posted clicks have been delivered. Tests that read or switch the shared colour scheme hold a
 * SchemeGuard, which puts the Light scheme back when the test ends.
 */
#include "BrowserTestHelpers.h"

#include "browser/BrowserIcons.h"
#include "browser/ClickableLabel.h"
#include "browser/IconButton.h"
#include "browser/PaneBlockHeader.h"
#include "browser/SearchInput.h"
#include "browser/TagButtonLAF.h"

#include <gtest/gtest.h>

using namespace BrowserTests;

TEST (BrowserWidgetsTest, ClickableLabelReactsOnlyWhenClickableAndEnabled)
{
    BrowserTests::SchemeGuard scheme;
    // The label's text colour is compared with entry 0 of the theme at rest and with entry 5 while
    // it is hovered and reacting.
    const auto normal = scheme.theme->colours[0], accent = scheme.theme->colours[5];
    struct Case
    {
        bool clickable, enabled, parentEnabled, reacts;
    };
    // Only the first case reacts; each other case turns off just one of clickable, the label's own
    // enabled state or the parent's enabled state, so each condition is shown to block both hover
    // and click by itself.
    const Case cases[] = {
        { true, true, true, true }, { false, true, true, false }, { true, false, true, false }, { true, true, false, false },
    };
    for (const auto& c : cases)
    {
        juce::Component parent;
        ClickableLabel label ("Title");
        parent.addAndMakeVisible (label);
        label.setBounds (0, 0, 80, 20);
        int clicks = 0;
        label.onClick = [&clicks] { ++clicks; };
        label.clickable = c.clickable;
        label.setEnabled (c.enabled);
        parent.setEnabled (c.parentEnabled);

        EXPECT_EQ (label.getBorderSize().getTop(), 0);
        EXPECT_EQ (label.getBorderSize().getBottom(), 0);
        label.mouseEnter (eventFor (label, {}));
        EXPECT_EQ (label.findColour (juce::Label::textColourId), c.reacts ? accent : normal);
        // A right-button press is enough to fire onClick here, so the test does not depend on
        // which button is pressed.
        label.mouseDown (eventFor (label, right));
        EXPECT_EQ (clicks, c.reacts ? 1 : 0);
        label.mouseExit (eventFor (label, {}));
        // Exit restores the normal colour in every case, including those that never turned to the
        // accent.
        EXPECT_EQ (label.findColour (juce::Label::textColourId), normal);
    }
}

TEST (BrowserWidgetsTest, PaneBlockHeaderLaysOutItsArrowAndTitle)
{
    PaneBlockHeader header ("Sources");
    bool expanded = true;
    int expandedCalls = 0;
    header.onExpandedChanged = [&] (bool state) { expanded = state; ++expandedCalls; };
    header.setBounds (0, 0, 200, 24);

    EXPECT_EQ (header.arrow.getEdgeIndent(), 5);    // 24 x 0.225 = 5.4
    // The arrow is a square as tall as the header, shifted left by its edge indent; the title then
    // starts at the arrow's right edge, -5 + 24 = 19.
    EXPECT_EQ (header.arrow.getBounds(), juce::Rectangle<int> (-5, 0, 24, 24));
    EXPECT_EQ (header.title.getX(), 19);
    EXPECT_EQ (header.title.getHeight(), 20);
    EXPECT_TRUE (header.arrow.getToggleState());
    EXPECT_FALSE (header.arrow.getWantsKeyboardFocus());

    // triggerClick posts its click, so the queue is pumped before the callback's effect is read.
    header.arrow.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_FALSE (expanded);
    header.arrow.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_TRUE (expanded);
    // Two clicks gave two calls, so onExpandedChanged fires once per toggle, in both directions.
    EXPECT_EQ (expandedCalls, 2);

    int titleClicks = 0;
    header.onTitleClicked = [&titleClicks] { ++titleClicks; };
    header.title.clickable = true;
    header.title.mouseDown (eventFor (header.title, left));
    EXPECT_EQ (titleClicks, 1);
}

TEST (BrowserWidgetsTest, ActivityHeaderSwitchesItsTitleAndNotifiesOncePerClick)
{
    ActivityHeader header ("Filter");
    int changes = 0;
    header.onActivityChanged = [&changes] (ActivityHeader&) { ++changes; };
    header.setBounds (0, 0, 200, 20);

    EXPECT_TRUE (header.title.clickable);
    EXPECT_EQ (header.activityButton.getEdgeIndent(), 3);    // 20 x 0.15
    // The activity button is a height-sized square flush with the right edge, 200 - 20 = 180.
    EXPECT_EQ (header.activityButton.getBounds(), juce::Rectangle<int> (180, 0, 20, 20));

    header.activityButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_FALSE (header.activityButton.getToggleState());
    // Switching activity off also makes the title stop acting as a click target; switching it back
    // on restores it.
    EXPECT_FALSE (header.title.clickable);
    EXPECT_EQ (changes, 1);

    header.activityButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_TRUE (header.title.clickable);
    EXPECT_EQ (changes, 2);
}

TEST (BrowserWidgetsTest, SearchInputPlacesItsClearButtonAndClears)
{
    SearchInput search ("Find preset...");
    search.setBounds (0, 0, 200, 25);
    // The 17-pixel clear button leaves 4 pixels to the right edge (179 + 17 = 196) and is centred
    // vertically (4 + 17 + 4 = 25); the right border of 21 = 17 + 4 keeps text from running under
    // it.
    EXPECT_EQ (search.clearButton.getBounds(), juce::Rectangle<int> (179, 4, 17, 17));
    EXPECT_EQ (search.getBorder().getRight(), 21);
    EXPECT_EQ (search.getBorder().getLeft(), 4);
    EXPECT_EQ (search.getTextToShowWhenEmpty(), "Find preset...");
    EXPECT_FALSE (search.clearButton.isVisible());

    int changed = 0, done = 0;
    search.onSearchChanged = [&changed] { ++changed; };
    search.onSearchDone = [&done] { ++done; };

    // Escape in an empty box still tells both.
    search.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    TestSupport::pumpMessages();
    EXPECT_EQ (changed, 1);
    EXPECT_EQ (done, 1);

    // Typing counts as a change but not as done, and it is what makes the clear button appear.
    search.insertTextAtCaret ("kick");
    TestSupport::pumpMessages();
    EXPECT_EQ (changed, 2);
    EXPECT_TRUE (search.clearButton.isVisible());

    search.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    TestSupport::pumpMessages();
    EXPECT_EQ (done, 2);
    EXPECT_EQ (search.getText(), "kick");

    // Clearing counts as both a change and a done, unlike typing.
    search.clearButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (search.getText(), "");
    EXPECT_FALSE (search.clearButton.isVisible());
    EXPECT_EQ (changed, 3);
    EXPECT_EQ (done, 3);
    // Clearing is not undoable.
    search.undo();
    EXPECT_EQ (search.getText(), "");
}

// A scheme change recolours each icon from the colour it has, so every switch reaches it.
TEST (BrowserWidgetsTest, IconsFollowTheSchemeFromTheirLastColour)
{
    BrowserTests::SchemeGuard scheme;
    IconButton button (BrowserIcons::trash());
    button.setBounds (0, 0, 25, 25);
    EXPECT_EQ (button.getEdgeIndent(), 5);
    SearchInput search ("Find");
    search.setBounds (0, 0, 200, 25);

    // Counting pixels of exactly the expected colour proves the painted icon changed, not only the
    // stored colour; a count of zero for the other scheme's colour shows that no stale pixels
    // remain.
    const auto light = GlobalGuiTheme::lightPalette()[5], dark = GlobalGuiTheme::darkPalette()[5];
    const auto iconPixels = [] (juce::Component& c, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return countPixels (image, colour);
    };

    // The second round starts from Light, so each switch is checked again from the colour the
    // previous switch left behind.
    for (int round = 0; round < 2; ++round)
    {
        scheme.theme->setDarkScheme();
        button.sendLookAndFeelChange();
        search.sendLookAndFeelChange();
        EXPECT_EQ (button.getIconColour(), juce::Colour (dark));
        EXPECT_EQ (search.getIconColour(), juce::Colour (dark));
        EXPECT_GT (iconPixels (button, juce::Colour (dark)), 0);
        EXPECT_EQ (iconPixels (button, juce::Colour (light)), 0);
        search.clearButton.setVisible (true);
        EXPECT_GT (iconPixels (search.clearButton, juce::Colour (dark)), 0);

        scheme.theme->setLightScheme();
        button.sendLookAndFeelChange();
        search.sendLookAndFeelChange();
        EXPECT_EQ (button.getIconColour(), juce::Colour (light));
        EXPECT_GT (iconPixels (button, juce::Colour (light)), 0);
        EXPECT_EQ (iconPixels (button, juce::Colour (dark)), 0);
        EXPECT_GT (iconPixels (search.clearButton, juce::Colour (light)), 0);
        EXPECT_EQ (iconPixels (search.clearButton, juce::Colour (dark)), 0);
    }
}

TEST (BrowserWidgetsTest, TagButtonsFitTheirTextWithQuarterMargins)
{
    TagButtonLAF tagLaf;
    ContentBrowserLAF browserLaf;
    juce::TextButton button ("Techno");
    const int tagWidth = tagLaf.getTextButtonWidthToFitText (button, 16);
    const int browserWidth = browserLaf.getTextButtonWidthToFitText (button, 16);
    EXPECT_EQ (browserWidth - tagWidth, 8);    // margins 2 x 0.5 x 16 against 2 x 0.25 x 16
    // The tag width is the text's width rounded up, plus two quarter-height margins of 16 x 0.25 =
    // 4 each.
    EXPECT_EQ (tagWidth, (int) std::ceil (tagLaf.getTextButtonFont (button, 16).getStringWidthFloat ("Techno")) + 8);
}
