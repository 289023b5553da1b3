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
// the plug-in starts and nothing animating, and at 100 % with a knob's parameter popup open.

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

    // As the Size menu loads it: behind the overlay, which must be gone from the picture.
    editor.requestSkin ({ "Default", ProductSkins::doubleSize }, false, false);
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
    { return editor.currentSkin.name == ProductSkins::doubleSize && ! editor.getSkinLoader().isBusy(); }, 30000));
    ASSERT_EQ (editor.getSkinLoader().getParentComponent(), nullptr) << "the loading overlay is still shown";
    EXPECT_TRUE (matches ("200"));
}

INSTANTIATE_TEST_SUITE_P (Skins, EditorScreenshots, ::testing::Values ("fixture", "showcase"),
                          [] (const auto& test) { return std::string (test.param); });
