/*
 * Drives the editor's skin loading through requestSkin, loadRequestedSkin and the skin loader's
 * ticks and thread, with packages written into the plug-in's AppData "Skins" folder and signed
 * with the build's key. A counting editor records each installed skin and each started load, and
 * the fixture counts host display changes, so a test can check what was installed, in what order,
 * and whether parameter changes reached the host. Before the first opening, or through
 * loadRequestedSkin, a skin installs at once; with openedOnce set, a request puts up the overlay
 * and a loader tick starts a thread that waits for the message thread. Tests whose first package
 * cannot be signed here are skipped.
 */
#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "GuiTestHelpers.h"
#include "gui/ScaledGUI.h"
#include "host/AudioProcessorEditorWrapper.h"
#include "support/ScopedThreadStartFailure.h"
#include "support/SkinFixtures.h"

using namespace EditorTests;

namespace
{
// Builds a bare Panel element of the given size; panelOf (900, 600) gives <Panel name="Main"
// w="900" h="600"/>, which the tests wrap with SkinFixtures::description before installing it.
juce::String panelOf (int width, int height)
{
    return "<Panel name=\"Main\" w=\"" + juce::String (width) + "\" h=\"" + juce::String (height) + "\"/>";
}

/** An editor that counts installed skins. */
struct CountingEditor : TestEditor
{
    using TestEditor::TestEditor;
    // Adds "theme/name" on every install, so a test can compare the whole sequence, such as {
    // "Default/1200", "Dark/1200" } when a later request replaced an earlier one.
    void skinApplied() override { applied.add (currentSkin.theme + "/" + currentSkin.name); }
    // Counts the loads that put up the overlay; a synchronous load is not expected to add to it.
    void skinLoadingStarted() override { ++loadsStarted; }
    juce::StringArray applied;
    int loadsStarted = 0;
};

struct SkinLoadingTest : ::testing::Test, EditorFixture
{
    SkinLoadingTest()
    {
        editor = std::make_unique<CountingEditor> (plugin);
        // Every host display notification adds one; tests reset it and check whether a parameter
        // change or a kept skin reached the host.
        editor->onHostDisplayChange = [this] (const auto&) { ++displayUpdates; };
    }
    ~SkinLoadingTest() override
    {
        editor.reset();
        // The scale is a process-wide singleton that an applied skin changes (to 1.5 in the first
        // test), so it goes back to 1.0 or the next test would start scaled.
        ScaledGUI::getInstance().scale = 1.0f;
    }

    juce::File skins() const { return plugin.getNamedFolder ("AppData").getChildFile ("Skins"); }

    /** Writes a package signed with the build's key; false when the key cannot be read here. */
    bool install (const juce::String& relativePath, const juce::String& descriptionText)
    {
        // The relative path is theme folder then skin name: "Default/1200" becomes
        // Skins/Default/1200.orvoskin, the file that requestSkin ({ "Default", "1200" }) finds
        // after scanSkins.
        const auto file = skins().getChildFile (relativePath + ".orvoskin");
        // The theme folder must exist before the package can be written into it.
        file.getParentDirectory().createDirectory();
        return SkinFixtures::writeBuildKeyPackage (file, { SkinFixtures::text ("main.orvogui", descriptionText) });
    }
    bool installPanel (const juce::String& relativePath, int width, int height)
    {
        return install (relativePath, SkinFixtures::description (panelOf (width, height)));
    }

    bool waitForSkin (const juce::String& theme, const juce::String& name)
    {
        return TestSupport::pumpMessagesUntil ([&]
        {
            // Both the name and an idle loader are required: the current skin can match while a
            // newer load is still running, and the test must not go on before that load ends.
            return editor->currentSkin.theme == theme && editor->currentSkin.name == name
                   && ! editor->getSkinLoader().isBusy();
        });
    }

    std::unique_ptr<CountingEditor> editor;
    int displayUpdates = 0;
};

// Expands to an unbraced if, so it must stand as a statement of its own. Only each test's first
// install goes through it; once the key was readable, later installs assert instead.
#define INSTALL_OR_SKIP(call) \
    if (! (call))              \
    GTEST_SKIP() << "the build's package key is not readable here"
} // namespace

TEST_F (SkinLoadingTest, AnAppliedSkinSizesTheEditorAndSetsTheScale)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1800, 900));
    editor->scanSkins();
    editor->requestSkin ({ "Default", "1200" }, false, false);
    editor->loadRequestedSkin (false);

    EXPECT_EQ (editor->currentSkin.theme, "Default");
    EXPECT_EQ (editor->currentSkin.name, "1200");
    ASSERT_NE (editor->getMainPanel(), nullptr);
    EXPECT_TRUE (editor->getMainPanel()->isVisible());
    EXPECT_EQ (editor->getIndexOfChildComponent (editor->getMainPanel()), 0) << "behind every other child";
    // The editor takes the panel's size, and the scale is the panel width over 1200: 1800 / 1200 =
    // 1.5.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1800, 900));
    EXPECT_FLOAT_EQ (ScaledGUI::getInstance().scale, 1.5f) << "1800 / 1200";
    EXPECT_EQ (editor->getAboutWindowArea(), juce::Rectangle<int> (0, 0, 1425, 480));
    EXPECT_EQ (editor->applied, (juce::StringArray { "Default/1200" }));
    EXPECT_EQ (editor->getErrorAlert(), nullptr);
    // After the result is installed the overlay is hidden and no longer a child of the editor.
    EXPECT_FALSE (editor->getSkinLoader().isVisible()) << "the overlay went with the result";
    EXPECT_FALSE (editor->contains (&editor->getSkinLoader()));
}

TEST_F (SkinLoadingTest, TheOverlayDarkensTheEditorAndNamesWhatItDoes)
{
    auto& loader = editor->getSkinLoader();
    loader.caption = "LOADING SKIN";
    loader.setSize (800, 600);
    const auto image = GuiTest::render (loader);
    const auto corner = image.getPixelAt (5, 5);
    // The overlay is black at alpha 0xa6 in its corner; the caption is found as the pixels
    // brighter than half, and must be centred within 10 pixels and between 20 and 40 high (0.05 x
    // 800 = 40).
    EXPECT_EQ (corner.getAlpha(), 0xa6);
    EXPECT_EQ (corner.getRed(), 0);
    const auto text = GuiTest::boundsOfPixels (image, [] (juce::Colour c) { return c.getBrightness() > 0.5f; });
    ASSERT_FALSE (text.isEmpty()) << "the caption is drawn in white";
    EXPECT_NEAR (text.getCentreX(), 400, 10);
    EXPECT_NEAR (text.getCentreY(), 300, 10);
    EXPECT_LE (text.getHeight(), 40) << "0.05 x the width";
    EXPECT_GE (text.getHeight(), 20);
}

TEST_F (SkinLoadingTest, BadPackagesReportAndKeepThePreviousSkin)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1290, 700));
    ASSERT_TRUE (install ("Old/1200", SkinFixtures::description (panelOf (900, 600), "01.01.00")));
    ASSERT_TRUE (install ("Newer/1200", SkinFixtures::description (panelOf (900, 600), "01.01.02")));
    ASSERT_TRUE (install ("NoPanel/1200", SkinFixtures::description ("<Frame name=\"x\"/>")));
    ASSERT_TRUE (install ("NotXml/1200", "this is no description"));
    // An empty file is listed by the scan but is no package, giving the "not a skin package"
    // reason.
    touch (skins().getChildFile ("Empty/1200.orvoskin")); // not a package
    ASSERT_TRUE (installPanel ("Default/1800", 1800, 900));
    editor->scanSkins();
    editor->requestSkin ({ "Default", "1200" }, false, false);
    editor->loadRequestedSkin (false);
    ASSERT_EQ (editor->currentSkin.name, "1200");
    auto* panel = editor->getMainPanel();

    struct Case
    {
        const char* theme;
        juce::String message;
    };
    const Case cases[] = {
        { "Old", "Skin is not compatible. Skin is older than current code." },
        { "Newer", "Skin is not compatible. Current code is older than skin." },
        { "NoPanel", "The GUI description \"main.orvogui\" has no Panel element." },
        { "NotXml", "The GUI description \"main.orvogui\" cannot be read as an XML document." },
        { "Empty", "The file is not a skin package." },
    };
    // Each bad package is loaded synchronously; the alert must hold the reason, a newline, then
    // the package's full path, while the Default panel, its bounds and the absent overlay all stay
    // as before.
    for (const auto& c : cases)
    {
        editor->requestSkin ({ c.theme, "1200" }, true, false);
        editor->loadRequestedSkin (false);
        auto* alert = editor->getErrorAlert();
        ASSERT_NE (alert, nullptr) << c.theme;
        EXPECT_EQ (alert->getTitle(), "Skin loading error");
        EXPECT_EQ (alert->getMessage().getText(),
                   c.message + "\n" + editor->getSkinFile ({ c.theme, "1200" }).getFullPathName());
        EXPECT_EQ (editor->currentSkin.theme, "Default") << c.theme;
        EXPECT_EQ (editor->getMainPanel(), panel);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1290, 700));
        EXPECT_FALSE (editor->contains (&editor->getSkinLoader()));
        editor->alertClosed (alert, Orvo::AlertWindow::ok);
    }

    // The editor stays usable: the menu opens and another skin loads.
    EXPECT_GT (editor->createSettingsMenu().getNumItems(), 0);
    // After five refused loads a good package still installs and resizes the editor.
    editor->requestSkin ({ "Default", "1800" }, false, false);
    editor->loadRequestedSkin (false);
    EXPECT_EQ (editor->currentSkin.name, "1800");
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1800, 900));
}

TEST_F (SkinLoadingTest, APanelOfNoSizeGivesTheEditorItsDefaultSize)
{
    SkinFixtures::MemorySkin memory (&plugin.getParameterManager(), {});
    auto panel = std::make_unique<Panel> (juce::ValueTree ("Panel"), memory);
    // A zero-size panel must make the editor fall back to 800 x 600; with a width of zero there is
    // nothing to divide by, so the scale must stay what it was.
    panel->setSize (0, 0);
    editor->setSize (1000, 700);
    const float before = ScaledGUI::getInstance().scale;
    editor->applySkin ({ "X", "0" }, "x", std::make_unique<SkinFixtures::MemorySkin> (&plugin.getParameterManager(),
                                                                                        SkinFixtures::Entries {}),
                       std::move (panel));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    EXPECT_FLOAT_EQ (ScaledGUI::getInstance().scale, before) << "no width to divide by: the factor stays";

    // A null skin and panel are refused as an internal error with the given path, and the skin
    // installed before, "X", stays current.
    editor->applySkin ({ "Y", "1" }, "/somewhere/y.orvoskin", nullptr, nullptr);
    ASSERT_NE (editor->getErrorAlert(), nullptr);
    EXPECT_EQ (editor->getErrorAlert()->getMessage().getText(), "Internal error.\n/somewhere/y.orvoskin");
    EXPECT_EQ (editor->currentSkin.theme, "X");
}

TEST_F (SkinLoadingTest, AnAsynchronousLoadShowsTheOverlayAndIgnoresParametersMeanwhile)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1200, 800));
    plugin.setPresetKind ({ juce::Range<int> (0, 10) }, -1, 0, "1");
    editor->scanSkins();
    // With openedOnce set the request becomes asynchronous: it counts in getAsyncSkinRequests and
    // the overlay appears only once messages are pumped.
    editor->openedOnce = true;
    editor->requestSkin ({ "Default", "1200" }, false, false);
    EXPECT_EQ (editor->getAsyncSkinRequests(), 1);
    TestSupport::pumpMessages();

    auto& loader = editor->getSkinLoader();
    EXPECT_TRUE (editor->contains (&loader)) << "the overlay is up";
    EXPECT_EQ (loader.caption, "LOADING SKIN");
    EXPECT_EQ (loader.getBounds(), editor->getLocalBounds());
    EXPECT_EQ (editor->loadsStarted, 1);

    // The first tick starts the thread, which then waits for this (the message) thread.
    loader.timerCallback();
    EXPECT_EQ (loader.loading.load(), 1);
    EXPECT_TRUE (loader.isThreadRunning());
    EXPECT_EQ (loader.getThreadName(), "SkinLoader");
    displayUpdates = 0;
    editor->parameterChanged (parameterAt (2));
    EXPECT_EQ (displayUpdates, 0) << "not delivered during a load";

    // Once the skin is installed, loading is back to 0, the overlay is gone and the same parameter
    // change reaches the host.
    ASSERT_TRUE (waitForSkin ("Default", "1200"));
    EXPECT_EQ (loader.loading.load(), 0);
    EXPECT_FALSE (editor->contains (&loader));
    editor->parameterChanged (parameterAt (2));
    EXPECT_EQ (displayUpdates, 1);
}

TEST_F (SkinLoadingTest, TheNewestRequestWinsAndNothingIsInstalledTwice)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1200, 800));
    ASSERT_TRUE (installPanel ("Default/1800", 1800, 900));
    ASSERT_TRUE (installPanel ("Dark/1200", 1200, 800));
    editor->scanSkins();
    editor->openedOnce = true;

    editor->requestSkin ({ "Default", "1200" }, false, false);
    TestSupport::pumpMessages();
    // The first load's thread now blocks on the message thread, so the two requests that follow
    // arrive while it is running.
    editor->getSkinLoader().timerCallback(); // A's thread waits for the lock
    editor->requestSkin ({ "Default", "1800" }, false, false);
    editor->requestSkin ({ "Dark", "1200" }, false, false);

    // Default/1800 is replaced before it starts and is never installed; the extra 200 pumps catch
    // any late install that would make the count 3.
    ASSERT_TRUE (waitForSkin ("Dark", "1200"));
    EXPECT_EQ (editor->applied, (juce::StringArray { "Default/1200", "Dark/1200" }));
    EXPECT_EQ (editor->getPreviousSkin().theme, "Default");
    EXPECT_FALSE (editor->getSkinLoader().isVisible());
    EXPECT_FALSE (editor->contains (&editor->getSkinLoader()));
    TestSupport::pumpMessages (200);
    EXPECT_EQ (editor->applied.size(), 2);
}

TEST_F (SkinLoadingTest, ALoaderThreadThatCannotStartLoadsTheSkinOnTheMessageThread)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1200, 800));
    plugin.setPresetKind ({ juce::Range<int> (0, 10) }, -1, 0, "1");
    editor->scanSkins();
    editor->openedOnce = true;
    editor->requestSkin ({ "Default", "1200" }, false, false);
    TestSupport::pumpMessages();
    auto& loader = editor->getSkinLoader();
    ASSERT_TRUE (editor->contains (&loader)) << "the overlay is up";

    {
        // The first tick starts the thread, in a host that has no thread left to give.
        const TestSupport::ScopedThreadStartFailure noThreads;
        // A probe thread checks that the failure scope really stops threads here; if it starts,
        // the failure cannot be simulated and the test is skipped.
        struct Idle : juce::Thread
        {
            Idle() : juce::Thread ("Idle") {}
            void run() override {}
        } probe;
        if (! noThreads.active || probe.startThread())
            GTEST_SKIP() << "threads cannot be kept from starting here";
        // Ticked inside the scope, so the loader's own thread cannot start and the load has to
        // finish on the message thread.
        loader.timerCallback();
    }

    const bool installed = TestSupport::pumpMessagesUntil ([&]
    { return editor->currentSkin.name == "1200" && ! loader.isBusy(); });
    // A failed wait means the overlay stayed up and parameter changes stayed blocked.
    EXPECT_TRUE (installed) << "the overlay stays up and the editor ignores every change";
    EXPECT_EQ (editor->applied.joinIntoString (" "), "Default/1200");
    EXPECT_FALSE (editor->contains (&loader));
    EXPECT_EQ (loader.loading.load(), 0);
    displayUpdates = 0;
    editor->parameterChanged (parameterAt (2));
    EXPECT_EQ (displayUpdates, 1) << "parameter changes are delivered again";
}

TEST_F (SkinLoadingTest, ARequestForTheShownSkinDuringALoadWinsOverTheLoadingSkin)
{
    // The user picks another skin; before it shows, the host restores a project that names the
    // skin shown now. The newest request wins: the editor ends on the shown skin.
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1200, 800));
    ASSERT_TRUE (installPanel ("Dark/1200", 1200, 800));

    struct Case
    {
        const char* name;
        bool threadRunning;
        const char* applied;
    };
    // Without a running thread, Dark is never built, so nothing new is installed; with the thread
    // already running, Dark is installed first and Default follows it.
    const Case cases[] = {
        { "the load waits to start", false, "" },
        { "the loader's thread runs", true, "Dark/1200 Default/1200" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor = std::make_unique<CountingEditor> (plugin);
        editor->scanSkins();
        editor->requestSkin ({ "Default", "1200" }, false, false);
        editor->loadRequestedSkin (false);
        ASSERT_EQ (editor->currentSkin.theme, "Default");
        editor->openedOnce = true;
        editor->applied.clear();

        editor->requestSkin ({ "Dark", "1200" }, true, false);
        if (c.threadRunning)
        {
            TestSupport::pumpMessages();
            editor->getSkinLoader().timerCallback(); // the thread waits for the message-manager lock
            ASSERT_TRUE (editor->getSkinLoader().isThreadRunning());
        }
        editor->requestSkin ({ "Default", "1200" }, false, true);

        // Waits for an idle loader with no pending update, then pumps 100 more so a late install
        // or confirmation would still show up.
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
        { return ! editor->getSkinLoader().isBusy() && ! editor->isUpdatePending(); }));
        TestSupport::pumpMessages (100);
        EXPECT_EQ (editor->currentSkin.theme.toStdString(), "Default");
        EXPECT_EQ (editor->applied.joinIntoString (" ").toStdString(), c.applied);
        EXPECT_EQ (editor->getSkinConfirmation(), nullptr) << "nothing to confirm of a skin asked away";
        EXPECT_FALSE (editor->contains (&editor->getSkinLoader()));
    }
}

TEST_F (SkinLoadingTest, ARunOutConfirmationRestoresThePreviousSkin)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1200, 800));
    ASSERT_TRUE (installPanel ("Default/1800", 1800, 900));
    editor->scanSkins();
    editor->requestSkin ({ "Default", "1200" }, false, false);
    editor->loadRequestedSkin (false);
    editor->openedOnce = true;

    editor->createSettingsMenu(); // the menu the user chose from
    editor->handleSettingsMenuResult (311); // the 150 % size
    // The menu choice only records the request; the load itself runs asynchronously because
    // openedOnce is set.
    EXPECT_EQ (editor->requestedSkin.name, "1800");
    ASSERT_TRUE (waitForSkin ("Default", "1800"));
    TestSupport::pumpMessagesUntil ([&] { return editor->getSkinConfirmation() != nullptr; });
    auto* alert = dynamic_cast<Orvo::TimeLimitedAlert*> (editor->getSkinConfirmation());
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "GUI was changed");
    EXPECT_TRUE (alert->getMessage().getText().startsWith ("Do you want to keep this settings?\n\nPrevious ones will be restored in"));
    EXPECT_TRUE (alert->getMessage().getText().contains ("15"));

    // Ticks the countdown at most 15 times, stopping once the box closes; running out must request
    // 1200 again, load it under the "RESTORING SKIN" caption, ask no new confirmation and notify
    // the host never.
    for (int second = 0; second < 15 && editor->getSkinConfirmation() != nullptr; ++second)
        alert->tick();
    EXPECT_EQ (editor->getSkinConfirmation(), nullptr);
    EXPECT_EQ (editor->requestedSkin.name, "1200");
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getSkinLoader().caption, "RESTORING SKIN");
    ASSERT_TRUE (waitForSkin ("Default", "1200"));
    TestSupport::pumpMessages (100);
    EXPECT_EQ (editor->getSkinConfirmation(), nullptr) << "restoring asks nothing";
    EXPECT_EQ (displayUpdates, 0);
}

TEST_F (SkinLoadingTest, KeepingAChangedSkinTellsTheHost)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1200, 800));
    ASSERT_TRUE (installPanel ("Dark/1200", 1200, 800));
    editor->scanSkins();
    editor->requestSkin ({ "Default", "1200" }, false, false);
    editor->loadRequestedSkin (false);
    editor->requestSkin ({ "Dark", "1200" }, true, false);
    editor->loadRequestedSkin (false);
    TestSupport::pumpMessages();
    ASSERT_NE (editor->getSkinConfirmation(), nullptr);
    // Confirming with ok keeps Dark and tells the host exactly once.
    editor->alertClosed (editor->getSkinConfirmation(), Orvo::AlertWindow::ok);
    EXPECT_EQ (displayUpdates, 1);
    EXPECT_EQ (editor->currentSkin.theme, "Dark");
}

TEST_F (SkinLoadingTest, DestroyingTheEditorDuringALoadInstallsNothing)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1200, 800));
    editor->scanSkins();
    editor->openedOnce = true;

    // The thread waits for the message-manager lock.
    editor->requestSkin ({ "Default", "1200" }, false, false);
    TestSupport::pumpMessages();
    // The thread is blocked on the message thread when the editor is destroyed; the 100 pumps let
    // any queued install arrive, which must find no editor.
    editor->getSkinLoader().timerCallback();
    ASSERT_TRUE (editor->getSkinLoader().isThreadRunning());
    editor.reset();
    TestSupport::pumpMessages (100);

    // The result is built but no tick has installed it.
    editor = std::make_unique<CountingEditor> (plugin);
    editor->scanSkins();
    editor->openedOnce = true;
    editor->requestSkin ({ "Default", "1200" }, false, false);
    TestSupport::pumpMessages();
    auto& loader = editor->getSkinLoader();
    // Sets the flag the thread would set and builds on this thread, so a finished panel sits in
    // the loader with no tick to install it; destroying the editor then has to discard it.
    loader.loading.store (1);
    loader.loadSkin();
    EXPECT_NE (loader.panel, nullptr);
    EXPECT_TRUE (editor->applied.isEmpty());
    editor.reset();
    TestSupport::pumpMessages (100);
}

TEST_F (SkinLoadingTest, TheEditorWindowLoadsTheRequestedSkinOnItsFirstOpening)
{
    INSTALL_OR_SKIP (installPanel ("Default/1200", 1290, 700));
    editor->scanSkins();
    // Before the first opening, initialise only records the requested skin; nothing is installed
    // yet.
    editor->initialise();
    EXPECT_TRUE (editor->currentSkin.isEmpty()) << "only recorded before the first opening";
    EXPECT_EQ (editor->requestedSkin.name, "1200");

    PluginTests::RecordingProcessor processor;
    plugin.setProcessor (&processor);
    {
        // Creating the wrapper is the first opening: it sets openedOnce and loads the skin at
        // once, so the window already has the panel's 1290 x 700.
        AudioProcessorEditorWrapper window (processor, *editor);
        EXPECT_TRUE (editor->openedOnce);
        EXPECT_EQ (editor->currentSkin.name, "1200") << "loaded at once";
        EXPECT_EQ (window.getWidth(), 1290);
        EXPECT_EQ (window.getHeight(), 700);
    }
    plugin.setProcessor (nullptr);
}

