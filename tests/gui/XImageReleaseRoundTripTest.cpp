// Windows of ours that go right after the paint that made their shared-memory image, while the X
// server lags: unless JUCE waits for the server before it lets go of the memory, the server's
// attach of it fails (BadAccess on MIT-SHM), an X error that ends a GTK 2 host, or one that keeps
// Xlib's default handler. A window's first image is attached by a round trip JUCE makes in that
// same paint (it places the window anew); an image made for an area the window grew into is not.
#include <gtest/gtest.h>

#include "gui/BasePluginEditor.h"
#include "host/PluginAudioProcessor.h"
#include "support/ComponentSearch.h"
#include "support/LaggingXServer.h"
#include "support/MessagePump.h"
#include "support/XErrorLog.h"
#include "support/XEventDelivery.h"

#include <memory>

namespace
{
/** Long enough for a loaded machine to close a window meanwhile; a round trip waits this long. */
constexpr int longestLagMilliseconds = 1000;

enum class Closing
{
    // JUCE's own round trip in the first paint attaches the image: these never met the race.
    editorAfterItsFirstPaint,
    menuAfterItsFirstPaint,
    // The image of the grown area is attached only once the server catches up.
    editorAfterThePaintOfTheAreaItGrewInto,
    editorAfterThePaintOfTheAreaTheHostGrewItsWindowInto,
};

std::string nameOf (const ::testing::TestParamInfo<Closing>& info)
{
    switch (info.param)
    {
        case Closing::editorAfterItsFirstPaint: return "TheEditorAfterItsFirstPaint";
        case Closing::editorAfterThePaintOfTheAreaItGrewInto: return "TheEditorAfterThePaintOfTheAreaItGrewInto";
        case Closing::editorAfterThePaintOfTheAreaTheHostGrewItsWindowInto:
            return "TheEditorAfterThePaintOfTheAreaTheHostGrewItsWindowInto";
        case Closing::menuAfterItsFirstPaint: return "AMenuOfTheEditorAfterItsFirstPaint";
    }
    return "Unknown";
}

/** Paints what waits to be painted at once, then lets the server take it and JUCE the server's
    answers: the window's image has been attached and its transfer reported done. */
void paintAndSettle (juce::Component& window)
{
    window.getPeer()->performAnyPendingRepaintsNow();
    TestSupport::syncWithXServer();
    TestSupport::pumpMessages();
}

size_t attachRacesAmong (const std::vector<TestSupport::XErrorRecord>& errors)
{
    size_t races = 0;
    for (const auto& error : errors)
        races += error.isSharedImageAttachRace() ? 1 : 0;
    return races;
}

std::string describe (const std::vector<TestSupport::XErrorRecord>& errors)
{
    std::string text;
    for (const auto& error : errors)
        text += "\n  " + error.describe();
    return text;
}

class WindowClosedRightAfterAPaint : public ::testing::TestWithParam<Closing>
{
protected:
    void SetUp() override
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        processor = std::make_unique<PluginAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        window.reset();
        TestSupport::pumpMessages();
        processor.reset();
    }

    std::unique_ptr<PluginAudioProcessor> processor;
    std::unique_ptr<juce::AudioProcessorEditor> window;
};
} // namespace

TEST_P (WindowClosedRightAfterAPaint, OnALaggingServerLeavesTheServerNothingToFailToAttach)
{
    // The host's window of the editor, on the desktop as the hosts' containers are; not painted
    // yet: nothing runs the message loop before the server lags.
    window.reset (processor->createEditor());
    ASSERT_NE (window, nullptr);
    window->addToDesktop (0);
    window->setVisible (true);
    juce::Component* closing = window.get();

    if (GetParam() == Closing::editorAfterThePaintOfTheAreaItGrewInto
        || GetParam() == Closing::editorAfterThePaintOfTheAreaTheHostGrewItsWindowInto)
    {
        paintAndSettle (*window);
        // Larger than the image JUCE rounds the window's size up to: the next paint makes another.
        const auto before = window->getBounds();
        if (GetParam() == Closing::editorAfterThePaintOfTheAreaItGrewInto)
        {
            auto& editor = *BasePluginEditor::of (processor->getPlugin());
            editor.setSize (editor.getWidth() + 200, editor.getHeight() + 200);
        }
        else
        {
            window->setSize (before.getWidth() + 100, before.getHeight() + 100);
        }
        ASSERT_GT (window->getWidth(), before.getWidth() + 32);
        ASSERT_GT (window->getHeight(), before.getHeight() + 32);
    }
    else if (GetParam() == Closing::menuAfterItsFirstPaint)
    {
        paintAndSettle (*window);
        auto& editor = *BasePluginEditor::of (processor->getPlugin());
        editor.createSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editor));
        closing = TestSupport::findPopupMenuWindow();
        ASSERT_NE (closing, nullptr) << "the menu's window is on the desktop at once";
    }

    // The host has the keyboard focus, as when its own button closes the window.
    juce::Component::unfocusAllComponents();
    // JUCE paints a window again only once the server has reported its last paint done: every
    // paint so far has been reported.
    TestSupport::syncWithXServer();

    const auto errorsBefore = TestSupport::XErrorLog::size();
    {
        const TestSupport::LaggingXServer lag (longestLagMilliseconds);
        ASSERT_TRUE (lag.heldTheServer());

        // The paint that makes the window's image, and the window gone right after.
        closing->getPeer()->performAnyPendingRepaintsNow();
        if (GetParam() == Closing::menuAfterItsFirstPaint)
        {
            // As a click elsewhere closes it: hidden at once, deleted by the next turns of the loop.
            const juce::Component::SafePointer<juce::Component> menu (closing);
            juce::PopupMenu::dismissAllActiveMenus();
            EXPECT_TRUE (TestSupport::dispatchUntil ([&] { return menu == nullptr; }));
        }
        else
        {
            window.reset();
        }
    }
    // Whatever the server answered to the requests of the closing has arrived.
    TestSupport::leaveArrivedEventsQueued();

    const auto errors = TestSupport::XErrorLog::from (errorsBefore);
    EXPECT_EQ (attachRacesAmong (errors), 0u) << describe (errors);
}

INSTANTIATE_TEST_SUITE_P (Windows, WindowClosedRightAfterAPaint,
                          ::testing::Values (Closing::editorAfterItsFirstPaint, Closing::editorAfterThePaintOfTheAreaItGrewInto,
                                             Closing::editorAfterThePaintOfTheAreaTheHostGrewItsWindowInto,
                                             Closing::menuAfterItsFirstPaint),
                          nameOf);
