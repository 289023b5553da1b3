#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "ProductSkinFixtures.h"
#include "gui/ParameterInfo.h"
#include "skin/ImgKnob.h"
#include "support/EditorRigTest.h"
#include "support/MessagePump.h"
#include "support/ScreenshotCompare.h"

// The product's editor rendered with a whole skin and compared with reference pictures
// (tests/gui/README.md says how to update them): at 100 % and at 200 %, with the parameters as
// the plug-in starts and nothing animating, at 100 % with a knob's parameter popup open, and that
// popup alone once the knob's parameter has a host slot (its slot label is italic).

namespace
{
juce::File referenceFolder()
{
    return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("tests").getChildFile ("gui").getChildFile ("reference");
}

/** The same renderer on the same system gives the same pixels; the tolerance absorbs the last
    bits of anti-aliased edges that another compiler or CPU may round differently (a channel off
    by 1 or 2). A few of those may be larger (half a percent of the pixels), but nothing that
    moved, vanished or changed its text: such a change leaves differences far beyond 64. */
const Screenshots::Tolerance editorTolerance { 2, 0.995, 64 };

struct EditorScreenshots : TestSupport::EditorRigTest<const char*>
{
    void SetUp() override
    {
        const bool showcase = juce::String (GetParam()) == "showcase";
        // Off the desktop: where the pointer happens to be must not light a widget up.
        openOnSkins ([showcase] (const juce::File& skins) { return ProductSkins::installSkins (skins, showcase); },
                     ProductSkins::normalSize, false);
    }

    ::testing::AssertionResult matches (const juce::String& view)
    {
        TestSupport::pumpMessages();
        return Screenshots::matchesReference (Screenshots::render (rig->editor()), referenceFolder(),
                                              "editor-" + juce::String (GetParam()) + "-" + view, editorTolerance);
    }

};
} // namespace

TEST_P (EditorScreenshots, TheEditorAtBothSizesAndWithAKnobsPopupLooksAsItsReferences)
{
    auto& editor = rig->editor();
    EXPECT_TRUE (matches ("100"));

    ImgKnob* knob = nullptr;
    for (auto* widget : ProductSkins::boundWidgetsOf (editor))
        if (auto* k = dynamic_cast<ImgKnob*> (widget); k != nullptr && knob == nullptr)
            knob = k;
    ASSERT_NE (knob, nullptr);
    editor.mouseDown (EditorTests::EditorFixture::eventFor (*knob, juce::ModifierKeys::rightButtonModifier));
    ASSERT_NE (editor.getParameterInfo(), nullptr);
    EXPECT_TRUE (matches ("100-popup"));
    editor.closeAll();

    // The popup of a parameter in a host slot names the slot in italic: the popup alone, which
    // looks the same over either skin (one reference for both).
    auto& plugin = rig->plugin();
    auto* parameter = knob->getFirstParameter();
    const bool slotted = plugin.findHostSlot (parameter) >= 0;
    for (int slot = 0; ! slotted && plugin.findHostSlot (parameter) < 0 && slot < plugin.getHostSlotCount(); ++slot)
        if (plugin.getHostSlotParameter (slot) == nullptr)
            plugin.assignHostSlot (slot, parameter, false);
    ASSERT_GE (plugin.findHostSlot (parameter), 0);
    editor.mouseDown (EditorTests::EditorFixture::eventFor (*knob, juce::ModifierKeys::rightButtonModifier));
    auto* popup = editor.getParameterInfo();
    ASSERT_NE (popup, nullptr);
    TestSupport::pumpMessages();
    EXPECT_TRUE (Screenshots::matchesReference (Screenshots::render (*popup), referenceFolder(),
                                                "editor-100-popup-slot", editorTolerance));
    editor.closeAll();
    if (! slotted)
        plugin.removeFromHostSlot (parameter);

    // As the Size menu loads it: behind the overlay, which must be gone from the picture.
    editor.requestSkin ({ "Default", ProductSkins::doubleSize }, false, false);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
    { return editor.currentSkin.name == ProductSkins::doubleSize && ! editor.getSkinLoader().isBusy(); }, 30000));
    ASSERT_EQ (editor.getSkinLoader().getParentComponent(), nullptr) << "the loading overlay is still shown";
    EXPECT_TRUE (matches ("200"));
}

INSTANTIATE_TEST_SUITE_P (Skins, EditorScreenshots, ::testing::Values ("fixture", "showcase"),
                          [] (const auto& test) { return std::string (test.param); });
