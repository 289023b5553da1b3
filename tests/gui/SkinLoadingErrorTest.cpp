#include <gtest/gtest.h>

#include "EditorTestFixtures.h"
#include "content/PackageSigner.h"
#include "gui/AlertWindow.h"
#include "host/AudioProcessorEditorWrapper.h"
#include "skin/PackageSkin.h"
#include "skin/SkinPacker.h"
#include "support/MessagePump.h"
#include "support/PackageTestKeys.h"
#include "support/SkinFixtures.h"

#include <functional>
#include <new>
#include <stdexcept>

// A skin that does not load is reported in the "Skin loading error" box with what went wrong and
// the package's whole path, however deep the user's folders are, wrapped inside the box.

using namespace EditorTests;

namespace
{
/** The plug-in's packages signed with the tests' key, so every kind of damaged package can be made. */
struct TestKeyPlugin : PluginTests::TestPlugin
{
    using PluginTests::TestPlugin::TestPlugin;
    juce::String getPackagePublicKey() override { return ContentTests::getTestKeys().publicKey; }
};

juce::MemoryBlock bytesOf (const juce::String& text) { return { text.toRawUTF8(), text.getNumBytesAsUTF8() }; }

/** The content archive of a skin of these entries, as the packer makes it. */
juce::MemoryBlock contentOf (const SkinFixtures::Entries& entries)
{
    SkinPacker::Manifest manifest;
    manifest.name = "1200";
    return SkinPacker::buildContentArchive (entries, manifest);
}

juce::String hashOf (const juce::MemoryBlock& content, const juce::String& privateKey)
{
    juce::MemoryInputStream stream (content, false);
    return PackageSigner::signDigest (PackageSigner::digestOf (stream), privateKey);
}

bool writeSkin (const juce::File& file, const SkinFixtures::Entries& entries)
{
    return file.getParentDirectory().createDirectory().wasOk() && ContentTests::writeSignedPackage (file, contentOf (entries), ContentTests::getTestKeys().privateKey);
}

bool writeDescription (const juce::File& file, const juce::String& description)
{
    return writeSkin (file, { SkinFixtures::text ("main.orvogui", description) });
}

const juce::String goodPanel = "<Panel name=\"Main\" w=\"900\" h=\"600\"/>";

/** The package of a good skin with its content changed after it was signed. */
bool writeChangedSkin (const juce::File& file)
{
    const auto content = contentOf ({ SkinFixtures::text ("main.orvogui", SkinFixtures::description (goodPanel)) });
    const auto hash = hashOf (content, ContentTests::getTestKeys().privateKey);
    auto changed = content;
    changed[changed.getSize() / 2] = (char) (changed[changed.getSize() / 2] ^ 0x20);
    return ContentTests::writeRawPackage (file, { { "hash", bytesOf (hash) }, { "content", changed } });
}

/** The ink of a label's text as it paints itself on a canvas far larger than the label. */
juce::Rectangle<int> inkOf (juce::Label& label)
{
    juce::Image canvas (juce::Image::ARGB, label.getWidth() + 400, label.getHeight() + 400, true);
    {
        juce::Graphics g (canvas);
        g.setOrigin ({ 200, 200 });
        static_cast<juce::Component&> (label).paint (g); // as its parent has it paint itself
    }
    int left = canvas.getWidth(), top = canvas.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < canvas.getHeight(); ++y)
        for (int x = 0; x < canvas.getWidth(); ++x)
            if (canvas.getPixelAt (x, y).getAlpha() > 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    if (right < 0)
        return {};
    return juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1).translated (-200, -200);
}

/** A package skin that throws while its package is read, as a read or a decoded image throws
    when memory runs out: at the description, or at the first image. */
class ThrowingSkin : public PackageSkin
{
public:
    ThrowingSkin (const juce::File& file, ParameterManager* manager, const juce::String& key, bool atImage,
                  std::function<void()> raiseToUse)
        : PackageSkin (file, manager, key), throwsAtImage (atImage), raise (std::move (raiseToUse))
    {
    }

    juce::ValueTree getDescription (const juce::String& name) override
    {
        if (! throwsAtImage)
            raise();
        return PackageSkin::getDescription (name);
    }

    juce::Image getImage (const juce::String& name) override
    {
        if (throwsAtImage)
            raise();
        return PackageSkin::getImage (name);
    }

private:
    const bool throwsAtImage;
    const std::function<void()> raise;
};

/** The framework's editor whose skins of the theme "Throwing" throw as it is told. */
struct ThrowingEditor : TestEditor
{
    using TestEditor::TestEditor;

    std::unique_ptr<Skin> createSkin (const juce::File& package, const juce::String& publicKey) override
    {
        if (raise == nullptr || package.getParentDirectory().getFileName() != "Throwing")
            return TestEditor::createSkin (package, publicKey);
        return std::make_unique<ThrowingSkin> (package, &parameterManager, publicKey, throwsAtImage, raise);
    }

    std::function<void()> raise;
    bool throwsAtImage = false;
};

struct SkinLoadingErrorTest : ::testing::Test
{
    SkinLoadingErrorTest()
    {
        plugin.setUp();
        editor = std::make_unique<ThrowingEditor> (plugin);
    }

    juce::File skins() const { return plugin.getNamedFolder ("AppData").getChildFile ("Skins"); }

    PluginTests::TemporaryRoot root;
    // A user's home can hold folders of long names with spaces, deep down.
    const juce::File deepRoot = root.folder.getChildFile ("Music production")
                                    .getChildFile ("Instruments and effects of every studio I have worked in")
                                    .getChildFile ("Drum machines")
                                    .getChildFile ("Their skins, collected over the years");
    TestKeyPlugin plugin { deepRoot };
    std::unique_ptr<ThrowingEditor> editor;
};

/** A good skin whose panel shows an image, so that a load reads an image before it builds. */
bool writeSkinWithImage (const juce::File& file)
{
    return writeSkin (file, { SkinFixtures::text ("main.orvogui", SkinFixtures::description (
                                                                        "<Panel name=\"Main\" w=\"900\" h=\"600\" background=\"back.png\"/>")),
                              SkinFixtures::strip ("back.png", 8, 8, 1) });
}

const juce::String outOfMemory = "The skin could not be loaded: there is not enough memory for it.";
} // namespace

TEST_F (SkinLoadingErrorTest, TheBoxGivesTheReasonAndTheWholePathWrapped)
{
    ASSERT_TRUE (writeDescription (skins().getChildFile ("Default/1200.orvoskin"), SkinFixtures::description (goodPanel)));
    editor->scanSkins();
    editor->requestSkin ({ "Default", "1200" }, false, false);
    editor->loadRequestedSkin (false);
    ASSERT_EQ (editor->currentSkin.theme, "Default");

    struct Case
    {
        const char* kind;
        std::function<bool (const juce::File&)> make;
        juce::String reason;
    };
    const auto signedContent = [] (const juce::MemoryBlock& content)
    {
        return [content] (const juce::File& file)
        { return ContentTests::writeSignedPackage (file, content, ContentTests::getTestKeys().privateKey); };
    };
    const auto good = contentOf ({ SkinFixtures::text ("main.orvogui", SkinFixtures::description (goodPanel)) });
    const Case cases[] = {
        // Listed, then gone, or replaced by a folder, before it loads.
        { "Missing", [] (const juce::File& file) { return file.deleteFile(); }, "The skin package does not exist." },
        { "Folder", [] (const juce::File& file) { return file.deleteFile() && file.createDirectory().wasOk(); },
          "The skin package is a folder, not a file." },
        { "NotAPackage", [] (const juce::File& file) { return file.replaceWithText ("These bytes are no skin package."); },
          "The file is not a skin package." },
        { "CutShort", [&] (const juce::File& file)
          {
              juce::MemoryBlock bytes;
              return writeSkin (file, { SkinFixtures::text ("main.orvogui", SkinFixtures::description (goodPanel)) })
                     && file.loadFileAsData (bytes) && file.replaceWithData (bytes.getData(), bytes.getSize() / 2);
          },
          "The skin package is damaged: its archive cannot be read." },
        { "Unsigned", [&] (const juce::File& file) { return ContentTests::writeRawPackage (file, { { "content", good } }); },
          "The skin package carries no signature." },
        { "NoContent", [&] (const juce::File& file)
          { return ContentTests::writeRawPackage (file, { { "hash", bytesOf (hashOf (good, ContentTests::getTestKeys().privateKey)) } }); },
          "The skin package holds no content." },
        { "AnotherSigner", [&] (const juce::File& file)
          { return ContentTests::writeSignedPackage (file, good, ContentTests::getOtherKeys().privateKey); },
          "The skin package's signature is not valid: it was not signed with this product's key." },
        { "Changed", writeChangedSkin,
          "The skin package was changed or damaged after it was signed: its content does not match its signature." },
        { "ContentNoArchive", signedContent (bytesOf ("signed, but no archive")),
          "The skin package's content is not an archive." },
        { "NoDescription", [] (const juce::File& file) { return writeSkin (file, { SkinFixtures::strip ("knob.png", 8, 8, 2) }); },
          "The skin package holds no GUI description (*.orvogui)." },
        { "NotXml", [] (const juce::File& file) { return writeDescription (file, "this is no description"); },
          "The GUI description \"main.orvogui\" cannot be read as an XML document." },
        { "WrongRoot", [] (const juce::File& file) { return writeDescription (file, "<SkinDescription gui_ver=\"01.01.01\"/>"); },
          "The GUI description \"main.orvogui\" has the root element <SkinDescription>, not <PluginEditor>." },
        { "Older", [] (const juce::File& file) { return writeDescription (file, SkinFixtures::description (goodPanel, "01.01.00")); },
          "Skin is not compatible. Skin is older than current code." },
        { "Newer", [] (const juce::File& file) { return writeDescription (file, SkinFixtures::description (goodPanel, "01.01.02")); },
          "Skin is not compatible. Current code is older than skin." },
        { "NoPanel", [] (const juce::File& file) { return writeDescription (file, SkinFixtures::description ("<Frame name=\"x\"/>")); },
          "The GUI description \"main.orvogui\" has no Panel element." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        // One folder of the list per kind; its name runs long with no space to wrap at.
        const auto theme = juce::String (c.kind) + "-ThemeOfALongNameWithoutAnySpaceInIt-0123456789abcdefghijklmnopqrstuvwxyz";
        const auto file = skins().getChildFile (theme).getChildFile ("1200.orvoskin");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText ("listed"));
        editor->scanSkins();
        ASSERT_TRUE (c.make (file));
        const auto path = file.getFullPathName();
        ASSERT_GT (path.length(), 250);

        editor->requestSkin ({ theme, "1200" }, false, false);
        editor->loadRequestedSkin (false);
        auto* alert = editor->getErrorAlert();
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getTitle(), "Skin loading error");
        auto& message = alert->getMessage();
        EXPECT_EQ (message.getText(), c.reason + "\n" + path) << "the reason, then the whole path";
        EXPECT_EQ (editor->currentSkin.theme, "Default") << "the skin shown before stays";

        // Nothing is cut: every line paints inside the message, the message lies inside the box
        // above its button, and the box inside the editor.
        const auto ink = inkOf (message);
        ASSERT_FALSE (ink.isEmpty());
        // The smoothed edge of a glyph may reach a pixel beyond; a line cut off is a whole line.
        EXPECT_TRUE (message.getLocalBounds().expanded (1).contains (ink))
            << "ink " << ink.toString() << " in a message of " << message.getLocalBounds().toString();
        EXPECT_GE (ink.getHeight(), 5 * (int) message.getFont().getHeight()) << "the path takes lines of its own";
        EXPECT_TRUE (alert->getContentArea().contains (message.getBounds()))
            << message.getBounds().toString() << " in " << alert->getContentArea().toString();
        EXPECT_TRUE (editor->getLocalBounds().contains (alert->getBounds())) << alert->getBounds().toString();
        editor->alertClosed (alert, Orvo::AlertWindow::ok);
    }
}

TEST_F (SkinLoadingErrorTest, ALoadThatThrowsIsReportedAndTheSkinShownStays)
{
    // Reading a package or decoding an image throws when memory runs out. On the loader's thread
    // that left the overlay up for good; on the message thread (a first opening) it ended the
    // host. Either way the load is refused as any other.
    ASSERT_TRUE (writeDescription (skins().getChildFile ("Default/1200.orvoskin"), SkinFixtures::description (goodPanel)));
    const auto throwing = skins().getChildFile ("Throwing/1200.orvoskin");
    ASSERT_TRUE (writeSkinWithImage (throwing));
    editor->scanSkins();
    editor->requestSkin ({ "Default", "1200" }, false, false);
    editor->loadRequestedSkin (false);
    ASSERT_EQ (editor->currentSkin.theme, "Default");
    auto* panel = editor->getMainPanel();

    struct Case
    {
        const char* what;
        bool atImage;
        std::function<void()> raise;
        juce::String reason;
    };
    const Case cases[] = {
        { "no memory for the description", false, [] { throw std::bad_alloc(); }, outOfMemory },
        { "no memory for an image", true, [] { throw std::bad_alloc(); }, outOfMemory },
        { "another exception", false, [] { throw std::runtime_error ("the disk went away"); },
          "The skin could not be loaded: the disk went away." },
        { "something that is no exception", true, [] { throw 7; }, "The skin could not be loaded." },
    };
    for (const auto asynchronous : { true, false })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.what) + (asynchronous ? ", on the loader's thread" : ", on the message thread"));
            editor->raise = c.raise;
            editor->throwsAtImage = c.atImage;
            // Loaded behind the overlay as a skin the user picks, or at once as at a first opening.
            editor->openedOnce = asynchronous;
            editor->requestSkin ({ "Throwing", "1200" }, false, false);
            if (asynchronous)
                EXPECT_TRUE (TestSupport::pumpMessagesUntil (
                    [&] { return editor->getErrorAlert() != nullptr && ! editor->getSkinLoader().isBusy() && ! editor->isUpdatePending(); },
                    20000))
                    << "the load never ended";
            else
                EXPECT_NO_THROW (editor->loadRequestedSkin (false));

            auto* alert = editor->getErrorAlert();
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (alert->getTitle(), "Skin loading error");
            EXPECT_EQ (alert->getMessage().getText(), c.reason + "\n" + throwing.getFullPathName());
            EXPECT_EQ (editor->currentSkin.theme, "Default") << "the skin shown before stays";
            EXPECT_EQ (editor->getMainPanel(), panel);
            EXPECT_FALSE (editor->contains (&editor->getSkinLoader())) << "the overlay is gone";
            editor->alertClosed (alert, Orvo::AlertWindow::ok);
        }

    // The same package loads once nothing throws.
    editor->raise = nullptr;
    editor->requestSkin ({ "Throwing", "1200" }, false, false);
    editor->loadRequestedSkin (false);
    EXPECT_EQ (editor->getErrorAlert(), nullptr);
    EXPECT_EQ (editor->currentSkin.theme, "Throwing");
}

TEST_F (SkinLoadingErrorTest, AFirstOpeningWhoseSkinDoesNotLoadShowsTheDefaultSkinUnderTheErrorBox)
{
    // A state can remember a skin that no longer loads (a host's project, the Standalone's
    // settings). Its editor opens on the default skin, with the box telling what failed; when the
    // default skin's own package is what fails, the box shows in the editor without a skin.
    struct Case
    {
        const char* what;
        const char* theme; // the skin remembered
        std::function<bool (const juce::File&)> make; // its package
        std::function<void()> raise;
        juce::String reason;
        bool defaultShown;
    };
    const auto notAPackage = [] (const juce::File& file)
    { return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText ("These bytes are no skin package."); };
    const Case cases[] = {
        { "a file that is no package", "Odd", notAPackage, nullptr, "The file is not a skin package.", true },
        { "a load that runs out of memory", "Throwing", writeSkinWithImage, [] { throw std::bad_alloc(); }, outOfMemory, true },
        { "the default skin's package", "Default", notAPackage, nullptr, "The file is not a skin package.", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        skins().deleteRecursively();
        ASSERT_TRUE (writeDescription (skins().getChildFile ("Default/1200.orvoskin"), SkinFixtures::description (goodPanel)));
        const auto remembered = skins().getChildFile (c.theme).getChildFile ("1200.orvoskin");
        ASSERT_TRUE (c.make (remembered));

        editor = std::make_unique<ThrowingEditor> (plugin);
        editor->raise = c.raise;
        editor->scanSkins();
        editor->initialise();
        editor->requestSkin ({ c.theme, "1200" }, false, false);
        PluginTests::RecordingProcessor processor;
        plugin.setProcessor (&processor);
        {
            std::unique_ptr<AudioProcessorEditorWrapper> window;
            EXPECT_NO_THROW (window = std::make_unique<AudioProcessorEditorWrapper> (processor, *editor));
            TestSupport::pumpMessages();
            auto* alert = editor->getErrorAlert();
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (alert->getMessage().getText(), c.reason + "\n" + remembered.getFullPathName());
            EXPECT_TRUE (editor->contains (alert)) << "the box is in the editor";
            if (c.defaultShown)
            {
                EXPECT_EQ (editor->currentSkin.theme, "Default");
                EXPECT_EQ (editor->currentSkin.name, "1200");
                EXPECT_NE (editor->getMainPanel(), nullptr);
                EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 600)) << "the default skin's panel";
            }
            else
            {
                EXPECT_TRUE (editor->currentSkin.isEmpty());
                EXPECT_EQ (editor->getMainPanel(), nullptr);
                EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 800, 600));
            }
            EXPECT_FALSE (editor->getSkinLoader().isBusy());
            EXPECT_FALSE (editor->isUpdatePending()) << "no further load was asked for";
            editor->alertClosed (alert, Orvo::AlertWindow::ok);
        }
        plugin.setProcessor (nullptr);
        editor.reset();
    }
}
