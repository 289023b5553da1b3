// The save prompts of the drum-machine editor under a user's hands on the test display: whatever
// opened the prompt (a preset name's menu, a button), the name typed at once, without a click into
// the field, arrives and Return saves it.
#include "DmEditorTestSupport.h"

#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "gui/InputTextWindow.h"
#include "support/ComponentSearch.h"
#include "support/XTestGestures.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

namespace
{
/** The editor's window in a top-level window of the test display, as the Standalone shows it: a
    window that takes the keys itself when it regains the display's focus and nothing in it had
    them. */
struct DmPromptKeysTest : DmEditorTest
{
    void SetUp() override
    {
        DmEditorTest::SetUp();
        // The skin is in place: the window shows it without loading the requested one.
        editor->openedOnce = true;
        window.reset (rig.processor().createEditor());
        ASSERT_NE (window, nullptr);
        frame.setContentNonOwned (window.get(), true);
        frame.addToDesktop();
        frame.setVisible (true);
        dismissStartUpAlert (*editor);
    }

    void TearDown() override
    {
        frame.clearContentComponent();
        frame.removeFromDesktop();
        window.reset();
        TestSupport::pumpMessages();
    }

    /** The browser whose save prompt is open; null when none is. */
    ContentBrowser* browserSaving()
    {
        for (int kind = 0; kind < 21; ++kind)
            if (auto* browser = editor->getContentBrowser (kind); browser != nullptr && browser->getSavePrompt() != nullptr)
                return browser;
        return nullptr;
    }

    juce::DocumentWindow frame { "Tamborel 2", juce::Colours::black, 0 };
    std::unique_ptr<juce::AudioProcessorEditor> window;
};
} // namespace

TEST_F (DmPromptKeysTest, TheSavePromptTakesTheKeysTypedWithoutAClickWhateverOpenedIt)
{
    XTestPointer pointer;
    XTestKeyboard keyboard;
    ASSERT_TRUE (pointer.isAvailable() && keyboard.isAvailable());

    struct Case
    {
        const char* widget;
        bool byMenu; // right-click > "Save"; otherwise a click on the widget
        int kind;
        const char* typedName;
    };
    const Case cases[] = {
        { "Instrument Preset Name", true, 4, "Typed Instrument" },
        { "Master Bus Preset Name", true, 2, "Typed Master Bus" },
        { "Drum Kit Save", false, 1, "Typed Kit" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.widget);
        auto* widget = TestSupport::findById (*editor->getMainPanel(), c.widget);
        ASSERT_NE (widget, nullptr);
        const auto middle = widget->getLocalBounds().getCentre();
        if (c.byMenu)
        {
            TestSupport::rightClickOn (pointer, *widget, middle);
            ASSERT_TRUE (TestSupport::clickPopupMenuItem (pointer, "Save")) << "the name's menu offers Save";
        }
        else
        {
            TestSupport::leftClickOn (pointer, *widget, middle);
        }
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([this] { return browserSaving() != nullptr; }, 10000))
            << "the save prompt opened";
        auto& browser = *browserSaving();
        EXPECT_EQ (browser.getKind(), c.kind);
        EXPECT_TRUE (TestSupport::settleKeyboardFocus (frame));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        EXPECT_EQ (focused, &browser.getSavePrompt()->getTextField())
            << "the keys go to " << (focused != nullptr ? typeid (*focused).name() : "nothing");

        ASSERT_TRUE (keyboard.press ("a", true));
        ASSERT_TRUE (keyboard.type (c.typedName));
        ASSERT_TRUE (keyboard.press ("Return"));
        auto* source = browser.getSourcesManager().defaultWritableSource;
        ASSERT_NE (source, nullptr);
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return source->findItem (c.typedName) != nullptr; }, 5000))
            << "the typed name was saved";
        if (auto* prompt = browser.getSavePrompt())
            browser.savingAlertClosed (prompt, Orvo::AlertWindow::cancel);
        TestSupport::pumpMessages();
        EXPECT_EQ (browserSaving(), nullptr);
    }
}
