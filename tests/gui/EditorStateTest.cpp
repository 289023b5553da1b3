/*
 * Tests how the editor writes its state as an "Editor" XML element (a systemScale attribute, then
 * Skin, Preset and Browsers children) and reads it back with restoreState. The fixture creates
 * empty skin files under the plug-in's AppData Skins folder, scans them and marks Default/1200 as
 * shown, so every restore case is checked against the same four listed entries. Requests made by a
 * restore are read back from requestedSkin, and the last test carries the element through the
 * plug-in's whole state document into a second plug-in.
 */
#include <gtest/gtest.h>

#include "EditorTestFixtures.h"

#include <cmath>

using namespace EditorTests;

namespace
{
struct EditorStateTest : ::testing::Test, EditorFixture
{
    EditorStateTest()
    {
        const auto skins = plugin.getNamedFolder ("AppData").getChildFile ("Skins");
        // "_base_" lies directly in the Skins folder rather than in a theme folder; the skin cases
        // read it back with the theme ".".
        for (const auto* path : { "Default/1200", "Default/1800", "Dark/1200", "_base_" })
            touch (skins.getChildFile (juce::String (path) + ".orvoskin"));
        // The scan must come before any restore, since a skin is only requested when it is found
        // in the scanned list.
        editor.scanSkins();
        editor.setCurrentSkin ({ "Default", "1200" });
    }

    bool restore (const juce::String& xml)
    {
        const auto element = juce::parseXML (xml);
        // parseXML gives null for malformed text; restore then reports false without reaching
        // restoreState.
        return element != nullptr && editor.restoreState (*element);
    }

    // Declared after the EditorFixture base, whose plugin is therefore built before the editor
    // that takes it.
    TestEditor editor { plugin };
};
} // namespace

TEST_F (EditorStateTest, TheElementCarriesScaleSkinPresetAndBrowsers)
{
    plugin.setPresetKind ({ juce::Range<int> (2, 3) }, -1, 30, "1");
    editor.onSystemScaleChanged (1.25f, true, false);
    const auto element = editor.createStateXml (0);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "Editor");
    EXPECT_EQ (element->getStringAttribute ("systemScale"), "1.25");
    // The children must come in this order: Skin, then Preset, then Browsers.
    ASSERT_EQ (element->getNumChildElements(), 3);
    EXPECT_EQ (element->getChildElement (0)->getTagName(), "Skin");
    EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("theme"), "Default");
    EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("name"), "1200");
    EXPECT_EQ (element->getChildElement (1)->getTagName(), "Preset");
    EXPECT_EQ (element->getChildElement (2)->getTagName(), "Browsers");

    editor.setSystemScaleForTest (1.0f);
    // A whole number is still written with one decimal, "1.0".
    EXPECT_EQ (editor.createStateXml (1)->getStringAttribute ("systemScale"), "1.0");
}

TEST_F (EditorStateTest, TheScaleIsReadClampedAndANumberItIsNotReadsAsOne)
{
    struct Case
    {
        const char* attribute;
        float expected;
    };
    // Finite values are clamped to the range 1 to 4: "7" and "1e300" give 4, while "0.5" and "-3"
    // give 1. A missing, non-numeric, nan or inf value reads as 1, so inf does not clamp to the
    // top as 1e300 does.
    const Case cases[] = {
        { "systemScale=\"1.5\"", 1.5f }, { "systemScale=\"7\"", 4.0f },   { "", 1.0f },
        { "systemScale=\"nan\"", 1.0f }, { "systemScale=\"-3\"", 1.0f },  { "systemScale=\"1e300\"", 4.0f },
        { "systemScale=\"0.5\"", 1.0f }, { "systemScale=\"inf\"", 1.0f }, { "systemScale=\"abc\"", 1.0f },
    };
    for (const auto& c : cases)
    {
        // Starting each case from 2 shows that a result of 1 was written by the restore and not
        // left over; the silent setter opens no confirmation.
        editor.setSystemScaleForTest (2.0f);
        EXPECT_TRUE (restore ("<Editor " + juce::String (c.attribute) + "/>"));
        EXPECT_FLOAT_EQ (editor.getSystemScale(), c.expected) << c.attribute;
        // Even for nan or inf input, the transform built from the scale must stay finite.
        EXPECT_TRUE (std::isfinite (editor.getTransform().mat00));
        EXPECT_EQ (editor.getScaleConfirmation(), nullptr) << "restoring asks nothing";
    }
}

TEST_F (EditorStateTest, TheSkinIsRequestedOnlyWhenListed)
{
    struct Case
    {
        const char* skin;
        SkinEntry expected; // the request afterwards
    };
    // The theme and name are matched ignoring case, and the request takes the listed entry's own
    // spelling. An unknown theme falls back to the Default theme with the same name. A request is
    // made only when the entry is found and is not the skin already shown, and themes that look
    // like paths are matched only as listed names.
    const Case cases[] = {
        { "<Skin theme=\"Dark\" name=\"1200\"/>", { "Dark", "1200" } },
        { "<Skin theme=\"Gone\" name=\"1800\"/>", { "Default", "1800" } }, // the default theme's size
        { "<Skin theme=\"Gone\" name=\"999\"/>", {} },                     // nowhere: nothing
        { "<Skin theme=\"Default\" name=\"1200\"/>", {} },                 // already shown
        { "<Skin theme=\"default\" name=\"1200\"/>", {} },                 // the same in other letter case
        { "<skin theme=\"dark\" name=\"1200\"/>", { "Dark", "1200" } },    // the listed entry's own texts
        { "<Skin name=\"1800\"/>", { "Default", "1800" } },                // no theme: the default theme
        { "<Skin theme=\"\" name=\"_BASE_\"/>", { ".", "_base_" } },       // empty theme: the Skins folder
        { "<Skin theme=\"..\" name=\"1200\"/>", {} },                      // not listed; no path is formed
        { "<Skin theme=\"Default/../Dark\" name=\"1200\"/>", {} },
        { "<Skin/>", {} },
    };
    for (const auto& c : cases)
    {
        // Cleared for each case, so every expectation sees only the request of its own restore.
        editor.requestedSkin = {};
        EXPECT_TRUE (restore ("<Editor>" + juce::String (c.skin) + "</Editor>"));
        EXPECT_EQ (editor.requestedSkin.theme, c.expected.theme) << c.skin;
        EXPECT_EQ (editor.requestedSkin.name, c.expected.name) << c.skin;
    }
}

TEST_F (EditorStateTest, TheElementNamesASkinStillToLoadUntilItsLoadEnds)
{
    // Returns "theme/name" from the written Skin child, or "none" when there is no element or no
    // child.
    const auto savedSkin = [this]
    {
        const auto element = editor.createStateXml (0);
        const auto* skin = element != nullptr ? element->getChildByName ("Skin") : nullptr;
        return skin != nullptr ? skin->getStringAttribute ("theme") + "/" + skin->getStringAttribute ("name") : juce::String ("none");
    };

    // A project reopened and saved again while its editor was never shown keeps its skin.
    ASSERT_FALSE (editor.openedOnce);
    EXPECT_TRUE (restore ("<Editor><Skin theme=\"Dark\" name=\"1200\"/></Editor>"));
    EXPECT_EQ (savedSkin(), "Dark/1200");

    // Shown: the shown skin, unless one asked for is still on its way.
    editor.openedOnce = true;
    editor.requestedSkin = {};
    EXPECT_EQ (savedSkin(), "Default/1200");
    // The request is still pending as an asynchronous update, so the saved element names the skin
    // on its way.
    editor.requestSkin ({ "Default", "1800" }, false, false);
    EXPECT_EQ (savedSkin(), "Default/1800");
    // A load that never came to be (a skin that failed) leaves the shown one.
    editor.cancelPendingUpdate();
    // Once the pending update is dropped, the saved element names the shown skin again.
    EXPECT_EQ (savedSkin(), "Default/1200");
}

TEST_F (EditorStateTest, OtherElementsAndMissingChildren)
{
    // A different tag is refused and leaves the scale untouched at 1.
    EXPECT_FALSE (restore ("<Editors systemScale=\"2\"/>"));
    EXPECT_FLOAT_EQ (editor.getSystemScale(), 1.0f);
    EXPECT_TRUE (restore ("<editor systemScale=\"2\"/>")) << "the tag is compared ignoring case";
    EXPECT_FLOAT_EQ (editor.getSystemScale(), 2.0f);
    // Unknown children, and a browser entry that names nothing, do not make the restore fail.
    EXPECT_TRUE (restore ("<EDITOR><Browsers><ContentBrowser name=\"nothing\"/></Browsers><Other/></EDITOR>"));
}

TEST_F (EditorStateTest, ThePresetOfKindThirtyIsAppliedOnlyWhenPresent)
{
    plugin.setPresetKind ({ juce::Range<int> (2, 3) }, -1, 30, "1");
    auto* parameter = parameterAt (2);
    parameter->setNormalisedValue (0.25f, true);
    // Written with the parameter at 0.25, so it can later be told apart from the 0.75 set next.
    const auto saved = editor.createStateXml (0);

    parameter->setNormalisedValue (0.75f, true);
    EXPECT_TRUE (restore ("<Editor/>"));
    EXPECT_FLOAT_EQ (parameter->getNormalisedValue(), 0.75f) << "no Preset child: unchanged";

    EXPECT_TRUE (editor.restoreState (*saved));
    // Compared within 1e-3 rather than exactly after going through the saved element.
    EXPECT_NEAR (parameter->getNormalisedValue(), 0.25f, 1.0e-3f);
}

TEST (EditorStateRoundTrip, ThroughThePluginsStateDocument)
{
    EditorFixture first;
    first.plugin.postInitialise();
    auto* editor = BasePluginEditor::of (first.plugin);
    ASSERT_NE (editor, nullptr);
    editor->onSystemScaleChanged (1.5f, true, true);
    // The editor's element is a child of the plug-in's state document, and its systemScale is
    // found there.
    const auto state = first.plugin.createStateXml (0);
    ASSERT_NE (state, nullptr);
    const auto* element = state->getChildByName ("Editor");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("systemScale"), "1.5");

    EditorFixture second;
    second.plugin.postInitialise();
    // The second plug-in's editor must take its scale from the first plug-in's document.
    second.plugin.setStateFromXml (state.get());
    EXPECT_FLOAT_EQ (BasePluginEditor::of (second.plugin)->getSystemScale(), 1.5f);
    first.plugin.deleteEditor();
    second.plugin.deleteEditor();
}
