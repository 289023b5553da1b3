// The editor window the Standalone shows: its window follows the editor's size, a report of the
// window system older than the editor's last resize does not leave the editor in a window of
// another size, and no click waits in Xlib's queue while it is on screen.
#include "DmEditorTestSupport.h"

#include "support/RefusingWindowManager.h"
#include "support/XEventDelivery.h"
#include "support/XTestPointer.h"

#include <memory>

namespace
{
/** Makes the processors built meanwhile the Standalone's. */
struct StandaloneProcessors
{
    StandaloneProcessors() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone); }
    ~StandaloneProcessors() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
};

/** Stands in for the Standalone's window content: it takes the size of the editor window it holds
    whenever that one resizes, and when the window itself is given a size (the window system's
    report of the window's size) it lays the editor window out at that size. */
struct StandaloneContent : juce::Component, private juce::ComponentListener
{
    explicit StandaloneContent (juce::Component& editorWindowToHold) : editorWindow (editorWindowToHold)
    {
        addAndMakeVisible (editorWindow);
        editorWindow.addComponentListener (this);
        setSize (editorWindow.getWidth(), editorWindow.getHeight());
    }

    ~StandaloneContent() override
    {
        editorWindow.removeComponentListener (this);
        removeChildComponent (&editorWindow);
    }

    /** The window system reports the window at this size. */
    void report (int width, int height) { setSize (width, height); }

    void resized() override
    {
        if (! followingTheEditor)
            editorWindow.setBounds (getLocalBounds());
    }

    int sizesAsked = 0;

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        // A size the window laid the editor window out at is no size asked.
        if (! wasResized || editorWindow.getBounds() == getLocalBounds())
            return;
        ++sizesAsked;
        const juce::ScopedValueSetter<bool> following (followingTheEditor, true);
        setSize (editorWindow.getWidth(), editorWindow.getHeight());
    }

    juce::Component& editorWindow;
    bool followingTheEditor = false;
};

struct ClickCounter : juce::Component
{
    void mouseUp (const juce::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};

struct StandaloneEditorWindowTest : StandaloneProcessors, DmEditorTest
{
    void SetUp() override
    {
        DmEditorTest::SetUp();
        ASSERT_EQ (rig.processor().wrapperType, juce::AudioProcessor::wrapperType_Standalone);
        // The skin is in place: the window shows it without loading the requested one.
        editor->openedOnce = true;
        window.reset (rig.processor().createEditor());
        ASSERT_NE (window, nullptr);
        content = std::make_unique<StandaloneContent> (*window);
        content->addToDesktop (0);
        content->setVisible (true);
        TestSupport::pumpMessages();
        ASSERT_EQ (content->getHeight(), 960);
    }

    void TearDown() override
    {
        content.reset();
        window.reset();
        TestSupport::pumpMessages();
        DmEditorTest::TearDown();
    }

    std::unique_ptr<juce::AudioProcessorEditor> window;
    std::unique_ptr<StandaloneContent> content;
};
} // namespace

TEST_F (StandaloneEditorWindowTest, AReportOfTheSizeBeforeTheEditorsResizeGivesWayToTheEditorsSize)
{
    // The editor shrinks (Int Seq off) and the window follows; before the window system has
    // carried that out, its report of the earlier size arrives and the window lays the editor
    // window out at it.
    editor->setSize (1290, 500);
    ASSERT_EQ (window->getHeight(), 500);
    ASSERT_EQ (content->getHeight(), 500);
    content->report (1290, 960);
    ASSERT_EQ (window->getHeight(), 960) << "laid out at the reported size";

    TestSupport::pumpMessages();
    EXPECT_EQ (window->getHeight(), 500) << "the editor's size asked for again";
    EXPECT_EQ (content->getHeight(), 500);
    EXPECT_EQ (editor->getHeight(), 500);

    // And growing again, the same.
    editor->setSize (1290, 960);
    content->report (1290, 500);
    TestSupport::pumpMessages();
    EXPECT_EQ (window->getHeight(), 960);
    EXPECT_EQ (content->getHeight(), 960);
}

TEST_F (StandaloneEditorWindowTest, AWindowSystemThatKeepsAnotherSizeIsAskedOnlyAFewTimes)
{
    // The window system keeps the window at its size for as long as the editor's resize is
    // followed (a bare display would carry the resize out at once, and the following end).
    const TestSupport::RefusingWindowManager windowManager;
    ASSERT_TRUE (windowManager.isRunning());
    editor->setSize (1290, 500);
    const int askedByTheResize = content->sizesAsked;
    for (int report = 0; report < 10; ++report)
    {
        content->report (1290, 960);
        TestSupport::pumpMessages();
    }
    EXPECT_LE (content->sizesAsked - askedByTheResize, 3) << "no endless exchange with a window manager that will not take the size";

    // Once the editor resizes again, its window follows it.
    editor->setSize (1290, 960);
    EXPECT_EQ (content->getHeight(), 960);
}

TEST_F (StandaloneEditorWindowTest, ASizeTheWindowIsGivenWhileNoResizeOfTheEditorsIsUnderWayStays)
{
    // The window opened at the editor's size, and the editor has not resized since: a size the
    // window is given now is the window's own business (a window manager's, a user's), and the
    // editor window is not sized back.
    content->report (1290, 700);
    TestSupport::pumpMessages();
    EXPECT_EQ (window->getHeight(), 700);
}

TEST_F (StandaloneEditorWindowTest, AClickARoundTripLeftInXlibsQueueIsActedOnWithTheMouseStill)
{
    // Any window of the process will do: the queue is one for the whole connection, and the
    // editor window hands over what waits in it.
    XTestPointer pointer;
    ASSERT_TRUE (pointer.isAvailable());
    ClickCounter other;
    other.setBounds (40, 40, 120, 80);
    other.addToDesktop (0);
    other.setVisible (true);
    const auto centre = other.getScreenBounds().getCentre();
    TestSupport::settlePointerAt (pointer, centre.x, centre.y);
    ASSERT_EQ (other.clicks, 0);

    pointer.pressLeft();
    pointer.releaseLeft();
    TestSupport::leaveArrivedEventsQueued();
    EXPECT_TRUE (TestSupport::runLoopAloneUntil ([&] { return other.clicks == 1; }, 3000)) << "the click still waits";
    other.removeFromDesktop();
}
