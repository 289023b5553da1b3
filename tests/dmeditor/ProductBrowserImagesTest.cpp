#include <gtest/gtest.h>

#include "browser/ContentBrowser.h"
#include "dmeditor/DrumMachineEditor.h"
#include "skin/PresetNameDisplay.h"
#include "support/EditorRigTest.h"
#include "support/MessagePump.h"
#include "support/ScreenshotCompare.h"

#include <cstdlib>

// Pictures of the product's own browsers open in its editor, on the product's skin with the
// build's factory packages installed, as a host opens the editor, compared with reference pictures
// (tests/gui/README.md says how to update them): the Drum Kit browser with a kit selected at
// 100 %, and the pattern browser with a pattern selected at 200 %.

namespace
{
constexpr int drumKitKind = 1, patternKind = 3;

struct Shot
{
    const char* name;
    int width;
    int kind;
    const char* item;
};

juce::File referenceFolder()
{
    return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("tests").getChildFile ("gui").getChildFile ("reference");
}

/** As the product's editor pictures. */
const Screenshots::Tolerance productTolerance { 2, 0.995, 64 };

/** The build tree's skins and every factory package of the build, where an installation keeps
    them; why not, when the build tree has none. */
juce::String installSkinsAndPackages (const juce::File& skins)
{
    const auto* dir = std::getenv ("TAMBOREL_BUILD_DIR");
    const auto packages = dir != nullptr && *dir != 0 ? juce::File (dir).getChildFile ("packages") : juce::File();
    if (packages == juce::File() || ! packages.isDirectory())
        return "no build tree with factory packages";
    TestSupport::copySkins (TestSupport::buildTreeSkins(), skins);
    const auto presets = skins.getParentDirectory().getChildFile ("Presets");
    presets.createDirectory();
    for (const auto& package : packages.findChildFiles (juce::File::findFiles, false, "*.orvopkg"))
        package.copyFileTo (presets.getChildFile (package.getFileName()));
    return {};
}

ContentItem* listed (ContentBrowser& browser, const juce::String& name)
{
    for (auto* item : browser.getResultsList().getItems())
        if (item->name == name)
            return item;
    return nullptr;
}
} // namespace

class ProductBrowserImages : public TestSupport::EditorRigTest<Shot> {};

TEST_P (ProductBrowserImages, MatchTheirReferences)
{
    const auto& shot = GetParam();
    // On the desktop, as a host shows it (the editor grows to the open browser only while it is
    // showing), but away from the pointer, which the virtual display keeps in the middle of its
    // 1600 x 1200 screen: where it happens to be must not light a control up.
    openOnSkins (installSkinsAndPackages, juce::String (shot.width));
    if (IsSkipped() || HasFatalFailure())
        return;
    window->setTopLeftPosition (0, 620);
    TestSupport::pumpMessages();
    const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    ASSERT_FALSE (window->getScreenBounds().contains (pointer));
    auto* editor = dynamic_cast<DrumMachineEditor*> (&this->editor());
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->currentSkin.name, juce::String (shot.width));
    ASSERT_EQ (editor->getWidth(), shot.width);
    ASSERT_NE (rig->plugin().getFactoryContentSource (shot.kind), nullptr) << "the kind's package is installed";

    editor->handlePresetCommand (shot.kind, PresetNameDisplay::browse);
    TestSupport::pumpMessages();
    auto* browser = editor->getContentBrowser (shot.kind);
    ASSERT_NE (browser, nullptr);
    ASSERT_TRUE (browser->isVisible());
    auto* item = listed (*browser, shot.item);
    ASSERT_NE (item, nullptr) << shot.item << " is listed";
    browser->getResultsList().selectItems ({ item });
    TestSupport::pumpMessages();
    ASSERT_TRUE (browser->isRightPaneShown()) << "the selected item's pane is shown";

    // The browser lies inside the editor, laid out in reference units at the GUI scale.
    const auto area = browser->getBoundsInParent();
    EXPECT_TRUE (editor->getLocalBounds().contains (area)) << area.toString() << " in " << editor->getLocalBounds().toString();
    EXPECT_EQ (area, editor->getBrowserArea (shot.kind).withHeight (area.getHeight()));
    const auto& ok = browser->getOkButton();
    EXPECT_TRUE (browser->getLocalBounds().contains (ok.getBounds())) << "the bottom row fits: " << ok.getBounds().toString();

    ASSERT_FALSE (window->getScreenBounds().contains (pointer));
    const auto image = Screenshots::render (*editor);
    // Nothing moves by itself: a second picture after the editor's ticks is the same.
    TestSupport::pumpMessages();
    const auto again = Screenshots::render (*editor);
    EXPECT_EQ (Screenshots::compare (again, image, {}).pixelsBeyond, 0) << "something animates";
    EXPECT_TRUE (Screenshots::matchesReference (image, referenceFolder(), "product-" + juce::String (shot.name), productTolerance));
}

INSTANTIATE_TEST_SUITE_P (Product, ProductBrowserImages,
                          ::testing::Values (Shot { "1290-kit-browser", 1290, drumKitKind, "House Kit" },
                                             Shot { "2580-pattern-browser", 2580, patternKind, "Electro Fill 2" }),
                          [] (const auto& test) { return juce::String (test.param.name).replace ("-", "_").toStdString(); });
