#pragma once

#include "gui/ScaledGUI.h"
#include "support/ComponentSearch.h"
#include "support/ProductEditorRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace TestSupport
{
/** An installer for `EditorRigTest::openOnSkins`: the build tree's skins (the product's packages). */
inline juce::String installBuildTreeSkins (const juce::File& skinsFolder)
{
    copySkins (buildTreeSkins(), skinsFolder);
    return {};
}

/** Base of tests of the product's editor as a host opens it on skins the test installs: the rig
    and the host's window; the teardown closes the editor's windows before the rig goes and puts
    the GUI scale back (a double-size skin changes it for the whole process). */
template <typename Param>
class EditorRigTest : public ::testing::TestWithParam<Param>
{
protected:
    /** Fills the rig's "Skins" folder; returns why the test cannot run here (empty: installed). */
    using Installer = std::function<juce::String (const juce::File& skinsFolder)>;

    /** Makes the rig with the skins the installer writes (the test is skipped with the
        installer's reason when it could not), asks for the skin "Default"/<skinName> (empty:
        what the plug-in picks itself) and opens the editor, on the desktop or off it (renders
        that the pointer's place must not change). The editor must have its main panel. A caller
        going on after this returns at once when the test was skipped or failed
        (`IsSkipped()`, `HasFatalFailure()`). */
    void openOnSkins (const Installer& install, const juce::String& skinName, bool onDesktop = true)
    {
        juce::String notInstalled;
        rig = std::make_unique<ProductEditorRig> ([&] (const juce::File& skins) { notInstalled = install (skins); });
        if (notInstalled.isNotEmpty())
            GTEST_SKIP() << notInstalled;
        if (skinName.isNotEmpty())
            rig->editor().requestSkin ({ "Default", skinName }, false, false);
        window = rig->open (onDesktop);
        ASSERT_NE (window, nullptr);
        ASSERT_NE (editor().getMainPanel(), nullptr);
    }

    void TearDown() override
    {
        if (rig != nullptr)
            editor().closeAll();
        rig.reset();
        ScaledGUI::getInstance().scale = 1.0f;
    }

    BasePluginEditor& editor() { return rig->editor(); }

    std::unique_ptr<ProductEditorRig> rig;
    juce::AudioProcessorEditor* window = nullptr;
};
} // namespace TestSupport
