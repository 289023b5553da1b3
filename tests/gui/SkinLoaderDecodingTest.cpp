#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "GuiTestHelpers.h"
#include "ProductSkinFixtures.h"
#include "skin/ImageStrip.h"
#include "skin/PackageSkin.h"
#include "skin/Panel.h"

#include <typeinfo>
#include <vector>

// The skin loader reads a package and decodes its images while the message thread runs on, and
// builds the widgets while the message thread waits: the editor then shows the panel that one
// uninterrupted build of the same package gives.

using namespace EditorTests;

namespace
{
/** Where one image entry was read from the package. */
struct Decode
{
    juce::String name;
    bool onMessageThread = false;
    bool holdingMessageManagerLock = false;
};

/** A package skin that notes every image it reads from its package (a cached image is not read
    again). Used by one thread at a time, as every skin is. */
class WatchedSkin : public PackageSkin
{
public:
    WatchedSkin (const juce::File& packageFile, ParameterManager* manager, const juce::String& key, std::vector<Decode>& log)
        : PackageSkin (packageFile, manager, key), decodes (log)
    {
    }

    juce::Image getImage (const juce::String& name) override
    {
        const auto lookupsBefore = getEntryLookups();
        auto image = PackageSkin::getImage (name);
        if (getEntryLookups() != lookupsBefore && image.isValid())
            decodes.push_back ({ name, juce::MessageManager::existsAndIsCurrentThread(),
                                 juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager() });
        return image;
    }

private:
    std::vector<Decode>& decodes;
};

/** The framework's editor whose loads run on watched skins. */
struct WatchingEditor : TestEditor
{
    using TestEditor::TestEditor;

    std::unique_ptr<Skin> createSkin (const juce::File& package, const juce::String& publicKey) override
    {
        ++skinsMade;
        return std::make_unique<WatchedSkin> (package, &parameterManager, publicKey, decodes);
    }

    /** Written by the loader's thread; read once its load was installed (the thread has ended). */
    std::vector<Decode> decodes;
    int skinsMade = 0;
};

/** The build tree's packages the loader is watched on: the showcase (every widget kind, an
    include, fonts) and the product's default skin (every view of the product). */
struct Package
{
    const char* what;
    juce::File file;
};

std::vector<Package> packagesToLoad()
{
    return { { "showcase", ProductSkins::showcaseFolder().getChildFile ("1200.orvoskin") },
             { "product", TestSupport::buildTreeSkin ("Default", "1290") } };
}

/** The size and a 64-bit FNV-1a hash of every pixel's bytes: equal for equal pictures. */
juce::String pixelDigest (const juce::Image& image)
{
    if (! image.isValid())
        return "none";
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    juce::uint64 hash = 14695981039346656037ull;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* line = pixels.getLinePointer (y);
        for (int i = 0; i < pixels.width * pixels.pixelStride; ++i)
            hash = (hash ^ line[i]) * 1099511628211ull;
    }
    return juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) + " "
           + juce::String::toHexString ((juce::int64) hash);
}

/** One line per component, depth first: its class, id, bounds, visibility and, for film-strip
    widgets, the frames and pixels of the strip. The root's own visibility is the installer's. */
void describeTree (const juce::Component& component, int depth, juce::StringArray& lines)
{
    juce::String line;
    line << juce::String::repeatedString ("  ", depth) << typeid (component).name() << " '" << component.getComponentID()
         << "' " << component.getBounds().toString() << (depth == 0 || component.isVisible() ? "" : " hidden");
    if (const auto* strip = dynamic_cast<const ImageStripComponent*> (&component))
        line << " strip " << strip->strip.getFrameCount() << " " << pixelDigest (strip->strip.getImage());
    lines.add (line);
    for (const auto* child : component.getChildren())
        describeTree (*child, depth + 1, lines);
}

juce::StringArray treeOf (const juce::Component& root)
{
    juce::StringArray lines;
    describeTree (root, 0, lines);
    return lines;
}

struct SkinLoaderDecodingTest : ::testing::Test, EditorFixture
{
    SkinLoaderDecodingTest() { editor = std::make_unique<WatchingEditor> (plugin); }
    ~SkinLoaderDecodingTest() override { editor.reset(); }

    /** Installs the package as Default/Test and loads it behind the overlay, as a skin the user
        picks; whether it was installed. */
    bool loadAsynchronously (const juce::File& package)
    {
        const auto target = plugin.getNamedFolder ("AppData").getChildFile ("Skins").getChildFile ("Default");
        target.createDirectory();
        if (! package.copyFileTo (target.getChildFile ("Test.orvoskin")))
            return false;
        editor->scanSkins();
        editor->openedOnce = true;
        editor->requestSkin ({ "Default", "Test" }, false, false);
        return TestSupport::pumpMessagesUntil ([&]
        {
            return editor->getMainPanel() != nullptr && ! editor->getSkinLoader().isBusy() && ! editor->isUpdatePending();
        }, 60000);
    }

    std::unique_ptr<WatchingEditor> editor;
};
} // namespace

TEST_F (SkinLoaderDecodingTest, TheLoaderDecodesEveryImageOffTheMessageThreadAndWithoutItsLock)
{
    for (const auto& package : packagesToLoad())
    {
        SCOPED_TRACE (package.what);
        if (! package.file.existsAsFile())
            GTEST_SKIP() << "the build tree holds no " << package.what << " skin";
        editor = std::make_unique<WatchingEditor> (plugin);
        ASSERT_TRUE (loadAsynchronously (package.file));
        ASSERT_EQ (editor->skinsMade, 1);

        ASSERT_FALSE (editor->decodes.empty()) << "the package's images were read";
        int onMessageThread = 0, underLock = 0;
        juce::StringArray names;
        for (const auto& decode : editor->decodes)
        {
            onMessageThread += decode.onMessageThread ? 1 : 0;
            underLock += decode.holdingMessageManagerLock ? 1 : 0;
            if ((decode.onMessageThread || decode.holdingMessageManagerLock) && names.size() < 5)
                names.add (decode.name);
        }
        EXPECT_EQ (onMessageThread, 0) << "among them " << names.joinIntoString (", ");
        EXPECT_EQ (underLock, 0) << "of " << editor->decodes.size() << " images, among them " << names.joinIntoString (", ");
    }
}

TEST_F (SkinLoaderDecodingTest, TheLoadedPanelIsTheOneAnUninterruptedBuildGives)
{
    for (const auto& package : packagesToLoad())
    {
        SCOPED_TRACE (package.what);
        if (! package.file.existsAsFile())
            GTEST_SKIP() << "the build tree holds no " << package.what << " skin";
        editor = std::make_unique<WatchingEditor> (plugin);
        ASSERT_TRUE (loadAsynchronously (package.file));
        auto* loaded = editor->getMainPanel();
        ASSERT_NE (loaded, nullptr);

        // The same package built in one go on this thread: a fresh skin, the checked description,
        // the factory over its panel.
        PackageSkin skin (package.file, &plugin.getParameterManager(), plugin.getPackagePublicKey());
        std::unique_ptr<juce::Component> built (skin.createComponent (Skin::findPanelElement (skin.loadDescription ({}))));
        ASSERT_NE (dynamic_cast<Panel*> (built.get()), nullptr);
        TestSupport::pumpMessages(); // the decorations' moves of both builds

        const auto loadedTree = treeOf (*loaded), builtTree = treeOf (*built);
        EXPECT_GT (builtTree.size(), 10);
        ASSERT_EQ (loadedTree.size(), builtTree.size());
        for (int i = 0; i < builtTree.size(); ++i)
            ASSERT_EQ (loadedTree[i], builtTree[i]) << "component " << i;

        EXPECT_EQ (pixelDigest (GuiTest::render (*loaded)), pixelDigest (GuiTest::render (*built))) << "the panel as painted";
        built.reset();
    }
}
