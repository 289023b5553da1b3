/*
 * Checks how the editor finds skin packages under the plugin's AppData/Skins folder, picks a
 * default among them, accepts or drops skin requests, and applies the system scale. Each skin test
 * installs empty .orvoskin files, calls scanSkins, then reads getSkinList, getDefaultSkin or the
 * requested skin. Scale tests call onSystemScaleChanged and answer the confirmation through
 * alertClosed.
 */
#include <gtest/gtest.h>

#include "EditorTestFixtures.h"

#include <cmath>

using namespace EditorTests;

namespace
{
// EditorFixture is a base, so it is initialised before the editor member and its plugin exists
// when the editor is built on it.
struct SkinListTest : ::testing::Test, EditorFixture
{
    // Resets the wrapper type the AAX test sets, so later tests see the undefined wrapper again.
    ~SkinListTest() override { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); }

    juce::File skins() const { return plugin.getNamedFolder ("AppData").getChildFile ("Skins"); }
    void install (std::initializer_list<const char*> paths)
    {
        for (const auto* path : paths)
            touch (skins().getChildFile (juce::String (path) + ".orvoskin"));
    }
    // Lists each entry as "theme|name", so whole skin lists compare in one expectation.
    juce::StringArray listed() const
    {
        juce::StringArray texts;
        for (const auto& entry : editor.getSkinList())
            texts.add (entry.theme + "|" + entry.name);
        return texts;
    }

    TestEditor editor { plugin };
};
} // namespace

TEST_F (SkinListTest, PackagesDirectlyInSkinsAndOneFolderDeepAreListed)
{
    // Only packages in Skins itself or one theme folder down are listed; Deeper/1800 is too deep
    // and notes.txt is not a package. A package directly in Skins gets the theme ".", and a dotted
    // name such as big.alt keeps everything before ".orvoskin".
    install ({ "_base_", "Default/1200", "Default/big.alt", "Default/Deeper/1800", "Dark/900" });
    touch (skins().getChildFile ("Default/notes.txt"));
    editor.scanSkins();
    EXPECT_EQ (listed(), (juce::StringArray { ".|_base_", "Dark|900", "Default|1200", "Default|big.alt" }));
    EXPECT_EQ (editor.getSkinFile ({ "Default", "big.alt" }), skins().getChildFile ("Default/big.alt.orvoskin"));
    EXPECT_EQ (editor.getSkinFile ({ ".", "_base_" }), skins().getChildFile ("_base_.orvoskin"));
}

// The default is Default/1200 when installed, else _prototype_/_prototype_, else the top-level
// _base_. With only Default/1800, or with nothing, it is empty.
TEST_F (SkinListTest, TheDefaultIsTheReferenceSizeThenThePrototypeThenTheBase)
{
    struct Case
    {
        std::vector<const char*> installed;
        SkinEntry expected;
    };
    const Case cases[] = {
        { { "Default/1200", "_prototype_/_prototype_", "_base_" }, { "Default", "1200" } },
        { { "_prototype_/_prototype_", "_base_" }, { "_prototype_", "_prototype_" } },
        { { "_base_" }, { ".", "_base_" } },
        { { "Default/1800" }, {} },
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        // Each case starts from an empty Skins folder, so packages from the previous case cannot
        // be chosen.
        skins().deleteRecursively();
        for (const auto* path : c.installed)
            touch (skins().getChildFile (juce::String (path) + ".orvoskin"));
        editor.scanSkins();
        EXPECT_EQ (editor.getDefaultSkin().theme, c.expected.theme) << c.installed.size();
        EXPECT_EQ (editor.getDefaultSkin().name, c.expected.name) << c.installed.size();
    }
}

// With no skins, initialise adds a "Skin error" alert as a child naming the folder searched, keeps
// the 800 by 600 bounds and requests no skin.
TEST_F (SkinListTest, WithoutSkinsTheEditorSaysWhereItLookedAndKeepsItsSize)
{
    editor.initialise();
    auto* alert = editor.getErrorAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "Skin error");
    EXPECT_EQ (alert->getMessage().getText(),
               "Plugin skins not found in directory:\n" + skins().getFullPathName() + "\nPlease reinstall to repair.");
    EXPECT_TRUE (editor.contains (alert));
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
    EXPECT_TRUE (editor.requestedSkin.isEmpty());
}

// Before opening, initialise only records Default. Once opened, a request is dropped when it names
// the shown skin in any letter case, or a skin not installed. Otherwise it is recorded in the
// listed letter case and loaded asynchronously once.
TEST_F (SkinListTest, RequestsNameListedSkinsOnlyAndLoadOnlyOnceOpened)
{
    install ({ "Default/1200", "Dark/1200" });
    editor.scanSkins();
    editor.initialise();
    EXPECT_EQ (editor.getErrorAlert(), nullptr);
    EXPECT_EQ (editor.requestedSkin.theme, "Default");
    EXPECT_EQ (editor.getAsyncSkinRequests(), 0) << "before the first opening the request is only recorded";

    editor.setCurrentSkin ({ "Default", "1200" });
    editor.openedOnce = true;
    editor.requestedSkin = {};
    editor.requestSkin ({ "DEFAULT", "1200" }, true, false);
    EXPECT_TRUE (editor.requestedSkin.isEmpty()) << "the skin shown, in other letter case";
    EXPECT_EQ (editor.getAsyncSkinRequests(), 0);

    editor.requestSkin ({ "Purple", "1200" }, true, false);
    EXPECT_TRUE (editor.requestedSkin.isEmpty()) << "not installed";

    editor.requestSkin ({ "dark", "1200" }, true, false);
    EXPECT_EQ (editor.requestedSkin.theme, "Dark") << "the file system's own letter case";
    EXPECT_EQ (editor.getAsyncSkinRequests(), 1);
}

TEST_F (SkinListTest, TheSystemScaleIsClampedAndConfirmed)
{
    struct Case
    {
        float requested, expected;
        bool asks;
    };
    // Cases run in order, and whether one asks depends on the previous scale. 0.5 clamps to the
    // starting 1.0 and asks nothing, 5.0 clamps to 4.0, NaN then gives 1.0, a change from 4.0, so
    // it asks, and both infinities give 1.0 again without asking.
    const Case cases[] = {
        { 0.5f, 1.0f, false }, // the same as before: nothing happens
        { 2.0f, 2.0f, true },
        { 5.0f, 4.0f, true },
        { std::nanf (""), 1.0f, true },
        { -std::numeric_limits<float>::infinity(), 1.0f, false },
        { std::numeric_limits<float>::infinity(), 1.0f, false },
    };
    for (const auto& c : cases)
    {
        // Closes any confirmation left by the previous case with ok, so each case starts without
        // one.
        editor.alertClosed (editor.getScaleConfirmation(), Orvo::AlertWindow::ok);
        editor.onSystemScaleChanged (c.requested, false, false);
        EXPECT_FLOAT_EQ (editor.getSystemScale(), c.expected) << c.requested;
        // The editor's transform scales by the inverse of the system scale, so 2.0 gives 0.5.
        EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.0f / c.expected) << c.requested;
        EXPECT_EQ (editor.getScaleConfirmation() != nullptr, c.asks) << c.requested;
    }
}

// Cancel restores 1.0 and an unscaled transform without calling the host-display hook. Ok keeps
// 2.0 and calls the hook once. A true second or third argument changes the scale without a
// confirmation.
TEST_F (SkinListTest, CancellingTheScaleGoesBackSilently)
{
    int updates = 0;
    editor.onHostDisplayChange = [&] (const auto&) { ++updates; };
    editor.onSystemScaleChanged (3.0f, false, false);
    auto* alert = editor.getScaleConfirmation();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getTitle(), "System scale was changed");
    editor.alertClosed (alert, Orvo::AlertWindow::cancel);
    EXPECT_FLOAT_EQ (editor.getSystemScale(), 1.0f);
    EXPECT_FLOAT_EQ (editor.getTransform().mat00, 1.0f);
    EXPECT_EQ (editor.getScaleConfirmation(), nullptr);
    EXPECT_EQ (updates, 0);

    editor.onSystemScaleChanged (2.0f, false, false);
    editor.alertClosed (editor.getScaleConfirmation(), Orvo::AlertWindow::ok);
    EXPECT_FLOAT_EQ (editor.getSystemScale(), 2.0f);
    EXPECT_EQ (updates, 1);

    editor.onSystemScaleChanged (3.0f, true, false);
    EXPECT_EQ (editor.getScaleConfirmation(), nullptr) << "silent";
    editor.onSystemScaleChanged (2.5f, false, true);
    EXPECT_EQ (editor.getScaleConfirmation(), nullptr) << "silent too";
}

// Under AAX the value is stored, but the editor's transform stays the identity and no confirmation
// appears.
TEST_F (SkinListTest, UnderAaxTheScaleIsOnlyStored)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    PluginTests::RecordingProcessor processor;
    plugin.setProcessor (&processor);
    editor.onSystemScaleChanged (2.0f, false, false);
    EXPECT_FLOAT_EQ (editor.getSystemScale(), 2.0f);
    EXPECT_TRUE (editor.getTransform().isIdentity());
    EXPECT_EQ (editor.getScaleConfirmation(), nullptr);
    plugin.setProcessor (nullptr);
}
