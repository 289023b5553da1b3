// Pictures of the framework editor's browser windows compared with references in
// tests/browser/reference (tests/gui/README.md says how to update them), in the Light scheme: the
// browser open over the editor with a tag of the filter on and an item selected, on a skin 1200 px
// wide (100 %) and on one twice as wide (200 %); on the 1200 px skin, the save prompt over the
// editor and a job window at half progress in front of the open browser.

#include "BrowserEditorInstance.h"
#include "BrowserTestHelpers.h"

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

/** The test plug-in's editor made as the plug-in makes it, with skins 1200 and 2400 px wide. */
class EditorOnSkins
{
protected:
    EditorOnSkins()
        : instance ([this] (const juce::File& skins)
                    {
                        const auto folder = skins.getChildFile ("Default");
                        skinsInstalled = folder.createDirectory();
                        for (const int scale : { 1, 2 })
                            skinsInstalled = skinsInstalled
                                             && SkinFixtures::writeBuildKeyPackage (
                                                 folder.getChildFile (juce::String (1200 * scale) + ".orvoskin"), browserSkin (scale));
                    })
    {
    }

    /** Opens the editor on the skin of that width, as the host's window opens it the first time
        (the requested skin loads at once), in the Light scheme, on the desktop. A caller going on
        after this returns at once when the test was skipped or failed. */
    void openOn (int width)
    {
        if (! skinsInstalled)
            GTEST_SKIP() << "the build's package key is not readable here";
        ASSERT_TRUE (instance.factoryInstalled);
        ASSERT_NE (instance.editor, nullptr);
        ASSERT_NE (instance.browser(), nullptr);
        auto& editor = *instance.editor;
        editor.requestSkin ({ "Default", juce::String (width) }, false, false);
        editor.openedOnce = true;
        editor.loadRequestedSkin (false);
        ASSERT_NE (editor.getMainPanel(), nullptr)
            << (editor.getErrorAlert() != nullptr ? editor.getErrorAlert()->getMessage().getText() : juce::String());
        ASSERT_EQ (editor.getWidth(), width);
        ASSERT_EQ (editor.getHeight(), width * 7 / 12);
        ASSERT_EQ (ScaledGUI::getInstance().scale, (float) width / 1200.0f);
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

    /** A double-width skin changes the GUI scale for the whole process: put back once the editor
        is gone (declared before the instance, so it goes after it). */
    struct ScaleReset
    {
        ~ScaleReset() { ScaledGUI::getInstance().scale = 1.0f; }
    } scaleReset;
    bool skinsInstalled = false;
    EditorInstance instance;
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};

class BrowserScreenshots : public EditorOnSkins, public ::testing::Test
{
protected:
    void SetUp() override { openOn (1200); }
};

class OpenBrowserScreenshots : public EditorOnSkins, public ::testing::TestWithParam<int>
{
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

TEST_P (OpenBrowserScreenshots, TheOpenBrowserWithATagOnAndAnItemSelected)
{
    const int width = GetParam();
    openOn (width);
    if (IsSkipped() || HasFatalFailure())
        return;
    auto& browser = *instance.browser();
    command (4);
    ASSERT_TRUE (browser.isShowing());
    // Laid out at 90 % of the editor in reference units and magnified by the GUI scale, so at
    // 200 % every text and pane is twice as large, as the skin is.
    EXPECT_EQ (browser.getWidth(), 1080);
    EXPECT_EQ (browser.getHeight(), 630);
    EXPECT_EQ (browser.getBoundsInParent().getWidth(), width * 9 / 10);
    EXPECT_EQ (browser.getBoundsInParent().getHeight(), width * 7 / 12 * 9 / 10);
    EXPECT_TRUE (instance.editor->getLocalBounds().contains (browser.getBoundsInParent()));

    // The tags "Dark" and "Bright" clicked on in the filter, as a user turns them on.
    for (const auto* tag : { "Dark", "Bright" })
    {
        auto* button = findTag (browser.getFiltersEditor(), tag);
        ASSERT_NE (button, nullptr) << tag;
        leftClick (*button);
        TestSupport::pumpMessages();
    }
    auto on = browser.getFiltersEditor().filterComp.collectTagsWithState (TagState::On);
    on.sort (false);
    ASSERT_EQ (on, juce::StringArray ({ "Bright", "Dark" }));
    juce::StringArray listed;
    for (const auto* item : browser.getResultsList().getItems())
        listed.add (item->name);
    listed.sort (false);
    ASSERT_EQ (listed, juce::StringArray ({ "Bright Snare", "Deep Kick" })) << "the filter lists the items of either tag";

    browser.getResultsList().selectItems ({ instance.listed ("Deep Kick") });
    TestSupport::pumpMessages();
    ASSERT_EQ (instance.plugin.getPresetName (0), "Deep Kick");
    ASSERT_TRUE (browser.isRightPaneShown()) << "the selected item's pane is shown";
    EXPECT_TRUE (matches ("browser-open-" + juce::String (width / 12)));
}

INSTANTIATE_TEST_SUITE_P (Skins, OpenBrowserScreenshots, ::testing::Values (1200, 2400),
                          [] (const auto& test) { return std::to_string (test.param); });
