#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "GuiTestHelpers.h"

using namespace EditorTests;

// The Standalone wrapper shows the editor inside a JUCE document window that draws its own title
// bar, with its Options button over the bar's left end; that window must keep a usable title bar
// while our look-and-feel is the default.

namespace
{
constexpr int optionsButtonRight = 68; // where the wrapper's Options button ends

struct StandaloneWindowLookTest : ::testing::TestWithParam<juce::AudioProcessor::WrapperType>, EditorFixture
{
    StandaloneWindowLookTest()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (GetParam());
        processor = std::make_unique<PluginTests::RecordingProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        plugin.setProcessor (processor.get());

        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (26);
        // As the wrapper does: the editor inside a content component of the window's.
        content.setSize (400, 300);
        window.setContentNonOwned (&content, true);
        window.setBounds (0, 0, 402, 328);
    }

    ~StandaloneWindowLookTest() override
    {
        editor.reset();
        window.clearContentComponent();
        plugin.setProcessor (nullptr);
    }

    bool isStandalone() const { return GetParam() == juce::AudioProcessor::wrapperType_Standalone; }

    /** Columns of the title bar whose middle row differs from the bar's own colour at its far right
        (the title's letters and any button drawn there). */
    juce::Rectangle<int> titleInk()
    {
        const auto image = GuiTest::render (window);
        const int h = window.getTitleBarHeight(), midY = h / 2;
        const auto background = image.getPixelAt (window.getWidth() / 2 + 120, midY);
        const auto row = image.getClippedImage ({ 0, midY - 3, window.getWidth() / 2 + 100, 7 });
        return GuiTest::boundsOfPixels (row, [&] (juce::Colour c) { return std::abs (c.getBrightness() - background.getBrightness()) > 0.3f; });
    }

    std::unique_ptr<PluginTests::RecordingProcessor> processor;
    juce::DocumentWindow window { "Tamborel 2", juce::Colours::black, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false };
    juce::Component content;
    std::unique_ptr<TestEditor> editor = std::make_unique<TestEditor> (plugin);
};
} // namespace

TEST_P (StandaloneWindowLookTest, TheWrappersWindowKeepsItsTitleClearAndItsButtonsWhileAnEditorSitsInIt)
{
    content.addAndMakeVisible (*editor);
    TestSupport::pumpMessages();
    auto& global = juce::LookAndFeel::getDefaultLookAndFeel();
    ASSERT_NE (dynamic_cast<DefaultLookAndFeel*> (&global), nullptr) << "an editor makes our look the default";

    if (! isStandalone())
    {
        EXPECT_EQ (&window.getLookAndFeel(), &global) << "a host's window is the host's business";
        return;
    }

    EXPECT_NE (&window.getLookAndFeel(), &global);
    EXPECT_EQ (&editor->getLookAndFeel(), &editor->getDefaultLookAndFeel()) << "the editor keeps ours";
    const auto titleBar = window.getTitleBarArea();
    for (auto* button : { window.getCloseButton(), window.getMinimiseButton() })
    {
        ASSERT_NE (button, nullptr);
        EXPECT_TRUE (button->isVisible());
        EXPECT_FALSE (button->getBounds().isEmpty()) << "a button of no size cannot be clicked";
        EXPECT_TRUE (titleBar.contains (button->getBounds())) << button->getBounds().toString();
    }
    const auto ink = titleInk();
    ASSERT_FALSE (ink.isEmpty()) << "the title is drawn";
    EXPECT_GT (ink.getX(), optionsButtonRight) << "the title starts clear of the Options button";

    // Moved into another window, it lets the first one go.
    juce::DocumentWindow other ("Other", juce::Colours::black, juce::DocumentWindow::closeButton, false);
    other.setUsingNativeTitleBar (false);
    other.setContentNonOwned (editor.get(), false);
    TestSupport::pumpMessages();
    EXPECT_EQ (&window.getLookAndFeel(), &global);
    EXPECT_NE (&other.getLookAndFeel(), &global);
    other.clearContentComponent();
    TestSupport::pumpMessages();
    EXPECT_EQ (&other.getLookAndFeel(), &global);
}

TEST_P (StandaloneWindowLookTest, TheWindowOutlivesItsEditorWithItsOwnLook)
{
    content.addAndMakeVisible (*editor);
    TestSupport::pumpMessages();
    editor.reset();
    // Nothing in the window points at the editor's look any more: painting it and changing the
    // default are safe.
    EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    const auto image = GuiTest::render (window);
    EXPECT_FALSE (image.isNull());

    // An editor gone before the window could take the look leaves it as it is.
    editor = std::make_unique<TestEditor> (plugin);
    content.addAndMakeVisible (*editor);
    editor.reset();
    TestSupport::pumpMessages();
    EXPECT_EQ (&window.getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
}

INSTANTIATE_TEST_SUITE_P (Wrappers, StandaloneWindowLookTest,
                          ::testing::Values (juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_VST3),
                          [] (const auto& test) { return test.param == juce::AudioProcessor::wrapperType_Standalone ? "Standalone" : "Vst3"; });
