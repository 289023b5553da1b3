/*
 * Checks an about window built on a test editor. At 950 by 320 it checks where the embedded
 * graphic, the details pane and the pane's labels and close button go. It also checks the version
 * line's text for a set plug-in format, when the build label shows, and that a close hides the
 * window and the editor deletes it. The credits tests call timerCallback by hand to follow the
 * label as it scrolls up, starts over below the bottom and restarts when the window is shown
 * again.
 */
#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "gui/AboutWindow.h"
#include "gui/CreditsText.h"
#include "GuiTestHelpers.h"

using namespace EditorTests;

namespace
{
// A test plug-in with credits whose lines end in both CRLF and LF, so the window shows its
// credits.
struct CreditedPlugin : PluginTests::TestPlugin
{
    using TestPlugin::TestPlugin;
    bool hasCredits() override { return true; }
    juce::String getCreditsText() override { return "Sound\r\nCode\nArt"; }
};

struct AboutWindowTest : ::testing::Test, EditorFixture
{
    // Resets the wrapper type so a format set by one test does not reach the next processor
    // created.
    ~AboutWindowTest() override { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }
    // Built from the fixture's plugin, which the base constructs before this member.
    TestEditor editor { plugin };
};
} // namespace

TEST_F (AboutWindowTest, TheGraphicOverhangsTheWindowAndThePaneTakesTheRight)
{
    AboutWindow window (editor);
    // At this size the graphic is 352 square and centred at (144, 160), so its edges lie at -32
    // and -16, past the window's left and top. The pane starts at 288 and takes the remaining 662.
    window.setSize (950, 320);
    auto* graphic = window.getGraphic();
    ASSERT_NE (graphic, nullptr) << "the embedded drawing parses";
    const auto area = graphic->getBoundsInParent();
    EXPECT_EQ (area.getWidth(), 352);
    EXPECT_EQ (area.getHeight(), 352);
    EXPECT_EQ (area.getCentre(), juce::Point<int> (144, 160));
    EXPECT_EQ (window.getDetailsPane().getBounds(), juce::Rectangle<int> (288, 0, 662, 320));
    EXPECT_EQ (window.getDetailsPane().extraInfo.getBounds(), juce::Rectangle<int> (0, 250, 662, 60));
    // The close button is 25 square at the pane's top right, since 637 + 25 = 662.
    EXPECT_EQ (window.getDetailsPane().closeButton.getBounds(), juce::Rectangle<int> (637, 0, 25, 25));

    auto& info = window.getDetailsPane().extraInfo;
    EXPECT_EQ (info.link.getBounds(), juce::Rectangle<int> (0, 0, 662, 15));
    EXPECT_EQ (info.versionLabel.getBounds(), juce::Rectangle<int> (0, 20, 662, 20));
    EXPECT_EQ (info.rightsLabel.getBounds(), juce::Rectangle<int> (0, 40, 662, 20));
    EXPECT_EQ (info.link.getButtonText(), "https://example.invalid");
    EXPECT_TRUE (info.rightsLabel.getText().contains ("2024"));

    // Rendering must give an image, so painting with the parsed drawing works.
    const auto image = GuiTest::render (window);
    EXPECT_FALSE (image.isNull());
}

TEST_F (AboutWindowTest, TheVersionLineNamesTheSystemAndTheFormat)
{
    // Set before the processor is built, since JUCE reads it when the next processor is created.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    PluginTests::RecordingProcessor processor;
    plugin.setProcessor (&processor);
    AboutWindow window (editor);
    // The version line ends with a space after the format name.
    EXPECT_EQ (window.getDetailsPane().extraInfo.versionLabel.getText(), "Version 1.2.3 - Linux 64bit VST3 ");
    // The processor is detached before it goes out of scope.
    plugin.setProcessor (nullptr);
}

TEST_F (AboutWindowTest, TheBuildLabelShowsOnlyOutsideMasterAndTheBaseHasNoLogo)
{
    // Only the exact lowercase master hides the label; Master shows it, because the comparison is
    // case-sensitive.
    for (const auto* branch : { "develop", "master", "Master" })
    {
        plugin.branch = branch;
        AboutWindow window (editor);
        window.setSize (950, 320);
        const bool development = juce::String (branch) != "master";
        EXPECT_EQ (window.getBuildLabel().isVisible(), development) << branch;
        // A hidden label is also not a child of the window.
        EXPECT_EQ (window.getBuildLabel().getParentComponent() == &window, development) << branch;
        if (development)
        {
            EXPECT_EQ (window.getBuildLabel().getText(), plugin.getBuildDescription());
            EXPECT_EQ (window.getBuildLabel().getBounds(), juce::Rectangle<int> (0, 0, 352, 20));
            EXPECT_EQ (window.getBuildLabel().findColour (juce::Label::textColourId), juce::Colour (0xffffff00));
            // The label is the last child, so it is painted over everything else.
            EXPECT_EQ (window.getIndexOfChildComponent (&window.getBuildLabel()), window.getNumChildComponents() - 1);
        }
        EXPECT_EQ (window.getDetailsPane().logo, nullptr);
        EXPECT_FALSE (window.getCredits().isVisible()) << "the base has no credits";
    }
}

TEST_F (AboutWindowTest, TheCloseButtonHidesTheWindowAndTheEditorDeletesIt)
{
    editor.setSize (1000, 400);
    editor.showAboutWindow();
    auto* window = editor.getAboutWindow();
    ASSERT_NE (window, nullptr);
    // The click only hides the window; once messages are pumped the editor has deleted it and its
    // pointer is null.
    window->getDetailsPane().closeButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (editor.getAboutWindow(), nullptr);
}

TEST (CreditsTextTest, ThreeLinesScrollUpAndStartOverBelowTheBottom)
{
    // CRLF and LF each end a line, giving three lines.
    CreditsText credits ("one\r\ntwo\nthree");
    EXPECT_EQ (credits.getLineCount(), 3);
    credits.setSize (200, 50);
    auto& label = credits.getLabel();
    const int labelHeight = juce::roundToInt (3.0f * label.getFont().getHeight());
    // The label starts 5 pixels below the 50-high area, at 55, and is three font lines high.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 55, 200, labelHeight));

    // Each tick moves the label up one pixel, so after 55 + labelHeight ticks its top is at
    // -labelHeight and its bottom at 0; one more tick puts it back at 55.
    const int ticks = 50 + 5 + labelHeight;
    for (int i = 0; i < ticks; ++i)
        credits.timerCallback();
    EXPECT_EQ (label.getBottom(), 0) << "just gone at the top";
    credits.timerCallback();
    EXPECT_EQ (label.getY(), 55) << "starts over";
}

TEST (CreditsTextTest, ShowingTheWindowAgainRestartsTheCredits)
{
    PluginTests::TemporaryRoot root;
    CreditedPlugin plugin (root.folder);
    plugin.setUp();
    TestEditor editor (plugin);
    AboutWindow window (editor);
    window.setSize (950, 320);
    auto& credits = window.getCredits();
    ASSERT_TRUE (credits.isVisible());
    EXPECT_EQ (credits.getLineCount(), 3);
    EXPECT_EQ (credits.getLabel().getText(), "Sound\r\nCode\nArt");

    window.setVisible (true);
    EXPECT_TRUE (credits.isTimerRunning());
    for (int i = 0; i < 10; ++i)
        credits.timerCallback();
    // Ten ticks after showing move the label 10 pixels up from height + 5. Hiding stops the timer,
    // and showing again puts the label back at height + 5.
    EXPECT_EQ (credits.getLabel().getY(), credits.getHeight() + 5 - 10);
    window.setVisible (false);
    EXPECT_FALSE (credits.isTimerRunning());
    window.setVisible (true);
    EXPECT_EQ (credits.getLabel().getY(), credits.getHeight() + 5);
}
