#include <gtest/gtest.h>

#include "dmeditor/DrumMachineEditor.h"
#include "gui/BasePluginEditor.h"
#include "parameters/ParameterManager.h"
#include "support/EditorRigTest.h"
#include "support/MessagePump.h"
#include "support/ScreenshotCompare.h"

// Pictures of the product's editor on its own skin, as a host opens it, compared with reference
// pictures (tests/gui/README.md says how to update them): the editor at start (Synth view over
// the internal sequencer, Draw mode) at 100 % and 200 %, and at 100 % the other views and the
// Tap and Randomize modes, each with a factory pattern of accents, flams and sub-steps. The
// plug-in renders nothing, so nothing animates.

namespace
{
constexpr int intSeq = 330, viewMode = 335, patternEditMode = 344, patternName = 372;

struct Shot
{
    const char* name;
    int width;
    int view;
    int editMode;
};

juce::File referenceFolder()
{
    return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("tests").getChildFile ("gui").getChildFile ("reference");
}

/** The skin's pictures and texts in embedded faces, drawn by the same renderer: the same pixels
    on every machine but for the rounding of anti-aliased edges (a channel off by 1 or 2, a few
    more on half a percent of the pixels); anything moved, vanished or retexted differs far
    beyond 64. */
const Screenshots::Tolerance productTolerance { 2, 0.995, 64 };
} // namespace

class ProductSkinImages : public TestSupport::EditorRigTest<Shot> {};

TEST_P (ProductSkinImages, MatchTheirReferences)
{
    const auto& shot = GetParam();
    const auto packages = TestSupport::buildTreeSkins().getChildFile ("Default");
    ASSERT_TRUE (packages.getChildFile ("1290.orvoskin").existsAsFile()) << "the build makes the product's skins";
    ASSERT_TRUE (packages.getChildFile ("2580.orvoskin").existsAsFile());
    // Off the desktop: where the pointer happens to be must not light a control up.
    openOnSkins (TestSupport::installBuildTreeSkins, {}, false);
    if (IsSkipped() || HasFatalFailure())
        return;
    auto& editor = this->editor();
    ASSERT_EQ (editor.currentSkin.name, "1290") << "the factory state asks for the product's skin at 100 %";
    if (shot.width != 1290)
    {
        editor.requestSkin ({ "Default", juce::String (shot.width) }, false, false);
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&]
        { return editor.currentSkin.name == juce::String (shot.width) && ! editor.getSkinLoader().isBusy(); }, 60000));
    }

    auto& manager = rig->plugin().getParameterManager();
    manager.setIntValue (intSeq, 1);
    manager.setIntValue (viewMode, shot.view);
    manager.setIntValue (patternEditMode, shot.editMode);
    TestSupport::pumpMessages();
    // A factory pattern with accents, flams and sub-steps in its first bar, loaded into the
    // selected pattern as a dropped file is.
    auto* drumMachineEditor = dynamic_cast<DrumMachineEditor*> (&editor);
    ASSERT_NE (drumMachineEditor, nullptr);
    const auto factoryPattern = juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("src/resources/factory/patterns/Electro/Electro Fill 2.tb2seq");
    ASSERT_TRUE (factoryPattern.existsAsFile());
    drumMachineEditor->getPatternLoader().loadPatternFile (factoryPattern);
    TestSupport::pumpMessages();
    ASSERT_EQ (manager.getParameter (patternName)->getText(), "Electro Fill 2");
    ASSERT_EQ (editor.getWidth(), shot.width);
    ASSERT_EQ (editor.getSkinLoader().getParentComponent(), nullptr) << "the loading overlay is gone";

    const auto image = Screenshots::render (editor);
    // Nothing moves by itself: a second picture after the editor's ticks is the same.
    TestSupport::pumpMessages();
    const auto again = Screenshots::render (editor);
    EXPECT_EQ (Screenshots::compare (again, image, {}).pixelsBeyond, 0) << "something animates";
    EXPECT_TRUE (Screenshots::matchesReference (image, referenceFolder(), "product-" + juce::String (shot.name), productTolerance));
}

INSTANTIATE_TEST_SUITE_P (Product, ProductSkinImages,
                          ::testing::Values (Shot { "1290-synth", 1290, 0, 0 }, Shot { "2580-synth", 2580, 0, 0 },
                                             Shot { "1290-strip", 1290, 1, 0 }, Shot { "1290-triggers", 1290, 2, 0 },
                                             Shot { "1290-master", 1290, 3, 0 }, Shot { "1290-tap", 1290, 0, 1 },
                                             Shot { "1290-randomize", 1290, 0, 2 }),
                          [] (const auto& test) { return juce::String (test.param.name).replace ("-", "_").toStdString(); });
