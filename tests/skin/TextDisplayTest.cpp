/*
 * Exercises TextDisplay and its subclass PresetNameDisplay as built from skin XML against the
 * fixture's parameters. Rendering checks draw the widget into an image and look for pixels of one
 * hue with isRed and isBlue. Mouse checks put the widget in a desktop Window and feed events
 * through its peer, so hover, press and release follow JUCE's real routing. PresetNameDisplay
 * reports commands to its listeners as bit values: 4 for a click on the text, 1 and 2 for the
 * previous and next arrows, and 8, 16, 32 and 64 for the menu entries Save, Init, Reload and Set
 * Name.
 */
#include "WidgetFixture.h"

#include "skin/PresetNameDisplay.h"
#include "support/MouseClicks.h"

using namespace WidgetTests;

namespace
{
struct TextDisplayTest : WidgetFixture
{
};

// These are loose hue tests, so antialiased glyph edges still count as long as a pixel is mostly
// that colour and not close to transparent.
bool isRed (juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 90 && c.getAlpha() > 100; }
bool isBlue (juce::Colour c) { return c.getBlue() > 180 && c.getRed() < 90 && c.getAlpha() > 100; }
} // namespace

TEST_F (TextDisplayTest, SizeAndParameterText)
{
    // Only w is given, so the size falls back to 150 by 30 while x and y still apply. The text
    // follows the Level parameter, and it updates once pending messages are pumped.
    auto display = build<TextDisplay> ("<TextDisplay x=\"3\" y=\"4\" w=\"80\" param=\"Level\"/>");
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (3, 4, 150, 30));
    EXPECT_EQ (display->getText(), level->getDisplayText());
    level->setNormalisedValue (0.25f, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (display->getText(), level->getDisplayText());
    // The default justification is 33, left (1) plus vertically centred (32). The default shadow
    // is 200 copies of the yen sign.
    EXPECT_EQ (display->justification.getFlags(), 33);
    EXPECT_EQ (display->shadow, juce::String::repeatedString (juce::String::charToString (0xa5), 200));

    // An empty shadow attribute clears the shadow instead of falling back to the default. With
    // both w and h present, the size is taken as given.
    auto sized = build<TextDisplay> ("<TextDisplay w=\"80\" h=\"20\" shadow=\"\" justification=\"centred\"/>");
    EXPECT_EQ (sized->getBounds(), juce::Rectangle<int> (0, 0, 80, 20));
    EXPECT_EQ (sized->shadow, "");
    EXPECT_EQ (sized->justification.getFlags(), 36);
}

TEST_F (TextDisplayTest, PlaceholderTextAndRepaints)
{
    auto display = build<TextDisplay> ("<TextDisplay w=\"200\" h=\"30\" placeholder=\"WWWW\" txtCol=\"ffff0000\"/>");
    // With empty text the placeholder is drawn in the text colour. Setting "i" replaces it with a
    // narrower red area, and clearing the text brings the wider placeholder back.
    EXPECT_FALSE (GuiTest::boundsOfPixels (GuiTest::render (*display), isRed).isEmpty()) << "the placeholder in the text colour";
    display->setText ("i");
    const auto narrow = GuiTest::boundsOfPixels (GuiTest::render (*display), isRed);
    display->setText ("");
    const auto wide = GuiTest::boundsOfPixels (GuiTest::render (*display), isRed);
    EXPECT_LT (narrow.getWidth(), wide.getWidth());

    // Setting the same text twice repaints only once, because the second call finds nothing
    // changed.
    const auto before = display->getTextRepaints();
    display->setText ("same");
    display->setText ("same");
    EXPECT_EQ (display->getTextRepaints(), before + 1);
}

TEST_F (TextDisplayTest, TheShadowNeedsItsColour)
{
    // With a transparent text colour and no shdCol, a shadow string alone paints no pixel at all.
    auto withoutColour = build<TextDisplay> ("<TextDisplay w=\"100\" h=\"30\" shadow=\"8888\" txtCol=\"0\"/>");
    EXPECT_TRUE (GuiTest::boundsOfPixels (GuiTest::render (*withoutColour), GuiTest::isPainted).isEmpty());

    // The text is transparent and only shdCol is set, so every blue pixel comes from the default
    // shadow string.
    auto yen = build<TextDisplay> ("<TextDisplay w=\"100\" h=\"30\" shdCol=\"ff0000ff\" txtCol=\"0\"/>");
    const auto drawn = GuiTest::boundsOfPixels (GuiTest::render (*yen), isBlue);
    ASSERT_FALSE (drawn.isEmpty());
    EXPECT_GE (drawn.getRight(), 95) << "200 yen signs run to the edge, clipped";

    // The background fills the centre, but its corners are rounded, which leaves the corner pixel
    // partly transparent.
    auto background = build<TextDisplay> ("<TextDisplay w=\"100\" h=\"30\" bkgCol=\"ff0000ff\"/>");
    const auto image = GuiTest::render (*background);
    EXPECT_TRUE (isBlue (image.getPixelAt (50, 15)));
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255) << "rounded corners";
}

TEST_F (TextDisplayTest, TooltipWhenTruncated)
{
    auto display = build<TextDisplay> ("<TextDisplay w=\"100\" h=\"30\"/>");
    display->showsTooltipWhenTruncated = true;
    // Grows a row of W characters while one more would still fit within 100 pixels. fitting
    // therefore ends as the longest such row, and it shows whole with no tooltip.
    auto fitting = juce::String ("W");
    while (std::ceil (display->font.getStringWidthFloat (fitting + "W")) <= 100.0f)
        fitting << "W";
    display->setText (fitting);
    EXPECT_EQ (display->getTooltip(), "");
    // Shrinking the display to one pixel under the rounded-up text width truncates the text. The
    // test calls updateTooltip after setSize and before reading the tooltip.
    display->setSize ((int) std::ceil (display->font.getStringWidthFloat (fitting)) - 1, 30);
    display->updateTooltip();
    EXPECT_EQ (display->getTooltip(), fitting) << "one pixel too narrow";
}

TEST_F (TextDisplayTest, FontsFromTheSkin)
{
    // A font element's height replaces the default. With no face given, the font uses JUCE's
    // default typeface.
    auto plain = build<TextDisplay> ("<TextDisplay><font height=\"20\"/></TextDisplay>");
    EXPECT_FLOAT_EQ (plain->font.getHeight(), 20.0f);
    EXPECT_EQ (plain->font.getTypefaceName(), juce::Font().getTypefaceName()) << "no \"Tahoma\" entry: the default face";
    auto kerned = build<TextDisplay> ("<TextDisplay><font kerning=\"0.1\"/></TextDisplay>");
    EXPECT_FLOAT_EQ (kerned->font.getExtraKerningFactor(), 0.1f);
    // A font element without a height keeps a height of 13 and changes only the kerning. With no
    // font element at all, the display keeps Tahoma and no extra kerning.
    EXPECT_FLOAT_EQ (kerned->font.getHeight(), 13.0f);
    auto untouched = build<TextDisplay> ("<TextDisplay/>");
    EXPECT_EQ (untouched->font.getTypefaceName(), "Tahoma");
    EXPECT_FLOAT_EQ (untouched->font.getExtraKerningFactor(), 0.0f);
}

//==================================================================================================
namespace
{
// Records each command as the listener's name followed by the command number. The list is shared
// between listeners so the order of calls can be checked.
struct Commands : PresetNameDisplay::Listener
{
    void presetNameCommand (PresetNameDisplay*, int command) override { received.add (juce::String (name) + juce::String (command)); }
    const char* name = "";
    juce::StringArray& received;
    Commands (const char* n, juce::StringArray& r) : name (n), received (r) {}
};
} // namespace

TEST_F (TextDisplayTest, PresetNameLayout)
{
    auto display = build<PresetNameDisplay> ("<PresetNameDisplay w=\"200\" h=\"30\" showPrevNext=\"1\" param=\"Kit Name\"/>");
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getText(), "Init");
    ASSERT_NE (display->getPreviousButton(), nullptr);
    // The next arrow sits at the right edge, 25 by 25: x = 200 - 25 = 175, and y = 2 within the
    // 30-pixel height. The previous arrow sits 2 pixels further left, at 175 - 25 - 2 = 148.
    EXPECT_EQ (display->getNextButton()->getBounds(), juce::Rectangle<int> (175, 2, 25, 25));
    EXPECT_EQ (display->getPreviousButton()->getBounds(), juce::Rectangle<int> (148, 2, 25, 25));
    EXPECT_FALSE (display->getPreviousButton()->isVisible());
    // While the arrows are hidden the text area spans the whole 200 pixels. Once the previous
    // arrow shows, the text area narrows.
    EXPECT_FLOAT_EQ (display->getTextArea().getWidth(), 200.0f);
    display->getPreviousButton()->setVisible (true);
    EXPECT_FLOAT_EQ (display->getTextArea().getWidth(), 141.75f);
    // Commands 1, 2 and 4 are enabled by default (7). Enabling 255 keeps only the seven known
    // bits, giving 127.
    EXPECT_EQ (display->getEnabledCommands(), 7);
    display->enableCommands (255);
    EXPECT_EQ (display->getEnabledCommands(), 127);

    // A float parameter is not bound, and without showPrevNext no arrow buttons exist.
    auto refused = build<PresetNameDisplay> ("<PresetNameDisplay param=\"Level\"/>");
    EXPECT_EQ (refused->getNumParameters(), 0) << "only a text parameter";
    EXPECT_EQ (refused->getPreviousButton(), nullptr);
}

TEST_F (TextDisplayTest, PresetNameClicksAndArrows)
{
    auto display = build<PresetNameDisplay> ("<PresetNameDisplay x=\"0\" y=\"0\" w=\"200\" h=\"30\" showPrevNext=\"true\"/>");
    juce::StringArray received;
    Commands first ("L1:", received), second ("L2:", received);
    display->addListener (&first);
    display->addListener (&second);
    // second is added twice but reports only once, so duplicate adds are ignored. Listeners are
    // called in reverse order of adding.
    display->addListener (&second);
    Window window (*display);

    const auto t = juce::Time::currentTimeMillis() + 20000;
    // A move comes first, so the display sees the pointer arrive and shows its arrows before the
    // press.
    mouse (window.top, { 50, 15 }, {}, t);
    EXPECT_TRUE (display->getNextButton()->isVisible()) << "shown while the mouse is over the display";
    mouse (window.top, { 50, 15 }, juce::ModifierKeys::leftButtonModifier, t + 10);
    EXPECT_EQ (received, juce::StringArray ({ "L2:4", "L1:4" })) << "sent on the press, the last added first";
    mouse (window.top, { 50, 15 }, {}, t + 20);

    received.clear();
    // x = 160 lies inside the previous arrow, which spans 148 to 173.
    mouse (window.top, { 160, 15 }, {}, t + 1000);
    EXPECT_TRUE (display->getPreviousButton()->isVisible()) << "still shown over an arrow";
    mouse (window.top, { 160, 15 }, juce::ModifierKeys::leftButtonModifier, t + 1010);
    mouse (window.top, { 160, 15 }, {}, t + 1020);
    EXPECT_EQ (received, juce::StringArray ({ "L2:1", "L1:1" })) << "the previous arrow, not browse";

    // Moving outside the display hides the arrows again.
    mouse (window.top, { 150, 150 }, {}, t + 2000);
    EXPECT_FALSE (display->getNextButton()->isVisible());
}

TEST_F (TextDisplayTest, AnArrowClickedAfterThePointerWentElsewhereSteps)
{
    // The arrows hide once the pointer leaves the display, so a click on one has to come after
    // the pointer reached it, or the press goes to the display (browse) under the hidden arrow.
    auto display = build<PresetNameDisplay> ("<PresetNameDisplay x=\"0\" y=\"0\" w=\"200\" h=\"30\" showPrevNext=\"true\"/>");
    juce::StringArray received;
    Commands commands ("", received);
    display->addListener (&commands);
    Window window (*display);
    auto& next = *display->getNextButton();

    TestSupport::clickOn (*display);
    TestSupport::clickOn (next);
    // A click on the text sends browse (4), and a click on the visible next arrow sends 2.
    EXPECT_EQ (received.joinIntoString (" "), juce::String ("4 2"));

    // The pointer reported elsewhere in the window, as a display server does for its own pointer.
    mouse (window.top, { 205, 35 }, {}, juce::Time::currentTimeMillis());
    ASSERT_FALSE (next.isVisible());
    received.clear();
    // The next arrow is hidden now, yet clicks delivered to the arrows still send next (2) and
    // previous (1).
    TestSupport::clickOn (next);
    TestSupport::clickOn (*display->getPreviousButton());
    EXPECT_EQ (received.joinIntoString (" "), juce::String ("2 1")) << "the arrows, not browse";
}

TEST_F (TextDisplayTest, PresetNameMenu)
{
    auto display = build<PresetNameDisplay> ("<PresetNameDisplay w=\"200\" h=\"30\"/>");
    // With no menu commands enabled the menu is empty. Enabling 48 adds Init (16) and Reload (32),
    // and each item's ID is its command bit.
    EXPECT_EQ (display->createMenu().getNumItems(), 0);
    display->enableCommands (48);
    juce::StringArray items;
    const auto initReload = display->createMenu();
    for (juce::PopupMenu::MenuItemIterator i (initReload); i.next();)
        items.add (i.getItem().isSeparator ? juce::String ("-") : i.getItem().text + "=" + juce::String (i.getItem().itemID));
    EXPECT_EQ (items, juce::StringArray ({ "Init=16", "Reload=32" }));

    // Enabling adds to the earlier set, so after 8 | 64 the menu lists all four entries, with Set
    // Name after a separator.
    display->enableCommands (8 | 64);
    items.clear();
    const auto all = display->createMenu();
    for (juce::PopupMenu::MenuItemIterator i (all); i.next();)
        items.add (i.getItem().isSeparator ? juce::String ("-") : i.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({ "Save", "Init", "Reload", "-", "Set Name" }));

    auto onlyName = build<PresetNameDisplay> ("<PresetNameDisplay/>");
    onlyName->enableCommands (64);
    // With Set Name alone the menu holds that single item, because a separator only goes between
    // entries.
    EXPECT_EQ (onlyName->createMenu().getNumItems(), 1) << "no separator in first place";
}

TEST_F (TextDisplayTest, AMenuResultAfterTheDisplayIsGoneReachesNobody)
{
    auto display = build<PresetNameDisplay> ("<PresetNameDisplay w=\"200\" h=\"30\"/>");
    display->enableCommands (32);
    juce::StringArray received;
    Commands listener ("L:", received);
    display->addListener (&listener);
    Window window (*display);
    const auto t = juce::Time::currentTimeMillis() + 30000;
    // A right-button press and release on the text opens the menu.
    mouse (window.top, { 50, 15 }, juce::ModifierKeys::rightButtonModifier, t);
    mouse (window.top, { 50, 15 }, {}, t + 10);
    EXPECT_TRUE (received.isEmpty()) << "a right-click opens the menu, it sends nothing yet";
    juce::PopupMenu::dismissAllActiveMenus();
    TestSupport::pumpMessages (50);
    EXPECT_TRUE (received.isEmpty()) << "a dismissed menu sends nothing";

    juce::Component::SafePointer<PresetNameDisplay> pointer (display.get());
    // menuFinished takes a SafePointer and a result, so the test can deliver a menu result
    // directly. While the display lives, the listener gets command 32.
    PresetNameDisplay::menuFinished (pointer, 32);
    EXPECT_EQ (received, juce::StringArray ({ "L:32" }));
    // Destroying the display clears the SafePointer, and the same call then reaches no listener.
    display.reset();
    PresetNameDisplay::menuFinished (pointer, 32);
    EXPECT_EQ (received.size(), 1) << "no call after the display is destroyed";
}
