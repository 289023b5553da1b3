#include <gtest/gtest.h>

#include "dmeditor/DrumMachineEditor.h"
#include "dmeditor/PatternEditorComp.h"
#include "parameters/ParameterManager.h"
#include "support/ColourContrast.h"
#include "support/EditorRigTest.h"
#include "support/MessagePump.h"
#include "support/ScreenshotCompare.h"

// The parts of the product's editor that the code draws over the skin in the theme colours (the
// pattern grid, the tap pads, the density knobs) draw their lines and texts in the pattern
// editor's line colour: the product skin must give them a ground that colour reads on.

namespace
{
constexpr int intSeq = 330, patternEditMode = 344;

struct Part
{
    const char* name; // the component over which the code draws
    int editMode;     // the pattern edit mode that shows it
};
} // namespace

class ProductSkinGround : public TestSupport::EditorRigTest<Part> {};

TEST_P (ProductSkinGround, TheCodeDrawnLinesReadOnTheSkinUnderThem)
{
    const auto& part = GetParam();
    ASSERT_TRUE (TestSupport::buildTreeSkin ("Default", "1290").existsAsFile()) << "the build makes the product's skins";
    openOnSkins (TestSupport::installBuildTreeSkins, {}, false);
    if (IsSkipped() || HasFatalFailure())
        return;
    auto* drumMachineEditor = dynamic_cast<DrumMachineEditor*> (&editor());
    ASSERT_NE (drumMachineEditor, nullptr);
    auto& manager = rig->plugin().getParameterManager();
    manager.setIntValue (intSeq, 1);
    manager.setIntValue (patternEditMode, part.editMode);
    TestSupport::pumpMessages();

    juce::Component* area = juce::String (part.name) == "Pattern Editor" ? &drumMachineEditor->getPatternEditor()
                                                                          : TestSupport::findById (*editor().getMainPanel(), part.name);
    ASSERT_NE (area, nullptr);
    for (auto* c = area; c != nullptr && c != &editor(); c = c->getParentComponent())
        ASSERT_TRUE (c->isVisible()) << "shown in the editor (off the desktop)";
    const auto bounds = editor().getLocalArea (area, area->getLocalBounds());
    ASSERT_FALSE (bounds.isEmpty());

    const auto image = Screenshots::render (editor());
    const auto ground = TestSupport::mostCommonColour (image, bounds);
    const auto line = area->findColour (PatternEditorComp::lineColourId);
    EXPECT_GE (TestSupport::contrastRatio (line, ground), 3.0)
        << part.name << ": line colour " << line.toDisplayString (true) << " on ground " << ground.toDisplayString (true);
}

INSTANTIATE_TEST_SUITE_P (Product, ProductSkinGround,
                          ::testing::Values (Part { "Pattern Editor", 0 }, Part { "Tap Buttons Placeholder", 1 },
                                             Part { "Randomize Amounts Placeholder", 2 }),
                          [] (const auto& test) { return juce::String (test.param.name).removeCharacters (" ").toStdString(); });
