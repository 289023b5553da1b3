// Pictures of the framework editor's browser windows compared with references in
// tests/browser/reference (tests/gui/README.md says how to update them): the editor on a skin
// 1200 px wide in the Light scheme at 100 %, with the save prompt in front, and with a job window
// at half progress in front of the open browser.

#include "BrowserEditorInstance.h"

#include "gui/GlobalGuiTheme.h"
#include "gui/ScaledGUI.h"
#include "support/ScreenshotCompare.h"
#include "support/SkinFixtures.h"

#include <atomic>

using namespace BrowserTests;

namespace
{
juce::File referenceFolder()
{
    return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("tests").getChildFile ("browser").getChildFile ("reference");
}

/** As the editor pictures: the same renderer gives the same pixels; the tolerance absorbs the
    last bits of anti-aliased edges another compiler or CPU may round differently. */
const Screenshots::Tolerance pictureTolerance { 2, 0.995, 64 };

/** A skin of the test plug-in drawn at the scale (1: 1200 px wide, the editor's reference width):
    a panel with two knobs of the main kind's parameters. */
SkinFixtures::Entries browserSkin (int scale)
{
    const auto s = [scale] (int v) { return juce::String (v * scale); };
    juce::String body = "<Panel name=\"Main\" w=\"" + s (1200) + "\" h=\"" + s (700) + "\" bkgCol=\"ff3a4450\"><controls>\n";
    body << "<ImgKnob name=\"Tone\" x=\"" << s (60) << "\" y=\"" << s (60) << "\" img=\"knob_101.png\" param=\"BD Tone\"/>\n"
         << "<ImgKnob name=\"Decay\" x=\"" << s (140) << "\" y=\"" << s (60) << "\" img=\"knob_101.png\" param=\"BD Decay\"/>\n";
    body << "</controls></Panel>";
    return { SkinFixtures::text ("main.orvogui", SkinFixtures::description (body)),
             SkinFixtures::strip ("knob_101.png", 60 * scale, 60 * scale, 101) };
}

class BrowserScreenshots : public ::testing::Test
{
protected:
    BrowserScreenshots()
        : instance ([this] (const juce::File& skins)
                    {
                        const auto folder = skins.getChildFile ("Default");
                        skinInstalled = folder.createDirectory()
                                        && SkinFixtures::writeBuildKeyPackage (folder.getChildFile ("1200.orvoskin"), browserSkin (1));
                    })
    {
    }

    void SetUp() override
    {
        if (! skinInstalled)
            GTEST_SKIP() << "the build's package key is not readable here";
        ASSERT_TRUE (instance.factoryInstalled);
        ASSERT_NE (instance.editor, nullptr);
        ASSERT_NE (instance.browser(), nullptr);
        auto& editor = *instance.editor;
        // The first opening, as the host's window does it: the requested skin loads at once.
        editor.openedOnce = true;
        editor.loadRequestedSkin (false);
        ASSERT_NE (editor.getMainPanel(), nullptr)
            << (editor.getErrorAlert() != nullptr ? editor.getErrorAlert()->getMessage().getText() : juce::String());
        ASSERT_EQ (editor.getWidth(), 1200);
        ASSERT_EQ (editor.getHeight(), 700);
        // Another test of this executable may have left the Dark scheme behind.
        theme->setLightScheme();
        theme->notifyThemeChanged();
        // On the desktop, as a host shows it (a hidden editor's browser cannot close), but away
        // from the pointer, which the virtual display keeps in the middle of its 1600 x 1200
        // screen: where it happens to be must not light a widget up.
        instance.show();
        editor.setTopLeftPosition (0, 620);
        TestSupport::pumpMessages();
        ASSERT_FALSE (editor.getScreenBounds().contains (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt()));
    }

    void TearDown() override { ScaledGUI::getInstance().scale = 1.0f; }

    void command (int bits)
    {
        instance.editor->presetNameCommand (nullptr, bits);
        TestSupport::pumpMessages();
    }

    ::testing::AssertionResult matches (const juce::String& name)
    {
        TestSupport::pumpMessages();
        return Screenshots::matchesReference (Screenshots::render (*instance.editor), referenceFolder(), name, pictureTolerance);
    }

    bool skinInstalled = false;
    EditorInstance instance;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};
} // namespace

TEST_F (BrowserScreenshots, TheBrowserFollowsTheEditorToTheSizeOfItsSkin)
{
    // Built at 90 % of the default 800 x 600 before the skin made the editor 1200 x 700.
    auto& browser = *instance.browser();
    EXPECT_EQ (browser.getWidth(), 1080);
    EXPECT_EQ (browser.getHeight(), 630);
    command (4);
    ASSERT_TRUE (browser.isShowing());
    const auto& ok = browser.getOkButton();
    EXPECT_TRUE (browser.getLocalBounds().contains (ok.getBounds())) << "the bottom row fits: " << ok.getBounds().toString();
}

TEST_F (BrowserScreenshots, TheSavePromptOverTheEditor)
{
    auto& browser = *instance.browser();
    command (4);
    ASSERT_TRUE (browser.isVisible());
    browser.getResultsList().selectItems ({ instance.listed ("Deep Kick") });
    TestSupport::pumpMessages();
    ASSERT_EQ (instance.plugin.getPresetName (0), "Deep Kick");
    browser.close (true);
    TestSupport::pumpMessages();
    ASSERT_FALSE (browser.isVisible());

    // A change marks the name modified; the prompt suggests it without the mark.
    instance.plugin.getParameterManager().setText (2, "33");
    TestSupport::pumpMessages();
    command (8);
    auto* prompt = browser.getSavePrompt();
    ASSERT_NE (prompt, nullptr);
    ASSERT_EQ (prompt->getText(), "Deep Kick");
    EXPECT_FALSE (browser.isVisible()) << "the prompt opens over the editor, the browser stays closed";
    EXPECT_TRUE (matches ("save-prompt-100"));
}

TEST_F (BrowserScreenshots, AJobWindowAtHalfProgressInFrontOfTheOpenBrowser)
{
    auto& browser = *instance.browser();
    command (4);
    ASSERT_TRUE (browser.isVisible());
    browser.getResultsList().selectItems ({ instance.listed ("Kick") });
    TestSupport::pumpMessages();
    const auto valueBefore = instance.value();

    // The rewrite of the user folder's two items is held in its first item's load, after the job
    // has set its progress to one half; the message thread stays free to paint meanwhile.
    juce::WaitableEvent release;
    std::atomic<bool> holding { true }, held { false };
    instance.plugin.onBeginPresetLoad = [&] (int)
    {
        if (juce::MessageManager::getInstance()->isThisTheMessageThread() || ! holding.exchange (false))
            return;
        held = true;
        release.wait (60000);
    };
    // However the test ends: the job goes on, ends, and only then the hook goes.
    struct Release
    {
        ~Release()
        {
            event.signal();
            TestSupport::pumpMessagesUntil ([this] { return browser.getRunningJob() == nullptr; }, 60000);
            plugin.onBeginPresetLoad = nullptr;
        }
        juce::WaitableEvent& event;
        ContentBrowser& browser;
        BrowserPlugin& plugin;
    } releaseAtEnd { release, browser, instance.plugin };
    browser.startRewriteJob (instance.plugin.getUserContentSource (0));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
    {
        const auto* job = browser.getRunningJob();
        return held.load() && job != nullptr && job->getProgressBar().value == 0.5f;
    }, 30000));
    EXPECT_TRUE (matches ("job-window-half-100"));

    release.signal();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return browser.getRunningJob() == nullptr; }, 60000));
    EXPECT_EQ (instance.value(), valueBefore) << "the rewrite puts the state back";
}
