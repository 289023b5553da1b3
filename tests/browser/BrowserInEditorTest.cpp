// The framework editor's own browser of the main kind: built by the editor, opened and closed
// through its window stack, driven by the preset-name commands and the command parameters, closed
// by a skin load, and saved in the "Editor" element.

#include "BrowserFixture.h"
#include "BrowserEditorInstance.h"
#include "BrowserStateMutation.h"

#include "gui/FrontWindow.h"

using namespace BrowserTests;

namespace
{
using Instance = EditorInstance;

// Each test gets its own instance, shown on the desktop with pending messages handled before the
// body runs, so its browser starts hidden inside a laid-out editor.
class BrowserInEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs without an
        // installed package, an editor and its browser.
        ASSERT_TRUE (instance.factoryInstalled) << "no package at " << TAMBOREL_BROWSER_TEST_PACKAGE;
        ASSERT_NE (instance.editor, nullptr);
        ASSERT_NE (instance.browser(), nullptr);
        instance.show();
        TestSupport::pumpMessages();
    }

    // The null first argument is what a skin without a display passes. Bit 4 toggles the browser,
    // and the table further down pairs 1, 2, 16 and 32 with previous, next, init and reload.
    // Pumping afterwards lets the queued work finish before any check.
    void command (int bits) { instance.editor->presetNameCommand (nullptr, bits); TestSupport::pumpMessages(); }

    Instance instance;
};
} // namespace

TEST_F (BrowserInEditorTest, TheEditorBuildsItsBrowserHiddenAtNinetyPercent)
{
    auto* b = instance.browser();
    EXPECT_EQ (b->getParentComponent(), instance.editor);
    EXPECT_FALSE (b->isVisible());
    EXPECT_EQ (b->getKind(), 0);
    EXPECT_EQ (b->getTexts().category, "main");
    EXPECT_EQ (b->getTexts().item, "preset");
    EXPECT_EQ (b->getTexts().items, "presets");
    // 800 * 0.9 gives 720 and 600 * 0.9 gives 540; the cast truncates.
    EXPECT_EQ (b->getWidth(), (int) (800 * 0.9));
    EXPECT_EQ (b->getHeight(), (int) (600 * 0.9));
    EXPECT_EQ (b->getSourcesManager().sources.size(), 2);
}

TEST_F (BrowserInEditorTest, BrowseOpensOnTheStackAndCancelRestoresWhileOkKeeps)
{
    auto* b = instance.browser();
    auto& stack = *FrontWindow::findFor (instance.editor);
    auto& editor = *instance.editor;
    int contentChanges = 0;
    // Counts the notifications the editor sends its host, which the last check needs to be above
    // zero.
    editor.onHostDisplayChange = [&] (const juce::AudioProcessorListener::ChangeDetails&) { ++contentChanges; };

    // A known value before opening: the snapshot taken at opening must bring back this 30.
    instance.plugin.getParameterManager().setText (2, "30");
    TestSupport::pumpMessages();
    command (4);
    ASSERT_TRUE (b->isShowing());
    EXPECT_TRUE (stack.contains (b));
    EXPECT_TRUE (stack.getCover().isShowing());
    EXPECT_TRUE (b->isModal());
    EXPECT_TRUE (b->getResultsList().hasKeyboardFocus (false));

    // Selecting an item loads it at once, so the value reads Kick's 61 while the browser is still
    // open.
    b->getResultsList().toggleItemSelection (instance.listed ("Kick"), true);
    EXPECT_EQ (instance.value(), "61");
    b->getCancelButton().triggerClick();
    TestSupport::pumpMessages();
    EXPECT_FALSE (b->isVisible());
    EXPECT_FALSE (stack.contains (b));
    EXPECT_FALSE (stack.getCover().isShowing());
    EXPECT_EQ (instance.value(), "30") << "the snapshot taken at opening is back";
    EXPECT_EQ (b->getParentComponent(), instance.editor) << "the stack never takes the browser";

    // Reopening works; OK keeps; browsing while open closes with OK.
    command (4);
    ASSERT_TRUE (b->isShowing());
    b->getResultsList().toggleItemSelection (instance.listed ("Snare"), true);
    b->getOkButton().triggerClick();
    TestSupport::pumpMessages();
    EXPECT_FALSE (b->isVisible());
    // OK keeps the loaded value, Snare's 5, instead of returning to the snapshot.
    EXPECT_EQ (instance.value(), "5");

    command (4);
    b->getResultsList().toggleItemSelection (instance.listed ("Kick"), true);
    // A browse command while the browser is open closes it as OK would, so Kick's 61 stays.
    command (4);
    EXPECT_FALSE (b->isVisible());
    EXPECT_EQ (instance.value(), "61");
    EXPECT_FALSE (stack.getCover().isShowing());
    EXPECT_GT (contentChanges, 0);
}

// The commands from the display (a skin without one passes null) and from the command parameters.
TEST_F (BrowserInEditorTest, EveryCommandFromTheDisplayAndFromItsParameter)
{
    auto* b = instance.browser();
    auto& manager = instance.plugin.getParameterManager();
    auto& list = b->getResultsList();

    // One command with the item selected before it, the value parameter 2 must then read and the
    // item that must then be current.
    struct Case
    {
        int bits;
        int parameter;
        const char* startItem; // selected before the command; null: none
        const char* expectedValue;
        const char* expectedCurrent; // null: no current item
    };
    // Listed in order: - Init -, Bright Snare, Deep Kick, Kick, Plain, Snare.
    const Case cases[] = {
        { 2, ParameterManager::presetNextIndex, "Kick", "40", "Plain" },
        { 1, ParameterManager::presetPreviousIndex, "Kick", "22", "Deep Kick" },
        { 16, ParameterManager::presetInitIndex, "Kick", "0", nullptr },
        { 32, ParameterManager::presetReloadIndex, "Snare", "5", "Snare" },
    };
    // Each case runs twice: first by the display command, then by pulsing its command parameter.
    for (const bool byParameter : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.bits) + (byParameter ? " by parameter" : " by display"));
            list.toggleItemSelection (instance.listed (c.startItem), true);
            // Parameter 2 is set to 77 first, so the expected value shows an item was really
            // loaded.
            manager.setText (2, "77");
            TestSupport::pumpMessages();
            if (byParameter)
            {
                // The command fires as the parameter switches on; switching it back off does
                // nothing, as the browse check further down shows.
                manager.getParameter (c.parameter)->setBoolValue (true, true);
                TestSupport::pumpMessages();
                manager.getParameter (c.parameter)->setBoolValue (false, true);
                TestSupport::pumpMessages();
            }
            else
            {
                command (c.bits);
            }
            EXPECT_EQ (instance.value(), c.expectedValue);
            // Init gives 0 and clears the current item, which also hides the right pane; from
            // Kick, next reaches Plain with 40 and previous reaches Deep Kick with 22, while
            // reload from Snare brings its 5 back over the 77.
            if (c.expectedCurrent == nullptr)
            {
                EXPECT_EQ (list.getCurrentItem(), nullptr);
                EXPECT_FALSE (b->isRightPaneShown());
            }
            else
            {
                ASSERT_NE (list.getCurrentItem(), nullptr);
                EXPECT_EQ (list.getCurrentItem()->name, c.expectedCurrent);
            }
        }

    // Browse by its parameter opens and closes.
    manager.getParameter (ParameterManager::presetBrowseIndex)->setBoolValue (true, true);
    TestSupport::pumpMessages();
    EXPECT_TRUE (b->isShowing());
    manager.getParameter (ParameterManager::presetBrowseIndex)->setBoolValue (false, true);
    TestSupport::pumpMessages();
    EXPECT_TRUE (b->isShowing()) << "switching the command off does nothing";
    command (4);
    EXPECT_FALSE (b->isVisible());
}

TEST_F (BrowserInEditorTest, ASkinLoadClosesTheBrowserWithOk)
{
    auto* b = instance.browser();
    instance.plugin.getParameterManager().setText (2, "30");
    TestSupport::pumpMessages();
    int closes = 0;
    // Wrapping the previous handler keeps the editor's own close handling running; the count shows
    // that exactly one close happens and that it was accepted.
    auto previous = b->onClosed;
    b->onClosed = [&] (ContentBrowser* browser, bool accepted) {
        ++closes;
        EXPECT_TRUE (accepted);
        previous (browser, accepted);
    };
    command (4);
    b->getResultsList().toggleItemSelection (instance.listed ("Kick"), true);
    // The skin load closes the open browser as OK does, so Kick's 61 stays.
    instance.editor->loadRequestedSkin (false);
    TestSupport::pumpMessages();
    EXPECT_EQ (closes, 1);
    EXPECT_FALSE (b->isVisible());
    EXPECT_EQ (instance.value(), "61");
}

TEST_F (BrowserInEditorTest, TheBrowsersStateTravelsInTheEditorElementToAFreshInstance)
{
    auto* b = instance.browser();
    // A copy of the state is edited and set back, as a user's changes would leave it.
    auto state = b->getState();
    state.setProperty ("leftPane", 260, nullptr);
    state.setProperty ("rightPane", 170, nullptr);
    state.setProperty ("search", "ick", nullptr);
    state.setProperty ("filtersExpanded", "0", nullptr);
    b->setState (state);

    // The browser's state lies in the saved document as Editor, then Browsers, then
    // ContentBrowser.
    const auto document = instance.plugin.createStateXml (0);
    ASSERT_NE (document, nullptr);
    const auto* element = document->getChildByName ("Editor");
    ASSERT_NE (element, nullptr);
    const auto* browsers = element->getChildByName ("Browsers");
    ASSERT_NE (browsers, nullptr);
    ASSERT_NE (browsers->getChildByName ("ContentBrowser"), nullptr);

    // A second instance restored from that document must show every edited setting.
    Instance fresh;
    fresh.plugin.setStateFromXml (document.get());
    TestSupport::pumpMessages();
    auto* restored = fresh.browser();
    EXPECT_EQ (restored->getLeftPaneWidth(), 260);
    EXPECT_EQ (restored->getRightPaneWidth(), 170);
    EXPECT_EQ (restored->getSearchInput().getText(), "ick");
    EXPECT_FALSE (restored->getContentPanel().filterHeader.arrow.getToggleState());
    EXPECT_FALSE (restored->getFiltersEditor().isVisible());
    // The search "ick" keeps two of the six listed items: Deep Kick and Kick.
    EXPECT_EQ (juce::StringArray ({ "Deep Kick", "Kick" }).joinIntoString ("|"),
               [&] {
                   juce::StringArray names;
                   for (auto* item : restored->getResultsList().getItems())
                       names.add (item->name);
                   return names.joinIntoString ("|");
               }());
}

// Seeded and bounded: damaged "ContentBrowser" elements inside the "Browsers" element of whole
// "Editor" elements, as a host chunk brings them.
TEST_F (BrowserInEditorTest, DamagedBrowserElementsInTheEditorElementLeaveASaneBrowser)
{
    auto* b = instance.browser();
    auto state = b->getState();
    state.setProperty ("leftPane", 240, nullptr);
    state.setProperty ("search", "k", nullptr);
    b->setState (state);
    // The Editor element is built once; each round swaps only its Browsers child, so everything
    // else stays valid.
    const auto editorElement = instance.editor->createStateXml (0);
    ASSERT_NE (editorElement, nullptr);
    const auto real = b->getState();

    // A fixed seed gives the same 150 damaged trees on every run.
    TestSupport::TextCorruption random (2501);
    for (int i = 0; i < 150; ++i)
    {
        SCOPED_TRACE (i);
        auto tree = real.createCopy();
        // One to four mutations per round, applied to a fresh copy of the real state.
        for (int n = 1 + random.below (4); n > 0; --n)
            mutateBrowserState (tree, random);
        juce::ValueTree browsers ("Browsers");
        browsers.appendChild (tree, nullptr);
        // Half the rounds add a second ContentBrowser element next to the first.
        if (random.below (2) == 0)
            browsers.appendChild (tree.createCopy(), nullptr);

        juce::XmlElement element (*editorElement);
        element.deleteAllChildElementsWithTagName ("Browsers");
        // When createXml gives no element, the Editor element goes without a Browsers child.
        if (auto xml = browsers.createXml())
            element.addChildElement (xml.release());
        // A damaged browser element must not make the whole restore fail.
        EXPECT_TRUE (instance.editor->restoreState (element));
        TestSupport::pumpMessages();

        // Whatever the pane widths read, they end inside the browser's limits.
        EXPECT_GE (b->getLeftPaneWidth(), ContentBrowser::minPaneWidth);
        EXPECT_LE (b->getLeftPaneWidth(), ContentBrowser::maxPaneWidth);
        EXPECT_GE (b->getRightPaneWidth(), ContentBrowser::minPaneWidth);
        EXPECT_LE (b->getRightPaneWidth(), ContentBrowser::maxPaneWidth);
        EXPECT_EQ (b->getBrowserName(), instance.plugin.getPresetKindName (0));
        const auto text = b->getSearchInput().getText();
        for (auto* item : b->getResultsList().getItems())
        {
            EXPECT_TRUE (b->getSourcesManager().sources.contains (item->source));
            // Every listed item comes from a known source and matches the search text, ignoring
            // case, unless that text is empty.
            EXPECT_TRUE (text.isEmpty() || item->name.containsIgnoreCase (text));
        }
        // The browser still opens and closes.
        if (i % 25 == 0)
        {
            command (4);
            EXPECT_TRUE (b->isShowing());
            command (4);
            EXPECT_FALSE (b->isVisible());
        }
        // Stops at the first failing round, so one fault does not repeat through all 150.
        if (HasFailure())
            break;
    }
}
